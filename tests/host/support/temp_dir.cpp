/*
 * POSIX implementation of the disk helpers for host tests; each wraps one or two system calls and
 * turns failure into std::runtime_error carrying the call name, the path and the errno text.
 * TempDir makes its folder with mkdtemp and, on destruction, reopens every subfolder before
 * removing the tree, so tests may leave any modes behind. ScopedCwd and ScopedUmask save the
 * process-wide value on construction and restore it on destruction.
 */
#ifndef _WIN32
#include "support/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace plumeta::test {
namespace {

// Message form: what, path, then the text of whatever errno holds when fail runs.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Gives every folder below `path` owner rwx so that removal cannot be refused.
void unlock_tree(const std::filesystem::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a folder elsewhere is never chmodded or
  // descended; an error gives a non-directory status and stops here.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) return;
  ::chmod(path.c_str(), 0700);
  // The folder is opened to its owner before it is listed, because a folder without read and
  // execute cannot be listed and one without write cannot lose entries.
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    unlock_tree(entry.path());
  }
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
  std::error_code ec;
  auto base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  // For example, prefix "plumeta-test" gives "/tmp/plumeta-test-XXXXXX"; mkdtemp rewrites the six
  // X's in place, hence the mutable buffer.
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp", pattern);
  path_ = pattern;
  // mkdtemp creates the folder as 0700; widening it to 0755 lets the step user enter it.
  if (::chmod(path_.c_str(), 0755) != 0) fail("chmod", path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Must come before remove_all, which cannot delete entries of a locked folder; errors are
  // swallowed because a destructor must not throw.
  unlock_tree(path_);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void write_bytes(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("open", path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure so the loop cannot spin forever.
    if (n <= 0) {
      ::close(fd);
      fail("write", path);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

std::string read_bytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open", path);
  std::string out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      fail("read", path);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

void make_dir(const std::string& path, mode_t mode) {
  // Created as 0700 and then chmodded, so the final mode is exactly mode, untouched by the umask
  // and able to carry the sticky bit.
  if (::mkdir(path.c_str(), 0700) != 0) fail("mkdir", path);
  set_mode(path, mode);
}

void make_fifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) fail("mkfifo", path);
}

void set_mode(const std::string& path, mode_t mode) {
  if (::chmod(path.c_str(), mode) != 0) fail("chmod", path);
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) fail("lstat", path);
  // Keeps permission, setuid, setgid and sticky bits and drops the type bits; a sticky 0777 folder
  // gives 01777.
  return info.st_mode & 07777;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> list_names(const std::string& dir) {
  DIR* handle = ::opendir(dir.c_str());
  if (handle == nullptr) fail("opendir", dir);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(handle)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) fail("getcwd", dir);
  previous_ = buffer;
  if (::chdir(dir.c_str()) != 0) fail("chdir", dir);
}

ScopedCwd::~ScopedCwd() { (void)::chdir(previous_.c_str()); }

// umask sets the new mask and returns the old one, so one call both applies and saves it.
ScopedUmask::ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
ScopedUmask::~ScopedUmask() { ::umask(previous_); }

}  // namespace plumeta::test
#endif
