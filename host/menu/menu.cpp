/*
 * Holds the menu bar as one static description and turns a menu into its visible lines. It also
 * decides which item choices go to the UI and splits accelerator texts into their modifiers and
 * key. The items and lines point into that static data, so they stay valid for the life of the
 * program.
 */
#include "menu/menu.h"

namespace plumeta::menu {

const std::vector<Menu>& menu_bar() {
  // Built on the first call and kept; entries() hands out pointers into these vectors, so they
  // must not be rebuilt or copied away.
  static const std::vector<Menu> bar = {
      {"Archivo",
       {},
       {
           {{"plumeta:new", "Nuevo documento", "CmdOrCtrl+N"},
            {"plumeta:open", "Abrir…", "CmdOrCtrl+O"},
            {"plumeta:save", "Guardar", "CmdOrCtrl+S"}},
           {{"plumeta:close", "Cerrar documento", "CmdOrCtrl+W"}},
           {{"plumeta:export", "Exportar HTML", "CmdOrCtrl+E"}},
           {{"plumeta:settings", "Preferencias…", "CmdOrCtrl+,"}},
       }},
      {"Editar",
       {
           {{EditAction::Undo, "Deshacer", "CmdOrCtrl+Z"}, {EditAction::Redo, "Rehacer", "CmdOrCtrl+Shift+Z"}},
           {{EditAction::Cut, "Cortar", "CmdOrCtrl+X"},
            {EditAction::Copy, "Copiar", "CmdOrCtrl+C"},
            {EditAction::Paste, "Pegar", "CmdOrCtrl+V"},
            {EditAction::SelectAll, "Seleccionar todo", "CmdOrCtrl+A"}},
       },
       {
           {{"plumeta:bold", "Negrita", "CmdOrCtrl+B"}, {"plumeta:italic", "Cursiva", "CmdOrCtrl+I"}},
       }},
      {"Ver",
       {},
       {
           {{"plumeta:split", "Dividir editor", "CmdOrCtrl+D"}},
           {{"plumeta:zoom-in", "Ampliar texto", "CmdOrCtrl+="},
            {"plumeta:zoom-out", "Reducir texto", "CmdOrCtrl+-"},
            {"plumeta:zoom-reset", "Restablecer zoom", "CmdOrCtrl+0"}},
           {{"plumeta:sidebar", "Alternar explorador", "CmdOrCtrl+\\"}},
       }},
  };
  return bar;
}

std::vector<Entry> entries(const Menu& menu) {
  std::vector<Entry> lines;
  // Adds a separator only after some line already exists, so the menu never starts with one.
  auto separate = [&] {
    if (!lines.empty()) lines.push_back({Entry::Kind::Separator});
  };
  for (const auto& group : menu.standard_groups) {
    separate();
    // Each Standard line points at the StandardItem inside `menu`, so the lines stay valid only as
    // long as `menu` does.
    for (const StandardItem& item : group) lines.push_back({Entry::Kind::Standard, nullptr, &item});
  }
  for (const Group& group : menu.groups) {
    separate();
    for (const Item& item : group) lines.push_back({Entry::Kind::Custom, &item, nullptr});
  }
  return lines;
}

// Only identifiers that begin with "plumeta:" qualify; a bare "plumeta:" (eight characters) is
// accepted too.
bool forwards_choice(std::string_view id) { return id.size() >= 8 && id.starts_with("plumeta:"); }

std::optional<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  for (;;) {
    // Prefixes may come in any order and may repeat; the length checks stop a prefix with nothing
    // after it from being stripped, so "CmdOrCtrl+" alone fails below.
    if (text.starts_with("CmdOrCtrl+") && text.size() > 10) {
      accelerator.primary = true;
      text.remove_prefix(10);
    } else if (text.starts_with("Shift+") && text.size() > 6) {
      accelerator.shift = true;
      text.remove_prefix(6);
    } else {
      break;
    }
  }
  // The key must be exactly one character: "CmdOrCtrl+Shift+Z" leaves "Z", "CmdOrCtrl+\\" leaves
  // "\", and "CmdOrCtrl+F5" fails.
  if (text.size() != 1) return std::nullopt;
  // The key is a view into the caller's text, so it lives only as long as that text.
  accelerator.key = text;
  return accelerator;
}

}  // namespace plumeta::menu
