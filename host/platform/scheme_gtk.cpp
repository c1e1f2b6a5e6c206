// The embedded UI, served to the web view over the "plumeta" scheme.

#include <string>

#include "app/embedded.h"
#include "app/image_address.h"
#include "files/images.h"
#include "app/navigation.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// Every failure, whatever its cause (an unreadable image, an unknown address), reaches the web
// view as a G_IO_ERROR_NOT_FOUND error carrying `message`; the local GError is freed after the
// request is finished with it.
void fail_request(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void answer(WebKitURISchemeRequest* request, std::string&& body, std::string_view content_type, bool image) {
  // The body moves to the heap and its lifetime is tied to the GBytes: the free function deletes
  // the string when the last reference drops, so the stream can read it after this function
  // returns without copying the bytes.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // The content type is set both on the response and as a header, and every answer carries
  // "no-cache", so the view does not reuse an earlier copy without asking again.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  // A picture never runs anything, even an SVG opened on its own.
  if (image) soup_message_headers_replace(headers, "Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Only this function's own references are dropped here; the request holds its own references to
  // what it still needs.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Image addresses are tried first, so they never reach the embedded UI lookup. Other addresses are
// served only when `is_app_uri` accepts them and `serve` finds the file. Anything else fails with
// "not found: " followed by the address.
void serve_request(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (auto file = app::image_request_file(uri)) {
    files::ImageFile image;
    if (auto failure = files::read_image(*file, image)) return fail_request(request, failure->c_str());
    return answer(request, std::move(image.bytes), image.content_type, true);
  }
  std::optional<app::ServedFile> served;
  if (app::is_app_uri(uri)) served = app::serve(app::embedded_ui(), uri);
  if (!served) return fail_request(request, (std::string("not found: ") + uri).c_str());
  answer(request, std::move(served->bytes), served->content_type, false);
}

}  // namespace

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  shielded("serving a UI file", [&] { serve_request(request); });
}

}  // namespace plumeta::platform
