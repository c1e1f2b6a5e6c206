#pragma once
// Shared helpers for host tests that touch the disk: a private temporary
// folder, whole-file helpers, and scoped changes of the working directory and
// of the file-creation mask.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace plumeta::test {

// A fresh folder under the system's temporary directory, removed with all it
// holds (whatever the permission bits) when the object goes away. Its mode is
// 0755 so that a step run as an unprivileged user can reach inside it.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "plumeta-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string operator/(std::string_view relative) const;

 private:
  std::string path_;
};

// Whole-file helpers; they throw std::runtime_error on failure.
void write_bytes(const std::string& path, std::string_view bytes);
std::string read_bytes(const std::string& path);
void make_dir(const std::string& path, mode_t mode = 0755);
void make_fifo(const std::string& path);
void set_mode(const std::string& path, mode_t mode);  // chmod; mode may carry the sticky bit
mode_t mode_of(const std::string& path);              // permission bits incl. sticky (lstat)
bool exists(const std::string& path);                 // lstat succeeds (links count)
bool is_regular_file(const std::string& path);        // lstat: a plain file, not a link
// Entry names of a folder, sorted, without "." and "..".
std::vector<std::string> list_names(const std::string& dir);

// Changes the working directory for the object's lifetime.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::string previous_;
};

// Sets the process's file-creation mask for the object's lifetime.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask);
  ~ScopedUmask();
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t previous_;
};

}  // namespace plumeta::test
