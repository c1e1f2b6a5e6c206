// Case and accent folding for the workspace search, on ICU.

#include <array>
#include <string>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "workspace/search.h"

namespace plumeta::workspace {
namespace {

// Folds one character: simple case folding, canonical decomposition, and
// every combining mark dropped (so "É" gives "e" and a lone U+0301 gives "").
std::string fold_char(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed;
  if (U_FAILURE(status) || !nfd->getDecomposition(c, decomposed)) decomposed = icu::UnicodeString(c);
  std::string out;
  for (int32_t i = 0; i < decomposed.length();) {
    const UChar32 part = decomposed.char32At(i);
    i += U16_LENGTH(part);
    if (u_charType(part) == U_NON_SPACING_MARK) continue;
    const UChar32 folded = u_foldCase(part, U_FOLD_CASE_DEFAULT);
    char bytes[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(bytes), length, 4, folded, error);
    if (!error) out.append(bytes, static_cast<std::size_t>(length));
  }
  return out;
}

// The folding of every two-byte character (Latin, Greek, Cyrillic, ...),
// worked out once: most of what a search reads.
const std::array<std::string, 0x800>& two_byte_table() {
  static const std::array<std::string, 0x800> table = [] {
    std::array<std::string, 0x800> made;
    for (UChar32 c = 0x80; c < 0x800; ++c) made[static_cast<std::size_t>(c)] = fold_char(c);
    return made;
  }();
  return table;
}

}  // namespace

std::string fold_text(std::string_view text, std::vector<std::uint32_t>* offsets) {
  const auto& table = two_byte_table();
  std::string out;
  out.reserve(text.size());
  if (offsets != nullptr) {
    offsets->clear();
    offsets->reserve(text.size());
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    const uint8_t byte = bytes[i];
    if (byte < 0x80 && offsets == nullptr) {
      // A run of ASCII, lowered in one go: most of any text.
      int32_t end = i + 1;
      while (end < length && bytes[end] < 0x80) ++end;
      const std::size_t at = out.size();
      out.resize(at + static_cast<std::size_t>(end - i));
      char* to = out.data() + at;
      for (int32_t k = i; k < end; ++k) {
        const uint8_t c = bytes[k];
        *to++ = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
      }
      i = end;
      continue;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      if (offsets != nullptr) offsets->push_back(static_cast<std::uint32_t>(start));
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    std::size_t before = out.size();
    if (c < 0) {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else if (c < 0x800) {
      out += table[static_cast<std::size_t>(c)];
    } else {
      out += fold_char(c);
    }
    if (offsets != nullptr) offsets->insert(offsets->end(), out.size() - before, static_cast<std::uint32_t>(start));
  }
  return out;
}

}  // namespace plumeta::workspace
