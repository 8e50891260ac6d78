/*
 * Builds error bodies through the JSON library, which escapes the message.
 */
#include "reply.h"

#include <nlohmann/json.hpp>

namespace qingchuan::update {

Reply error_reply(int status, std::string_view message) { return {status, nlohmann::json{{"error", message}}.dump()}; }

}  // namespace qingchuan::update
