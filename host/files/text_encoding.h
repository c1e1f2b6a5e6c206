#pragma once
// The text encodings a file can be read and written in besides UTF-8: files
// from older Windows programs are often Latin-1 / Windows-1252. Decoding and
// encoding round-trip every byte: the five bytes Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// number, as web browsers read them.

#include <optional>
#include <string>
#include <string_view>

namespace plumeta::files {

enum class TextEncoding { kUtf8, kWindows1252 };

// "utf-8" or "windows-1252" (the names the UI sends); std::nullopt otherwise.
std::optional<TextEncoding> parse_encoding(std::string_view name);

// The UTF-8 text of Windows-1252 bytes. Every byte has a character.
std::string decode_windows_1252(std::string_view bytes);

// The Windows-1252 bytes of UTF-8 text `text`, into `out`. When a character
// has no byte in Windows-1252, answers false, with that character (as UTF-8)
// in `unmappable`; `out` is then unspecified.
bool encode_windows_1252(std::string_view text, std::string& out, std::string& unmappable);

}  // namespace plumeta::files
