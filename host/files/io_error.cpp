/*
 * Builds IoError values: an operating-system failure keeps its errno and the system's text, while
 * a file-layer failure gets code 0 and the given text.
 */
#include "files/io_error.h"

#include "os/os.h"

namespace plumeta::files {

std::string os_error_text(int code) { return os::error_text(code); }

IoError IoError::from_os(int code) { return IoError(code, os_error_text(code)); }

IoError IoError::from_text(std::string_view text) { return IoError(0, std::string(text)); }

}  // namespace plumeta::files
