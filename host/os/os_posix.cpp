// The system operations on Linux and the other POSIX systems.

#include "os/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

// The process environment, handed unchanged to posix_spawn in run() so the program sees the same
// variables as the host.
extern char** environ;

namespace plumeta::os {
namespace {

// strerror_r comes in two shapes (GNU returns a pointer, XSI fills the buffer
// and returns an int); both overloads keep this file portable.
[[maybe_unused]] const char* pick(const char* gnu_result, const char*) { return gnu_result; }
// XSI form: 0 means the buffer was filled; any other result yields nullptr, which error_text turns
// into "Unknown error N".
[[maybe_unused]] const char* pick(int xsi_result, const char* buffer) {
  return xsi_result == 0 ? buffer : nullptr;
}

// A File on POSIX holds a plain descriptor, so narrowing back to int is exact for every value
// open() produced.
int fd_of(File file) { return static_cast<int>(file); }

// The S_IS tests exclude each other; a FIFO, socket or device falls through to kOther.
Kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return Kind::kFile;
  if (S_ISDIR(mode)) return Kind::kFolder;
  if (S_ISLNK(mode)) return Kind::kLink;
  return Kind::kOther;
}

// Example for modified_ns: an st_mtim of 2 s and 5 ns gives 2000000005. The 07777 mask keeps
// permission, set-id and sticky bits and drops the file type bits.
void fill(const struct stat& in, Info& out) {
  out.kind = kind_of(in.st_mode);
  out.size = static_cast<std::uint64_t>(in.st_size);
  out.modified_ns = static_cast<std::int64_t>(in.st_mtim.tv_sec) * 1000000000 + in.st_mtim.tv_nsec;
  out.mode = static_cast<unsigned>(in.st_mode & 07777);
  out.owner = in.st_uid;
  out.group = in.st_gid;
}

// Only an absolute value counts; an unset, empty or relative variable yields nullopt so the caller
// falls back to a folder under home.
std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value != nullptr && value[0] == '/') return std::string(value);
  return std::nullopt;
}

// Trailing slashes on home are stripped before joining, so "/home/u//" with ".config" gives
// "/home/u/.config"; a lone "/" is kept.
std::optional<std::string> under_home(const char* relative) {
  auto home = home_folder();
  if (!home) return std::nullopt;
  while (home->size() > 1 && home->back() == '/') home->pop_back();
  return *home + "/" + relative;
}

}  // namespace

// Any path that starts with "/" is absolute; an empty path is not.
bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// realpath with a null buffer allocates the result with malloc, so the unique_ptr releases it with
// free on every return; on failure realpath's errno is left in place.
std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// pick() hides which strerror_r shape the C library declares; a null or empty message falls back
// to "Unknown error N" so the text never starts empty.
std::string error_text(int code) {
  char buffer[256] = {};
  const char* message = pick(strerror_r(code, buffer, sizeof buffer), buffer);
  std::string text = message != nullptr && *message != '\0' ? std::string(message)
                                                             : "Unknown error " + std::to_string(code);
  text += " (os error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

// O_CLOEXEC on every mode keeps descriptors out of programs started by run(). The mode argument
// matters only when O_CREAT actually creates the file, and the umask still applies.
File open(const std::string& path, Open how, unsigned mode) {
  int flags = O_CLOEXEC;
  switch (how) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; it
    // changes nothing for a regular file.
    case Open::kRead: flags |= O_RDONLY | O_NOCTTY | O_NONBLOCK; break;
    case Open::kCreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    // O_CREAT with O_EXCL fails with EEXIST for anything at the path, a link included, so the file
    // written is always one this call created.
    case Open::kCreateExclusive: flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    // O_DIRECTORY makes a path that is not a folder fail with ENOTDIR instead of opening it.
    case Open::kFolder: flags |= O_RDONLY | O_DIRECTORY; break;
  }
  const int fd = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
  return fd < 0 ? kNoFile : static_cast<File>(fd);
}

// Each wrapper answers exactly what the system call returns, short transfers and -1 with errno
// included, so callers loop on partial reads and writes.
std::ptrdiff_t read(File file, void* data, std::size_t size) { return ::read(fd_of(file), data, size); }
std::ptrdiff_t write(File file, const void* data, std::size_t size) { return ::write(fd_of(file), data, size); }
int flush(File file) { return ::fsync(fd_of(file)); }
int close(File file) { return ::close(fd_of(file)); }

// rename replaces the target in one step on one file system; across file systems it fails with
// EXDEV, which move() handles.
int replace(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()); }

// A plain rename first; only EXDEV leads to the copy, any other failure keeps rename's errno.
int move(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EXDEV) return -1;
  std::error_code error;
  // overwrite_existing matches the replacing behaviour of rename; the copy's error code is carried
  // into errno.
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    errno = error.value();
    return -1;
  }
  ::unlink(from.c_str());
  return 0;
}

