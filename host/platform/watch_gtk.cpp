// Watching the files open in the page for changes made by other programs,
// with GIO's file monitors.

#include <gio/gio.h>

#include <map>
#include <memory>
#include <string>

#include "app/events.h"
#include "drafts/watch.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// Maps a GIO monitor event to a drafts notice; *known is set false only for events not listed, and
// on_changed returns before using the value given for those.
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
    // A path already watched only gains a holder, so one monitor serves every document or picture
    // naming it, and as many unwatch calls as watch calls are needed to drop it.
    if (auto found = monitors_.find(path); found != monitors_.end()) {
      ++found->second->holders;
      return std::nullopt;
    }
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
    // absolute is the monitor's own spelling of the path, which translate_notice is given to
    // compare with the event's files; path is what the page is told.
    entry->absolute = path_of(file);
    entry->monitor = monitor;
    // The Entry pointer is the signal data; moving the unique_ptr into the map keeps the Entry at
    // the same address, and ~Entry disconnects before it is freed.
    g_signal_connect(monitor, "changed", G_CALLBACK(on_changed), entry.get());
    monitors_[path] = std::move(entry);
    return std::nullopt;
  }

  void unwatch(const std::string& path) override {
    auto found = monitors_.find(path);
    // Paths never watched are ignored; at zero holders erasing runs ~Entry, which cancels and
    // releases the monitor.
    if (found != monitors_.end() && --found->second->holders == 0) monitors_.erase(found);
  }

 private:
  struct Entry {
    std::string path;      // as the UI sent it
    std::string absolute;  // as the monitor names files
    int holders = 1;       // open documents and preview pictures naming it
    GFileMonitor* monitor = nullptr;
    ~Entry() {
      if (monitor) {
        // Disconnecting first means no later changed signal can reach this Entry once it is
        // destroyed.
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
    // Renamed to the path as the UI sent it, so the page can match the change to the file it
    // opened.
    change->path = entry->path;
    app::emit(drafts::kFileChangedEvent, nlohmann::json::parse(drafts::change_payload(*change).dump()));
  }

  std::map<std::string, std::unique_ptr<Entry>> monitors_;
};

}  // namespace

std::unique_ptr<drafts::Watcher> make_file_watcher() { return std::make_unique<GioWatcher>(); }

}  // namespace plumeta::platform
