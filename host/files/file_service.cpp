#include "files/file_service.h"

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
  FdGuard(FileOps* ops, os::File fd) : ops_(ops), fd_(fd) {}
  ~FdGuard() { reset(); }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  // Closes now; the result of close is ignored (the data is already flushed
  // when it matters, and Linux releases the descriptor even on error).
  void reset() {
    if (fd_ != os::kNoFile) {
      if (ops_ != nullptr) {
        ops_->close(fd_);
      } else {
        os::close(fd_);
      }
      fd_ = os::kNoFile;
    }
  }

 private:
  FileOps* ops_;
  os::File fd_;
};

constexpr std::size_t kMaxIoChunk = 0x7ffff000;  // Linux's largest single transfer

}  // namespace

std::optional<std::string_view> parent_directory(std::string_view path) {
  const bool has_root = !path.empty() && os::is_separator(path.front());
  struct Span {
    std::size_t begin, end;
  };
  std::vector<Span> components;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && os::is_separator(path[i])) ++i;
    if (i >= path.size()) break;
    const std::size_t begin = i;
    while (i < path.size() && !os::is_separator(path[i])) ++i;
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

  os::File fd;
  do {
    fd = os::open(c_path, os::Open::kRead, 0);
  } while (fd == os::kNoFile && errno == EINTR);
  if (fd == os::kNoFile) return IoError::from_os(errno);
  FdGuard guard(nullptr, fd);

  os::Info info;
  if (os::info(fd, info) != 0) return IoError::from_os(errno);
  if (info.kind == os::Kind::kFolder) return IoError::from_os(EISDIR);
  if (info.kind != os::Kind::kFile) return IoError::from_os(EINVAL);

  try {
    // One byte past the size seen now, so that reading a file that did not
    // grow ends without enlarging the buffer.
    std::size_t capacity = static_cast<std::size_t>(info.size) + 1;
    std::string buffer;
    buffer.resize(capacity);
    std::size_t length = 0;
    for (;;) {
      if (length == capacity) {
        capacity = capacity + (capacity < (1u << 16) ? (1u << 16) : capacity);
        buffer.resize(capacity);
      }
      const std::size_t want = std::min(capacity - length, kMaxIoChunk);
      const std::ptrdiff_t got = os::read(fd, buffer.data() + length, want);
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

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit (ELOOP)

// The path that a save through `target` must replace: `target` itself, or,
// when it is a symbolic link, the file at the end of its chain of links (a
// relative link is read against the folder of the link). The chain may end
// at a name that does not exist yet (a dangling link): the save creates it.
IoStatus final_target(const std::string& target, std::string& out) {
  out = target;
  for (int hop = 0;; ++hop) {
    os::Info info;
    if (os::info(out, info, /*follow=*/false) != 0) {
      if (errno == ENOENT) return std::nullopt;  // created by the save
      return IoError::from_os(errno);
    }
    if (info.kind != os::Kind::kLink) return std::nullopt;
    if (hop == kMaxLinkHops) return IoError::from_os(ELOOP);
    std::string link;
    if (os::read_link(out, link) != 0) return IoError::from_os(errno);
    if (link.empty()) return IoError::from_os(ENOENT);
    if (os::is_separator(link.front())) {
      out = std::move(link);
    } else {
      const std::size_t slash = out.find_last_of(os::kSeparators);
      out = slash == std::string::npos ? link : out.substr(0, slash + 1) + link;
    }
  }
}

// Parses ".plumeta-tmp-{pid}-{nanos}.tmp"; the pid, or -1 for another name.
long temp_file_pid(std::string_view name) {
  constexpr std::string_view kPrefix = ".plumeta-tmp-", kSuffix = ".tmp";
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return -1;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return -1;
  long pid = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return -1;
    if (i < dash) {
      if (pid > 400000000L) return -1;
      pid = pid * 10 + (c - '0');
    }
  }
  return pid;
}

}  // namespace

std::size_t remove_stale_temp_files(const std::string& folder, std::chrono::system_clock::time_point now) {
  std::vector<os::Entry> entries;
  if (os::list_folder(folder, entries) != 0) return 0;
  std::string prefix = folder;
  if (prefix.empty() || !os::is_separator(prefix.back())) prefix += '/';
  const auto cutoff = now - kStaleTempAge;
  std::size_t removed = 0;
  for (const os::Entry& entry : entries) {
    const long pid = temp_file_pid(entry.name);
    if (pid < 0) continue;
    const std::string path = prefix + entry.name;
    os::Info info;
    if (os::info(path, info, /*follow=*/false) != 0 || info.kind != os::Kind::kFile) continue;
    const auto modified = std::chrono::system_clock::time_point{} +
                          std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::nanoseconds(info.modified_ns));
    if (modified > cutoff || os::process_running(pid)) continue;
    if (os::remove_file(path) == 0) ++removed;
  }
  return removed;
}