int remove_file(const std::string& path) { return ::unlink(path.c_str()); }

// The single-step RENAME_NOREPLACE is used where the headers define it.
int rename_new(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // File systems without the flag answer EINVAL or ENOSYS: check, then rename.
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // Fallback in two separate steps: lstat describes a link itself, so even a dangling link at `to`
  // counts as taken.
  struct stat there {};
  if (::lstat(to.c_str(), &there) == 0) {
    errno = EEXIST;
    return -1;
  }
  // Any lstat failure other than ENOENT (EACCES, ENOTDIR) is answered as is rather than taking the
  // name as free.
  if (errno != ENOENT) return -1;
  return ::rename(from.c_str(), to.c_str());
}

// copy_options::none makes copy_file fail when `to` exists. A false result without an error code
// becomes EEXIST, and a zero error value EIO, so errno is never 0 on failure.
int copy_file_new(const std::string& from, const std::string& to) {
  std::error_code error;
  if (std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error)) return 0;
  errno = error ? error.value() : EEXIST;
  if (errno == 0) errno = EIO;
  return -1;
}

int info(const std::string& path, Info& out, bool follow) {
  struct stat in {};
  if ((follow ? ::stat(path.c_str(), &in) : ::lstat(path.c_str(), &in)) != 0) return -1;
  fill(in, out);
  return 0;
}

int info(File file, Info& out) {
  struct stat in {};
  if (::fstat(fd_of(file), &in) != 0) return -1;
  fill(in, out);
  return 0;
}

// The buffer starts at 256 bytes and doubles whenever readlink fills it completely, since readlink
// truncates without notice and adds no terminator. Example: a 300-byte target answers 256 first,
// then 300, below 512, on the second try.
int read_link(const std::string& path, std::string& out) {
  std::string link(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return -1;
    if (static_cast<std::size_t>(length) < link.size()) {
      link.resize(static_cast<std::size_t>(length));
      out = std::move(link);
      return 0;
    }
    link.resize(link.size() * 2);
  }
}

// AT_EACCESS checks with the effective user and group, the ones open() uses, not the real ones.
int check_writable(const std::string& path) { return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS); }

// When the full chown is refused, the group alone is still tried; neither result changes the
// answer.
int copy_access(File file, const Info& like) {
  const int fd = fd_of(file);
  // The owner first: changing it can clear set-user-ID bits.
  if (::fchown(fd, like.owner, like.group) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), like.group);
  // fchmod runs after the owner change, so set-user-ID and set-group-ID bits from like.mode are
  // applied after chown may have cleared them.
  return ::fchmod(fd, static_cast<mode_t>(like.mode & 07777));
}

int set_mode(const std::string& path, unsigned mode) { return ::chmod(path.c_str(), static_cast<mode_t>(mode)); }

// The effective id, which is the one that owns newly created files.
std::uint32_t user_id() { return ::geteuid(); }

// The mode is reduced by the umask.
int make_folder(const std::string& path, unsigned mode) { return ::mkdir(path.c_str(), static_cast<mode_t>(mode)); }
int remove_folder(const std::string& path) { return ::rmdir(path.c_str()); }

// mkdtemp fills the six X in place and creates the folder with mode 0700, so path.data() must be
// writable and the same string is the result. Example: parent "/tmp/" and prefix "d-" give
// "/tmp/d-XXXXXX" before the call.
std::optional<std::string> make_temp_folder(const std::string& parent, std::string_view prefix) {
  std::string path = parent;
  if (path.empty() || path.back() != '/') path += '/';
  path += prefix;
  path += "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) return std::nullopt;
  return path;
}

// remove_all does not follow links; the error_code overload swallows errors, so a partial removal
// goes unreported.
void remove_tree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// The folder is opened first, with O_NOFOLLOW on request, so the link check and the listing act on
// the same open folder.
int list_folder(const std::string& path, std::vector<Entry>& out, bool no_follow) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0));
  if (fd < 0) return -1;
  // On success fdopendir takes over fd and closedir releases it; on failure fd is closed here,
  // with errno saved around the close.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return -1;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::optional<Kind> kind;
    // d_type is filled by many file systems but not all; DT_UNKNOWN leaves kind empty so callers
    // must look at the entry. A link reports DT_LNK, never the kind of its target.
    switch (entry->d_type) {
      case DT_REG: kind = Kind::kFile; break;
      case DT_DIR: kind = Kind::kFolder; break;
      case DT_LNK: kind = Kind::kLink; break;
      case DT_UNKNOWN: break;
      default: kind = Kind::kOther; break;
    }
    out.push_back(Entry{std::string(name), kind});
  }
  ::closedir(dir);
  return 0;
}

