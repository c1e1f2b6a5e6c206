/*
 * Carries out the explorer's entry commands after resolving every path against the workspace root.
 * with_root resolves the root once, real_folder and real_entry resolve the destination folder and
 * the entry, and inside checks each resolved path against the root before any os call touches the
 * disk. New entries are taken with exclusive create, rename_new or copy_file_new, and an EEXIST
 * from them reads as kNameTaken through reason_of.
 */
#include "files/entries.h"

#include <cerrno>

#include "files/io_error.h"
#include "os/os.h"

namespace plumeta::files {
namespace {

bridge::Outcome fail(std::string_view verb, std::string_view path, std::string_view reason) {
  return bridge::Outcome::failure("no se pudo " + std::string(verb) + " " + std::string(path) + ": " +
                                  std::string(reason));
}

// The reason for an errno value: a folder that may not be written is said in
// words, with the system's text after them.
std::string reason_of(int code) {
  // Both existing-name codes read as kNameTaken; permission codes keep the system text in brackets
  // after kNotWritable.
  switch (code) {
    case EEXIST:
    case ENOTEMPTY:
      return std::string(kNameTaken);
    case EACCES:
    case EPERM:
    case EROFS:
      return std::string(kNotWritable) + " (" + os_error_text(code) + ")";
    default:
      return os_error_text(code);
  }
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// "{folder}/{name}", without doubling a separator the folder ends with.
std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || !os::is_separator(path.back())) path += '/';
  path += name;
  return path;
}

// `path` without its trailing separators (a root "/" stays).
std::string_view trimmed(std::string_view path) {
  while (path.size() > 1 && os::is_separator(path.back())) path.remove_suffix(1);
  return path;
}

// Position of the separator before the last component, or npos.
std::size_t last_separator(std::string_view path) { return path.find_last_of(os::kSeparators); }

bool inside(const std::string& real_root, const std::string& real) {
  if (real == real_root) return true;
  // A shared prefix is not enough: root "/w" and "/w2/x" share one, but the next character '2' is
  // no separator, so it is outside. A root ending in a separator, like "/", holds any longer path.
  if (real.size() <= real_root.size() || real.compare(0, real_root.size(), real_root) != 0) return false;
  return os::is_separator(real_root.back()) || os::is_separator(real[real_root.size()]);
}


// The root's real path, or a refusal.
std::optional<std::string> real_root(std::string_view root, std::string& reason) {
  os::Info info;
  std::optional<std::string> real;
  // Any failure reads as kNoRoot; links are followed, so a root that is a link to a folder is
  // accepted.
  if (root.empty() || has_nul(root) || !(real = os::real_path(std::string(root))) ||
      os::info(*real, info, /*follow=*/true) != 0 || info.kind != os::Kind::kFolder) {
    reason = kNoRoot;
    return std::nullopt;
  }
  return real;
}

// An existing folder inside the root (links followed), or a refusal.
std::optional<std::string> real_folder(std::string_view folder, const std::string& root_real, std::string& reason) {
  if (folder.empty() || has_nul(folder)) {
    reason = os_error_text(ENOENT);
    return std::nullopt;
  }
  auto real = os::real_path(std::string(folder));
  if (!real) {
    reason = reason_of(errno);
    return std::nullopt;
  }
  // Resolution follows links, so a link inside the root that points outside is refused here.
  if (!inside(root_real, *real)) {
    reason = kOutsideRoot;
    return std::nullopt;
  }
  os::Info info;
  if (os::info(*real, info, /*follow=*/true) != 0 || info.kind != os::Kind::kFolder) {
    reason = kNotAFolder;
    return std::nullopt;
  }
  return real;
}

// A path split into its resolved parent and its own name, so the entry is checked and acted on
// without being followed.
struct Entry {
  std::string real;         // its folder resolved, its own name as it is
  std::string real_parent;  // that folder
  std::string shown_parent; // the path as sent, up to and with its last separator
  std::string name;
  os::Info info;            // the entry itself (a link is not followed)
};

// An existing entry strictly inside the root, or a refusal. The entry itself
// is never followed: a link is renamed, moved or trashed as a link.
std::optional<Entry> real_entry(std::string_view path, const std::string& root_real, std::string& reason) {
  const std::string_view shown = trimmed(path);
  const auto at = last_separator(shown);
  // A path with no separator, such as "x", or only "/", has no parent to resolve and is refused as
  // outside the root.
  if (shown.empty() || has_nul(shown) || at == std::string_view::npos || at + 1 >= shown.size()) {
    reason = shown.empty() || has_nul(shown) ? os_error_text(ENOENT) : std::string(kOutsideRoot);
    return std::nullopt;
  }
  Entry entry;
  entry.name = std::string(shown.substr(at + 1));
  entry.shown_parent = std::string(shown.substr(0, at + 1));
  // These would name the parent or something above it, not an entry within it.
  if (entry.name == "." || entry.name == "..") {
    reason = kOutsideRoot;
    return std::nullopt;
  }
  // For "/x" the separator is at 0, so the parent is "/" itself rather than an empty text.
  auto parent = os::real_path(at == 0 ? std::string(shown.substr(0, 1)) : std::string(shown.substr(0, at)));
  if (!parent) {
    reason = reason_of(errno);
    return std::nullopt;
  }
  entry.real_parent = *parent;
  entry.real = join(*parent, entry.name);
  // The second test catches a link that resolves to the root.
  if (entry.real == root_real || os::real_path(entry.real) == root_real) {
    reason = kIsRoot;
    return std::nullopt;
  }
  // Checked on the parent: an entry directly in the root passes, since inside counts the root
  // itself.
  if (!inside(root_real, entry.real_parent)) {
    reason = kOutsideRoot;
    return std::nullopt;
  }
  if (os::info(entry.real, entry.info, /*follow=*/false) != 0) {
    reason = os_error_text(errno);
    return std::nullopt;
  }
  return entry;
}

// Runs `body` with the root resolved; a missing root refuses with `target`.
template <typename Body>
bridge::Outcome with_root(std::string_view verb, std::string_view root, std::string_view target, Body body) {
  std::string reason;
  auto root_real = real_root(root, reason);
  if (!root_real) return fail(verb, target, reason);
  return body(*root_real);
}

bridge::Outcome create_entry(const bridge::Args& args, bool folder) {
  const std::string_view root = args[0], where = args[1], name = args[2];
  // The answer and messages use the folder as sent; with an empty name the message names the
  // folder alone.
  const std::string target = name.empty() ? std::string(where) : join(where, name);
  return with_root("crear", root, target, [&](const std::string& root_real) {
    // The name is refused before any path is resolved.
    if (auto refusal = name_refusal(name)) return fail("crear", target, *refusal);
    std::string reason;
    auto folder_real = real_folder(where, root_real, reason);
    if (!folder_real) return fail("crear", target, reason);
    const std::string real = join(*folder_real, name);
    if (folder) {
      if (os::make_folder(real, 0777) != 0) return fail("crear", target, reason_of(errno));
    } else {
      // Exclusive create fails with EEXIST on an existing name, which reason_of reads as
      // kNameTaken; the empty file is closed at once.
      const os::File file = os::open(real, os::Open::kCreateExclusive, 0666);
      if (file == os::kNoFile) return fail("crear", target, reason_of(errno));
      os::close(file);
    }
    return bridge::Outcome::success(target);
  });
}

}  // namespace

