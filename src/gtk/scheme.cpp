/*
 * Answers page loads from the asset table built into the program. register_app_scheme builds the
 * policy once and stores it with the table in a Served, which WebKit hands back to serve as
 * callback data with each request. serve checks the method, then the address, then looks the file
 * up and decompresses it; the first step that fails ends the request through fail. Otherwise the
 * bytes go out as a memory stream, with headers from headers_for.
 */
#include "gtk/scheme.h"

#include <gio/gio.h>

#include <stdexcept>
#include <string>

#include "core/address.h"
#include "core/app_scheme.h"
#include "core/build_config.h"
#include "core/media_type.h"
#include "gtk/gobject_ptr.h"

namespace qingchuan::gtk {

namespace {

// Allocated once per registration and only read by serve; the policy text is copied into the
// headers of each successful response.
struct Served {
  core::AssetTable assets;
  std::string content_policy;
};

void fail(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* what) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  g_message("refused %s: %s", uri, what);
  g_autoptr(GError) error = g_error_new(G_IO_ERROR, code, "%s: %s", what, uri);
  webkit_uri_scheme_request_finish_error(request, error);
}

// WebKit hands only these headers to the page (fetch, the document's policy);
// the content type set on the response alone stays invisible to it.
SoupMessageHeaders* headers_for(const std::string& content_type, gint64 size, const std::string& policy) {
  // Not an autoptr: the caller passes the headers to webkit_uri_scheme_response_set_http_headers,
  // which takes ownership of them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  soup_message_headers_set_content_length(headers, size);
  soup_message_headers_replace(headers, "Content-Security-Policy", policy.c_str());
  return headers;
}

// Every request is finished here, with the bytes or with an error: a request
// left open would hang the page's load forever.
void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& served = *static_cast<const Served*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A null method is passed as "", because a C++ string or string view must not be built from a
  // null pointer.
  const auto answer = core::answer_for_method(method ? method : "");
  if (answer == core::MethodAnswer::kRefuse) {
    return fail(request, G_IO_ERROR_NOT_SUPPORTED, "the app serves files only");
  }
  const auto path = core::asset_path_for(webkit_uri_scheme_request_get_uri(request));
  if (!path) return fail(request, G_IO_ERROR_PERMISSION_DENIED, "not an address of the app");
  const auto* asset = core::find_asset(served.assets, *path);
  if (!asset) return fail(request, G_IO_ERROR_NOT_FOUND, "no such file in the app");
  auto bytes = core::decompress(*asset);
  if (!bytes) return fail(request, G_IO_ERROR_INVALID_DATA, "embedded file is damaged");

  // The file's size is taken before a HEAD request empties the body. For a 5000-byte file,
  // Content-Length still says 5000, while the stream and the length given to WebKit are 0.
  const auto file_size = static_cast<gint64>(bytes->size());
  if (answer == core::MethodAnswer::kHeadersOnly) bytes->clear();
  const auto body_size = static_cast<gint64>(bytes->size());
  // WebKit may read the stream after this function has returned, so the bytes move into a heap
  // string that the GBytes points into without copying. Its free function deletes the string with
  // the last reference. data() is taken after the move, since a short string is stored inside the
  // object and its address changes.
  auto* owned = new std::string(std::move(*bytes));
  g_autoptr(GBytes) gbytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(gbytes));

  const auto content_type = core::media_type_for(*path).content_type();
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), body_size));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  // WebKit splits "type; charset=..." into the MIME type and the text encoding.
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(),
                                              headers_for(content_type, file_size, served.content_policy));
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, core::AssetTable assets) {
  auto policy = core::content_security_policy(build::kContentPolicyTemplate, build::kUpdateOrigin);
  // Checked before anything is registered, so a throw leaves the context as it was.
  if (!policy) {
    throw std::runtime_error("build-config.json: the content security policy or the update origin is invalid");
  }
  const std::string scheme(build::kScheme);
  // WebKit owns the Served from here on and deletes it through the last argument.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, new Served{assets, std::move(*policy)},
                                         [](gpointer p) { delete static_cast<Served*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace qingchuan::gtk
