#include "platform/menu_gtk.h"

namespace plumeta::platform {

bool attach_native_menu(GtkWindow* window, GtkBox* content, WebKitWebView* view, const EmitEvent& emit,
                        std::string& error) {
  (void)window;
  (void)content;
  (void)view;
  (void)emit;
  (void)error;
  return true;
}

}  // namespace plumeta::platform
