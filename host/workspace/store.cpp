/*
 * Stores the workspace root and the recent-file list as JSON, and serves them to the bridge
 * commands. Reading goes through load_config and parse_config. parse_config uses KeyWatchingReader
 * to reject repeated member names, then read_config, which accepts either an object with "root"
 * and "recents" or an array of up to two elements in that order. Any failure along the way yields
 * the default config. Writing goes through serialize_config and then save_config, which creates
 * the parent folders before replacing the file atomically. Each command resolves config_path,
 * loads the file, optionally reshapes the list with pushed_recents or moved_recents, and saves, so
 * no state is kept between calls.
 */
#include "workspace/store.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <unordered_set>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/config.h"
#include "files/file_service.h"
#include "os/os.h"

namespace plumeta::workspace {
namespace {

constexpr std::string_view kResolveError = "no se pudo resolver el directorio de configuración: ";

// An entry needs a string "path", a string "name" and a non-negative integer "openedAt". Other
// members are ignored. A fractional or negative time makes the entry unusable, and with it the
// whole file.
std::optional<RecentFile> read_recent(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const nlohmann::json* path = nullptr;
  const nlohmann::json* name = nullptr;
  const nlohmann::json* opened_at = nullptr;
  // One pass over the members finds the three keys; a repeated key never reaches here because the
  // reader rejects the document first.
  for (const auto& [key, member] : value.items()) {
    if (key == "path") path = &member;
    else if (key == "name") name = &member;
    else if (key == "openedAt") opened_at = &member;
  }
  if (path == nullptr || name == nullptr || opened_at == nullptr) return std::nullopt;
  if (!path->is_string() || !name->is_string()) return std::nullopt;
  RecentFile recent{path->get<std::string>(), name->get<std::string>(), 0};
  if (opened_at->is_number_unsigned()) {
    recent.opened_at = opened_at->get<std::uint64_t>();
  } else if (opened_at->is_number_integer() && opened_at->get<std::int64_t>() >= 0) {
    recent.opened_at = static_cast<std::uint64_t>(opened_at->get<std::int64_t>());
  } else {
    return std::nullopt;
  }
  return recent;
}

bool read_root(const nlohmann::json& value, WorkspaceConfig& config) {
  // A null root means no workspace is set and leaves root empty, exactly as an absent key does.
  if (value.is_null()) return true;
  if (!value.is_string()) return false;
  config.root = value.get<std::string>();
  return true;
}

bool read_recents(const nlohmann::json& value, WorkspaceConfig& config) {
  if (!value.is_array()) return false;
  for (const auto& element : value) {
    auto recent = read_recent(element);
    // One bad element rejects the whole list instead of being skipped.
    if (!recent) return false;
    config.recents.push_back(std::move(*recent));
  }
  return true;
}

std::optional<WorkspaceConfig> read_config(const nlohmann::json& document) {
  WorkspaceConfig config;
  if (document.is_object()) {
    // Absent keys keep their defaults, so {} reads as the default config.
    if (auto it = document.find("root"); it != document.end() && !read_root(*it, config)) return std::nullopt;
    if (auto it = document.find("recents"); it != document.end() && !read_recents(*it, config)) return std::nullopt;
    return config;
  }
  // The array form reads position 0 as the root and position 1 as the recents. [] is the default
  // config, and three or more elements are refused.
  if (document.is_array() && document.size() <= 2) {
    if (document.size() >= 1 && !read_root(document[0], config)) return std::nullopt;
    if (document.size() >= 2 && !read_recents(document[1], config)) return std::nullopt;
    return config;
  }
  return std::nullopt;
}

// Builds the document like the library's own reader, and stops at the first
// member name repeated within one object (the library would keep the last of
// the two). Each object's names are kept in a hash set, so a file of any
// size is read in linear time.
class KeyWatchingReader : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

 public:
  explicit KeyWatchingReader(nlohmann::json& document) : Base(document, /*allow_exceptions=*/false) {}

  // Each opened object gets its own name set, pushed before the base builds the value, so the
  // stack of sets follows the nesting.
  bool start_object(std::size_t size) {
    open_objects_.emplace_back();
    return Base::start_object(size);
  }
  bool key(std::string& name) {
    // Returning false from a SAX callback stops the parse, so sax_parse reports failure and
    // repeated() tells the caller why.
    if (open_objects_.empty() || !open_objects_.back().insert(name).second) {
      repeated_ = true;
      return false;
    }
    return Base::key(name);
  }
  // Popping the set when its object ends lets the same name appear again in a sibling or parent
  // object.
  bool end_object() {
    if (!open_objects_.empty()) open_objects_.pop_back();
    return Base::end_object();
  }

  bool repeated() const { return repeated_; }

