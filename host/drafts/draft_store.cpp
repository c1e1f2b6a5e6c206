#include "drafts/draft_store.h"

#include "files/file_service.h"
#include "files/home_dir.h"
#include "files/io_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace plumeta::drafts {
namespace {

constexpr std::string_view kMagic = "plumeta-draft 1 ";
constexpr std::string_view kSuffix = ".draft";
constexpr std::string_view kLockName = ".lock";
constexpr std::string_view kNewPrefix = ".new-";
constexpr std::string_view kTempPrefix = ".plumeta-tmp-";
constexpr std::size_t kMaxIdLength = 64;

std::string os_text(int code) { return files::os_error_text(code); }

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Creates `dir` with mode 0700 when it is missing; an existing one must be a
// real folder (not a link) owned by this user, and is narrowed to 0700 when
// `narrow` is set. nullopt on success, else the errno value.
std::optional<int> ensure_private_dir(const std::string& dir, bool narrow) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (!narrow) return std::nullopt;
  if (info.st_uid != ::geteuid()) return EACCES;
  if ((info.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return errno;
  return std::nullopt;
}

// mkdir -p for the folders above the drafts folder: created 0700, existing
// ones left as they are.
std::optional<int> ensure_parents(const std::string& path) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return std::nullopt;
}

std::vector<std::string> entry_names(const std::string& dir, int* error) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> handle(::opendir(dir.c_str()), ::closedir);
  if (!handle) {
    if (error) *error = errno;
    return names;
  }
  while (dirent* entry = ::readdir(handle.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  if (error) *error = 0;
  return names;
}

bool is_dir_no_follow(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
bool is_file_no_follow(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Takes the lock of a program folder without waiting: the descriptor, -1 when
// another program holds it, or -2 when the folder has no lock file.
int try_lock(const std::string& dir) {
  const std::string lock = dir + "/" + std::string(kLockName);
  const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? -2 : -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Draft files are created owner-only from the start.
class PrivateFileOps : public files::FileOps {
 public:
  int open(const char* path, int flags, mode_t) override {
    return files::active_file_ops().open(path, flags, 0600);
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    return files::active_file_ops().write(fd, data, size);
  }
  int fsync(int fd) override { return files::active_file_ops().fsync(fd); }
  int close(int fd) override { return files::active_file_ops().close(fd); }
  int rename(const char* from, const char* to) override {
    return files::active_file_ops().rename(from, to);
  }
  int unlink(const char* path) override { return files::active_file_ops().unlink(path); }
  std::chrono::system_clock::time_point now() override { return files::active_file_ops().now(); }
  long pid() override { return files::active_file_ops().pid(); }
};

std::uint64_t nanos_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

std::string hex16(std::uint64_t value) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::optional<std::string> drafts_root(std::string* error) {
  std::string base;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (auto home = files::home_dir()) {
    base = *home + "/.local/state";
  } else {
    if (error) *error = "no se pudo resolver el directorio de estado: no se encontró la carpeta personal";
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/dev.plumeta.studio/drafts";
}

bool valid_draft_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::string encode_draft(std::string_view payload) {
  std::string out(kMagic);
  out += std::to_string(payload.size());
  out += ' ';
  out += hex16(fnv1a64(payload));
  out += '\n';
  out += payload;
  return out;
}

std::optional<std::string> decode_draft(std::string_view bytes) {
  if (!starts_with(bytes, kMagic)) return std::nullopt;
  std::string_view rest = bytes.substr(kMagic.size());
  const std::size_t space = rest.find(' ');
  if (space == std::string_view::npos || space == 0 || space > 19) return std::nullopt;
  std::uint64_t length = 0;
  for (char c : rest.substr(0, space)) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  rest = rest.substr(space + 1);
  if (rest.size() < 17 || rest[16] != '\n') return std::nullopt;
  const std::string_view hash = rest.substr(0, 16);
  const std::string_view payload = rest.substr(17);
  if (payload.size() != length) return std::nullopt;
  if (hash != hex16(fnv1a64(payload))) return std::nullopt;
  return std::string(payload);
}

DraftStore::DraftStore(std::string root) : root_(std::move(root)) {}

DraftStore::~DraftStore() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::optional<std::string> DraftStore::open() {
  if (lock_fd_ >= 0) return std::nullopt;
  auto fail = [&](const std::string& dir, int code) {
    return "no se pudo crear " + dir + ": " + os_text(code);
  };
  const std::size_t cut = root_.rfind('/');
  if (cut != std::string::npos && cut > 0) {
    const std::string app_dir = root_.substr(0, cut);
    if (auto code = ensure_parents(app_dir)) return fail(app_dir, *code);
    if (auto code = ensure_private_dir(app_dir, false)) return fail(app_dir, *code);
  }
  if (auto code = ensure_private_dir(root_, true)) return fail(root_, *code);

  // The folder gets its final name only once it is locked, so that another
  // program never takes a folder being set up for one that ended.
  const std::string name = std::to_string(::getpid()) + "-" + std::to_string(nanos_now());
  const std::string fresh = root_ + "/" + std::string(kNewPrefix) + name;
  if (::mkdir(fresh.c_str(), 0700) != 0) return fail(fresh, errno);
  const std::string lock = fresh + "/" + std::string(kLockName);
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int code = errno;
    ::rmdir(fresh.c_str());
    return fail(fresh, code);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    ::close(fd);
    ::unlink(lock.c_str());
    ::rmdir(fresh.c_str());
    return fail(fresh, code);
  }
  const std::string session = root_ + "/" + name;
  if (::rename(fresh.c_str(), session.c_str()) != 0) {
    const int code = errno;
    ::close(fd);
    ::unlink(lock.c_str());
    ::rmdir(fresh.c_str());
    return fail(session, code);
  }
  lock_fd_ = fd;
  session_ = session;
  return std::nullopt;
}

std::optional<std::string> DraftStore::save(std::string_view id, std::string_view json) {
  if (!valid_draft_id(id)) return "identificador de borrador no válido: " + std::string(id);
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return "el borrador " + std::string(id) + " no es un objeto JSON";
  }
  if (auto failure = open()) return failure;
  const std::string target = session_ + "/" + std::string(id) + std::string(kSuffix);
  PrivateFileOps ops;
  if (auto error = files::write_atomic(target, encode_draft(json), ops)) {
    return "no se pudo guardar el borrador " + std::string(id) + ": " + error->text();
  }
  return std::nullopt;
}

std::optional<std::string> DraftStore::remove(std::string_view id) {
  if (!valid_draft_id(id)) return "identificador de borrador no válido: " + std::string(id);
  if (auto failure = open()) return failure;
  const std::string target = session_ + "/" + std::string(id) + std::string(kSuffix);
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
    return "no se pudo borrar el borrador " + std::string(id) + ": " + os_text(errno);
  }
  return std::nullopt;
}

std::optional<std::string> DraftStore::clear() {
  if (auto failure = open()) return failure;
  int error = 0;
  const auto names = entry_names(session_, &error);
  if (error != 0) return "no se pudo leer " + session_ + ": " + os_text(error);
  for (const auto& name : names) {
    if (name == kLockName) continue;
    const std::string path = session_ + "/" + name;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return "no se pudo borrar " + path + ": " + os_text(errno);
    }
  }
  return std::nullopt;
}

void DraftStore::adopt(const std::string& dir) {
  int error = 0;
  for (const auto& name : entry_names(dir, &error)) {
    const std::string from = dir + "/" + name;
    if (starts_with(name, kTempPrefix)) {
      // A write cut short: the draft it was replacing is still there.
      ::unlink(from.c_str());
      continue;
    }
    if (name == kLockName || !ends_with(name, kSuffix) || !is_file_no_follow(from)) continue;
    const std::string stem = name.substr(0, name.size() - kSuffix.size());
    std::string to = session_ + "/" + name;
    for (int n = 2; ::access(to.c_str(), F_OK) == 0; ++n) {
      const std::string tail = "-" + std::to_string(n);
      to = session_ + "/" + stem.substr(0, kMaxIdLength - tail.size()) + tail + std::string(kSuffix);
    }
    ::rename(from.c_str(), to.c_str());
  }
  const std::string lock = dir + "/" + std::string(kLockName);
  ::unlink(lock.c_str());
  ::rmdir(dir.c_str());  // fails, and keeps the folder, when something unknown is left
}

std::optional<std::string> DraftStore::list(Listing& out) {
  out = Listing{};
  if (auto failure = open()) return failure;

  int error = 0;
  for (const auto& name : entry_names(root_, &error)) {
    const std::string dir = root_ + "/" + name;
    if (dir == session_ || !is_dir_no_follow(dir)) continue;
    const int fd = try_lock(dir);
    if (fd == -1) continue;  // its program is running
    adopt(dir);
    if (fd >= 0) ::close(fd);
  }
  if (error != 0) return "no se pudo leer " + root_ + ": " + os_text(error);

  const auto names = entry_names(session_, &error);
  if (error != 0) return "no se pudo leer " + session_ + ": " + os_text(error);
  for (const auto& name : names) {
    const std::string path = session_ + "/" + name;
    if (starts_with(name, kTempPrefix)) {
      ::unlink(path.c_str());
      continue;
    }
    if (!ends_with(name, kSuffix)) continue;
    const std::string id = name.substr(0, name.size() - kSuffix.size());
    struct stat info {};
    std::string bytes;
    if (!valid_draft_id(id) || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        files::read_bytes(path, bytes)) {
      ++out.skipped;
      continue;
    }
    const auto payload = decode_draft(bytes);
    if (!payload) {
      ++out.skipped;
      continue;
    }
    auto value = nlohmann::ordered_json::parse(*payload, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
      ++out.skipped;
      continue;
    }
    const auto millis = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000u +
                        static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1000000u;
    out.drafts.push_back(Draft{id, millis, std::move(value)});
  }
  std::stable_sort(out.drafts.begin(), out.drafts.end(), [](const Draft& a, const Draft& b) {
    return a.saved_at != b.saved_at ? a.saved_at < b.saved_at : a.id < b.id;
  });
  return std::nullopt;
}

DraftStore* program_store(std::string* error) {
  static std::unique_ptr<DraftStore> store;
  if (!store) {
    auto root = drafts_root(error);
    if (!root) return nullptr;
    store = std::make_unique<DraftStore>(*root);
  }
  return store.get();
}

}  // namespace plumeta::drafts
