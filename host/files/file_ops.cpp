/*
 * Default FileOps forwards each virtual call to its os:: counterpart or the system clock, so
 * overriding one method in a subclass changes only that step.
 */
#include "files/file_ops.h"

namespace plumeta::files {

os::File FileOps::open(const char* path, os::Open how, unsigned mode) { return os::open(path, how, mode); }
std::ptrdiff_t FileOps::write(os::File file, const void* data, std::size_t size) {
  return os::write(file, data, size);
}
int FileOps::fsync(os::File file) { return os::flush(file); }
int FileOps::close(os::File file) { return os::close(file); }
int FileOps::rename(const char* from, const char* to) { return os::replace(from, to); }
int FileOps::unlink(const char* path) { return os::remove_file(path); }
std::chrono::system_clock::time_point FileOps::now() { return std::chrono::system_clock::now(); }
long FileOps::pid() { return os::process_id(); }

FileOps& system_file_ops() {
  // A function-local static, built once on first call and shared by every caller.
  static FileOps ops;
  return ops;
}

}  // namespace plumeta::files
