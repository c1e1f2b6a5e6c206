/*
 * Turns one raw monitor notice into what the page hears about one watched file, and that result
 * into the event's payload. The platform layer calls translate_notice for each watched path and
 * sends any result through change_payload; the commands only forward to the context's watcher.
 */
#include "drafts/watch.h"

namespace plumeta::drafts {

std::optional<FileChange> translate_notice(std::string_view watched, Notice notice,
                                           std::string_view subject, std::string_view other) {
  const std::string path(watched);
  // An exact text match: paths are not normalised, so "a//b" never matches "a/b".
  const bool about_it = subject == watched;
  switch (notice) {
    case Notice::Changed:
    case Notice::Attributes:
      // Partial writes and attribute changes say nothing new; a later WriteDone reports the write.
      return std::nullopt;
    case Notice::WriteDone:
    case Notice::Created:
      if (!about_it) return std::nullopt;
      return FileChange{path, ChangeKind::Changed, std::nullopt};
    case Notice::Deleted:
    case Notice::Unmounted:
      if (!about_it) return std::nullopt;
      return FileChange{path, ChangeKind::Deleted, std::nullopt};
    case Notice::Renamed:
    case Notice::MovedOut:
      if (about_it) {
        // A move away with no known destination is reported as a deletion.
        if (other.empty()) return FileChange{path, ChangeKind::Deleted, std::nullopt};
        return FileChange{path, ChangeKind::Renamed, std::string(other)};
      }
      // Another entry renamed onto the watched path, as an editor's atomic save does, replaces its
      // content, so it is a change, not a rename.
      if (notice == Notice::Renamed && other == watched) {
        return FileChange{path, ChangeKind::Changed, std::nullopt};
      }
      return std::nullopt;
    case Notice::MovedIn:
      if (!about_it) return std::nullopt;
      return FileChange{path, ChangeKind::Changed, std::nullopt};
  }
  // Reached only for a value outside the enumerators.
  return std::nullopt;
}

nlohmann::ordered_json change_payload(const FileChange& change) {
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["path"] = change.path;
  switch (change.kind) {
    case ChangeKind::Changed: payload["kind"] = "changed"; break;
    case ChangeKind::Deleted: payload["kind"] = "deleted"; break;
    case ChangeKind::Renamed: payload["kind"] = "renamed"; break;
  }
  payload["newPath"] = change.new_path ? nlohmann::ordered_json(*change.new_path) : nullptr;
  return payload;
}

bridge::Outcome watch_file_command(bridge::Context& context, const bridge::Args& args) {
  if (context.watcher == nullptr) return bridge::Outcome::success();
  if (auto failure = context.watcher->watch(std::string(args[0]))) return bridge::Outcome::failure(*failure);
  return bridge::Outcome::success();
}

bridge::Outcome unwatch_file_command(bridge::Context& context, const bridge::Args& args) {
  if (context.watcher != nullptr) context.watcher->unwatch(std::string(args[0]));
  return bridge::Outcome::success();
}

}  // namespace plumeta::drafts
