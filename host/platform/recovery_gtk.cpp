// The web view's process dying: the page is loaded again and restores the
// open documents from their drafts.


#include <chrono>
#include <cstdio>
#include <deque>
#include <string>

#include "app/config.h"
#include "app/events.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// A page that kills its process as soon as it loads would otherwise be loaded
// for ever: at most this many reloads within the window below.
constexpr std::size_t kMaxReloads = 5;
constexpr auto kReloadWindow = std::chrono::seconds(60);

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  static std::deque<std::chrono::steady_clock::time_point> reloads;
  const auto now = std::chrono::steady_clock::now();
  while (!reloads.empty() && now - reloads.front() > kReloadWindow) reloads.pop_front();
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED            ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                        : "was ended";
  if (reloads.size() >= kMaxReloads) {
    std::fprintf(stderr, "plumeta: the web process %s again; not reloading\n", why);
    return;
  }
  std::fprintf(stderr, "plumeta: the web process %s; reloading the UI\n", why);
  reloads.push_back(now);
  app::event_hub().reset();
  webkit_web_view_load_uri(view, std::string(app::kEntryUri).c_str());
}

}  // namespace

void install_recovery(Shell& shell) {
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
}

}  // namespace plumeta::platform
