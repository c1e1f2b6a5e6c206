#pragma once
// Which version of a file a document holds, and whether the file on disk is
// still that version: the check made before a save overwrites a file, and
// after the watcher reports a change.
//
// A version travels to the UI as one text, "{size}:{mtime}:{hash}": the size
// in bytes, the change time in nanoseconds since 1970 and the FNV-1a 64-bit
// hash of the bytes in 16 lower-case hex digits. Two versions are the same
// file content when size and hash agree; the time only tells what changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command.h"

namespace plumeta::drafts {

struct FileVersion {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::uint64_t hash = 0;
  bool operator==(const FileVersion&) const = default;
};

std::string format_version(const FileVersion& version);
// nullopt for a text that is not a version.
std::optional<FileVersion> parse_version(std::string_view text);

// What a save would find on disk.
enum class DiskState {
  Unchanged,  // the content the document was read from or last saved to
  Changed,    // another content
  Deleted,    // no file any more
};

// `expected` is what the document holds: a version, or the empty text for a
// document whose file did not exist (nothing to overwrite); any other text
// counts as unknown and so as changed, which makes the save ask. `current` is
// what the disk holds now, nullopt when there is no file.
DiskState compare_versions(std::string_view expected, const std::optional<FileVersion>& current);

std::string_view disk_state_name(DiskState state);  // "unchanged", "changed", "deleted"

// Reads the file's version. Answers nullopt with `missing` set when the file
// does not exist, nullopt with `error` set ("no se pudo leer {path}: {error}")
// when it cannot be read.
std::optional<FileVersion> read_version(std::string_view path, bool* missing, std::string* error);

// Commands.
// `file_version`(path): the version text, or null when there is no file.
bridge::Outcome file_version_command(bridge::Context& context, const bridge::Args& args);
// `check_file`(path, version): "unchanged", "changed" or "deleted".
bridge::Outcome check_file_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::drafts