 private:
  std::vector<std::unordered_set<std::string>> open_objects_;
  bool repeated_ = false;
};

// mkdir -p: the folder and those above it; nullopt when it is there after,
// else the errno value.
std::optional<int> make_folders(const std::string& dir) {
  if (dir.empty()) return std::nullopt;
  // The loop runs once at each separator and once past the end, so "/a/b" tries "/a" and then
  // "/a/b"; the empty prefix before a leading separator is skipped.
  for (std::size_t at = 0; at <= dir.size(); ++at) {
    if (at < dir.size() && !os::is_separator(dir[at])) continue;
    const std::string prefix = dir.substr(0, at);
    // The root, a drive ("C:") and doubled separators need no folder made.
    if (prefix.empty() || os::is_separator(prefix.back()) || prefix.back() == ':') continue;
    // An existing entry is not an error here. EEXIST is also what a file in the way gives, and the
    // final check turns that case into ENOTDIR.
    if (os::make_folder(prefix, 0777) == 0 || errno == EEXIST) continue;
    // errno is saved before os::info runs, since that call may overwrite it.
    const int code = errno;
    // A folder above that the user may not write may well exist.
    os::Info info;
    if (os::info(prefix, info, /*follow=*/true) == 0 && info.kind == os::Kind::kFolder) continue;
    return code;
  }
  os::Info info;
  // The loop can finish without creating anything, so this confirms that the whole path really is
  // a folder.
  if (os::info(dir, info, /*follow=*/true) != 0) return errno;
  if (info.kind != os::Kind::kFolder) return ENOTDIR;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> config_path(std::string* error) {
  auto base = os::config_folder();
  if (!base) {
    if (error != nullptr) {
      *error = std::string(kResolveError) + "no se encontró la carpeta personal del usuario";
    }
    return std::nullopt;
  }
  std::string path = std::move(*base);
  // The separator is appended only when absent, so a base of "/home/u/.config" and one of
  // "/home/u/.config/" give the same path.
  if (path.empty() || !os::is_separator(path.back())) path += '/';
  return path + std::string(app::kAppInfo.identifier) + "/workspace.json";
}

WorkspaceConfig parse_config(std::string_view bytes) {
  // A byte-order mark is not part of JSON text.
  if (bytes.starts_with("\xEF\xBB\xBF")) return {};
  nlohmann::json document;
  KeyWatchingReader reader(document);
  // Strict parsing makes any text after the value fail, and comments are refused rather than
  // skipped.
  const bool read = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &reader,
                                              nlohmann::json::input_format_t::json, /*strict=*/true,
                                              /*ignore_comments=*/false);
  // is_discarded catches parse errors that the reader records in the document instead of throwing,
  // because it was built with allow_exceptions=false.
  if (!read || reader.repeated() || document.is_discarded()) return {};
  // A document that parses but has the wrong shape, such as a bare number, also gives the default.
  return read_config(document).value_or(WorkspaceConfig{});
}

WorkspaceConfig load_config(const std::string& path) {
  // Only a regular file is read: a folder, a FIFO or a device in its place
  // reads as no file at all, without blocking or throwing.
  std::string bytes;
  // A truthy result from read_bytes is treated as a failure, and the default config is answered.
  if (files::read_bytes(path, bytes)) return {};
  return parse_config(bytes);
}

std::string serialize_config(const WorkspaceConfig& config, std::string* error) {
  // ordered_json keeps insertion order, so "root" is always written before "recents".
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  document["root"] = config.root ? nlohmann::ordered_json(*config.root) : nlohmann::ordered_json(nullptr);
  document["recents"] = to_json(config.recents);
  try {
    // dump throws a json exception on a string that is not valid UTF-8. The empty result then
    // signals the failure, since a successful dump of an object is never empty.
    return document.dump(2);
  } catch (const nlohmann::json::exception& e) {
    if (error != nullptr) *error = e.what();
    return {};
  }
}

std::string save_config(const std::string& path, const WorkspaceConfig& config) {
  // A path with no parent gives "", for which make_folders creates nothing.
  const std::string dir(files::parent_directory(path).value_or(""));
  if (auto code = make_folders(dir)) return "no se pudo crear " + dir + ": " + files::os_error_text(*code);
  std::string reason;
  // Serializing after the folders exist but before writing means a serialization failure leaves
  // the existing file untouched.
  const std::string text = serialize_config(config, &reason);
  if (text.empty()) return "no se pudo serializar la configuración: " + reason;
  if (auto failure = files::write_atomic(path, text)) {
    return "no se pudo escribir " + path + ": " + failure->text();
  }
  return {};
}

std::string recent_name(std::string_view path) {
  std::string_view rest = path;
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  const auto slash = rest.rfind('/');
  std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  if (last.empty() || last == "..") return std::string(path);
  return std::string(last);
}

std::uint64_t now_millis() {
  using namespace std::chrono;
  const auto since = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which is clamped to 0 because opened_at is
  // unsigned.
  return since > 0 ? static_cast<std::uint64_t>(since) : 0;
}

std::vector<RecentFile> pushed_recents(const std::vector<RecentFile>& stored, const std::string& path,
                                       std::uint64_t opened_at) {
  std::vector<RecentFile> list;
  list.push_back(RecentFile{path, recent_name(path), opened_at});
  for (const RecentFile& recent : stored) {
    // The size is checked before each push, so the list holds the new entry plus at most nine
    // stored ones. A stored entry with the same path is dropped, and the entry that remains
    // carries the new time.
    if (list.size() >= kMaxRecents) break;
    if (recent.path != path) list.push_back(recent);
  }
  return list;
}

std::vector<RecentFile> moved_recents(const std::vector<RecentFile>& stored, std::string_view from,
                                      std::string_view to, bool* changed) {
  *changed = false;
  std::vector<RecentFile> list;
  for (const RecentFile& recent : stored) {
    RecentFile entry = recent;
    const std::string_view path = recent.path;
    // The character right after `from` must be a separator. With from "/a", "/a/b.md" is below it
    // but "/ab.md" is not. '\\' is accepted here, although recent_name splits only on '/'.
    const bool below = path.size() > from.size() && path.starts_with(from) &&
                       (path[from.size()] == '/' || path[from.size()] == '\\');
    // An empty `from` moves nothing. With from "/a" and to "/z", "/a/b.md" becomes "/z/b.md" and
    // takes the name "b.md".
    if (!from.empty() && (path == from || below)) {
      entry.path = std::string(to) + std::string(path.substr(from.size()));
      entry.name = recent_name(entry.path);
      *changed = true;
    }
    bool repeated = false;
    // This scan keeps the first, most recent entry for each path, and it applies to every entry,
    // whether moved or not.
    for (const RecentFile& kept : list) repeated = repeated || kept.path == entry.path;
    if (!repeated) list.push_back(std::move(entry));
  }
  return list;
}

nlohmann::ordered_json to_json(const std::vector<RecentFile>& recents) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const RecentFile& recent : recents) {
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["path"] = recent.path;
    entry["name"] = recent.name;
    entry["openedAt"] = recent.opened_at;
    array.push_back(std::move(entry));
  }
  return array;
}