IoStatus write_atomic(std::string_view target, std::string_view data, FileOps& ops) {
  const std::optional<std::string_view> parent = parent_directory(target);
  if (!parent || parent->empty()) return IoError::from_text(kNoParentText);

  std::string c_target;
  if (!to_c_path(target, c_target)) return IoError::from_text(kNulInPathText);

  // A link stays a link: the file it leads to is the one replaced, from a
  // temporary file in that file's own folder.
  std::string replaced;
  if (IoStatus status = final_target(c_target, replaced)) return status;
  std::string folder(replaced == c_target ? *parent : parent_directory(replaced).value_or(""));
  if (folder.empty()) folder = ".";

  // The replaced file's permission bits, owner and group go to the new file;
  // a file the user may not write is not replaced behind their back.
  os::Info old;
  const bool existed = os::info(replaced, old, /*follow=*/true) == 0 && old.kind == os::Kind::kFile;
  if (existed && os::check_writable(replaced) != 0) return IoError::from_os(errno);

  std::string c_temp = folder;
  if (!os::is_separator(c_temp.back())) c_temp += '/';
  c_temp += temp_file_name(ops.pid(), ops.now());

  // Create (or truncate) the temporary file beside the file it replaces.
  os::File fd;
  do {
    fd = ops.open(c_temp.c_str(), os::Open::kCreateTruncate, 0666);
  } while (fd == os::kNoFile && errno == EINTR);
  if (fd == os::kNoFile) return IoError::from_os(errno);
  FdGuard guard(&ops, fd);
  // From here on, a failure closes and deletes the temporary file: left
  // behind it would hold disk space (on a full disk, the last of it).
  const auto discard = [&](IoError error) {
    guard.reset();
    ops.unlink(c_temp.c_str());
    return error;
  };

  if (existed && os::copy_access(fd, old) != 0) return discard(IoError::from_os(errno));

  // Write everything.
  const char* cursor = data.data();
  std::size_t remaining = data.size();
  while (remaining > 0) {
    const std::ptrdiff_t written = ops.write(fd, cursor, std::min(remaining, kMaxIoChunk));
    if (written < 0) {
      if (errno == EINTR) continue;
      return discard(IoError::from_os(errno));
    }
    if (written == 0) return discard(IoError::from_text(kWriteZeroText));
    cursor += written;
    remaining -= static_cast<std::size_t>(written);
  }

  // Full flush of data and metadata to the storage device.
  int synced;
  do {
    synced = ops.fsync(fd);
  } while (synced != 0 && errno == EINTR);
  if (synced != 0) return discard(IoError::from_os(errno));
  guard.reset();

  // Replace the file in one step; on failure remove the temporary file.
  if (ops.rename(c_temp.c_str(), replaced.c_str()) != 0) {
    const int rename_error = errno;
    ops.unlink(c_temp.c_str());
    return IoError::from_os(rename_error);
  }

  // Flush the folder too, so that the rename itself survives a power cut. A
  // folder that cannot be opened for reading (mode -wx) or a file system
  // that cannot flush folders is left as it is; a failed flush is reported.
  os::File dir_fd;
  do {
    dir_fd = ops.open(folder.c_str(), os::Open::kFolder, 0);
  } while (dir_fd == os::kNoFile && errno == EINTR);
  if (dir_fd != os::kNoFile) {
    FdGuard dir_guard(&ops, dir_fd);
    do {
      synced = ops.fsync(dir_fd);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
      return IoError::from_os(errno);
    }
  }

  remove_stale_temp_files(folder, ops.now());
  return std::nullopt;
}

std::optional<std::string> read_file(std::string_view path, FileContents& out,
                                     TextEncoding encoding) {
  std::string contents;
  IoStatus status = encoding == TextEncoding::kUtf8 ? read_text(path, contents)
                                                    : read_bytes(path, contents);
  if (status) return "no se pudo leer " + std::string(path) + ": " + status->text();
  if (encoding == TextEncoding::kWindows1252) contents = decode_windows_1252(contents);
  out.path.assign(path);
  out.contents = std::move(contents);
  return std::nullopt;
}

std::optional<std::string> write_file(std::string_view path, std::string_view contents, FileOps& ops,
                                      TextEncoding encoding) {
  std::string encoded;
  if (encoding == TextEncoding::kWindows1252) {
    std::string unmappable;
    if (!encode_windows_1252(contents, encoded, unmappable)) {
      return "no se pudo escribir " + std::string(path) + ": «" + unmappable +
             "» no existe en Windows-1252";
    }
    contents = encoded;
  }
  if (IoStatus status = write_atomic(path, contents, ops)) {
    return "no se pudo escribir " + std::string(path) + ": " + status->text();
  }
  return std::nullopt;
}

}  // namespace plumeta::files