// With create, O_EXCL fails with EEXIST when the file is already there, so creating and opening an
// existing lock file are separate requests; O_NOFOLLOW refuses a link at the path.
File lock(const std::string& path, bool create) {
  const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT | O_EXCL : 0);
  const int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) return kNoFile;
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK. The flock lock belongs to the open
  // file, so closing the returned descriptor releases it; errno is saved around the close.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd);
    errno = code;
    return kNoFile;
  }
  return static_cast<File>(fd);
}

// An empty $HOME is treated as unset.
std::optional<std::string> home_folder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home);
  // sysconf answers -1 when there is no fixed limit; 16384 bytes are used then.
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // The real user id is looked up; found stays null when there is no entry even though the call
  // answers 0.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && *found->pw_dir != '\0') {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::string> config_folder() {
  if (auto xdg = absolute_env("XDG_CONFIG_HOME")) return xdg;
  return under_home(".config");
}

std::optional<std::string> state_folder() {
  if (auto xdg = absolute_env("XDG_STATE_HOME")) return xdg;
  return under_home(".local/state");
}

// An empty TMPDIR counts as unset; the value is not checked to be absolute.
std::string temp_folder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

long process_id() { return static_cast<long>(::getpid()); }

// 0 and negative ids are refused before kill, which would otherwise signal process groups. Signal
// 0 only checks existence; EPERM means the process exists but belongs to another user.
bool process_running(long pid) {
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Without PATH the search covers "/bin:/usr/bin". Example: PATH "/usr/local/bin::/usr/bin" and
// name "tool" try "/usr/local/bin/tool", skip the empty piece, then try "/usr/bin/tool"; the first
// regular executable file wins.
std::optional<std::string> find_program(std::string_view name) {
  const char* search = std::getenv("PATH");
  std::string_view rest = search != nullptr ? search : "/bin:/usr/bin";
  while (true) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    if (!dir.empty()) {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      struct stat in {};
      // stat follows links, so a link to an executable file counts; access(X_OK) checks with the
      // real ids.
      if (::stat(candidate.c_str(), &in) == 0 && S_ISREG(in.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    // Tested after the folder, so the last piece, which has no colon after it, is also tried.
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// Both pipes are close-on-exec; the child gets descriptors 1 and 2 only through the dup2 actions,
// whose copies do not carry that flag.
std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
                               Finished& finished) {
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  if (::pipe2(out.data(), O_CLOEXEC) != 0) return error_text(errno);
  if (::pipe2(err.data(), O_CLOEXEC) != 0) {
    const int code = errno;
    ::close(out[0]);
    ::close(out[1]);
    return error_text(code);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input comes from /dev/null, so the program reads end of file at once.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  // The program starts with default signal handling whatever the host has set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // SIGPIPE goes back to default, since an ignored signal would stay ignored across exec; the
  // empty mask unblocks every signal in the child.
  sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // posix_spawn takes non-const char pointers, so the arguments are copied into writable strings
  // that live until the call returns; the trailing nullptr ends argv.
  std::vector<std::string> argv = arguments;
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn answers an error number instead of setting errno; program is used as a path, with
  // no search.
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  ::close(err[1]);
  // The parent's write ends were closed just above, so each pipe reports end of file once the
  // child's copies close; otherwise the loop below would never end.
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return error_text(spawned);
  }

  // Drain both streams together so that neither pipe fills up and stalls the program.
  std::string ignored_output;
  // A finished stream gets fd -1, which poll ignores, so only live streams are waited on.
  std::array<pollfd, 2> streams{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks{&ignored_output, &finished.error_output};
  int open_streams = 2;
  char buffer[8192];
  while (open_streams > 0) {
    if (::poll(streams.data(), streams.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      // revents may hold POLLHUP without POLLIN; read then answers 0 and the stream is closed the
      // same way.
      const ssize_t n = ::read(streams[i].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // 0 is end of file; any other read error also ends that stream so the loop cannot spin on
      // it.
      if (n <= 0) {
        ::close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  // Streams are still open here only when poll failed with something other than EINTR.
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) ::close(stream.fd);
  }
  int status = 0;
  // waitpid is retried on EINTR; any other failure reports exited false and leaves exit_code as it
  // was.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      finished.exited = false;
      return std::nullopt;
    }
  }
  // A program ended by a signal gives exited false and exit_code -1; WEXITSTATUS lies in 0..255.
  finished.exited = WIFEXITED(status);
  finished.exit_code = finished.exited ? WEXITSTATUS(status) : -1;
  return std::nullopt;
}

}  // namespace plumeta::os
