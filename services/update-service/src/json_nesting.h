// How deeply a JSON text nests, found by a scan of its brackets before it is
// parsed: a request nested thousands deep costs the parser memory and time for
// nothing, since a check is a flat object.
#pragma once

#include <cstddef>
#include <string_view>

namespace qingchuan::update {

/// True when no object or array in the text lies more than max_depth levels
/// deep (a flat object is one level). Brackets inside strings do not count.
/// The text need not be valid JSON: the parser judges that afterwards.
bool json_nesting_within(std::string_view text, std::size_t max_depth);

}  // namespace qingchuan::update
