#pragma once
// The address under which the page asks for a local image:
// "plumeta://localhost/@image?path={file path, percent-encoded}&v={n}".
// The page adds "v" to load a file again after it changed; the host ignores it.

#include <optional>
#include <string>
#include <string_view>

namespace plumeta::app {

inline constexpr std::string_view kImageRequestPath = "/@image";

// The file path a request address asks for, or nullopt when the address is
// no image request of the app's origin (or names no path).
std::optional<std::string> image_request_file(std::string_view uri);

}  // namespace plumeta::app
