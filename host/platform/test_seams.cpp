/*
 * In test builds only, supplies an opener that records each request in a JSON log instead of
 * acting on it. It also supplies dialogs that log each request and answer from a queue the tests
 * fill, and exposes both logs and the queue as "test:" services on the shell's dispatcher.
 * install_test_seams also allows WebDriver automation and hands an automation session the shell's
 * existing view. It adds start scripts too: an action log array, an optional wrapper that leaves
 * list_drafts pending forever, and an optional first-paint report on stdout. The logs and queue
 * are file-scope globals shared by the seam objects and the services, so they outlive page loads
 * until a test clears them.
 */
#include "platform/test_seams.h"

#ifdef PLUMETA_TEST_BUILD

#include <time.h>

#include <cstdio>
#include <deque>

#include "app/config.h"
#include "app/events.h"

namespace plumeta::platform {
namespace {

using nlohmann::json;

// Each entry is {"op", "target"}; the test:opener_log service reads it through take and may empty
// it.
json g_opener_log = json::array();
json g_dialog_log = json::array();
// Filled by test:dialog_script and read front first, one answer per dialog request; answers not
// yet used stay queued for later requests.
std::deque<json> g_dialog_script;

class RecordingOpener final : public Opener {
 public:
  std::optional<std::string> open_url(const std::string& url) override { return record("open_url", url); }
  std::optional<std::string> open_path(const std::string& path) override { return record("open_path", path); }
  std::optional<std::string> reveal_item(const std::string& path) override { return record("reveal_item", path); }

 private:
  // Reports success by returning no error message, so the caller goes on as if the target had been
  // opened.
  static std::optional<std::string> record(const char* op, const std::string& target) {
    g_opener_log.push_back({{"op", op}, {"target", target}});
    return std::nullopt;
  }
};

// Answers each dialog with the next scripted answer (a path, or null for a
// cancel); with nothing scripted the dialog counts as cancelled.
class ScriptedDialogs final : public Dialogs {
 public:
  explicit ScriptedDialogs(std::unique_ptr<Dialogs> system) : system_(std::move(system)) {}

  void choose_file(const FileRequest& request, Done done) override {
    // Indexed by the request kind's integer value, so the kind enum's order must be open, folder,
    // save for the logged names to be right.
    static constexpr const char* kKinds[] = {"open", "folder", "save"};
    json filters = json::array();
    for (const auto& f : request.filters) filters.push_back({{"name", f.name}, {"extensions", f.extensions}});
    g_dialog_log.push_back({{"kind", kKinds[static_cast<int>(request.kind)]},
                            {"title", request.title},
                            {"filters", filters},
                            {"defaultPath", request.default_path ? json(*request.default_path) : json(nullptr)}});
    // The front answer is taken even when it is a system marker; a path or null goes straight to
    // done, and an empty queue gives null, which reads as a cancel.
    json answer = next_answer();
    if (is_system(answer)) return system_->choose_file(request, std::move(done));
    done(std::move(answer));
  }

  void show_message(const MessageRequest& request, Done done) override {
    g_dialog_log.push_back({{"kind", "message"}, {"title", request.title}, {"message", request.message},
                            {"level", request.kind}});
    // Messages never use up an ordinary answer: only a system marker at the front is popped and
    // forwarded, otherwise the message is acknowledged with null and the queue is left as it was.
    if (!g_dialog_script.empty() && is_system(g_dialog_script.front())) {
      g_dialog_script.pop_front();
      return system_->show_message(request, std::move(done));
    }
    done(nullptr);
  }

 private:
  // Only an object whose "system" is true counts; {"system": false} or any other value is passed
  // on as a plain answer.
  static bool is_system(const json& answer) { return answer.is_object() && answer.value("system", false); }

  static json next_answer() {
    if (g_dialog_script.empty()) return nullptr;
    json answer = g_dialog_script.front();
    g_dialog_script.pop_front();
    return answer;
  }

