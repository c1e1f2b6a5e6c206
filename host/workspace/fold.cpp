// Case and accent folding for the workspace search, on ICU.
//
// A search folds every byte of every file it reads, so the folding is the
// search's own cost next to reading: ASCII goes eight bytes at a time, and
// each other character of the basic plane asks ICU once per program run.

#include <array>
#include <atomic>
#include <bit>
#include <cstring>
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

// The folding of each character of the basic plane, filled in as met: the
// low byte is 0x80 | length, the next seven the folded bytes; 0 is not yet
// worked out, and a length of 0x7F means longer than seven bytes (ask ICU).
// Threads that fill one slot at once store the same value.
std::array<std::atomic<std::uint64_t>, 0x10000> basic_plane;
constexpr std::uint64_t kTooLong = 0x80 | 0x7F;

std::uint64_t folded_basic(UChar32 c) {
  std::atomic<std::uint64_t>& slot = basic_plane[static_cast<std::size_t>(c)];
  std::uint64_t value = slot.load(std::memory_order_relaxed);
  if (value != 0) return value;
  const std::string folded = fold_char(c);
  if (folded.size() > 7) {
    value = kTooLong;
  } else {
    value = 0x80 | folded.size();
    for (std::size_t k = 0; k < folded.size(); ++k) {
      value |= static_cast<std::uint64_t>(static_cast<unsigned char>(folded[k])) << (8 * (k + 1));
    }
  }
  slot.store(value, std::memory_order_relaxed);
  return value;
}

// The foldings of the two-byte characters (U+0080 to U+07FF) of at most
// three bytes, by the low eleven bits: the low byte is 0x80 | length, the
// next three the folded bytes; 0 for the rest (and below U+0080).
const std::array<std::uint32_t, 0x800>& two_byte_table() {
  static const std::array<std::uint32_t, 0x800> table = [] {
    std::array<std::uint32_t, 0x800> made{};
    for (UChar32 c = 0x80; c < 0x800; ++c) {
      const std::string folded = fold_char(c);
      if (folded.size() > 3) continue;
      auto value = static_cast<std::uint32_t>(0x80 | folded.size());
      for (std::size_t k = 0; k < folded.size(); ++k) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(folded[k])) << (8 * (k + 1));
      }
      made[static_cast<std::size_t>(c)] = value;
    }
    return made;
  }();
  return table;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;

// Eight ASCII bytes (high bits clear) lowered at once: no byte carries into
// the next, since each stays below 0x80 + 0x3F.
std::uint64_t lower_eight(std::uint64_t w) {
  const std::uint64_t from_a = w + kOnes * (0x80 - 'A');      // high bit where byte >= 'A'
  const std::uint64_t past_z = w + kOnes * (0x80 - 'Z' - 1);  // high bit where byte > 'Z'
  return w | ((from_a & ~past_z & kHigh) >> 2);
}

// How many bytes come before the first one with its high bit set.
std::size_t leading_ascii(std::uint64_t high) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(high)) / 8;
  return static_cast<std::size_t>(std::countl_zero(high)) / 8;
}

char lower(std::uint8_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// Room after each write: eight bytes of ASCII are stored whole, even when
// fewer of them count.
constexpr std::size_t kSlack = 8;

}  // namespace

std::string_view fold_into(std::string_view text, std::string& out) {
  const std::size_t length = text.size();
  // Invariant: the folding of what is left fits in `out` if it grows no
  // more than byte for byte; only characters past ASCII check for room.
  if (out.size() < length + kSlack) out.resize(length + kSlack);
  const auto& two_bytes = two_byte_table();
  char* to = out.data();
  std::size_t at = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  std::size_t i = 0;
  while (i < length) {
    while (i + 8 <= length) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      const std::uint64_t high = word & kHigh;
      const std::uint64_t lowered = lower_eight(word & ~kHigh);
      std::memcpy(to + at, &lowered, 8);
      if (high != 0) {
        const std::size_t ascii = leading_ascii(high);
        i += ascii;
        at += ascii;
        break;
      }
      i += 8;
      at += 8;
    }
    if (i >= length) break;
    const std::uint8_t byte = bytes[i];
    if (byte < 0x80) {  // the last few bytes
      to[at++] = lower(byte);
      ++i;
      continue;
    }
    // Two-byte characters (Latin, Greek, Cyrillic...), most of what is
    // not ASCII, straight from their bytes.
    if (i + 1 < length && byte >= 0xC2 && byte < 0xE0 && (bytes[i + 1] & 0xC0) == 0x80) {
      const std::uint32_t value = two_bytes[((byte & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu)];
      if (value != 0) {
        // Four bytes stored, the length counted; room is kept, since no
        // such folding is longer than three bytes.
        const std::size_t size = value & 0x7F;
        if (at + 4 + (length - i) + kSlack > out.size()) {
          out.resize(2 * out.size() + 4);
          to = out.data();
        }
        const std::uint32_t folded = value >> 8;
        for (std::size_t k = 0; k < 3; ++k) to[at + k] = static_cast<char>(folded >> (8 * k));
        at += size;
        i += 2;
        continue;
      }
    }
    const std::size_t start = i;
    auto next = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(bytes, next, static_cast<int32_t>(length), c);
    i = static_cast<std::size_t>(next);
    std::uint64_t value = 0;
    std::string long_folding;
    std::string_view piece;
    if (c < 0) {
      piece = text.substr(start, i - start);  // ill-formed bytes are kept
    } else if (c < 0x10000 && (value = folded_basic(c)) != kTooLong) {
      // written below from `value`
    } else {
      value = 0;
      long_folding = fold_char(c);
      piece = long_folding;
    }
    const std::size_t size = value != 0 ? (value & 0x7F) : piece.size();
    if (at + size + (length - i) + kSlack > out.size()) {
      out.resize(2 * out.size() + size);
      to = out.data();
    }
    if (value != 0) {
      for (std::size_t k = 0; k < size; ++k) to[at + k] = static_cast<char>(value >> (8 * (k + 1)));
    } else {
      std::memcpy(to + at, piece.data(), size);
    }
    at += size;
  }
  return {out.data(), at};
}

std::string fold_text(std::string_view text, std::vector<std::uint32_t>* offsets) {
  if (offsets == nullptr) {
    std::string scratch;
    return std::string(fold_into(text, scratch));
  }
  std::string out;
  out.reserve(text.size());
  offsets->clear();
  offsets->reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    const std::size_t before = out.size();
    if (c < 0) {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else if (c < 0x80) {
      out += lower(static_cast<std::uint8_t>(c));
    } else if (std::uint64_t value; c < 0x10000 && (value = folded_basic(c)) != kTooLong) {
      for (std::size_t k = 0; k < (value & 0x7F); ++k) out += static_cast<char>(value >> (8 * (k + 1)));
    } else {
      out += fold_char(c);
    }
    offsets->insert(offsets->end(), out.size() - before, static_cast<std::uint32_t>(start));
  }
  return out;
}

}  // namespace plumeta::workspace
