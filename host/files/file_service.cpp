#include "files/file_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace plumeta::files {
namespace {

// A NUL-terminated copy of `path`, or false when the path holds a NUL byte
// (which no system call can take).
bool to_c_path(std::string_view path, std::string& out) {
  if (path.find('\0') != std::string_view::npos) return false;
  out.assign(path);
  return true;
}

// Closes `fd` on scope exit unless released.
class FdGuard {
 public:
  FdGuard(FileOps* ops, int fd) : ops_(ops), fd_(fd) {}
  ~FdGuard() { reset(); }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  // Closes now; the result of close is ignored (the data is already flushed
  // when it matters, and Linux releases the descriptor even on error).
  void reset() {
    if (fd_ >= 0) {
      if (ops_ != nullptr) {
        ops_->close(fd_);
      } else {
        ::close(fd_);
      }
      fd_ = -1;
    }
  }

 private:
  FileOps* ops_;
  int fd_;
};

constexpr std::size_t kMaxIoChunk = 0x7ffff000;  // Linux's largest single transfer

}  // namespace

std::optional<std::string_view> parent_directory(std::string_view path) {
  const bool has_root = !path.empty() && path.front() == '/';
  struct Span {
    std::size_t begin, end;
  };
  std::vector<Span> components;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    if (i >= path.size()) break;
    const std::size_t begin = i;
    while (i < path.size() && path[i] != '/') ++i;
    const std::string_view part = path.substr(begin, i - begin);
    // "." counts only as the very first component of a relative path.
    if (part == "." && (has_root || begin != 0)) continue;
    components.push_back({begin, i});
  }
  if (components.empty()) return std::nullopt;  // "" or a root alone
  if (components.size() == 1) return has_root ? path.substr(0, 1) : path.substr(0, 0);
  return path.substr(0, components[components.size() - 2].end);
}

std::string temp_file_name(long pid, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(now.time_since_epoch()).count();
  const unsigned long long nanos =
      since_epoch > 0 ? static_cast<unsigned long long>(since_epoch) : 0ULL;
  return ".plumeta-tmp-" + std::to_string(pid) + "-" + std::to_string(nanos) + ".tmp";
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    // ASCII runs, eight bytes at a time.
    while (end - p >= 8) {
      std::uint64_t block;
      std::memcpy(&block, p, 8);
      if ((block & 0x8080808080808080ULL) != 0) break;
      p += 8;
    }
    if (p >= end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;   // no overlong forms
      if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;  // 0x80..0xC1 lead bytes and 0xF5..0xFF
    }
    if (static_cast<std::size_t>(end - p) < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
    }
    p += length;
  }
  return true;
}

IoStatus read_bytes(std::string_view path, std::string& out) {
  out.clear();
  std::string c_path;
  if (!to_c_path(path, c_path)) return IoError::from_text(kNulInPathText);

  int fd;
  // O_NONBLOCK keeps the open of a FIFO without a writer from hanging; it
  // changes nothing for a regular file.
  do {
    fd = ::open(c_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoError::from_os(errno);
  FdGuard guard(nullptr, fd);

  struct stat info {};
  if (::fstat(fd, &info) != 0) return IoError::from_os(errno);
  if (S_ISDIR(info.st_mode)) return IoError::from_os(EISDIR);
  if (!S_ISREG(info.st_mode)) return IoError::from_os(EINVAL);

  try {
    // One byte past the size seen now, so that reading a file that did not
    // grow ends without enlarging the buffer.
    std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
    std::string buffer;
    buffer.resize(capacity);
    std::size_t length = 0;
    for (;;) {
      if (length == capacity) {
        capacity = capacity + (capacity < (1u << 16) ? (1u << 16) : capacity);
        buffer.resize(capacity);
      }
      const std::size_t want = std::min(capacity - length, kMaxIoChunk);
      const ssize_t got = ::read(fd, buffer.data() + length, want);
      if (got < 0) {
        if (errno == EINTR) continue;
        return IoError::from_os(errno);
      }
      if (got == 0) break;
      length += static_cast<std::size_t>(got);
    }
    buffer.resize(length);
    out = std::move(buffer);
  } catch (const std::bad_alloc&) {
    out.clear();
    return IoError::from_os(ENOMEM);
  } catch (const std::length_error&) {
    out.clear();
    return IoError::from_os(ENOMEM);
  }
  return std::nullopt;
}

IoStatus read_text(std::string_view path, std::string& out) {
  if (IoStatus status = read_bytes(path, out)) return status;
  if (!is_valid_utf8(out)) {
    out.clear();
    return IoError::from_text(kInvalidUtf8Text);
  }
  return std::nullopt;
}

IoStatus write_atomic(std::string_view target, std::string_view data, FileOps& ops) {
  const std::optional<std::string_view> parent = parent_directory(target);
  if (!parent || parent->empty()) return IoError::from_text(kNoParentText);

  std::string temp_path(*parent);
  if (temp_path.back() != '/') temp_path += '/';
  temp_path += temp_file_name(ops.pid(), ops.now());

  std::string c_temp;
  if (!to_c_path(temp_path, c_temp)) return IoError::from_text(kNulInPathText);

  // Create (or truncate) the temporary file beside the target.
  int fd;
  do {
    fd = ops.open(c_temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return IoError::from_os(errno);
  FdGuard guard(&ops, fd);

  // Write everything. From here on, a failure closes the file and leaves it.
  const char* cursor = data.data();
  std::size_t remaining = data.size();
  while (remaining > 0) {
    const ssize_t written = ops.write(fd, cursor, std::min(remaining, kMaxIoChunk));
    if (written < 0) {
      if (errno == EINTR) continue;
      return IoError::from_os(errno);
    }
    if (written == 0) return IoError::from_text(kWriteZeroText);
    cursor += written;
    remaining -= static_cast<std::size_t>(written);
  }

  // Full flush of data and metadata to the storage device.
  int synced;
  do {
    synced = ops.fsync(fd);
  } while (synced != 0 && errno == EINTR);
  if (synced != 0) return IoError::from_os(errno);
  guard.reset();

  // Replace the target in one step; on failure remove the temporary file.
  std::string c_target;
  int rename_error = 0;
  if (!to_c_path(target, c_target)) {
    ops.unlink(c_temp.c_str());
    return IoError::from_text(kNulInPathText);
  }
  if (ops.rename(c_temp.c_str(), c_target.c_str()) != 0) {
    rename_error = errno;
    ops.unlink(c_temp.c_str());
    return IoError::from_os(rename_error);
  }
  return std::nullopt;
}

std::optional<std::string> read_file(std::string_view path, FileContents& out) {
  std::string contents;
  if (IoStatus status = read_text(path, contents)) {
    return "no se pudo leer " + std::string(path) + ": " + status->text();
  }
  out.path.assign(path);
  out.contents = std::move(contents);
  return std::nullopt;
}

std::optional<std::string> write_file(std::string_view path, std::string_view contents) {
  if (IoStatus status = write_atomic(path, contents, active_file_ops())) {
    return "no se pudo escribir " + std::string(path) + ": " + status->text();
  }
  return std::nullopt;
}

}  // namespace plumeta::files
