#pragma once
// The window shell on GTK 3 and WebKitGTK: one window "main" whose content is
// the web view showing the embedded UI.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <exception>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "app/dispatch.h"

namespace plumeta::platform {

// Opens addresses and paths with the system's handlers. Each call answers
// nullopt on success or the failure message.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual std::optional<std::string> open_url(const std::string& url) = 0;
  virtual std::optional<std::string> open_path(const std::string& path) = 0;
  virtual std::optional<std::string> reveal_item(const std::string& path) = 0;
};

// Native file and message dialogs. Each answers through `done` once the user
// has chosen: a path, or null when cancelled.
class Dialogs {
 public:
  struct Filter {
    std::string name;
    std::vector<std::string> extensions;
  };
  struct FileRequest {
    enum class Kind { OpenFile, PickFolder, Save } kind = Kind::OpenFile;
    std::string title;
    std::vector<Filter> filters;
    std::optional<std::string> default_path;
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

struct Shell {
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content_manager = nullptr;
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  GtkBox* content = nullptr;  // vertical box: the menu bar goes first, then the web view
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Opener> opener;
  app::Dispatcher dispatcher;
  GApplication* application = nullptr;  // the D-Bus name of the running instance, when there is a session bus
};

// Reports on standard error an exception caught at the edge of a toolkit
// callback.
void report_callback_failure(const char* where, const char* what) noexcept;

// Runs `body` inside a GTK or WebKit callback. An exception must never unwind
// into the toolkit: that ends the program and every open document is lost.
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

// Builds everything and runs the event loop; the process's exit status.
// The arguments are files to open.
int run_application(int argc, char** argv);

// Hands the files to an instance that is already running and answers the exit
// status, or makes this process the running instance and answers nothing
// (instance_gtk.cpp).
std::optional<int> claim_instance(Shell& shell, int argc, char** argv);
void register_launch_service(Shell& shell);  // "launch:take_paths"

// Service factories (services_gtk.cpp); the test build swaps in recording ones.
std::unique_ptr<Dialogs> make_dialogs(Shell& shell);
std::unique_ptr<Dialogs> make_system_dialogs(Shell& shell);
std::unique_ptr<Opener> make_opener(Shell& shell);

// Registers the page-callable service operations on the shell's dispatcher.
void register_dialog_service(Shell& shell);
void register_opener_service(Shell& shell);
void register_core_services(Shell& shell);  // path service and event channel

// Test build only: WebDriver automation and test-only operations.
void install_test_seams(Shell& shell);

}  // namespace plumeta::platform