bridge::Outcome get_workspace_command(bridge::Context&, const bridge::Args&) {
  std::string error;
  const auto path = config_path(&error);
  if (!path) return bridge::Outcome::failure(error);
  const WorkspaceConfig config = load_config(*path);
  // Answers the root string, or null when none is stored or the file is unusable.
  return bridge::Outcome::success(config.root ? nlohmann::ordered_json(*config.root) : nullptr);
}

bridge::Outcome set_workspace_command(bridge::Context&, const bridge::Args& args) {
  std::string error;
  const auto path = config_path(&error);
  if (!path) return bridge::Outcome::failure(error);
  // The file is loaded first so that setting the root keeps the stored recents.
  WorkspaceConfig config = load_config(*path);
  config.root = std::string(args["root"]);
  if (error = save_config(*path, config); !error.empty()) return bridge::Outcome::failure(error);
  return bridge::Outcome::success(nullptr);
}

bridge::Outcome get_recents_command(bridge::Context&, const bridge::Args&) {
  std::string error;
  const auto path = config_path(&error);
  if (!path) return bridge::Outcome::failure(error);
  return bridge::Outcome::success(to_json(load_config(*path).recents));
}

bridge::Outcome push_recent_command(bridge::Context&, const bridge::Args& args) {
  std::string error;
  const auto file = config_path(&error);
  if (!file) return bridge::Outcome::failure(error);
  WorkspaceConfig config = load_config(*file);
  // The saved list is returned, so the page sees the same order and times as the file.
  config.recents = pushed_recents(config.recents, std::string(args["path"]), now_millis());
  if (error = save_config(*file, config); !error.empty()) return bridge::Outcome::failure(error);
  return bridge::Outcome::success(to_json(config.recents));
}

bridge::Outcome move_recents_command(bridge::Context&, const bridge::Args& args) {
  std::string error;
  const auto file = config_path(&error);
  if (!file) return bridge::Outcome::failure(error);
  WorkspaceConfig config = load_config(*file);
  bool changed = false;
  config.recents = moved_recents(config.recents, args["from"], args["to"], &changed);
  // A list with no moved entry is not written, and the file stays as it was.
  if (changed) {
    if (error = save_config(*file, config); !error.empty()) return bridge::Outcome::failure(error);
  }
  return bridge::Outcome::success(to_json(config.recents));
}

}  // namespace plumeta::workspace
