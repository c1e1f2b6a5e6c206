#pragma once
// Watching the files of open documents for changes made by other programs.
// The platform layer owns the actual monitors (one per watched path) and
// hands each raw notification to translate_notice(); what comes out is sent
// to the UI as the host event "plumeta://file-changed" with the payload
// {"path": watched path, "kind": "changed" | "deleted" | "renamed",
//  "newPath": the new path of a rename, or null}.
//
// The UI asks the disk again (file_version) before acting, so a notice is a
// hint: several for one change, or one for a save of its own, do no harm.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/command.h"

namespace plumeta::drafts {

inline constexpr std::string_view kFileChangedEvent = "plumeta://file-changed";

// A monitor's raw notification, in the terms of a directory-level monitor
// that follows moves: `subject` is the entry the notice is about, `other` the
// second entry of a move (its destination, or its source for MovedIn).
enum class Notice {
  Changed,      // bytes written, more may follow
  WriteDone,    // a writer closed the file, or writes paused
  Attributes,   // permissions or times only
  Created,
  Deleted,
  Renamed,      // moved within the watched folder: subject -> other
  MovedOut,     // moved out of the folder: subject -> other (may be empty)
  MovedIn,      // moved into the folder: other -> subject
  Unmounted,
};

enum class ChangeKind { Changed, Deleted, Renamed };

struct FileChange {
  std::string path;
  ChangeKind kind = ChangeKind::Changed;
  std::optional<std::string> new_path;
  bool operator==(const FileChange&) const = default;
};

// What the UI hears about `watched` for one notification, or nullopt when the
// notification does not concern it or says nothing new (a write still going
// on, attributes only). A file replaced by renaming another one over it (how
// careful editors save) is a change, not a rename.
std::optional<FileChange> translate_notice(std::string_view watched, Notice notice,
                                           std::string_view subject, std::string_view other);

nlohmann::ordered_json change_payload(const FileChange& change);

// The monitors, provided by the platform layer.
class Watcher {
 public:
  virtual ~Watcher() = default;
  // nullopt on success, else the failure message. A path may be held more
  // than once (a document and a picture of the same file): each successful
  // watch takes one hold, each unwatch gives one back, and the path is
  // watched while a hold remains.
  virtual std::optional<std::string> watch(const std::string& path) = 0;
  virtual void unwatch(const std::string& path) = 0;
};

// `watch_file`(path) and `unwatch_file`(path): null. They use the context's
// watcher; without one (unit tests, a platform without monitors) they
// succeed and nothing is watched.
bridge::Outcome watch_file_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome unwatch_file_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::drafts
