#include "platform/recovery_gtk.h"

#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/config.h"
#include "app/events.h"
#include "drafts/watch.h"

namespace plumeta::platform {
namespace {

// --- The web view's process ------------------------------------------------------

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

// --- Watching open files ------------------------------------------------------------

drafts::Notice notice_of(GFileMonitorEvent event, bool* known) {
  *known = true;
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGED: return drafts::Notice::Changed;
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT: return drafts::Notice::WriteDone;
    case G_FILE_MONITOR_EVENT_DELETED: return drafts::Notice::Deleted;
    case G_FILE_MONITOR_EVENT_CREATED: return drafts::Notice::Created;
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED: return drafts::Notice::Attributes;
    case G_FILE_MONITOR_EVENT_PRE_UNMOUNT:
    case G_FILE_MONITOR_EVENT_UNMOUNTED: return drafts::Notice::Unmounted;
    case G_FILE_MONITOR_EVENT_MOVED:
    case G_FILE_MONITOR_EVENT_RENAMED: return drafts::Notice::Renamed;
    case G_FILE_MONITOR_EVENT_MOVED_IN: return drafts::Notice::MovedIn;
    case G_FILE_MONITOR_EVENT_MOVED_OUT: return drafts::Notice::MovedOut;
  }
  *known = false;
  return drafts::Notice::Attributes;
}

std::string path_of(GFile* file) {
  if (file == nullptr) return {};
  g_autofree char* path = g_file_get_path(file);
  return path ? path : "";
}

class GioWatcher : public drafts::Watcher {
 public:
  std::optional<std::string> watch(const std::string& path) override {
    if (monitors_.count(path)) return std::nullopt;
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, &error);
    if (monitor == nullptr) {
      std::string message = "no se pudo vigilar " + path + ": " + (error ? error->message : "");
      g_clear_error(&error);
      return message;
    }
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->absolute = path_of(file);
    entry->monitor = monitor;
    g_signal_connect(monitor, "changed", G_CALLBACK(on_changed), entry.get());
    monitors_[path] = std::move(entry);
    return std::nullopt;
  }

  void unwatch(const std::string& path) override { monitors_.erase(path); }

 private:
  struct Entry {
    std::string path;      // as the UI sent it
    std::string absolute;  // as the monitor names files
    GFileMonitor* monitor = nullptr;
    ~Entry() {
      if (monitor) {
        g_signal_handlers_disconnect_by_data(monitor, this);
        g_file_monitor_cancel(monitor);
        g_object_unref(monitor);
      }
    }
  };

  static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
    const auto* entry = static_cast<Entry*>(data);
    bool known = false;
    const drafts::Notice notice = notice_of(event, &known);
    if (!known) return;
    auto change = drafts::translate_notice(entry->absolute, notice, path_of(file), path_of(other));
    if (!change) return;
    change->path = entry->path;
    app::emit(drafts::kFileChangedEvent, nlohmann::json::parse(drafts::change_payload(*change).dump()));
  }

  std::map<std::string, std::unique_ptr<Entry>> monitors_;
};

}  // namespace

void install_recovery(Shell& shell) {
  g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
  static GioWatcher watcher;
  app::program_context().watcher = &watcher;
}

}  // namespace plumeta::platform
