/*
 * Keeps the page's drafts as files in one session folder per running program, under a private root
 * folder. open() creates the root, builds a folder named after pid and time under a temporary
 * name, locks it, and renames it into place. The held lock marks the session as live until the
 * store is destroyed. save, remove and clear act only on that session folder. list first adopts
 * drafts from folders whose lock nobody holds, moving them into this session, then reads, checks,
 * decodes and sorts the session's drafts.
 */
#include "drafts/draft_store.h"

#include "files/file_service.h"
#include "files/io_error.h"
#include "os/os.h"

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
  // An existing entry is accepted here and checked next without following links, so a link to a
  // folder reports a non-folder kind and fails with ENOTDIR.
  if (os::make_folder(dir, 0700) != 0 && errno != EEXIST) return errno;
  os::Info info;
  if (os::info(dir, info, /*follow=*/false) != 0) return errno;
  if (info.kind != os::Kind::kFolder) return ENOTDIR;
  // The parent folder is only checked for existence and kind; the owner and mode checks apply to
  // the drafts root alone.
  if (!narrow) return std::nullopt;
  if (info.owner != os::user_id()) return EACCES;
  if (info.mode != 0700 && os::set_mode(dir, 0700) != 0) return errno;
  return std::nullopt;
}

// mkdir -p for the folders above the drafts folder: created 0700, existing
// ones left as they are.
std::optional<int> ensure_parents(const std::string& path) {
  // Starting at index 1 skips the leading '/'. The last component is not created: "/a/b/c" creates
  // "/a" and "/a/b".
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string prefix = path.substr(0, at);
    if (os::make_folder(prefix, 0700) != 0 && errno != EEXIST) return errno;
  }
  return std::nullopt;
}

std::vector<std::string> entry_names(const std::string& dir, int* error) {
  std::vector<std::string> names;
  std::vector<os::Entry> entries;
  if (os::list_folder(dir, entries) != 0) {
    if (error) *error = errno;
    return names;
  }
  for (os::Entry& entry : entries) names.push_back(std::move(entry.name));
  // Sorted so folders and files are handled in a fixed order.
  std::sort(names.begin(), names.end());
  if (error) *error = 0;
  return names;
}

bool is_dir_no_follow(const std::string& path) {
  os::Info info;
  return os::info(path, info, /*follow=*/false) == 0 && info.kind == os::Kind::kFolder;
}
bool is_file_no_follow(const std::string& path) {
  os::Info info;
  return os::info(path, info, /*follow=*/false) == 0 && info.kind == os::Kind::kFile;
}
bool exists_no_follow(const std::string& path) {
  os::Info info;
  return os::info(path, info, /*follow=*/false) == 0;
}

// Takes the lock of a program folder without waiting. `held` is set when
// another program holds it; without a lock file the answer is kNoFile and
// `held` stays false.
os::File try_lock(const std::string& dir, bool& held) {
  held = false;
  const os::File fd = os::lock(dir + "/" + std::string(kLockName), /*create=*/false);
  // Only ENOENT counts as "no lock file". Any other failure, including a lock held elsewhere, sets
  // `held`, and list then leaves the folder alone.
  if (fd == os::kNoFile) held = errno != ENOENT;
  return fd;
}

// Draft files are created owner-only from the start.
class PrivateFileOps : public files::FileOps {
 public:
  explicit PrivateFileOps(files::FileOps& inner) : inner_(inner) {}
  // Whatever mode the caller asks for, files are created 0600.
  os::File open(const char* path, os::Open how, unsigned) override { return inner_.open(path, how, 0600); }
  std::ptrdiff_t write(os::File fd, const void* data, std::size_t size) override {
    return inner_.write(fd, data, size);
  }
  int fsync(os::File fd) override { return inner_.fsync(fd); }
  int close(os::File fd) override { return inner_.close(fd); }
  int rename(const char* from, const char* to) override { return inner_.rename(from, to); }
  int unlink(const char* path) override { return inner_.unlink(path); }
  std::chrono::system_clock::time_point now() override { return inner_.now(); }
  long pid() override { return inner_.pid(); }

 private:
  files::FileOps& inner_;
};

std::uint64_t nanos_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto n = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  // A clock reading before the epoch gives 0 instead of wrapping around.
  return n > 0 ? static_cast<std::uint64_t>(n) : 0;
}

