#pragma once
// The native menu bar, described once as data: the three menus, their custom
// items in groups, and the standard editing items. The platform layer builds
// the real menu from this description.

#include <optional>
#include <string_view>
#include <vector>

namespace plumeta::menu {

// The event that carries a custom item's identifier to the UI.
inline constexpr std::string_view kMenuEvent = "plumeta://menu";

struct Item {
  std::string_view id;           // "plumeta:{action}"
  std::string_view label;
  std::string_view accelerator;  // "CmdOrCtrl+{key}"
};

using Group = std::vector<Item>;

// The system's own editing actions on the web view's focused content.
enum class EditAction { Undo, Redo, Cut, Copy, Paste, SelectAll };

struct StandardItem {
  EditAction action;
  std::string_view label;
  std::string_view accelerator;  // the system's combination for the action
};

struct Menu {
  std::string_view label;
  std::vector<std::vector<StandardItem>> standard_groups;  // placed before the custom groups
  std::vector<Group> groups;
};

// Archivo, Editar, Ver, in bar order.
const std::vector<Menu>& menu_bar();

// One line of a built menu, top to bottom.
struct Entry {
  enum class Kind { Custom, Standard, Separator } kind;
  const Item* item = nullptr;              // Custom
  const StandardItem* standard = nullptr;  // Standard
};

// The lines of `menu`: every group in order, standard groups first, with a
// separator between consecutive groups.
std::vector<Entry> entries(const Menu& menu);

// True for the identifiers whose choice is sent to the UI as kMenuEvent.
bool forwards_choice(std::string_view id);

// A parsed accelerator: "CmdOrCtrl+Shift+Z" -> primary, shift, "Z".
struct Accelerator {
  bool primary = false;  // Ctrl on Linux and Windows, Command on macOS
  bool shift = false;
  std::string_view key;  // one character
};
std::optional<Accelerator> parse_accelerator(std::string_view text);

}  // namespace plumeta::menu
