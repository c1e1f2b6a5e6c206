// The menu bar's description: menus, lines, identifiers, accelerators, and
// which choices are sent to the UI.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "menu/menu.h"

namespace plumeta::menu {
namespace {

// One text line per menu line: "label | identifier | accelerator", "edit:N"
// for a standard item, "—" for a separator.
std::vector<std::string> lines_of(const Menu& menu) {
  // Builds one line per entry from entries(menu), in the menu's own order.
  std::vector<std::string> lines;
  for (const Entry& entry : entries(menu)) {
    switch (entry.kind) {
      case Entry::Kind::Separator:
        lines.push_back("—");
        break;
      case Entry::Kind::Standard:
        lines.push_back(std::string(entry.standard->label) + " | edit:" +
                        std::to_string(static_cast<int>(entry.standard->action)) + " | " +
                        std::string(entry.standard->accelerator));
        break;
      case Entry::Kind::Custom:
        lines.push_back(std::string(entry.item->label) + " | " + std::string(entry.item->id) + " | " +
                        std::string(entry.item->accelerator));
        break;
    }
  }
  return lines;
}

// Pins the whole bar: menu labels and order, each line's label, identifier and accelerator, and
// where the separators fall.
TEST(Menu, BarHasTheThreeMenusWithTheirLines) {
  const auto& bar = menu_bar();
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(bar[0].label, "Archivo");
  EXPECT_EQ(bar[1].label, "Editar");
  EXPECT_EQ(bar[2].label, "Ver");
  EXPECT_EQ(lines_of(bar[0]), (std::vector<std::string>{
                                  "Nuevo documento | plumeta:new | CmdOrCtrl+N",
                                  "Abrir\u2026 | plumeta:open | CmdOrCtrl+O",
                                  "Guardar | plumeta:save | CmdOrCtrl+S",
                                  "—",
                                  "Cerrar documento | plumeta:close | CmdOrCtrl+W",
                                  "—",
                                  "Exportar HTML | plumeta:export | CmdOrCtrl+E",
                                  "—",
                                  "Preferencias\u2026 | plumeta:settings | CmdOrCtrl+,",
                              }));
  EXPECT_EQ(lines_of(bar[1]), (std::vector<std::string>{
                                  "Deshacer | edit:0 | CmdOrCtrl+Z",
                                  "Rehacer | edit:1 | CmdOrCtrl+Shift+Z",
                                  "—",
                                  "Cortar | edit:2 | CmdOrCtrl+X",
                                  "Copiar | edit:3 | CmdOrCtrl+C",
                                  "Pegar | edit:4 | CmdOrCtrl+V",
                                  "Seleccionar todo | edit:5 | CmdOrCtrl+A",
                                  "—",
                                  "Negrita | plumeta:bold | CmdOrCtrl+B",
                                  "Cursiva | plumeta:italic | CmdOrCtrl+I",
                              }));
  EXPECT_EQ(lines_of(bar[2]), (std::vector<std::string>{
                                  "Dividir editor | plumeta:split | CmdOrCtrl+D",
                                  "—",
                                  "Ampliar texto | plumeta:zoom-in | CmdOrCtrl+=",
                                  "Reducir texto | plumeta:zoom-out | CmdOrCtrl+-",
                                  "Restablecer zoom | plumeta:zoom-reset | CmdOrCtrl+0",
                                  "—",
                                  "Alternar explorador | plumeta:sidebar | CmdOrCtrl+\\",
                              }));
}

// Each custom item must pass forwards_choice and carry an identifier not used anywhere else in the
// bar. Every standard or custom accelerator must parse and use the primary modifier. Separators
// have no accelerator, hence the continue.
TEST(Menu, EveryCustomItemIsForwardedAndEveryAcceleratorParses) {
  std::set<std::string_view> ids;
  for (const Menu& menu : menu_bar()) {
    for (const Entry& entry : entries(menu)) {
      std::string_view accelerator;
      if (entry.kind == Entry::Kind::Custom) {
        EXPECT_TRUE(forwards_choice(entry.item->id)) << entry.item->id;
        // set::insert returns false in .second for an identifier already present, which flags
        // reuse across menus as well as within one.
        EXPECT_TRUE(ids.insert(entry.item->id).second) << "identifier used twice: " << entry.item->id;
        accelerator = entry.item->accelerator;
      } else if (entry.kind == Entry::Kind::Standard) {
        accelerator = entry.standard->accelerator;
      } else {
        continue;
      }
      const auto parsed = parse_accelerator(accelerator);
      ASSERT_TRUE(parsed.has_value()) << accelerator;
      EXPECT_TRUE(parsed->primary) << accelerator;
    }
  }
  // 13 = 6 custom items in Archivo + 2 in Editar + 5 in Ver. A different count means a custom item
  // was added or removed.
  EXPECT_EQ(ids.size(), 13u);
}

// forwards_choice accepts ids that begin with the case-sensitive prefix "plumeta:", even with
// nothing after it. The bare word, a capitalised prefix, an empty id, a standard name and a prefix
// found later in the string are refused.
TEST(Menu, WhichChoicesAreForwarded) {
  const std::pair<std::string_view, bool> cases[] = {
      {"plumeta:save", true}, {"plumeta:", true},   {"plumeta", false},
      {"Plumeta:save", false}, {"", false},          {"copy", false},
      {"xplumeta:save", false},
  };
  for (const auto& [id, forwarded] : cases) EXPECT_EQ(forwards_choice(id), forwarded) << id;
}

// The key is whatever follows the modifiers, and it may itself be "+", as in "CmdOrCtrl++". An
// empty key, "F10" and an empty text are rejected.
TEST(Menu, ParsesAccelerators) {
  struct Case {
    std::string_view text;
    bool ok, primary, shift;
    std::string_view key;
  };
  const Case cases[] = {
      {"CmdOrCtrl+\\", true, true, false, "\\"},
      {"CmdOrCtrl+Shift+Z", true, true, true, "Z"},
      {"CmdOrCtrl++", true, true, false, "+"},
      {"CmdOrCtrl+", false, false, false, ""},
      {"CmdOrCtrl+F10", false, false, false, ""},
      {"", false, false, false, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_accelerator(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    // Flags and key are compared only for the texts that parse, so the false values in the failing
    // rows are never read.
    if (!parsed) continue;
    EXPECT_EQ(parsed->primary, c.primary) << c.text;
    EXPECT_EQ(parsed->shift, c.shift) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
}

// The custom items as the UI's command table is compared with them: a JSON
// array of {"id", "accelerator"} in bar order, one item per line.
std::string custom_items_json() {
  // Escapes only double quotes and backslashes. The sidebar accelerator "CmdOrCtrl+\\" is
  // therefore written with its backslash doubled in the file.
  auto quoted = [](std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out + "\"";
  };
  // The layout is compared byte for byte with the stored file: two-space indent, one item per
  // line, and a newline after the closing bracket. Changing any of it makes the stored file stale.
  std::string json = "[\n";
  bool first = true;
  for (const Menu& menu : menu_bar()) {
    for (const Entry& entry : entries(menu)) {
      if (entry.kind != Entry::Kind::Custom) continue;
      // The separator goes before every item but the first, so the last item has no trailing
      // comma.
      if (!first) json += ",\n";
      first = false;
      json += "  {\"id\": " + quoted(entry.item->id) + ", \"accelerator\": " + quoted(entry.item->accelerator) + "}";
    }
  }
  return json + "\n]\n";
}

// The UI's tests read this file (ui/commands/nativeMenu.json) and check that
// every command of the menu has the same key in the UI. The file is written
// here when PLUMETA_WRITE_MENU_JSON is set; otherwise it must match the menu.
TEST(Menu, ExportsItsCustomItemsForTheUi) {
  // PLUMETA_UI_COMMANDS is a macro, not a runtime setting, so the folder is fixed when the test is
  // built.
  const std::string path = std::string(PLUMETA_UI_COMMANDS) + "/nativeMenu.json";
  const std::string expected = custom_items_json();
  // With the variable set, the file is rewritten before being read back, so the comparison below
  // then always passes. The check only has force when the variable is unset.
  if (std::getenv("PLUMETA_WRITE_MENU_JSON") != nullptr) {
    // The temporary ofstream is flushed and closed at the end of this statement, so the ifstream
    // below sees the complete new content.
    std::ofstream(path, std::ios::binary) << expected;
  }
  // Binary mode on both sides keeps the bytes exactly as written, so no newline translation can
  // make the two texts differ.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing " << path << "; run with PLUMETA_WRITE_MENU_JSON=1 to write it";
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(stored.str(), expected) << path << " is stale; run with PLUMETA_WRITE_MENU_JSON=1 to write it";
}

}  // namespace
}  // namespace plumeta::menu
