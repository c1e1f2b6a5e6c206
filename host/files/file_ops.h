#pragma once
// The low-level operations the atomic writer is built on. The default object
// calls the operating system (os/os.h); a test derives from it and overrides
// one call to inject a fault part-way through a save (a write that fails
// after some bytes, a flush that fails, a rename that fails) and checks what
// stays on disk.

#include <chrono>
#include <cstddef>

#include "os/os.h"

namespace plumeta::files {

class FileOps {
 public:
  virtual ~FileOps() = default;

  // Each call has the meaning of its os:: namesake: on failure it returns -1
  // (os::kNoFile) and sets errno.
  virtual os::File open(const char* path, os::Open how, unsigned mode);
  virtual std::ptrdiff_t write(os::File file, const void* data, std::size_t size);
  virtual int fsync(os::File file);  // full flush of data and metadata to the device
  virtual int close(os::File file);
  virtual int rename(const char* from, const char* to);  // replaces `to`
  virtual int unlink(const char* path);

  // The wall clock and the process identifier that name the temporary file.
  virtual std::chrono::system_clock::time_point now();
  virtual long pid();
};

// The operating system's operations.
FileOps& system_file_ops();

}  // namespace plumeta::files
