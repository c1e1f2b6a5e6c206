#pragma once
// The operating system as the core sees it: the few file, folder, lock,
// per-user folder and process operations that the file service, the drafts,
// the workspace and the office export need. os_posix.cpp implements them on
// Linux and the other POSIX systems, os_win32.cpp on Windows; nothing else
// in the core calls the system directly.
//
// Paths are UTF-8 text with "/" as the separator (Windows also takes "\").
// Errors are errno values (ENOENT, EACCES, ...) on every system: a call that
// fails answers -1 (or false, or nullopt) and sets errno; error_text() words
// a value the same way everywhere.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plumeta::os {

// ---- Paths ---------------------------------------------------------------

// The characters that separate the components of a path.
#ifdef _WIN32
inline constexpr std::string_view kSeparators = "/\\";
#else
inline constexpr std::string_view kSeparators = "/";
#endif
inline bool is_separator(char c) { return kSeparators.find(c) != std::string_view::npos; }

// Whether `path` names the same file from any working folder ("/a" on POSIX,
// "C:/a" or "//server/share" on Windows).
bool is_absolute(std::string_view path);

// The absolute path of `path` with every link and "." or ".." resolved; the
// file must exist. nullopt with errno set otherwise.
std::optional<std::string> real_path(const std::string& path);

// ---- Errors --------------------------------------------------------------

// "{message} (os error N)" for the errno value `code`, for example
// "No such file or directory (os error 2)": the C library's English text on
// POSIX, the same English texts on Windows.
std::string error_text(int code);

// ---- Files ---------------------------------------------------------------

// An open file or folder: a descriptor, or a Windows HANDLE.
using File = std::intptr_t;
inline constexpr File kNoFile = -1;

enum class Open {
  kRead,             // an existing file, for reading; never blocks on a FIFO
  kCreateTruncate,   // write-only, created or emptied
  kCreateExclusive,  // write-only, must not exist yet, never through a link
  kFolder,           // a folder, only to flush it; may fail where folders cannot be opened
};

// `mode` gives a created file's permission bits (POSIX only). Not inherited
// by child processes.
File open(const std::string& path, Open how, unsigned mode);
// Transfers at most `size` bytes; interrupted calls answer -1 with EINTR.
std::ptrdiff_t read(File file, void* data, std::size_t size);
std::ptrdiff_t write(File file, const void* data, std::size_t size);
// Full flush of the file's data and metadata to the storage device
// (fsync, FlushFileBuffers). A folder that cannot be flushed fails with EINVAL.
int flush(File file);
int close(File file);

// Renames `from` over `to`, replacing it in one step; on Windows the move is
// written through to the disk before the call returns.
int replace(const std::string& from, const std::string& to);
// As replace(), but across file systems the file is copied, then removed.
int move(const std::string& from, const std::string& to);
int remove_file(const std::string& path);
// Renames `from` to `to` only while nothing is at `to` (EEXIST otherwise),
// never replacing anything; on one file system only (EXDEV across).
int rename_new(const std::string& from, const std::string& to);
// Copies the plain file `from` to a new file `to` (EEXIST when something is
// there already), with its permission bits.
int copy_file_new(const std::string& from, const std::string& to);

enum class Kind { kFile, kFolder, kLink, kOther };

struct Info {
  Kind kind = Kind::kOther;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // last change of the content, since 1970
  unsigned mode = 0;             // permission bits (07777); 0 on Windows
  std::uint32_t owner = 0, group = 0;  // user and group ids; 0 on Windows
};

// stat / lstat: with `follow` false a link is described itself.
int info(const std::string& path, Info& out, bool follow);
int info(File file, Info& out);
// The target text of the link `path`. Windows has no links the core follows:
// EINVAL, as for any path that is not a link.
int read_link(const std::string& path, std::string& out);
// 0 when this process may write the existing file `path`, else -1 and errno
// (EACCES for a read-only file).
int check_writable(const std::string& path);
// Gives `file` the permission bits, owner and group of `like` where the
// system has them and the process may; answers the failure of the
// permission bits only (a file the user cannot give away keeps its owner).
int copy_access(File file, const Info& like);
// chmod. Nothing on Windows.
int set_mode(const std::string& path, unsigned mode);
// The user id that owns the files this process creates; 0 on Windows.
std::uint32_t user_id();

// ---- Folders ------------------------------------------------------------

int make_folder(const std::string& path, unsigned mode);  // EEXIST when present
int remove_folder(const std::string& path);               // only an empty one
// Creates a fresh private folder "{parent}/{prefix}XXXXXX"; its path, or
// nullopt with errno set.
std::optional<std::string> make_temp_folder(const std::string& parent, std::string_view prefix);
// Removes `path` and everything below it, never following links; best effort.
void remove_tree(const std::string& path);

struct Entry {
  std::string name;
  // The kind when the listing tells it without a look at the entry, which a
  // link never counts as folder or file; nullopt when unknown.
  std::optional<Kind> kind;
};
// The entries of the folder `path`, without "." and "..", in no set order.
// With `no_follow`, a link in place of the folder fails (ELOOP or ENOTDIR).
int list_folder(const std::string& path, std::vector<Entry>& out, bool no_follow = false);

// ---- Locks --------------------------------------------------------------

// Opens `path` (creating it, owner-only, with `create`) and takes an
// exclusive lock on it without waiting; the lock lasts until close(). A lock
// held by another process fails with EWOULDBLOCK; a missing file with ENOENT.
File lock(const std::string& path, bool create);

// ---- Per-user folders ---------------------------------------------------

// The user's home folder: $HOME when set, else the password database
// (Windows: %USERPROFILE%).
std::optional<std::string> home_folder();
// Where settings live: $XDG_CONFIG_HOME when absolute, else ~/.config
// (Windows: %APPDATA%).
std::optional<std::string> config_folder();
// Where state that outlives a run lives: $XDG_STATE_HOME when absolute, else
// ~/.local/state (Windows: %LOCALAPPDATA%).
std::optional<std::string> state_folder();
// The temporary folder: $TMPDIR, else /tmp (Windows: GetTempPath).
std::string temp_folder();

// ---- Processes ----------------------------------------------------------

long process_id();
// Whether a process with this id runs (one of another user counts).
bool process_running(long pid);

// The program `name` found on the search path ($PATH; on Windows also with
// the extensions of %PATHEXT%); an empty entry (the current folder) is never
// searched.
std::optional<std::string> find_program(std::string_view name);

struct Finished {
  bool exited = false;  // ended by itself, not killed
  int exit_code = -1;
  std::string error_output;  // what it wrote on standard error
};
// Runs `program` with `arguments` (the first is its own name), directly,
// never through a shell, with empty standard input; standard output is
// discarded and standard error captured. Waits for it to end. Answers the
// error text when it could not be started.
std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
                               Finished& finished);

}  // namespace plumeta::os
