#pragma once
// The GTK 3 + WebKitGTK backend's state: one window "main" whose content is
// the menu bar and the web view showing the embedded UI. Only the files of
// this backend include this header.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app/close_guard.h"
#include "app/dispatch.h"
#include "drafts/tree_watch.h"
#include "drafts/watch.h"
#include "files/entries.h"
#include "platform/platform.h"

namespace plumeta::platform {

struct Shell {
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content_manager = nullptr;
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  GtkBox* content = nullptr;  // vertical box: the menu bar goes first, then the web view
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Opener> opener;
  std::unique_ptr<drafts::Watcher> watcher;
  std::unique_ptr<files::Trash> trash;
  std::unique_ptr<drafts::RootWatcher> root_watcher;
  app::Dispatcher dispatcher;
  GApplication* application = nullptr;  // the D-Bus name of the running instance, when there is a session bus

  // The page is asked before the window closes (app/close_guard.h); the
  // timer of the wait for its answer, 0 when none runs.
  std::unique_ptr<app::CloseGuard> close_guard;
  unsigned close_wait_timer = 0;
};

// The dialogs and opener of this build: the system's, or in the test build
// the scripted and recording ones (services_gtk.cpp).
std::unique_ptr<Dialogs> make_dialogs(Shell& shell);
std::unique_ptr<Opener> make_opener(Shell& shell);

// The web view's handlers (scheme_gtk.cpp, bridge_gtk.cpp, navigation_gtk.cpp).
void on_scheme_request(WebKitURISchemeRequest* request, gpointer shell);
gboolean on_bridge_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer shell);
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer shell);

// Start-up failures that end the program with app::kStartupFailureStatus.
struct StartupError {
  std::string message;
};

// Releases the web view and waits (bounded) for WebKit's helper processes
// to write what they hold (shutdown_gtk.cpp).
void finish_helper_processes(Shell& shell);

}  // namespace plumeta::platform
