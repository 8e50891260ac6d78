// What the host decides from an address alone: whether it belongs to the app's
// own origin (the navigation rule), which embedded file a request names, which
// new-window requests may leave for the system's default handler and in what
// form, and how an address is written into the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qingchuan::core {

/// The scheme of an absolute address, lowercased; nothing when the address
/// has no valid scheme.
std::optional<std::string> scheme_of(std::string_view uri);

/// The navigation rule: true only for addresses of the app's origin
/// (qingchuan://app/...) and blob: addresses created by that origin.
/// Everything else must never load in the window, in any frame.
bool is_app_address(std::string_view uri);

/// The embedded path a scheme request asks for ("/" means "/index.html"),
/// with query and fragment dropped and percent escapes decoded. Nothing for
/// another host, a port or user info, or a path that tries to climb out.
std::optional<std::string> asset_path_for(std::string_view uri);

/// New-window requests for web, mail and telephone addresses are handed to
/// the system's default handler; every other one is refused.
enum class NewWindowAction { kOpenExternally, kRefuse };
NewWindowAction decide_new_window(std::string_view uri);

/// The address as the system's handler gets it. A mailto address keeps only
/// the header fields a message is written with (to, cc, bcc, subject, body,
/// in-reply-to): mail programs read others, such as attach or attachment, as
/// a request to attach a local file. Other addresses are returned unchanged.
std::string address_for_handler(std::string_view uri);

/// The address as the log shows it: control characters written as \xNN, and
/// anything past the first 200 bytes replaced by its length, so a page cannot
/// fill the log or forge lines in it.
std::string address_for_log(std::string_view uri);

}  // namespace qingchuan::core
