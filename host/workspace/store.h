#pragma once
// The workspace store: the workspace root and the recent files, kept in
// workspace.json in the per-user configuration directory. Nothing is held in
// memory; every command reads the file afresh.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/command.h"

namespace plumeta::workspace {

struct RecentFile {
  std::string path;
  std::string name;
  std::uint64_t opened_at = 0;  // milliseconds since 1970-01-01T00:00:00Z

  bool operator==(const RecentFile&) const = default;
};

struct WorkspaceConfig {
  std::optional<std::string> root;
  std::vector<RecentFile> recents;  // most recent first

  bool operator==(const WorkspaceConfig&) const = default;
};

inline constexpr std::size_t kMaxRecents = 10;

// Full path of workspace.json: the per-user configuration directory
// ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config), the
// application identifier, then "workspace.json". Fails with the message of
// every command that needs the file; the failure message goes to `error`.
std::optional<std::string> config_path(std::string* error);

// Reads a stored config from the file's bytes. Anything the reading rules do
// not allow makes the whole text unusable, and then this answers the default.
WorkspaceConfig parse_config(std::string_view bytes);

// Reads workspace.json; a missing, unreadable or unusable file gives the
// default config. Never fails.
WorkspaceConfig load_config(const std::string& path);

// The file's exact text: pretty-printed, two-space indent, no final line
// break. Empty when the config cannot be serialized; `error` then says why.
std::string serialize_config(const WorkspaceConfig& config, std::string* error = nullptr);

// Creates the file's folder when needed and replaces the file atomically.
// Answers an empty string on success, else the failure message.
std::string save_config(const std::string& path, const WorkspaceConfig& config);

// Last component of `path` ("/" separates), trailing separators ignored; the
// whole path when there is none (the root alone, or a last component "..").
std::string recent_name(std::string_view path);

// Milliseconds since 1970 now (0 before 1970).
std::uint64_t now_millis();

// The list after pushing `path`: the new entry first, then the stored entries
// with another path (exact text), at most kMaxRecents in all.
std::vector<RecentFile> pushed_recents(const std::vector<RecentFile>& stored,
                                       const std::string& path, std::uint64_t opened_at);

// The list after the file or folder `from` became `to`: entries at `from`
// or below it take the new path (and name), keeping their place and time;
// a later entry that now repeats an earlier path goes. `changed` tells
// whether any entry moved.
std::vector<RecentFile> moved_recents(const std::vector<RecentFile>& stored, std::string_view from,
                                      std::string_view to, bool* changed);

nlohmann::ordered_json to_json(const std::vector<RecentFile>& recents);

// The commands. Each reads workspace.json again.
bridge::Outcome get_workspace_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome set_workspace_command(bridge::Context& context, const bridge::Args& args);   // root
bridge::Outcome get_recents_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome push_recent_command(bridge::Context& context, const bridge::Args& args);     // path
// move_recents(from, to): the list after moved_recents; the file is written
// only when an entry moved.
bridge::Outcome move_recents_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::workspace
