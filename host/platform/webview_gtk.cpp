// The web view: its storage, the "plumeta" scheme, the message handler of
// the bridge, the navigation policy and the page's life.

#include <string>

#include "app/config.h"
#include "app/embedded.h"
#include "app/events.h"
#include "app/navigation.h"
#include "platform/context_menu_gtk.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // never a second web view
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shielded("the end of the web process", [&] {
    if (shell->close_guard) shell->close_guard->on_page_gone();
  });
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  // A new document has no listeners yet.
  if (event == WEBKIT_LOAD_COMMITTED) {
    shielded("a page load", [&] {
      app::event_hub().reset();
      if (shell->close_guard) shell->close_guard->on_page_loaded();
    });
  }
}

}  // namespace

void create_web_view(Shell& shell) {
  g_autofree char* data_dir = g_build_filename(g_get_user_data_dir(), app::kAppInfo.identifier.data(), nullptr);
  g_autofree char* cache_dir = g_build_filename(g_get_user_cache_dir(), app::kAppInfo.identifier.data(), nullptr);
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  shell.context = webkit_web_context_new_with_website_data_manager(data_manager);
  g_object_unref(data_manager);

  const std::string scheme(app::kScheme);
  webkit_web_context_register_uri_scheme(shell.context, scheme.c_str(), on_scheme_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  shell.content_manager = webkit_user_content_manager_new();
  const std::string handler(app::kMessageHandler);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(shell.content_manager,
                                                                              handler.c_str(), nullptr)) {
    throw StartupError{"no se pudo registrar el canal de comandos"};
  }
  const std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect(shell.content_manager, signal.c_str(), G_CALLBACK(on_bridge_message), &shell);
  const std::string link_script(app::link_takeover_script());
  WebKitUserScript* script =
      webkit_user_script_new(link_script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(shell.content_manager, script);
  webkit_user_script_unref(script);

  bool automated = false;
#ifdef PLUMETA_TEST_BUILD
  automated = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
#endif
  shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context,
                                            "user-content-manager", shell.content_manager,
                                            "is-controlled-by-automation", automated, nullptr));
  g_object_ref_sink(shell.view);  // ours until the helper processes are finished with
  // The page is flat text and SVG: painted directly, it needs none of the
  // compositor's layer buffers (about a third of the web process's memory
  // with no document open, and slower frames where the GL is software).
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(shell.view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(shell.view, "create", G_CALLBACK(on_create_web_view), &shell);
  g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
  install_spanish_context_menu(shell.view);
#ifdef PLUMETA_TEST_BUILD
  // WebDriver ends its session by closing the web view: end the program.
  g_signal_connect(shell.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     auto* shell = static_cast<Shell*>(data);
                     if (shell->window) gtk_widget_destroy(GTK_WIDGET(shell->window));
                   }),
                   &shell);
#endif
}

void run_script(Shell& shell, const std::string& script) {
  if (shell.view == nullptr) return;
  webkit_web_view_evaluate_javascript(shell.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace plumeta::platform
