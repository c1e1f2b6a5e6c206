/*
 * Builds the explorer tree. walk_tree lists a folder without following links below the root. It
 * keeps visible folders not on a short skip list and files ending in .md, .markdown or .txt,
 * recurses down to kMaxTreeDepth, and sorts folders first, then by lower_key, then by raw bytes.
 * Names pass through valid_utf8, so shown paths are valid UTF-8, while the real paths used on the
 * file system keep the raw bytes. list_tree starts at the root, and list_folder works out how deep
 * a folder sits below the root so a partial listing stops at the same depth; the commands turn
 * either result into JSON.
 */
#include "workspace/tree.h"

#include <algorithm>
#include <cerrno>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utf8.h>

#include "files/io_error.h"
#include "os/os.h"

namespace plumeta::workspace {
namespace {

// Joins a folder path and an entry name with "/", without doubling a
// separator the folder path already ends with.
std::string join(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  // "/w" and "a" give "/w/a", "/w/" and "a" also give "/w/a", and an empty folder with "a" gives
  // "/a".
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool listed_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // The extension is compared lower-cased, so "Notes.MD" is listed; "notes." has an empty
  // extension and is not.
  const std::string extension = lower_key(std::string(name.substr(dot + 1)));
  return extension == "md" || extension == "markdown" || extension == "txt";
}

bool skipped_folder(std::string_view name) {
  return name == ".git" || name == "target" || name == "node_modules";
}

struct Entry {
  TreeNode node;
  std::string key;
};

// Lists the folder at `real_path` (shown as `shown_path`), whose entries are
// at `depth`, never following a link. Answers no children when it cannot be
// opened (and sets `error`, when given, to the errno value).
std::vector<TreeNode> walk_tree(const std::string& real_path, const std::string& shown_path, int depth,
                                int* error = nullptr, bool deep = true) {
  std::vector<os::Entry> listed;
  // The root itself may be reached through a link; nothing below it is.
  if (os::list_folder(real_path, listed, /*no_follow=*/depth > 1) != 0) {
    if (error != nullptr) *error = errno;
    return {};
  }
  std::vector<Entry> entries;
  for (const os::Entry& entry : listed) {
    const std::string& raw_name = entry.name;
    // Names starting with '.' are hidden, which also drops "." and "..".
    if (raw_name[0] == '.') continue;
    std::optional<os::Kind> kind = entry.kind;
    if (!kind) {
      os::Info info;
      // When the listing gives no kind, the entry is checked without following a link, so a link
      // reports as a link and is left out. An entry that cannot be checked is skipped.
      if (os::info(join(real_path, raw_name), info, /*follow=*/false) != 0) continue;
      kind = info.kind;
    }
    if (*kind == os::Kind::kFolder) {
      if (skipped_folder(raw_name)) continue;
      Entry item;
      // The shown name is made valid UTF-8 and the shown path is built from it, while the
      // recursion uses the raw name to reach the real folder.
      item.node.name = valid_utf8(raw_name);
      item.node.path = join(shown_path, item.node.name);
      item.node.is_dir = true;
      // Root entries are at depth 1, so a folder at depth 8 gets no children. The recursive call
      // passes no error pointer, so an unreadable subfolder simply has no children, and that call
      // always walks deep.
      if (deep && depth + 1 <= kMaxTreeDepth) {
        item.node.children = walk_tree(join(real_path, raw_name), item.node.path, depth + 1);
      }
      item.key = lower_key(item.node.name);
      entries.push_back(std::move(item));
    } else if (*kind == os::Kind::kFile) {
      std::string name = valid_utf8(raw_name);
      if (!listed_extension(name)) continue;
      Entry item;
      item.node.path = join(shown_path, name);
      item.node.name = std::move(name);
      item.key = lower_key(item.node.name);
      entries.push_back(std::move(item));
    }
    // Links, and anything that is neither a plain folder nor a plain file, are left out.
  }

  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.node.is_dir != b.node.is_dir) return a.node.is_dir;
    // The key groups names that differ only in case, and the byte tie-break then fixes their
    // order. For example, "A.md" comes before "a.md" whatever order the listing gave.
    if (int order = a.key.compare(b.key); order != 0) return order < 0;
    return a.node.name < b.node.name;
  });
  std::vector<TreeNode> nodes;
  nodes.reserve(entries.size());
  for (Entry& item : entries) nodes.push_back(std::move(item.node));
  return nodes;
}

