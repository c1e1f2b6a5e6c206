// Start-up: services, command handler, window "main" with its web view, the
// start-up hook (native menu), then the event loop.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/close_guard.h"
#include "app/config.h"
#include "app/embedded.h"
#include "app/events.h"
#include "app/navigation.h"
#include "platform/recovery_gtk.h"
#include "platform/menu_gtk.h"
#include "platform/shell.h"

namespace plumeta::platform {
namespace {

struct StartupError {
  std::string message;
};

// --- Embedded UI over the "plumeta" scheme -----------------------------------

void serve_request(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::optional<app::ServedFile> served;
  if (app::is_app_uri(uri)) served = app::serve(app::embedded_ui(), uri);
  if (!served) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* owned = new std::string(std::move(served->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  const std::string type(served->content_type);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  shielded("serving a UI file", [&] { serve_request(request); });
}

// --- Bridge transport ----------------------------------------------------------

// Holds a pending reply until its request has been answered, exactly once.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  bool answered = false;
  PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingReply() {
    if (!answered) {
      const std::string text = app::failure_reply(app::kDroppedRequestMessage).json;
      webkit_script_message_reply_return_error_message(reply, text.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

void answer(PendingReply& pending, const bridge::Reply& reply) {
  if (pending.answered) return;
  pending.answered = true;
  if (reply.ok) {
    // The page's client parses the JSON text itself.
    GBytes* bytes = g_bytes_new(reply.json.data(), reply.json.size());
    JSCValue* value = jsc_value_new_string_from_bytes(pending.context, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
    return;
  }
  // A failure travels as the JSON text of its message, which the page's
  // client decodes: the error channel takes a C string, and a message may
  // hold a NUL (a path sent with one, for instance) that would cut it short.
  webkit_script_message_reply_return_error_message(pending.reply, reply.json.c_str());
}

// The request as JSON, or the reason it cannot be read.
nlohmann::json read_request(JSCValue* value, std::string& unreadable) {
  JSCContext* context = jsc_value_get_context(value);
  char* text = jsc_value_to_json(value, 0);
  if (text == nullptr) {
    JSCException* exception = jsc_context_get_exception(context);
    const char* what = exception ? jsc_exception_get_message(exception) : nullptr;
    unreadable = app::unreadable_request_message(what ? what : "");
    jsc_context_clear_exception(context);
    return nullptr;
  }
  std::string_view json_text(text);
  auto message = app::parse_request(json_text, unreadable);
  g_free(text);
  return message;
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  shielded("a request from the page", [&] {
    std::string unreadable;
    nlohmann::json message = read_request(value, unreadable);
    if (!unreadable.empty()) return answer(*pending, app::failure_reply(unreadable));
    shell->dispatcher.dispatch_message(message, [pending](bridge::Reply r) { answer(*pending, r); });
  });
  return TRUE;
}

// A slow command runs on a thread of its own; its reply comes back to the
// event loop's thread, which answers the page, so the window keeps
// responding meanwhile.
struct FinishedWork {
  bridge::Reply reply;
  app::Respond respond;
};

gboolean deliver_finished_work(gpointer data) {
  std::unique_ptr<FinishedWork> finished(static_cast<FinishedWork*>(data));
  finished->respond(std::move(finished->reply));
  return G_SOURCE_REMOVE;
}

void run_in_background(app::Work work, app::Respond respond) {
  auto* finished = new FinishedWork{{}, std::move(respond)};
  try {
    std::thread([work = std::move(work), finished]() {
      finished->reply = work();
      g_idle_add_full(G_PRIORITY_DEFAULT, deliver_finished_work, finished, nullptr);
    }).detach();
  } catch (const std::exception& e) {  // no thread to be had: answer at once
    std::unique_ptr<FinishedWork> owned(finished);
    owned->respond(app::failure_reply(e.what()));
  }
}

// --- Navigation ----------------------------------------------------------------

app::NavigationKind navigation_kind(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return app::NavigationKind::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return app::NavigationKind::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return app::NavigationKind::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return app::NavigationKind::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return app::NavigationKind::FormResubmitted;
    default: return app::NavigationKind::Other;
  }
}

gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       Shell* shell) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
      if (!uri || !app::is_app_uri(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* current = webkit_web_view_get_uri(view);
  app::NavigationRequest request{
      .current_uri = current ? current : "",
      .target_uri = target ? target : "",
      .kind = navigation_kind(webkit_navigation_action_get_navigation_type(action)),
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
  };
  switch (app::decide_navigation(request)) {
    case app::NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      break;
    case app::NavigationVerdict::OpenExternal:
      webkit_policy_decision_ignore(decision);
      shell->opener->open_url(std::string(request.target_uri));
      break;
    case app::NavigationVerdict::Ignore:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  gboolean handled = FALSE;
  bool failed = true;
  shielded("a navigation decision", [&] {
    handled = decide_policy(view, decision, type, static_cast<Shell*>(data));
    failed = false;
  });
  if (!failed) return handled;
  // Whatever failed, the page stays where it is.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // never a second web view
}

// --- Closing the window ----------------------------------------------------------

// The page is asked before the window closes, so it can keep unsaved work.
std::unique_ptr<app::CloseGuard> close_guard;
guint close_wait_source = 0;

void install_close_guard(Shell& shell) {
  close_guard = std::make_unique<app::CloseGuard>(app::CloseGuard::Actions{
      .ask = [] { return app::event_hub().emit(app::kCloseRequestedEvent, nullptr); },
      .close =
          [&shell] {
            // Not from inside the request that answered: destroy once it has returned.
            g_idle_add_full(G_PRIORITY_HIGH_IDLE,
                            [](gpointer data) -> gboolean {
                              auto* shell = static_cast<Shell*>(data);
                              if (shell->window) gtk_widget_destroy(GTK_WIDGET(shell->window));
                              return G_SOURCE_REMOVE;
                            },
                            &shell, nullptr);
          },
      .start_wait =
          [](unsigned ms) {
            if (close_wait_source != 0) g_source_remove(close_wait_source);
            close_wait_source = g_timeout_add(ms, [](gpointer) -> gboolean {
              close_wait_source = 0;
              close_guard->on_timeout();
              return G_SOURCE_REMOVE;
            }, nullptr);
          },
      .stop_wait =
          [] {
            if (close_wait_source != 0) g_source_remove(close_wait_source);
            close_wait_source = 0;
          },
  });
  shell.dispatcher.add_service(std::string(app::kCloseAnswerOperation), [](const nlohmann::json& args,
                                                                          app::Respond respond) {
    const bool close = app::read_close_answer(args);
    respond(app::ok_reply(nullptr));
    close_guard->on_answer(close);
  });
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  // TRUE keeps the window.
  return close_guard->on_close_requested() ? FALSE : TRUE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
  close_guard->on_page_gone();
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  // A new document has no listeners yet.
  if (event == WEBKIT_LOAD_COMMITTED) {
    shielded("a page load", [] {
      app::event_hub().reset();
      close_guard->on_page_loaded();
    });
  }
}

// --- Building ------------------------------------------------------------------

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
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(shell.view, "create", G_CALLBACK(on_create_web_view), &shell);
  g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
#ifdef PLUMETA_TEST_BUILD
  // WebDriver ends its session by closing the web view: end the program.
  g_signal_connect(shell.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     auto* shell = static_cast<Shell*>(data);
                     if (shell->window) gtk_widget_destroy(GTK_WIDGET(shell->window));
                   }),
                   &shell);
#endif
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
  gtk_box_pack_end(shell.content, GTK_WIDGET(shell.view), TRUE, TRUE, 0);

  const std::string entry(app::kEntryUri);
  webkit_web_view_load_uri(shell.view, entry.c_str());
  gtk_widget_show_all(window);
  if (config.visible) gtk_window_present(shell.window);
  gtk_widget_grab_focus(GTK_WIDGET(shell.view));
}

void run_startup_hook(Shell& shell) {
  app::event_hub().set_runner([view = shell.view](const std::string& script) {
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
  std::string error;
  if (!attach_native_menu(shell.window, shell.content, shell.view, app::emit, error)) throw StartupError{error};
}

// Whether a child process of this one runs the program `name` (as the
// kernel shortens it: at most 15 characters).
bool has_child_process(std::string_view name) {
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    const auto open = line.find('(');
    if (open == std::string::npos || open > close) continue;
    const std::string_view comm(line.data() + open + 1, close - open - 1);
    if (comm == name && std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self &&
        state != 'Z') {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

// The window is gone. WebKit's network process ends once the web view and its
// context are released, and writes the page's local storage to disk as it
// ends. Wait for that (for a bounded time) so that a preference changed just
// before closing is not lost with this process. The web process may linger a
// few seconds more; it holds nothing to keep.
void finish_helper_processes(Shell& shell) {
  if (shell.view) {
    g_object_unref(shell.view);
    shell.view = nullptr;
  }
  if (shell.content_manager) {
    g_object_unref(shell.content_manager);
    shell.content_manager = nullptr;
  }
  if (shell.context) {
    g_object_unref(shell.context);
    shell.context = nullptr;
  }
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (has_child_process("WebKitNetworkPr") && g_get_monotonic_time() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20 * 1000);
  }
}
}  // namespace

void report_callback_failure(const char* where, const char* what) noexcept {
  std::fprintf(stderr, "plumeta: fallo inesperado en %s: %s\n", where, what);
  std::fflush(stderr);
}

namespace {

int fail_startup(const std::string& message) {
  std::fprintf(stderr, "%s%s\n", std::string(app::kStartupErrorPrefix).c_str(), message.c_str());
  std::fflush(stderr);
  return app::kStartupFailureStatus;
}

}  // namespace

int run_application(int argc, char** argv) {
  // 1. The application with the toolkit's default settings.
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = g_getenv("DISPLAY");
    return fail_startup(std::string("cannot open display: ") + (display && *display ? display : "(none)"));
  }
  g_set_prgname(std::string(app::kAppInfo.identifier).c_str());
  g_set_application_name(std::string(app::kAppInfo.product_name).c_str());

  static Shell shell;  // lives until the process ends
  // A window already running takes this launch's files.
  if (auto status = claim_instance(shell, argc, argv)) return *status;
  try {
    // 2. File dialogs, then the opener.
    shell.dialogs = make_dialogs(shell);
    register_dialog_service(shell);
    shell.opener = make_opener(shell);
    register_opener_service(shell);
    // 3. The command handler (the dispatcher routes host commands to the
    //    bridge), the paths and the event channel.
    register_core_services(shell);
    register_launch_service(shell);
    install_close_guard(shell);
    shell.dispatcher.set_background(run_in_background);
    // 4-5. The window "main" loading the entry document, then the start-up hook.
    create_web_view(shell);
    install_recovery(shell);
#ifdef PLUMETA_TEST_BUILD
    install_test_seams(shell);
#endif
    create_main_window(shell);
    run_startup_hook(shell);
  } catch (const StartupError& e) {
    return fail_startup(e.message);
  } catch (const std::exception& e) {
    return fail_startup(e.what());
  }
  // 6. The event loop, until the window is closed.
  gtk_main();
  finish_helper_processes(shell);
  return 0;
}

}  // namespace plumeta::platform
