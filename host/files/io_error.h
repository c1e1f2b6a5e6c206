#pragma once
// Input/output failures as the host reports them to the UI.
//
// An error raised by the operating system reads "{system message} (os error N)",
// for example "No such file or directory (os error 2)"; an error raised by the
// file layer itself is one of the fixed texts below. Commands put the text in
// their own message ("no se pudo leer {path}: {error}").

#include <string>
#include <string_view>

namespace plumeta::files {

// Fixed texts of failures the file layer raises itself.
inline constexpr std::string_view kNoParentText = "la ruta no tiene directorio padre";
inline constexpr std::string_view kInvalidUtf8Text = "el archivo no está en UTF-8";
inline constexpr std::string_view kWriteZeroText = "failed to write whole buffer";
inline constexpr std::string_view kNulInPathText = "file name contained an unexpected NUL byte";

// "{system message} (os error N)" for the errno value `code`. The system
// message is the C library's text for the code in the process's current
// message locale ("Unknown error N" for a code it does not know).
std::string os_error_text(int code);

class IoError {
 public:
  // An operating-system error, from an errno value.
  static IoError from_os(int code);
  // A failure the host raises itself, with a fixed text (see above).
  static IoError from_text(std::string_view text);

  // The errno value, or 0 when the file layer raised the error itself.
  int os_code() const { return os_code_; }
  // The text that goes in "{error}".
  const std::string& text() const { return text_; }

 private:
  IoError(int code, std::string text) : os_code_(code), text_(std::move(text)) {}
  int os_code_ = 0;
  std::string text_;
};

}  // namespace plumeta::files
