// The native menu bar of the window "main".

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/events.h"
#include "menu/menu.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// Sends a host event to the UI ("plumeta://menu" with the item's identifier).
using EmitEvent = std::function<void(std::string_view event, const nlohmann::json& payload)>;

// Keyboard handling. The page listens to every application shortcut itself
// and the source editor inside it has its own undo history and clipboard
// handling, so no menu item takes its key combination away from the page:
// the accelerators are shown on the items but not bound. Each key press thus
// reaches the page once and runs its action once; choosing an item with the
// mouse either emits the menu event (custom items) or replays the item's key
// combination into the web view (editing items), which performs exactly the
// edit the keyboard would.

struct MenuState {
  WebKitWebView* view = nullptr;
  EmitEvent emit;
};

struct KeyCombination {
  guint keyval = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

KeyCombination combination_of(std::string_view accelerator) {
  const auto parsed = menu::parse_accelerator(accelerator);
  if (!parsed) return {};
  KeyCombination combination;
  const gunichar key = g_utf8_get_char(std::string(parsed->key).c_str());
  combination.keyval = gdk_unicode_to_keyval(g_unichar_tolower(key));
  int modifiers = 0;
  if (parsed->primary) modifiers |= GDK_CONTROL_MASK;
  if (parsed->shift) modifiers |= GDK_SHIFT_MASK;
  combination.modifiers = GdkModifierType(modifiers);
  return combination;
}

void show_accelerator(GtkWidget* item, std::string_view accelerator) {
  const KeyCombination combination = combination_of(accelerator);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (combination.keyval != 0 && GTK_IS_ACCEL_LABEL(label)) {
    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), combination.keyval, combination.modifiers);
  }
}

// Sends one key event through the window, as the keyboard would.
void put_key_event(GtkWidget* widget, GdkEventType type, const KeyCombination& combination) {
  GdkWindow* target = gtk_widget_get_window(widget);
  if (target == nullptr) return;
  GdkDisplay* display = gdk_window_get_display(target);
  GdkEvent* event = gdk_event_new(type);
  event->key.window = GDK_WINDOW(g_object_ref(target));
  event->key.send_event = FALSE;
  event->key.time = gtk_get_current_event_time();
  event->key.state = combination.modifiers;
  // With Shift held the keyboard reports the shifted symbol ("Z", not "z").
  event->key.keyval = (combination.modifiers & GDK_SHIFT_MASK) != 0 ? gdk_keyval_to_upper(combination.keyval)
                                                                    : combination.keyval;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), event->key.keyval, &keys, &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  }
  gtk_main_do_event(event);
  gdk_event_free(event);
}

struct PendingEdit {
  GtkWidget* view;
  KeyCombination combination;
};

gboolean replay_edit(gpointer data) {
  std::unique_ptr<PendingEdit> edit(static_cast<PendingEdit*>(data));
  if (!gtk_widget_has_focus(edit->view)) gtk_widget_grab_focus(edit->view);
  put_key_event(edit->view, GDK_KEY_PRESS, edit->combination);
  put_key_event(edit->view, GDK_KEY_RELEASE, edit->combination);
  g_object_unref(edit->view);
  return G_SOURCE_REMOVE;
}

void on_custom_item(GtkMenuItem* item, gpointer data) {
  const auto* state = static_cast<const MenuState*>(data);
  const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), "plumeta-id"));
  if (id != nullptr && menu::forwards_choice(*id) && state->emit) {
    shielded("a menu choice", [&] { state->emit(menu::kMenuEvent, *id); });
  }
}

void on_standard_item(GtkMenuItem* item, gpointer data) {
  const auto* state = static_cast<const MenuState*>(data);
  const auto* accelerator =
      static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), "plumeta-accelerator"));
  if (accelerator == nullptr || state->view == nullptr) return;
  // After the menu has closed and given the keyboard back to the window.
  auto* edit = new PendingEdit{GTK_WIDGET(g_object_ref(state->view)), combination_of(*accelerator)};
  g_idle_add(replay_edit, edit);
}

void set_text(GtkWidget* item, const char* key, std::string_view text) {
  g_object_set_data_full(G_OBJECT(item), key, new std::string(text),
                         [](gpointer p) { delete static_cast<std::string*>(p); });
}

GtkWidget* build_menu(const menu::Menu& description, MenuState* state) {
  GtkWidget* submenu = gtk_menu_new();
  for (const menu::Entry& entry : menu::entries(description)) {
    GtkWidget* item = nullptr;
    switch (entry.kind) {
      case menu::Entry::Kind::Separator:
        item = gtk_separator_menu_item_new();
        break;
      case menu::Entry::Kind::Custom:
        item = gtk_menu_item_new_with_label(std::string(entry.item->label).c_str());
        show_accelerator(item, entry.item->accelerator);
        set_text(item, "plumeta-id", entry.item->id);
        g_signal_connect(item, "activate", G_CALLBACK(on_custom_item), state);
        break;
      case menu::Entry::Kind::Standard:
        item = gtk_menu_item_new_with_label(std::string(entry.standard->label).c_str());
        show_accelerator(item, entry.standard->accelerator);
        set_text(item, "plumeta-accelerator", entry.standard->accelerator);
        g_signal_connect(item, "activate", G_CALLBACK(on_standard_item), state);
        break;
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
  }
  GtkWidget* top = gtk_menu_item_new_with_label(std::string(description.label).c_str());
  gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
  return top;
}

bool attach_menu_bar(GtkWindow* window, GtkBox* content, WebKitWebView* view, const EmitEvent& emit,
                     std::string& error) {
  if (window == nullptr || content == nullptr) return true;  // no window "main": nothing to attach to
  auto* state = new MenuState{view, emit};
  GtkWidget* bar = gtk_menu_bar_new();
  g_object_set_data_full(G_OBJECT(bar), "plumeta-menu-state", state,
                         [](gpointer p) { delete static_cast<MenuState*>(p); });
  for (const menu::Menu& description : menu::menu_bar()) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), build_menu(description, state));
  }
  gtk_widget_set_name(bar, "plumeta-menu-bar");
  gtk_box_pack_start(content, bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(content, bar, 0);
  gtk_widget_show_all(bar);
  if (gtk_widget_get_parent(bar) != GTK_WIDGET(content)) {
    error = "no se pudo colocar la barra de menús en la ventana";
    return false;
  }
  return true;
}

}  // namespace

bool attach_native_menu(Shell& shell, std::string& error) {
  return attach_menu_bar(shell.window, shell.content, shell.view, app::emit, error);
}

}  // namespace plumeta::platform
