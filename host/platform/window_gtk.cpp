// The window "main" and its close guard: a close request is first put to the
// page, which may keep the window to save its work.

#include <string>

#include "app/config.h"
#include "app/events.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  bool may_close = true;
  // With no guard the window closes at once; otherwise the guard decides, and the page may be
  // asked first.
  shielded("a close request", [&] { may_close = !shell->close_guard || shell->close_guard->on_close_requested(); });
  // TRUE keeps the window.
  return may_close ? FALSE : TRUE;
}

}  // namespace

void install_close_guard(Shell& shell) {
  // Every action captures shell by reference, so the Shell must outlive the guard it owns; ask
  // emits the close-requested event to the page and returns what emit gives.
  shell.close_guard = std::make_unique<app::CloseGuard>(app::CloseGuard::Actions{
      .ask = [] { return app::event_hub().emit(app::kCloseRequestedEvent, nullptr); },
      .close = [&shell] { close_window(shell); },
      .start_wait =
          [&shell](unsigned ms) {
            // Any earlier wait is stopped first, so at most one timer is pending; the callback
            // clears the id before calling on_timeout so stop_wait never stops a finished source.
            stop_timer(shell.close_wait_timer);
            shell.close_wait_timer = start_timer(ms, [&shell] {
              shell.close_wait_timer = 0;
              shell.close_guard->on_timeout();
            });
          },
      .stop_wait =
          [&shell] {
            stop_timer(shell.close_wait_timer);
            shell.close_wait_timer = 0;
          },
  });
  shell.dispatcher.add_service(std::string(app::kCloseAnswerOperation),
                               [&shell](const nlohmann::json& args, app::Respond respond) {
                                 // The reply is sent before the guard acts, so the page's request
                                 // completes even if on_answer goes on to close the window.
                                 const bool close = app::read_close_answer(args);
                                 respond(app::ok_reply(nullptr));
                                 shell.close_guard->on_answer(close);
                               });
}

// Deferred to a high-priority idle callback so the window is destroyed after the current handler
// has returned; a null window by then is skipped.
void close_window(Shell& shell) {
  // Not from inside the request that answered: destroy once it has returned.
  g_idle_add_full(G_PRIORITY_HIGH_IDLE,
                  [](gpointer data) -> gboolean {
                    auto* shell = static_cast<Shell*>(data);
                    if (shell->window) gtk_widget_destroy(GTK_WIDGET(shell->window));
                    return G_SOURCE_REMOVE;
                  },
                  &shell, nullptr);
}

void raise_window(Shell& shell) {
  if (shell.window) gtk_window_present(shell.window);
}

void create_main_window(Shell& shell) {
  const auto& config = app::kMainWindow;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  shell.window = GTK_WINDOW(window);
  const std::string title(config.title);
  gtk_window_set_title(shell.window, title.c_str());
  gtk_window_set_role(shell.window, std::string(config.label).c_str());
  gtk_window_set_default_size(shell.window, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(shell.window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(shell.window, config.resizable);
  gtk_window_set_decorated(shell.window, config.decorations);
  gtk_window_set_keep_above(shell.window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(shell.window, config.skip_taskbar);
  gtk_window_set_position(shell.window, config.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &shell);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  shell.content = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.content));
  // shell.view must already exist, so create_web_view has to run first; packed with expand and
  // fill so it takes all of the box.
  gtk_box_pack_end(shell.content, GTK_WIDGET(shell.view), TRUE, TRUE, 0);

  const std::string entry(app::kEntryUri);
  // The entry page starts loading before the window is shown.
  webkit_web_view_load_uri(shell.view, entry.c_str());
  gtk_widget_show_all(window);
  // show_all already shows the window; a visible config only adds presenting it, which raises it.
  if (config.visible) gtk_window_present(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
}

}  // namespace plumeta::platform
