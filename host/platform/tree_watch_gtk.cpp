// The workspace folder's watcher with GIO: one directory monitor per folder
// the tree lists (hidden and tool folders left out, at most as deep as the
// listing goes), kept in step as folders come and go. What changed is
// gathered in a drafts::TreeChangeBatch and sent to the page once a burst is
// over.

#include <gio/gio.h>

#include <map>
#include <memory>
#include <string>

#include "app/events.h"
#include "drafts/tree_watch.h"
#include "os/os.h"
#include "platform/platform.h"
#include "workspace/tree.h"

namespace plumeta::platform {
namespace {

std::string path_of(GFile* file) {
  if (file == nullptr) return {};
  g_autofree char* path = g_file_get_path(file);
  return path ? path : "";
}

std::string parent_of(const std::string& path) {
  const auto at = path.rfind('/');
  if (at == std::string::npos) return {};
  return at == 0 ? "/" : path.substr(0, at);
}

std::string name_of(const std::string& path) {
  const auto at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool is_folder(const std::string& path) {
  os::Info info;
  return os::info(path, info, /*follow=*/false) == 0 && info.kind == os::Kind::kFolder;
}

bool below_or_at(const std::string& folder, const std::string& path) {
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

class GioRootWatcher final : public drafts::RootWatcher {
 public:
  ~GioRootWatcher() override { unwatch(); }

  std::optional<std::string> watch(const std::string& root) override {
    unwatch();
    os::Info info;
    if (os::info(root, info, /*follow=*/true) != 0 || info.kind != os::Kind::kFolder) {
      return "la carpeta raíz no existe: " + root;
    }
    g_autoptr(GFile) file = g_file_new_for_path(root.c_str());
    root_shown_ = root;
    root_real_ = path_of(file);
    add_folder(root_real_, 1);
    return std::nullopt;
  }

  void unwatch() override {
    monitors_.clear();
    if (timer_ != 0) stop_timer(timer_);
    timer_ = 0;
    batch_ = drafts::TreeChangeBatch();
    root_shown_.clear();
    root_real_.clear();
  }

 private:
  struct Monitor {
    GioRootWatcher* owner = nullptr;
    std::string folder;  // as the monitor names its children
    int depth = 1;       // of the folder's entries
    GFileMonitor* monitor = nullptr;
    ~Monitor() {
      if (monitor) {
        g_signal_handlers_disconnect_by_data(monitor, this);
        g_file_monitor_cancel(monitor);
        g_object_unref(monitor);
      }
    }
  };

  // Watches `folder` (whose entries are at `depth`) and the folders below it.
  void add_folder(const std::string& folder, int depth) {
    if (monitors_.count(folder)) return;
    g_autoptr(GFile) file = g_file_new_for_path(folder.c_str());
    GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (monitor == nullptr) return;
    auto entry = std::make_unique<Monitor>();
    entry->owner = this;
    entry->folder = folder;
    entry->depth = depth;
    entry->monitor = monitor;
    g_signal_connect(monitor, "changed", G_CALLBACK(on_changed), entry.get());
    monitors_[folder] = std::move(entry);
    if (depth >= workspace::kMaxTreeDepth) return;
    std::vector<os::Entry> entries;
    if (os::list_folder(folder, entries, /*no_follow=*/true) != 0) return;
    for (const os::Entry& child : entries) {
      const std::string path = folder + "/" + child.name;
      const bool folder_kind = child.kind ? *child.kind == os::Kind::kFolder : is_folder(path);
      if (folder_kind && drafts::shows_in_tree(child.name, true) && child.name != ".git") add_folder(path, depth + 1);
    }
  }

  void remove_folder(const std::string& folder) {
    for (auto it = monitors_.begin(); it != monitors_.end();) {
      it = below_or_at(folder, it->first) ? monitors_.erase(it) : std::next(it);
    }
  }

  // The folder's path as the page knows it.
  std::string shown(const std::string& folder) const {
    if (folder == root_real_) return root_shown_;
    std::string base = root_shown_;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (base == "/") base.clear();
    return base + folder.substr(root_real_ == "/" ? 0 : root_real_.size());
  }

  void changed(const std::string& folder) {
    batch_.add(shown(folder), g_get_monotonic_time() / 1000);
    if (timer_ == 0) schedule();
  }

  void schedule() {
    const auto due = batch_.due_in(g_get_monotonic_time() / 1000);
    if (!due) return;
    timer_ = start_timer(static_cast<unsigned>(*due), [this] {
      timer_ = 0;
      const auto left = batch_.due_in(g_get_monotonic_time() / 1000);
      if (!left) return;
      if (*left > 0) return schedule();
      app::emit(drafts::kTreeChangedEvent, nlohmann::json::parse(batch_.take(root_shown_).dump()));
    });
  }

  // An entry `path` came into the folder of `where`.
  void arrived(const Monitor& where, const std::string& path) {
    const bool folder = is_folder(path);
    if (!drafts::shows_in_tree(name_of(path), folder)) return;
    if (folder && where.depth < workspace::kMaxTreeDepth) add_folder(path, where.depth + 1);
    changed(where.folder);
  }

  // An entry `path` left the folder of `where`. What it was is not known any
  // more: a watched folder, a listed file, or a name a folder may have had
  // (a folder deeper than the watched ones) counts.
  void left(const Monitor& where, const std::string& path) {
    const std::string name = name_of(path);
    const bool watched_folder = monitors_.count(path) > 0;
    if (watched_folder) remove_folder(path);
    const bool maybe_folder = drafts::shows_in_tree(name, true) && where.depth >= workspace::kMaxTreeDepth;
    if (!watched_folder && !maybe_folder && !drafts::shows_in_tree(name, false)) return;
    changed(where.folder);
  }

  static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
    shielded("tree watch", [&] {
      auto* where = static_cast<Monitor*>(data);
      GioRootWatcher* self = where->owner;
      const std::string subject = path_of(file);
      // Only what happens to the folder's own entries counts.
      if (parent_of(subject) != where->folder) return;
      switch (event) {
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_MOVED_IN:
          self->arrived(*where, subject);
          break;
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
          self->left(*where, subject);
          break;
        case G_FILE_MONITOR_EVENT_RENAMED: {
          const std::string renamed = path_of(other);
          // Copy first: leaving may remove `where` when the folder itself goes.
          const Monitor copy_of_where{nullptr, where->folder, where->depth, nullptr};
          self->left(copy_of_where, subject);
          self->arrived(copy_of_where, renamed);
          break;
        }
        default:
          break;  // contents and attributes do not change the tree
      }
    });
  }

  std::map<std::string, std::unique_ptr<Monitor>> monitors_;
  std::string root_shown_;
  std::string root_real_;
  drafts::TreeChangeBatch batch_;
  unsigned timer_ = 0;
};

}  // namespace

std::unique_ptr<drafts::RootWatcher> make_root_watcher() { return std::make_unique<GioRootWatcher>(); }

}  // namespace plumeta::platform