std::optional<std::string_view> name_refusal(std::string_view name) {
  if (name.empty()) return kEmptyName;
  if (has_nul(name)) return kNulInName;
  if (name.find_first_of("/\\") != std::string_view::npos) return kSeparatorInName;
  if (name == "." || name == "..") return kDotName;
  return std::nullopt;
}

std::string copy_name(std::string_view name, int n) {
  auto dot = name.rfind('.');
  // No dot, or only a leading one, makes the whole name the stem: ".env" gives ".env copia", and
  // "notes.md" with n = 2 gives "notes copia 2.md".
  if (dot == 0 || dot == std::string_view::npos) dot = name.size();
  std::string copy(name.substr(0, dot));
  copy += " copia";
  if (n >= 2) copy += " " + std::to_string(n);
  copy += name.substr(dot);
  return copy;
}

bridge::Outcome create_file_command(bridge::Context&, const bridge::Args& args) { return create_entry(args, false); }

bridge::Outcome create_folder_command(bridge::Context&, const bridge::Args& args) { return create_entry(args, true); }

bridge::Outcome rename_entry_command(bridge::Context&, const bridge::Args& args) {
  const std::string_view root = args[0], path = args[1], name = args[2];
  return with_root("renombrar", root, path, [&](const std::string& root_real) {
    std::string reason;
    auto entry = real_entry(path, root_real, reason);
    if (!entry) return fail("renombrar", path, reason);
    if (auto refusal = name_refusal(name)) return fail("renombrar", path, *refusal);
    const std::string renamed = entry->shown_parent + std::string(name);
    // The same name is answered without touching the disk.
    if (name == entry->name) return bridge::Outcome::success(renamed);
    // The new name goes beside the resolved entry, while the answer keeps the parent as sent.
    if (os::rename_new(entry->real, join(entry->real_parent, name)) != 0) {
      return fail("renombrar", path, reason_of(errno));
    }
    return bridge::Outcome::success(renamed);
  });
}

