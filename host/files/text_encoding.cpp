/*
 * Converts between UTF-8 and Windows-1252. Bytes below 0x80 and from 0xA0 are the code points of
 * the same number, and 0x80..0x9F go through the kHighControls table. That table holds the five
 * undefined bytes as the controls of the same number, so decoding then encoding gives back every
 * byte. Decoding always succeeds; encoding reads one UTF-8 sequence at a time and stops at the
 * first character that has no byte.
 */
#include "files/text_encoding.h"

#include <array>
#include <cstdint>

namespace plumeta::files {

namespace {

// Characters of the bytes 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// Writes `c` as one to four UTF-8 bytes, chosen by its size; for example 0xE9 gives C3 A9, and
// 0x20AC (from byte 0x80) gives E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The byte of `c` in Windows-1252, or -1.
int byte_of(char32_t c) {
  // ASCII and 0xA0..0xFF map to themselves; anything else is searched for in the table, so U+20AC
  // at index 0 gives byte 0x80.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

}  // namespace

std::optional<TextEncoding> parse_encoding(std::string_view name) {
  if (name == "utf-8") return TextEncoding::kUtf8;
  if (name == "windows-1252") return TextEncoding::kWindows1252;
  return std::nullopt;
}

std::string decode_windows_1252(std::string_view bytes) {
  std::string out;
  // Reserves extra room because each byte from 0x80 up grows to two or three bytes of UTF-8.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    append_utf8(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : static_cast<char32_t>(b));
  }
  return out;
}

bool encode_windows_1252(std::string_view text, std::string& out, std::string& unmappable) {
  out.clear();
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p;
    // The sequence length comes from the lead byte alone and is cut short at the end of the text,
    // so reading never goes past `end`.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (static_cast<std::size_t>(end - p) < length) length = static_cast<std::size_t>(end - p);
    // The lead byte keeps 7, 5, 4 or 3 payload bits for lengths 1 to 4; for "é" (C3 A9) the mask
    // 0x1F leaves 0x03, and the loop makes (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (p[k] & 0x3F);
    const int byte = byte_of(c);
    if (byte < 0) {
      // Reports the raw bytes of the sequence that failed, which is the character as UTF-8 for
      // well-formed input.
      unmappable.assign(reinterpret_cast<const char*>(p), length);
      return false;
    }
    out.push_back(static_cast<char>(byte));
    p += length;
  }
  return true;
}

}  // namespace plumeta::files
