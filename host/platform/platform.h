#pragma once
// Everything a desktop backend provides to the program, in terms free of any
// toolkit. The GTK 3 + WebKitGTK backend implements it in the *_gtk.cpp
// files of this folder; a backend for another system implements the same
// functions (docs/platforms.md maps each one to the calls it would use).
//
// All of it runs on the event loop's thread unless a comment says otherwise.
// No exception may unwind into the toolkit from a callback: a backend runs
// the program's code in its callbacks through `shielded`.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dispatch.h"

namespace plumeta::drafts {
class Watcher;
class RootWatcher;
}
namespace plumeta::files {
class Trash;
}

namespace plumeta::platform {

// The backend's own state: the window, the web view, the services and the
// close guard. Defined by the backend; the program holds one for its life.
struct Shell;

// ---- Services the page calls ----------------------------------------------

// Opens addresses and paths with the system's handlers. Each call answers
// nullopt on success or the failure message.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual std::optional<std::string> open_url(const std::string& url) = 0;
  virtual std::optional<std::string> open_path(const std::string& path) = 0;
  // Shows the item selected in its folder (or, failing that, the folder).
  virtual std::optional<std::string> reveal_item(const std::string& path) = 0;
};

// Native file and message dialogs, modal to the window. Each answers through
// `done` exactly once, after the user has chosen: a path, or null when
// cancelled.
class Dialogs {
 public:
  struct Filter {
    std::string name;
    std::vector<std::string> extensions;  // matched in either letter case
  };
  struct FileRequest {
    enum class Kind { OpenFile, PickFolder, Save } kind = Kind::OpenFile;
    std::string title;
    std::vector<Filter> filters;
    std::optional<std::string> default_path;  // its folder is shown first; a save proposes its name
  };
  struct MessageRequest {
    std::string message;
    std::string title;
    std::string kind;  // "info", "warning" or "error"
  };
  using Done = std::function<void(nlohmann::json)>;

  virtual ~Dialogs() = default;
  virtual void choose_file(const FileRequest& request, Done done) = 0;
  virtual void show_message(const MessageRequest& request, Done done) = 0;
};

// ---- The program -----------------------------------------------------------

// Builds everything in order (single instance, services, web view, window,
// menu), runs the event loop until the window is gone and answers the exit
// status. The arguments are files to open. A start-up failure is reported on
// standard error with app::kStartupErrorPrefix and app::kStartupFailureStatus.
int run_application(int argc, char** argv);

// Reports on standard error an exception caught at the edge of a callback.
void report_callback_failure(const char* where, const char* what) noexcept;

// Runs `body` inside a toolkit callback. An exception must never unwind into
// the toolkit: that ends the program and every open document is lost.
template <typename Body>
void shielded(const char* where, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    report_callback_failure(where, error.what());
  } catch (...) {
    report_callback_failure(where, "unknown exception");
  }
}

// ---- Single instance ----------------------------------------------------------

// One program per user session. Hands the files to an instance that is
// already running (raising its window) and answers the exit status, or makes
// this process the running instance, queues its own files in
// app::launch_queue() and answers nothing. Later launches' files arrive in
// the queue with the event app::kOpenFilesEvent. Without a session-wide
// channel every launch runs on its own.
std::optional<int> claim_instance(Shell& shell, int argc, char** argv);
void register_launch_service(Shell& shell);  // "launch:take_paths"

// ---- Web view ---------------------------------------------------------------

// Creates the web view: it serves app::kScheme from the embedded UI (only
// what app::serve answers, no caching), carries page requests posted to
// app::kMessageHandler to the dispatcher and answers each exactly once (a
// request dropped unanswered fails with app::kDroppedRequestMessage), lets
// the main frame show only the app's origin (app::decide_navigation; links
// out go to the opener), never opens a second view, and keeps its storage in
// the per-user data folder of app::kAppInfo.identifier.
void create_web_view(Shell& shell);

// Runs script text in the page; how host events reach it (app::event_hub()).
void run_script(Shell& shell, const std::string& script);

// ---- Window -------------------------------------------------------------------

// Creates the window from app::kMainWindow holding the web view, loads
// app::kEntryUri and shows it. A close request goes through the close guard
// (app::CloseGuard): the page may keep the window open.
void create_main_window(Shell& shell);
// Brings the window to the front.
void raise_window(Shell& shell);
// Closes the window for good once the current callback has returned.
void close_window(Shell& shell);
// The "window:close_answer" operation and the close guard's waits.
void install_close_guard(Shell& shell);

// ---- Menu ---------------------------------------------------------------------

// The native menu bar (app's menu model, menu/menu.h) above the web view.
// Custom items reach the page as the event "plumeta://menu"; edit items act
// on the web view. False with `error` set fails the start-up.
bool attach_native_menu(Shell& shell, std::string& error);

// ---- Dialogs and opener ---------------------------------------------------------

std::unique_ptr<Dialogs> make_system_dialogs(Shell& shell);
std::unique_ptr<Opener> make_system_opener(Shell& shell);
// The service operations "dialog:*", "opener:*", "path:*", "event:*".
void register_dialog_service(Shell& shell);
void register_opener_service(Shell& shell);
void register_core_services(Shell& shell);
// "spelling:set": the web view's spell checking and its languages.
void register_spelling_service(Shell& shell);

// ---- File watching and recovery ---------------------------------------------------

// Monitors for files open in the page. A change made by another program
// reaches the page as drafts::kFileChangedEvent (translated by
// drafts::translate_notice); a file replaced by a rename counts as changed.
std::unique_ptr<drafts::Watcher> make_file_watcher();

// The monitors of the workspace folder: entries created, removed or renamed
// below it by other programs reach the page, a burst gathered into one
// event, as drafts::kTreeChangedEvent (drafts/tree_watch.h).
std::unique_ptr<drafts::RootWatcher> make_root_watcher();

// The system's trash: what the explorer's "Mover a la papelera" moves to.
// Nothing is ever deleted through it.
std::unique_ptr<files::Trash> make_system_trash();

// When the web view's process ends (crash, memory limit), the page is loaded
// again and restores its documents from their drafts; a page that keeps
// dying is reloaded at most a few times a minute.
void install_recovery(Shell& shell);

// ---- Main loop -------------------------------------------------------------------

// Runs `task` once on the event loop's thread. Safe to call from any thread.
void post_to_main_loop(std::function<void()> task);

// Runs `work` on a thread of its own and answers `respond` with its reply on
// the event loop's thread, exactly once (at once with a failure when no
// thread can be had). The window keeps responding meanwhile.
void run_in_background(app::Work work, app::Respond respond);

// Calls `done` once after `ms` milliseconds unless stopped; a timer's id is
// never 0.
unsigned start_timer(unsigned ms, std::function<void()> done);
void stop_timer(unsigned id);

// ---- Test build only ----------------------------------------------------------------

// WebDriver automation and the test-only operations ("test:*"), recording
// opener and scripted dialogs.
void install_test_seams(Shell& shell);

}  // namespace plumeta::platform
