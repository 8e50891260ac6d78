// Names for files the page downloads: cleaned of anything that could leave the
// Downloads folder or confuse a terminal, and numbered when the name is taken.
#pragma once

#include <string>
#include <string_view>

namespace qingchuan::core {

/// The page's suggested name with path separators, control characters (C0,
/// DEL and C1; a NUL is dropped like the others, not taken as the end of the
/// name) and invalid UTF-8 removed, leading dots and surrounding blanks trimmed, and the
/// stem shortened (at a character boundary) so a numbered name still fits the
/// file system's limit. An empty result becomes "download".
std::string sanitize_download_name(std::string_view suggested);

/// "name.ext" with " (n)" before the extension; n == 0 gives the name itself.
std::string numbered_name(std::string_view name, unsigned n);

}  // namespace qingchuan::core