void append_json(nlohmann::ordered_json& array, const TreeNode& node) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["name"] = node.name;
  object["path"] = node.path;
  object["isDir"] = node.is_dir;
  object["children"] = to_json(node.children);
  array.push_back(std::move(object));
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  std::string out;
  int32_t copied = 0;  // bytes of `text` already in `out` or replaced
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT moves i past an ill-formed sequence and sets c negative. The valid bytes since
    // `copied` are appended, followed by one replacement character.
    if (c < 0) {
      out.append(text.substr(copied, start - copied));
      out += "\xEF\xBF\xBD";
      copied = i;
    }
  }
  // Nothing was replaced, so the text is returned as it came without building `out`.
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

std::string lower_key(const std::string& name) {
  std::string lowered;
  icu::StringByteSink<std::string> sink(&lowered, static_cast<int32_t>(name.size()));
  UErrorCode status = U_ZERO_ERROR;
  // The root locale "" with no options gives the locale-independent lower-case mapping.
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), sink,
                            nullptr, status);
  // On an ICU failure the name itself serves as the key.
  if (U_FAILURE(status)) return name;
  return lowered;
}

nlohmann::ordered_json to_json(const std::vector<TreeNode>& nodes) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const TreeNode& node : nodes) append_json(array, node);
  return array;
}

std::optional<std::vector<TreeNode>> list_tree(const std::string& root, std::string* error) {
  os::Info info;
  // A NUL byte in the path, a missing path, or anything other than a folder after following links
  // all give the same message.
  if (root.find('\0') != std::string::npos || os::info(root, info, /*follow=*/true) != 0 ||
      info.kind != os::Kind::kFolder) {
    *error = "la carpeta raíz no existe: " + root;
    return std::nullopt;
  }
  int code = 0;
  // Only a failure to list the root itself sets `code`.
  auto nodes = walk_tree(root, root, 1, &code);
  if (code != 0) {
    *error = "no se pudo leer " + root + ": " + files::os_error_text(code);
    return std::nullopt;
  }
  return nodes;
}

std::optional<std::vector<TreeNode>> list_folder(const std::string& root, const std::string& folder, bool deep,
                                                std::string* error) {
  // The entries' depth, from the folder's place below the root.
  int depth = 1;
  if (folder != root) {
    // The folder must start with the root and continue at a separator. With root "/w", "/w/a" is
    // below it but "/wa" is not.
    const bool below = folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                       (root.back() == '/' || folder[root.size()] == '/');
    if (!below || folder.find('\0') != std::string::npos) {
      *error = "no se pudo leer " + folder + ": está fuera de la carpeta raíz";
      return std::nullopt;
    }
    std::string_view rest = std::string_view(folder).substr(root.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
      // Each separator followed by a name adds one level. Root "/w" with folder "/w/a/b" gives
      // depth 3, the same depth walk_tree from the root gives those entries. Doubled and trailing
      // separators add nothing.
      if (rest[i] == '/' && i + 1 < rest.size() && rest[i + 1] != '/') ++depth;
    }
    // With root "/w/", the rest for "/w/a" is "a" and has no leading separator, so one level is
    // added back, giving 2.
    if (root.back() == '/') ++depth;
  }
  // A folder whose entries would be too deep answers an empty list, not an error, without touching
  // the file system.
  if (depth > kMaxTreeDepth) return std::vector<TreeNode>{};
  int code = 0;
  auto nodes = walk_tree(folder, folder, depth, &code, deep);
  if (code != 0) {
    *error = "no se pudo leer " + folder + ": " + files::os_error_text(code);
    return std::nullopt;
  }
  return nodes;
}

namespace {

bridge::Outcome list_folder_outcome(const bridge::Args& args, bool deep) {
  std::string error;
  const auto nodes = list_folder(std::string(args["root"]), std::string(args["folder"]), deep, &error);
  if (!nodes) return bridge::Outcome::failure(error);
  return bridge::Outcome::success(to_json(*nodes));
}

}  // namespace

bridge::Outcome list_folder_command(bridge::Context&, const bridge::Args& args) {
  return list_folder_outcome(args, false);
}

bridge::Outcome list_subtree_command(bridge::Context&, const bridge::Args& args) {
  return list_folder_outcome(args, true);
}

bridge::Outcome list_tree_command(bridge::Context&, const bridge::Args& args) {
  std::string error;
  const auto nodes = list_tree(std::string(args["root"]), &error);
  if (!nodes) return bridge::Outcome::failure(error);
  return bridge::Outcome::success(to_json(*nodes));
}

}  // namespace plumeta::workspace
