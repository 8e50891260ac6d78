/*
 * Decides from the text of an address whether it belongs to the app, which asset it names and
 * whether another program may open it, and rewrites addresses for handlers and the log. The app
 * checks go through match_app, which refuses forbidden characters, compares scheme and host and
 * passes on what follows. That remainder is a view into the caller's text and must not outlive it.
 * Asset paths are cut at the query, decoded once and only then checked, so that the checks see the
 * path that is returned.
 */
#include "core/address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "core/build_config.h"
#include "core/utf8.h"

namespace qingchuan::core {

namespace {

bool is_scheme_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

// Whitespace, control characters and backslashes are never part of an address
// WebKit hands us after normalising it; seeing one means someone is trying to
// smuggle a second reading of the address past this check.
bool has_forbidden_chars(std::string_view uri) {
  return std::ranges::any_of(uri, [](char c) {
    // Where char is signed, the bytes of UTF-8 text are negative; without the cast they would
    // count as control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f || c == '\\';
  });
}

struct AppAddress {
  std::string_view path_and_rest;  // everything after the host
};

// Matches "qingchuan://app" followed by nothing, '/', '?' or '#'.
std::optional<AppAddress> match_app(std::string_view uri) {
  if (has_forbidden_chars(uri)) return std::nullopt;
  const auto scheme = scheme_of(uri);
  if (!scheme || *scheme != build::kScheme) return std::nullopt;
  // scheme_of changes only the case, so its length also fits the original text; the 1 is the
  // colon.
  auto rest = uri.substr(scheme->size() + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  if (!rest.starts_with(build::kHost)) return std::nullopt;
  rest.remove_prefix(build::kHost.size());
  if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') {
    return std::nullopt;  // "qingchuan://app:8080/", "qingchuan://apple/", ...
  }
  return AppAddress{rest};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Two digits have to follow: "%41" passes with 0 + 2 < 3, "%4" does not.
    if (i + 2 >= in.size()) return std::nullopt;
    const int hi = hex_value(in[i + 1]);
    const int lo = hex_value(in[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For "%41" this is 4 * 16 + 1 = 65, the letter A. The output is not scanned again, so "%252e"
    // becomes "%2e" and not a dot.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Header fields of a mailto address that only shape the message.
constexpr std::array<std::string_view, 6> kMailFields{"to", "cc", "bcc", "subject", "body", "in-reply-to"};

bool is_mail_field(std::string_view field) {
  // Decoded and lower-cased before the lookup, so "%73ubject" and "Subject" both count as subject.
  // A name with a broken escape is not a mail field.
  const auto name = percent_decode(field.substr(0, field.find('=')));
  if (!name) return false;
  std::string lower(*name);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::ranges::find(kMailFields, lower) != kMailFields.end();
}

constexpr std::size_t kLoggedBytes = 200;

}  // namespace

std::optional<std::string> scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const auto scheme = uri.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  if (!std::ranges::all_of(scheme, is_scheme_char)) return std::nullopt;
  std::string out(scheme);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_app_address(std::string_view uri) {
  if (match_app(uri)) return true;
  // A blob: address carries the origin that created it, so "blob:" followed by
  // an app address is the app's own data (the page's downloads use these).
  constexpr std::string_view kBlob = "blob:";
  const auto scheme = scheme_of(uri);
  if (scheme && *scheme == "blob") {
    const auto inner = uri.substr(kBlob.size());
    const auto app = match_app(inner);
    return app && app->path_and_rest.starts_with('/');
  }
  return false;
}

std::optional<std::string> asset_path_for(std::string_view uri) {
  const auto app = match_app(uri);
  if (!app) return std::nullopt;
  auto path = app->path_and_rest;
  // Cut before decoding, so that an escaped "%3F" stays part of the path and does not start a
  // query.
  path = path.substr(0, path.find_first_of("?#"));
  if (path.empty() || path == "/") return std::string("/index.html");
  const auto decoded = percent_decode(path);
  if (!decoded) return std::nullopt;
  // Decoded separators and dot segments could name a file the address did not
  // show; the table has neither, so refuse them instead of normalising.
  if (std::ranges::any_of(*decoded, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f || c == '\\';
      })) {
    return std::nullopt;
  }
  std::string_view rest(*decoded);
  // The path begins with '/' here, because match_app lets only '/', '?' or '#' follow the host and
  // the last two were cut off; the first segment starts after it.
  std::size_t start = 1;
  while (start <= rest.size()) {
    const auto end = rest.find('/', start);
    const auto segment = rest.substr(start, end == std::string_view::npos ? rest.npos : end - start);
    // "/%2e%2e/x" arrives here as "/../x" and is refused, as is the empty segment in "/a//b". An
    // empty last segment is let through, so "/a/" is returned as it is.
    if (segment == "." || segment == ".." || (segment.empty() && end != std::string_view::npos)) {
      return std::nullopt;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return *decoded;
}

NewWindowAction decide_new_window(std::string_view uri) {
  if (has_forbidden_chars(uri)) return NewWindowAction::kRefuse;
  const auto scheme = scheme_of(uri);
  if (!scheme) return NewWindowAction::kRefuse;
  const auto rest = uri.substr(scheme->size() + 1);
  if (*scheme == "http" || *scheme == "https") {
    // Needs a host: "https:foo" and "https:///x" are not web addresses.
    if (!rest.starts_with("//") || rest.size() < 3 || rest[2] == '/') return NewWindowAction::kRefuse;
    return NewWindowAction::kOpenExternally;
  }
  if (*scheme == "mailto" || *scheme == "tel") {
    return rest.empty() ? NewWindowAction::kRefuse : NewWindowAction::kOpenExternally;
  }
  return NewWindowAction::kRefuse;
}

std::string address_for_handler(std::string_view uri) {
  const auto question = uri.find('?');
  if (scheme_of(uri) != "mailto" || question == std::string_view::npos) return std::string(uri);
  std::string out(uri.substr(0, question));
  // Becomes '&' after the first field that is kept: "mailto:a?attach=f&subject=s" gives
  // "mailto:a?subject=s". When no field is kept, the question mark goes too.
  char separator = '?';
  auto fields = uri.substr(question + 1);
  while (!fields.empty()) {
    const auto end = fields.find('&');
    const auto field = fields.substr(0, end);
    if (is_mail_field(field)) {
      out += separator;
      out += field;
      separator = '&';
    }
    fields = end == std::string_view::npos ? std::string_view{} : fields.substr(end + 1);
  }
  return out;
}

std::string address_for_log(std::string_view uri) {
  const auto shown = utf8_prefix(uri, kLoggedBytes);
  std::string out;
  out.reserve(shown.size());
  for (const char c : shown) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      // Room for the backslash, the x, two hex digits and the closing NUL. A line feed is written
      // as \x0a, so an address cannot break a log entry into two lines.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  // The number is the size of the whole address, not of the part left out.
  if (shown.size() < uri.size()) out += "... (" + std::to_string(uri.size()) + " bytes)";
  return out;
}

}  // namespace qingchuan::core