std::string hex16(std::uint64_t value) {
  char buffer[17];
  // Always 16 lowercase, zero-padded hex digits; the 17th byte holds the terminating NUL.
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

std::uint64_t fnv1a64(std::string_view bytes) {
  // Each byte is XORed into the hash, then the hash is multiplied; unsigned overflow wraps by
  // definition.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::optional<std::string> drafts_root(std::string* error) {
  std::string base;
  if (auto state = os::state_folder()) {
    base = *state;
  } else {
    if (error) *error = "no se pudo resolver el directorio de estado: no se encontró la carpeta personal";
    return std::nullopt;
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/dev.plumeta.studio/drafts";
}

bool valid_draft_id(std::string_view id) {
  // Ids are 1 to 64 characters from [A-Za-z0-9_-], so id + ".draft" is always a plain name inside
  // the session folder.
  if (id.empty() || id.size() > kMaxIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

// A payload "{}" becomes the magic, then "2 ", then 16 hex digits of its hash, a newline, and
// "{}".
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
  // At most 19 digits, so the decimal length cannot overflow uint64 (10^19 - 1 is below 2^64).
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
  // The length must match exactly, so a truncated file or one with extra bytes is rejected.
  if (payload.size() != length) return std::nullopt;
  // The hash is compared with the lowercase re-encoding, so uppercase hex digits also reject the
  // file.
  if (hash != hex16(fnv1a64(payload))) return std::nullopt;
  return std::string(payload);
}

DraftStore::DraftStore(std::string root) : root_(std::move(root)) {}

DraftStore::~DraftStore() {
  if (lock_fd_ != os::kNoFile) os::close(lock_fd_);
}

std::optional<std::string> DraftStore::open() {
  // Once locked, later calls do nothing. After a failure nothing is kept, so the next call repeats
  // the whole setup.
  if (lock_fd_ != os::kNoFile) return std::nullopt;
  auto fail = [&](const std::string& dir, int code) {
    return "no se pudo crear " + dir + ": " + os_text(code);
  };
  // A root with no '/', or directly under "/", skips creating the parent.
  const std::size_t cut = root_.rfind('/');
  if (cut != std::string::npos && cut > 0) {
    const std::string app_dir = root_.substr(0, cut);
    if (auto code = ensure_parents(app_dir)) return fail(app_dir, *code);
    if (auto code = ensure_private_dir(app_dir, false)) return fail(app_dir, *code);
  }
  if (auto code = ensure_private_dir(root_, true)) return fail(root_, *code);

  // The folder gets its final name only once it is locked, so that another
  // program never takes a folder being set up for one that ended.
  const std::string name = std::to_string(os::process_id()) + "-" + std::to_string(nanos_now());
  const std::string fresh = root_ + "/" + std::string(kNewPrefix) + name;
  // Created under the ".new-" prefix; list adopts such a folder only if it has no lock file or its
  // lock is free.
  if (os::make_folder(fresh, 0700) != 0) return fail(fresh, errno);
  const std::string lock = fresh + "/" + std::string(kLockName);
  const os::File fd = os::lock(lock, /*create=*/true);
  if (fd == os::kNoFile) {
    const int code = errno;
    // Removing the lock file first lets remove_folder succeed on the now-empty folder.
    os::remove_file(lock);
    os::remove_folder(fresh);
    return fail(fresh, code);
  }
  const std::string session = root_ + "/" + name;
  if (os::replace(fresh, session) != 0) {
    const int code = errno;
    os::close(fd);
    os::remove_file(lock);
    os::remove_folder(fresh);
    return fail(session, code);
  }
  // The descriptor stays open until the destructor, and keeping it open is what keeps other
  // programs' list from adopting this session.
  lock_fd_ = fd;
  session_ = session;
  return std::nullopt;
}

std::optional<std::string> DraftStore::save(std::string_view id, std::string_view json, files::FileOps& inner) {
  if (!valid_draft_id(id)) return "identificador de borrador no válido: " + std::string(id);
  // Parsing without exceptions yields a discarded value on bad JSON; only objects are accepted,
  // and the original text is what gets stored.
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return "el borrador " + std::string(id) + " no es un objeto JSON";
  }
  // Checks run before open(), so rejected input never creates folders.
  if (auto failure = open()) return failure;
  const std::string target = session_ + "/" + std::string(id) + std::string(kSuffix);
  PrivateFileOps ops(inner);
  if (auto error = files::write_atomic(target, encode_draft(json), ops)) {
    return "no se pudo guardar el borrador " + std::string(id) + ": " + error->text();
  }
  return std::nullopt;
}

std::optional<std::string> DraftStore::remove(std::string_view id) {
  if (!valid_draft_id(id)) return "identificador de borrador no válido: " + std::string(id);
  if (auto failure = open()) return failure;
  const std::string target = session_ + "/" + std::string(id) + std::string(kSuffix);
  // A draft that does not exist counts as removed.
  if (os::remove_file(target) != 0 && errno != ENOENT) {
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
    // The lock file stays, so the session remains held while everything else in the folder is
    // removed.
    if (name == kLockName) continue;
    const std::string path = session_ + "/" + name;
    if (os::remove_file(path) != 0 && errno != ENOENT) {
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
      os::remove_file(from);
      continue;
    }
    // Non-draft names, links and folders stay behind, and remove_folder below then keeps the
    // folder.
    if (name == kLockName || !ends_with(name, kSuffix) || !is_file_no_follow(from)) continue;
    const std::string stem = name.substr(0, name.size() - kSuffix.size());
    std::string to = session_ + "/" + name;
    // On a name clash the suffix grows: "a.draft" taken gives "a-2.draft", then "a-3.draft". The
    // stem is cut so the id stays within 64 characters: a 64-character stem with "-2" keeps its
    // first 62 characters.
    for (int n = 2; exists_no_follow(to); ++n) {
      const std::string tail = "-" + std::to_string(n);
      to = session_ + "/" + stem.substr(0, kMaxIdLength - tail.size()) + tail + std::string(kSuffix);
    }
    os::replace(from, to);
  }
  const std::string lock = dir + "/" + std::string(kLockName);
  os::remove_file(lock);
  os::remove_folder(dir);  // fails, and keeps the folder, when something unknown is left
}

std::optional<std::string> DraftStore::list(Listing& out) {
  // Reset first, so a failure leaves an empty listing.
  out = Listing{};
  if (auto failure = open()) return failure;

  int error = 0;
  for (const auto& name : entry_names(root_, &error)) {
    const std::string dir = root_ + "/" + name;
    // Any other real folder under the root counts as a session, including a ".new-" folder whose
    // program ended before it could lock it.
    if (dir == session_ || !is_dir_no_follow(dir)) continue;
    bool held = false;
    const os::File fd = try_lock(dir, held);
    if (held) continue;  // its program is running
    // Still locked while its drafts move, then released.
    adopt(dir);
    if (fd != os::kNoFile) {
      os::close(fd);
      // Where an open file is deleted only once it is closed (Windows), the
      // lock file and so its folder outlived adopt(): remove them now.
      if (is_dir_no_follow(dir)) {
        os::remove_file(dir + "/" + std::string(kLockName));
        os::remove_folder(dir);
      }
    }
  }
  // A failed root listing yields no names, so the loop above did nothing, and the error is
  // reported here.
  if (error != 0) return "no se pudo leer " + root_ + ": " + os_text(error);

  const auto names = entry_names(session_, &error);
  if (error != 0) return "no se pudo leer " + session_ + ": " + os_text(error);
  for (const auto& name : names) {
    const std::string path = session_ + "/" + name;
    if (starts_with(name, kTempPrefix)) {
      os::remove_file(path);
      continue;
    }
    if (!ends_with(name, kSuffix)) continue;
    const std::string id = name.substr(0, name.size() - kSuffix.size());
    os::Info info;
    std::string bytes;
    if (!valid_draft_id(id) || os::info(path, info, /*follow=*/false) != 0 || info.kind != os::Kind::kFile ||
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
    // Modification time goes from nanoseconds to milliseconds (2,500,000 ns gives 2); a time of
    // zero or less gives 0.
    const auto millis =
        info.modified_ns > 0 ? static_cast<std::uint64_t>(info.modified_ns) / 1000000u : std::uint64_t{0};
    out.drafts.push_back(Draft{id, millis, std::move(value)});
  }
  // Oldest first; drafts saved in the same millisecond are ordered by id.
  std::stable_sort(out.drafts.begin(), out.drafts.end(), [](const Draft& a, const Draft& b) {
    return a.saved_at != b.saved_at ? a.saved_at < b.saved_at : a.id < b.id;
  });
  return std::nullopt;
}

}  // namespace plumeta::drafts