bridge::Outcome move_entry_command(bridge::Context&, const bridge::Args& args) {
  const std::string_view root = args[0], path = args[1], where = args[2];
  return with_root("mover", root, path, [&](const std::string& root_real) {
    std::string reason;
    auto entry = real_entry(path, root_real, reason);
    if (!entry) return fail("mover", path, reason);
    auto folder_real = real_folder(where, root_real, reason);
    if (!folder_real) return fail("mover", path, reason);
    const bool is_folder = entry->info.kind == os::Kind::kFolder;
    // Refuses moving "/w/a" into itself or into "/w/a/b", since inside counts equal paths too.
    if (is_folder && inside(entry->real, *folder_real)) return fail("mover", path, kIntoItself);
    // Already in that folder: nothing moves, and the path comes back without trailing separators.
    if (*folder_real == entry->real_parent) return bridge::Outcome::success(std::string(trimmed(path)));
    const std::string moved = join(where, entry->name);
    const std::string target = join(*folder_real, entry->name);
    if (os::rename_new(entry->real, target) == 0) return bridge::Outcome::success(moved);
    if (errno != EXDEV) return fail("mover", path, reason_of(errno));
    // Another disk: a plain file is copied, then removed; anything else stays.
    if (entry->info.kind != os::Kind::kFile) return fail("mover", path, kFolderAcrossDisks);
    if (os::copy_file_new(entry->real, target) != 0) return fail("mover", path, reason_of(errno));
    if (os::remove_file(entry->real) != 0) {
      // errno is saved before removing the copy, which could overwrite it; the copy is removed so
      // the file is not left in both places.
      const int code = errno;
      os::remove_file(target);
      return fail("mover", path, reason_of(code));
    }
    return bridge::Outcome::success(moved);
  });
}

bridge::Outcome duplicate_entry_command(bridge::Context&, const bridge::Args& args) {
  const std::string_view root = args[0], path = args[1];
  return with_root("duplicar", root, path, [&](const std::string& root_real) {
    std::string reason;
    auto entry = real_entry(path, root_real, reason);
    if (!entry) return fail("duplicar", path, reason);
    if (entry->info.kind != os::Kind::kFile) return fail("duplicar", path, kOnlyFiles);
    // Tries "notes copia.md", then "notes copia 2.md" and so on up to 999; only EEXIST moves on,
    // any other failure stops, and 999 taken names read as kNameTaken.
    for (int n = 1; n <= 999; ++n) {
      const std::string name = copy_name(entry->name, n);
      if (os::copy_file_new(entry->real, join(entry->real_parent, name)) == 0) {
        return bridge::Outcome::success(entry->shown_parent + name);
      }
      if (errno != EEXIST) return fail("duplicar", path, reason_of(errno));
    }
    return fail("duplicar", path, kNameTaken);
  });
}

bridge::Outcome trash_entry_command(bridge::Context& context, const bridge::Args& args) {
  const std::string_view root = args[0], path = args[1];
  const std::string_view verb = "mover a la papelera";
  return with_root(verb, root, path, [&](const std::string& root_real) {
    std::string reason;
    auto entry = real_entry(path, root_real, reason);
    if (!entry) return fail(verb, path, reason);
    if (context.trash == nullptr) return fail(verb, path, kNoTrash);
    // A parent that may not be written is reported with reason_of's permission text before the
    // platform trash is tried.
    if (os::check_writable(entry->real_parent) != 0) return fail(verb, path, reason_of(errno));
    if (auto failure = context.trash->trash(entry->real)) return fail(verb, path, *failure);
    return bridge::Outcome::success();
  });
}

}  // namespace plumeta::files
