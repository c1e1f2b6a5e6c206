/*
 * Builds and compares the version texts that tell whether a file on disk still holds what a
 * document read. read_version reads the whole file and hashes it with fnv1a64, format_version
 * turns that into the text the page keeps, and parse_version reads it back so compare_versions can
 * match size and hash against a fresh read. The two commands run this path for one path argument,
 * reporting a missing file as null or as a disk state rather than as a failure.
 */
#include "drafts/file_version.h"

#include "drafts/draft_store.h"
#include "files/file_service.h"
#include "os/os.h"

#include <cerrno>
#include <cstdio>

namespace plumeta::drafts {
namespace {

// Unsigned digits only, lower-case in base 16. The length cap keeps values within 64 bits: 16 hex
// digits fill them exactly, and 19 decimal digits stay below 2^64, which has 20.
bool parse_unsigned(std::string_view text, std::uint64_t& out, int base) {
  if (text.empty() || text.size() > (base == 16 ? 16u : 19u)) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  out = value;
  return true;
}

}  // namespace

std::string format_version(const FileVersion& version) {
  char hash[17];
  // Padding keeps the hash at the 16 digits parse_version requires: hash 0x2a, size 5 and time -3
  // give "5:-3:000000000000002a".
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(version.hash));
  return std::to_string(version.size) + ":" + std::to_string(version.mtime_ns) + ":" + hash;
}

std::optional<FileVersion> parse_version(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  FileVersion version;
  std::uint64_t mtime = 0;
  std::string_view time = text.substr(first + 1, second - first - 1);
  // Only the time may be signed; a lone "-" leaves an empty text, which parse_unsigned rejects.
  const bool negative = !time.empty() && time[0] == '-';
  if (negative) time.remove_prefix(1);
  const std::string_view hash = text.substr(second + 1);
  if (hash.size() != 16) return std::nullopt;
  if (!parse_unsigned(text.substr(0, first), version.size, 10) || !parse_unsigned(time, mtime, 10) ||
      !parse_unsigned(hash, version.hash, 16)) {
    return std::nullopt;
  }
  version.mtime_ns = negative ? -static_cast<std::int64_t>(mtime) : static_cast<std::int64_t>(mtime);
  return version;
}

DiskState compare_versions(std::string_view expected, const std::optional<FileVersion>& current) {
  // Checked before the missing file, so an empty expectation with no file is Unchanged, not
  // Deleted.
  if (expected.empty()) return current ? DiskState::Changed : DiskState::Unchanged;
  if (!current) return DiskState::Deleted;
  const auto held = parse_version(expected);
  if (!held) return DiskState::Changed;
  // The time is not compared: the same bytes with a new time are Unchanged.
  return held->size == current->size && held->hash == current->hash ? DiskState::Unchanged
                                                                     : DiskState::Changed;
}

std::string_view disk_state_name(DiskState state) {
  switch (state) {
    case DiskState::Unchanged: return "unchanged";
    case DiskState::Changed: return "changed";
    case DiskState::Deleted: return "deleted";
  }
  return "changed";
}

std::optional<FileVersion> read_version(std::string_view path, bool* missing, std::string* error) {
  if (missing) *missing = false;
  std::string bytes;
  if (auto failure = files::read_bytes(path, bytes)) {
    // ENOTDIR, where a part of the path is a file, also counts as missing.
    if (failure->os_code() == ENOENT || failure->os_code() == ENOTDIR) {
      if (missing) *missing = true;
    } else if (error) {
      *error = "no se pudo leer " + std::string(path) + ": " + failure->text();
    }
    return std::nullopt;
  }
  FileVersion version;
  version.size = bytes.size();
  version.hash = fnv1a64(bytes);
  os::Info info;
  // If the time cannot be read, mtime_ns stays 0.
  if (os::info(std::string(path), info, /*follow=*/true) == 0) version.mtime_ns = info.modified_ns;
  return version;
}

bridge::Outcome file_version_command(bridge::Context&, const bridge::Args& args) {
  bool missing = false;
  std::string error;
  const auto version = read_version(args[0], &missing, &error);
  if (version) return bridge::Outcome::success(format_version(*version));
  if (missing) return bridge::Outcome::success(nullptr);
  return bridge::Outcome::failure(error);
}

bridge::Outcome check_file_command(bridge::Context&, const bridge::Args& args) {
  bool missing = false;
  std::string error;
  const auto version = read_version(args[0], &missing, &error);
  if (!version && !missing) return bridge::Outcome::failure(error);
  // A missing file gives "deleted", or "unchanged" when the expected text is empty.
  return bridge::Outcome::success(std::string(disk_state_name(compare_versions(args[1], version))));
}

}  // namespace plumeta::drafts