  std::unique_ptr<Dialogs> system_;
};

// Returns the log as it was before clearing, so {"clear": true} reads and resets it in one call;
// without that key, or with non-object args, the log keeps growing.
json take(json& log, const json& args) {
  json copy = log;
  if (args.is_object() && args.value("clear", false)) log = json::array();
  return copy;
}

// --- WebDriver automation --------------------------------------------------------

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  // data is the Shell given in install_test_seams, so the session drives the main view rather than
  // opening another.
  return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(app::kAppInfo.product_name).c_str());
  webkit_application_info_set_version(info, 0, 2, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

// --- First paint, for the start-up benchmark -----------------------------------

void on_first_paint(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  // Only the first benchPaint message is printed; any later one, such as after a reload, is
  // ignored for the rest of the process.
  static bool reported = false;
  if (reported) return;
  reported = true;
  timespec now{};
  // Printed as one integer of nanoseconds: tv_sec 12 and tv_nsec 5 give 12000000005.
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The page's own clock says how much of that was spent after navigation began.
  std::printf("first-paint %lld %.3f\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
              jsc_value_to_double(webkit_javascript_result_get_js_value(result)));
  std::fflush(stdout);
}

// A script run in the top frame before the page's own.
void add_start_script(Shell& shell, const char* source) {
  // Top frame only, at document start, so the script runs before any of the page's own scripts.
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(shell.content_manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

std::unique_ptr<Dialogs> make_scripted_dialogs(std::unique_ptr<Dialogs> system) {
  return std::make_unique<ScriptedDialogs>(std::move(system));
}
std::unique_ptr<Opener> make_recording_opener() { return std::make_unique<RecordingOpener>(); }

void install_test_seams(Shell& shell) {
  webkit_web_context_set_automation_allowed(shell.context, TRUE);
  // &shell is kept by the signal connection, so the Shell must outlive the web context.
  g_signal_connect(shell.context, "automation-started", G_CALLBACK(on_automation_started), &shell);

  shell.dispatcher.add_service("test:opener_log", [](const json& args, app::Respond respond) {
    respond(app::ok_reply(take(g_opener_log, args)));
  });
  shell.dispatcher.add_service("test:dialog_log", [](const json& args, app::Respond respond) {
    respond(app::ok_reply(take(g_dialog_log, args)));
  });
  shell.dispatcher.add_service("test:dialog_script", [](const json& args, app::Respond respond) {
    auto it = args.find("answers");
    // Missing or non-array answers raise a ServiceError; otherwise each element is appended in
    // order, behind any answers still queued from earlier calls.
    if (it == args.end() || !it->is_array()) {
      throw app::ServiceError("command test:dialog_script missing required key answers");
    }
    for (const auto& answer : *it) g_dialog_script.push_back(answer);
    respond(app::ok_reply(nullptr));
  });

  shell.dispatcher.add_service("test:emit", [](const json& args, app::Respond respond) {
    auto event = app::require_string("test:emit", args, "event");
    // payload defaults to null when absent; the reply carries whatever the event hub's emit
    // returns.
    respond(app::ok_reply(app::event_hub().emit(event, args.value("payload", json()))));
  });

  // The page writes every action it runs into this log, for the tests to count.
  add_start_script(shell, "window.__PLUMETA_ACTION_LOG__ = [];");

  // The drafts benchmark's baseline: the page's drafts session waits for ever
  // for its listing, so it never starts and nothing is ever drafted.
  if (g_getenv("PLUMETA_BENCH_NO_DRAFTS")) {
    // Wraps the bridge's postMessage so list_drafts gets a promise that never settles, while every
    // other command is posted as usual.
    add_start_script(shell,
                     "(function () { var h = window.webkit.messageHandlers.plumeta, post = h.postMessage.bind(h);"
                     "  h.postMessage = function (m) {"
                     "    return m && m.cmd === 'list_drafts' ? new Promise(function () {}) : post(m); }; })();");
  }

  // The benchmark asks for a line on stdout when the entry document has been
  // painted for the first time (two animation frames after it was parsed).
  if (g_getenv("PLUMETA_BENCH_FIRST_PAINT")) {
    // The handler is registered before the script that posts to it is added, so the message has
    // somewhere to go.
    webkit_user_content_manager_register_script_message_handler(shell.content_manager, "benchPaint");
    g_signal_connect(shell.content_manager, "script-message-received::benchPaint", G_CALLBACK(on_first_paint),
                     nullptr);
    add_start_script(shell,
                     "document.addEventListener('DOMContentLoaded', function () {"
                     "  requestAnimationFrame(function () { requestAnimationFrame(function () {"
                     "    window.webkit.messageHandlers.benchPaint.postMessage(performance.now()); }); }); });");
  }
}

}  // namespace plumeta::platform

#endif  // PLUMETA_TEST_BUILD
