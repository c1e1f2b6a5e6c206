#include "workspace/tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/utf8.h>

#include "files/io_error.h"

namespace plumeta::workspace {
namespace {

// Joins a folder path and an entry name with "/", without doubling a
// separator the folder path already ends with.
std::string join(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool listed_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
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

std::vector<TreeNode> walk_tree(int folder_fd, const std::string& shown_path, int depth);

// Lists the folder `name` inside `parent_fd`, never following a link.
// Answers no children when it cannot be opened.
std::vector<TreeNode> walk_subfolder(int parent_fd, const char* name, const std::string& shown_path,
                                     int depth) {
  if (depth > kMaxTreeDepth) return {};
  const int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  return walk_tree(fd, shown_path, depth);
}

// Lists the open folder `folder_fd` (taking ownership of it), whose entries
// are at `depth`.
std::vector<TreeNode> walk_tree(int folder_fd, const std::string& shown_path, int depth) {
  DIR* dir = fdopendir(folder_fd);
  if (dir == nullptr) {
    close(folder_fd);
    return {};
  }
  std::vector<Entry> entries;
  while (const dirent* entry = readdir(dir)) {
    const char* raw_name = entry->d_name;
    if (raw_name[0] == '.') continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat info{};
      if (fstatat(dirfd(dir), raw_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      if (skipped_folder(raw_name)) continue;
      Entry item;
      item.node.name = valid_utf8(raw_name);
      item.node.path = join(shown_path, item.node.name);
      item.node.is_dir = true;
      item.node.children = walk_subfolder(dirfd(dir), raw_name, item.node.path, depth + 1);
      item.key = lower_key(item.node.name);
      entries.push_back(std::move(item));
    } else if (type == DT_REG) {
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
  closedir(dir);

  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.node.is_dir != b.node.is_dir) return a.node.is_dir;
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
    if (c < 0) {
      out.append(text.substr(copied, start - copied));
      out += "\xEF\xBF\xBD";
      copied = i;
    }
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

std::string lower_key(const std::string& name) {
  std::string lowered;
  icu::StringByteSink<std::string> sink(&lowered, static_cast<int32_t>(name.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(name.data(), static_cast<int32_t>(name.size())), sink,
                            nullptr, status);
  if (U_FAILURE(status)) return name;
  return lowered;
}

nlohmann::ordered_json to_json(const std::vector<TreeNode>& nodes) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const TreeNode& node : nodes) append_json(array, node);
  return array;
}

std::optional<std::vector<TreeNode>> list_tree(const std::string& root, std::string* error) {
  struct stat info{};
  if (root.find('\0') != std::string::npos || stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = "la carpeta raíz no existe: " + root;
    return std::nullopt;
  }
  const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    *error = "no se pudo leer " + root + ": " + files::os_error_text(errno);
    return std::nullopt;
  }
  return walk_tree(fd, root, 1);
}

bridge::Outcome list_tree_command(const bridge::Args& args) {
  std::string error;
  const auto nodes = list_tree(std::string(args["root"]), &error);
  if (!nodes) return bridge::Outcome::failure(error);
  return bridge::Outcome::success(to_json(*nodes));
}

}  // namespace plumeta::workspace
