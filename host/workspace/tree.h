#pragma once
// The folder listing the explorer shows: Markdown and text files and the
// folders around them, folders first, at most eight levels deep.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/command.h"

namespace plumeta::workspace {

struct TreeNode {
  std::string name;
  std::string path;
  bool is_dir = false;
  std::vector<TreeNode> children;  // always empty for a file
};

// Entries deeper than this are not listed; folders at this depth have no children.
inline constexpr int kMaxTreeDepth = 8;

// Lists `root`. Fails with "la carpeta raíz no existe: {root}" when it is not
// a folder (a link to a folder counts) and with "no se pudo leer {root}:
// {error}" when it cannot be listed. Unreadable subfolders have no children.
std::optional<std::vector<TreeNode>> list_tree(const std::string& root, std::string* error);

// The entries of `folder`, a folder below `root` (or the root itself), as
// list_tree lists them at that depth: with `deep`, each subfolder with its
// whole listing; without, every subfolder with no children (what changed in
// one folder, without walking again what lies below it). A folder outside
// the root fails with "no se pudo leer {folder}: está fuera de la carpeta
// raíz"; one that cannot be listed with "no se pudo leer {folder}: {error}".
std::optional<std::vector<TreeNode>> list_folder(const std::string& root, const std::string& folder, bool deep,
                                                std::string* error);
// `list_folder`(root, folder) and `list_subtree`(root, folder).
bridge::Outcome list_folder_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome list_subtree_command(bridge::Context& context, const bridge::Args& args);

// The `list_tree` command (argument root): the top-level nodes.
bridge::Outcome list_tree_command(bridge::Context& context, const bridge::Args& args);

// Sort key of a name: its full Unicode lower-case mapping, as UTF-8, so that
// comparing bytes compares code points.
std::string lower_key(const std::string& name);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

nlohmann::ordered_json to_json(const std::vector<TreeNode>& nodes);

}  // namespace plumeta::workspace
