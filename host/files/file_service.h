#pragma once
// The file service: whole-file reads and atomic replace-by-rename writes of the
// user's text files, and the `read_file` / `write_file` commands built on them.
//
// Paths are used exactly as received: never normalised or expanded; a relative
// path is resolved against the process's current directory. Text is UTF-8
// bytes on disk with byte-order marks and line endings left as they are.

#include "files/file_ops.h"
#include "files/io_error.h"
#include "files/text_encoding.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace plumeta::files {

// Outcome of an input/output step: std::nullopt on success, else the error.
using IoStatus = std::optional<IoError>;

// What `read_file` answers: the path exactly as sent and the file's text.
struct FileContents {
  std::string path;
  std::string contents;
};

// ---- Building blocks -------------------------------------------------------

// The path without its last component. std::nullopt when the path has no
// parent at all (empty, or a root alone); an empty view for a bare name such
// as "notes.md", "notes.md/" or ".". Trailing separators and "." components
// are skipped, as in "a/b/" -> "a" and "a/./b" -> "a"; a leading "." stays
// ("./b" -> "."); the root is its own parent's text ("/b" -> "/").
std::optional<std::string_view> parent_directory(std::string_view path);

// ".plumeta-tmp-{pid}-{nanos}.tmp": {nanos} is `now` in whole nanoseconds since
// 1970-01-01T00:00:00Z, in decimal, 0 for an instant before that.
std::string temp_file_name(long pid, std::chrono::system_clock::time_point now);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF, no truncated sequence).
bool is_valid_utf8(std::string_view bytes);

// Reads the whole file at `path` into `out` (replacing its content).
// Only regular files are read: a folder fails with the system's "is a
// directory" error; a FIFO, socket or device fails with EINVAL at once rather
// than block the caller or read without end. Running out of memory fails with
// ENOMEM. Interrupted reads are retried. On failure `out` is left empty.
[[nodiscard]] IoStatus read_bytes(std::string_view path, std::string& out);

// read_bytes, then the bytes must be UTF-8, else kInvalidUtf8Text. A leading
// byte-order mark is kept.
[[nodiscard]] IoStatus read_text(std::string_view path, std::string& out);

// Replaces `target` with `data` so that readers see either the old file or
// the new one:
//  1. no parent (see parent_directory) or an empty one: kNoParentText, and
//     nothing is created;
//  2. a symbolic link is not replaced: the file at the end of its chain of
//     links is (a dangling link's missing file is created);
//  3. an existing file the process may not write is refused with EACCES;
//  4. creates (truncating) temp_file_name(ops.pid(), ops.now()) in the
//     replaced file's folder, gives it that file's permission bits (and its
//     owner and group where allowed), writes all of `data` (interrupted
//     writes retried, a write of zero bytes fails with kWriteZeroText),
//     flushes it fully with fsync and closes it;
//  5. renames it over the file, then flushes the folder;
//  6. removes stale temporary files of the folder (remove_stale_temp_files).
// Any failure after the temporary file was created deletes it again (a failed
// deletion is ignored); the replaced file is untouched. The folder is not
// created. `ops` is the seam for injecting faults in tests.
[[nodiscard]] IoStatus write_atomic(std::string_view target, std::string_view data,
                                    FileOps& ops = system_file_ops());

// Temporary files older than this that no running process owns are left
// over from a process that was killed mid-save.
inline constexpr std::chrono::seconds kStaleTempAge{60};

// Deletes the ".plumeta-tmp-{pid}-{nanos}.tmp" regular files in `folder`
// whose last change is more than kStaleTempAge before `now` and whose {pid}
// is no running process. Answers how many were deleted.
std::size_t remove_stale_temp_files(const std::string& folder,
                                    std::chrono::system_clock::time_point now);

// ---- Commands --------------------------------------------------------------

// `read_file`: fills `out` and returns std::nullopt, or returns the message
// "no se pudo leer {path}: {error}". In UTF-8 the bytes must be valid UTF-8
// (else kInvalidUtf8Text); in Windows-1252 every byte is a character.
[[nodiscard]] std::optional<std::string> read_file(std::string_view path, FileContents& out,
                                                   TextEncoding encoding = TextEncoding::kUtf8);

// `write_file`: write_atomic(path, bytes of contents in `encoding`, ops);
// returns std::nullopt, or the message "no se pudo escribir {path}: {error}".
// A character that Windows-1252 cannot hold fails with "«{character}» no
// existe en Windows-1252", and nothing is written.
[[nodiscard]] std::optional<std::string> write_file(std::string_view path, std::string_view contents,
                                                    FileOps& ops = system_file_ops(),
                                                    TextEncoding encoding = TextEncoding::kUtf8);

}  // namespace plumeta::files
