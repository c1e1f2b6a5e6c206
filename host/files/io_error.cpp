#include "files/io_error.h"

#include <cstring>
#include <type_traits>

namespace plumeta::files {
namespace {

// strerror_r comes in two shapes (GNU returns a pointer, XSI fills the buffer
// and returns an int); both overloads keep this file portable.
[[maybe_unused]] const char* pick(const char* gnu_result, const char*) { return gnu_result; }
[[maybe_unused]] const char* pick(int xsi_result, const char* buffer) {
  return xsi_result == 0 ? buffer : nullptr;
}

}  // namespace

std::string os_error_text(int code) {
  char buffer[256] = {};
  const char* message = pick(strerror_r(code, buffer, sizeof buffer), buffer);
  std::string text = message != nullptr && *message != '\0'
                         ? std::string(message)
                         : "Unknown error " + std::to_string(code);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

IoError IoError::from_os(int code) { return IoError(code, os_error_text(code)); }

IoError IoError::from_text(std::string_view text) { return IoError(0, std::string(text)); }

}  // namespace plumeta::files
