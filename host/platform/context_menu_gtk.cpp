// The web view's own context menu in the program's language: the entries
// that make sense in a text editor (cut, copy, paste, select all, spelling),
// labelled in Spanish; the web view's other entries (insert emoji, input
// methods, reload, inspect, open link in a new window...) are left out.

#include "platform/context_menu_gtk.h"

#include <vector>

namespace plumeta::platform {

namespace {

// The label of an entry kept, or nullptr for an entry left out. A spelling
// guess keeps its own label (the word proposed).
const char* spanish_label(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return "Cortar";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return "Copiar";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return "Pegar";
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE: return "Eliminar";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return "Seleccionar todo";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD: return "Copiar la dirección del enlace";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD: return "Copiar la imagen";
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND: return "Sin sugerencias";
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING: return "Ignorar la ortografía";
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING: return "Añadir al diccionario";
    default: return nullptr;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  std::vector<WebKitContextMenuItem*> kept;  // nullptr marks a separator
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (!kept.empty() && kept.back() != nullptr) kept.push_back(nullptr);
      continue;
    }
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    if (action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
      kept.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item)));
    } else if (const char* label = spanish_label(action)) {
      kept.push_back(webkit_context_menu_item_new_from_stock_action_with_label(action, label));
    }
  }
  while (!kept.empty() && kept.back() == nullptr) kept.pop_back();
  webkit_context_menu_remove_all(menu);
  for (WebKitContextMenuItem* item : kept) {
    if (item == nullptr) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    } else {
      webkit_context_menu_append(menu, item);
      g_object_unref(item);  // the menu holds its own reference
    }
  }
  // Nothing left to offer: no menu at all.
  return kept.empty() ? TRUE : FALSE;
}

}  // namespace

void install_spanish_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace plumeta::platform
