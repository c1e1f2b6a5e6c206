#pragma once
// The low-level operations the atomic writer is built on. The default object
// calls the operating system; a test derives from it and overrides one call to
// inject a fault part-way through a save (a write that fails after some bytes,
// a flush that fails, a rename that fails) and checks what stays on disk.

#include <sys/types.h>

#include <chrono>

namespace plumeta::files {

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Each call has the POSIX meaning: on failure it returns -1 and sets errno.
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fsync(int fd);  // full flush of data and metadata to the device
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);  // replaces `to`
  virtual int unlink(const char* path);

  // The wall clock and the process identifier that name the temporary file.
  virtual std::chrono::system_clock::time_point now();
  virtual long pid();
};

// The operating system's operations.
FileOps& system_file_ops();

// The operations `write_file` uses: the system's, unless a test build has
// swapped them with ScopedFileOpsOverride.
FileOps& active_file_ops();

#ifdef PLUMETA_TEST_BUILD
// Test builds only: makes `active_file_ops()` return `ops` for the lifetime of
// this object, so a fault can be injected under the `write_file` command.
class ScopedFileOpsOverride {
 public:
  explicit ScopedFileOpsOverride(FileOps& ops);
  ~ScopedFileOpsOverride();
  ScopedFileOpsOverride(const ScopedFileOpsOverride&) = delete;
  ScopedFileOpsOverride& operator=(const ScopedFileOpsOverride&) = delete;

 private:
  FileOps* previous_;
};
#endif

}  // namespace plumeta::files
