/*
 * Takes the local file path out of an image request address. The address must be of the app's
 * origin, with the fragment dropped and the path exactly the image path followed by a query. The
 * first `path=` parameter, percent-decoded, is the answer.
 */
#include "app/image_address.h"

#include "app/navigation.h"
#include "app/percent.h"

namespace plumeta::app {

std::optional<std::string> image_request_file(std::string_view uri) {
  if (!is_app_uri(uri)) return std::nullopt;
  uri = uri.substr(0, uri.find('#'));
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return std::nullopt;
  std::string_view rest = uri.substr(scheme_end + 3);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(slash);
  const auto question = rest.find('?');
  // "/@image/x?path=a" and "/@image" with no query both give nullopt.
  if (rest.substr(0, question) != kImageRequestPath || question == std::string_view::npos) return std::nullopt;
  std::string_view query = rest.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.substr(0, 5) == "path=") {
      std::string path = percent_decode(pair.substr(5));
      // Only the first `path=` counts, and other parameters such as `v` are skipped. A value that
      // decodes to empty, or that contains a NUL byte, gives nullopt.
      if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
      return path;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace plumeta::app
