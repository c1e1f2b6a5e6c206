#pragma once
// Watching the workspace folder so that the explorer's tree follows changes
// made by other programs. The platform layer owns the monitors (one per
// listed folder) and reports each entry created, deleted or renamed; the
// folders whose listing changed are gathered into one batch while changes
// keep coming, and the batch reaches the page as the host event
// "plumeta://tree-changed" with the payload
//   {"root": the root as the page sent it,
//    "folders": the folders to list again, sorted, or null to list it all}.
// A burst (a checkout of thousands of files) is one event.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/command.h"

namespace plumeta::drafts {

inline constexpr std::string_view kTreeChangedEvent = "plumeta://tree-changed";

// Whether a change of the entry `name` can change the tree: names that the
// listing shows (folders other than hidden and tool folders; Markdown and
// text files), never hidden names.
bool shows_in_tree(std::string_view name, bool is_folder);

// The folders changed during one burst.
class TreeChangeBatch {
 public:
  // A change waits until none has come for this long...
  static constexpr std::int64_t kQuietMs = 200;
  // ...but no longer than this after the first one of the batch.
  static constexpr std::int64_t kLongestWaitMs = 900;
  // Past this many folders the whole root is listed again.
  static constexpr std::size_t kMostFolders = 200;

  void add(std::string folder, std::int64_t now_ms);
  bool empty() const { return first_ms_ < 0; }
  // Milliseconds from `now_ms` until the batch is due (0 when it is), or
  // nullopt when there is nothing in it.
  std::optional<std::int64_t> due_in(std::int64_t now_ms) const;
  // The event's payload; the batch is empty afterwards.
  nlohmann::ordered_json take(const std::string& root);

 private:
  std::set<std::string> folders_;
  bool everything_ = false;
  std::int64_t first_ms_ = -1;
  std::int64_t last_ms_ = -1;
};

// The monitors of the workspace folder, provided by the platform layer.
class RootWatcher {
 public:
  virtual ~RootWatcher() = default;
  // Watches `root` (and stops watching any other); nullopt on success, else
  // the failure message.
  virtual std::optional<std::string> watch(const std::string& root) = 0;
  virtual void unwatch() = 0;
};

// `watch_root`(root) and `unwatch_root`(): null. Without the platform's
// watcher they succeed and nothing is watched.
bridge::Outcome watch_root_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome unwatch_root_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::drafts
