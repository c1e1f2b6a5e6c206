#include "files/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace plumeta::files {

int FileOps::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileOps::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileOps::fsync(int fd) { return ::fsync(fd); }
int FileOps::close(int fd) { return ::close(fd); }
int FileOps::rename(const char* from, const char* to) { return ::rename(from, to); }
int FileOps::unlink(const char* path) { return ::unlink(path); }
std::chrono::system_clock::time_point FileOps::now() { return std::chrono::system_clock::now(); }
long FileOps::pid() { return static_cast<long>(::getpid()); }

FileOps& system_file_ops() {
  static FileOps ops;
  return ops;
}

namespace {
FileOps* g_active = nullptr;
}

FileOps& active_file_ops() { return g_active != nullptr ? *g_active : system_file_ops(); }

#ifdef PLUMETA_TEST_BUILD
ScopedFileOpsOverride::ScopedFileOpsOverride(FileOps& ops) : previous_(g_active) { g_active = &ops; }
ScopedFileOpsOverride::~ScopedFileOpsOverride() { g_active = previous_; }
#endif

}  // namespace plumeta::files
