/*
 * Decides which entry names can change the explorer tree and gathers changed folders into one
 * timed batch. The platform layer calls add for each relevant change and polls due_in; once that
 * answers 0, take builds the event payload and empties the batch for the next burst.
 */
#include "drafts/tree_watch.h"

#include <algorithm>

namespace plumeta::drafts {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool listed_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(), ascii_lower);
  // Compared lower-cased after the last dot, so "Notes.MD" is listed and "a.md.bak" is not.
  return extension == "md" || extension == "markdown" || extension == "txt";
}

}  // namespace

bool shows_in_tree(std::string_view name, bool is_folder) {
  if (name.empty() || name.front() == '.') return false;
  if (is_folder) return name != "target" && name != "node_modules";
  return listed_extension(name);
}

void TreeChangeBatch::add(std::string folder, std::int64_t now_ms) {
  if (first_ms_ < 0) first_ms_ = now_ms;
  last_ms_ = now_ms;
  if (everything_) return;
  folders_.insert(std::move(folder));
  // The set drops duplicate folders; the 201st distinct one switches to listing everything, and
  // later adds only move the timestamps.
  if (folders_.size() > kMostFolders) {
    everything_ = true;
    folders_.clear();
  }
}

std::optional<std::int64_t> TreeChangeBatch::due_in(std::int64_t now_ms) const {
  if (first_ms_ < 0) return std::nullopt;
  // Example: first change at 1000 and last at 1500 give min(1700, 1900) = 1700; changes every 100
  // ms from 1000 to 1850 hit the cap at 1900 instead.
  const std::int64_t due = std::min(last_ms_ + kQuietMs, first_ms_ + kLongestWaitMs);
  return std::max<std::int64_t>(0, due - now_ms);
}

nlohmann::ordered_json TreeChangeBatch::take(const std::string& root) {
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["root"] = root;
  if (everything_) {
    payload["folders"] = nullptr;
  } else {
    payload["folders"] = nlohmann::ordered_json::array();
    // The set is sorted, so the payload's folders are too.
    for (const std::string& folder : folders_) payload["folders"].push_back(folder);
  }
  folders_.clear();
  everything_ = false;
  first_ms_ = last_ms_ = -1;
  return payload;
}

bridge::Outcome watch_root_command(bridge::Context& context, const bridge::Args& args) {
  if (context.root_watcher == nullptr) return bridge::Outcome::success();
  if (auto failure = context.root_watcher->watch(std::string(args[0]))) return bridge::Outcome::failure(*failure);
  return bridge::Outcome::success();
}

bridge::Outcome unwatch_root_command(bridge::Context& context, const bridge::Args&) {
  if (context.root_watcher != nullptr) context.root_watcher->unwatch();
  return bridge::Outcome::success();
}

}  // namespace plumeta::drafts
