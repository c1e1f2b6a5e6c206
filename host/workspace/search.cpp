#include "workspace/search.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "os/os.h"

namespace plumeta::workspace {
namespace {

using Clock = std::chrono::steady_clock;

// Results found within this time of each other travel in one event.
constexpr auto kBatchInterval = std::chrono::milliseconds(40);

std::string join(const std::string& folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  if (path.empty() || !os::is_separator(path.back())) path += '/';
  path += name;
  return path;
}

// The files and folders the explorer lists (workspace/tree.cpp): no hidden
// entries, no tool folders, only Markdown and text files.
bool searched_file_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return extension == "md" || extension == "markdown" || extension == "txt";
}

bool skipped_folder(std::string_view name) {
  return name == ".git" || name == "target" || name == "node_modules";
}

bool looks_binary(std::string_view bytes) {
  return std::memchr(bytes.data(), 0, std::min(bytes.size(), kBinaryProbeBytes)) != nullptr;
}

// UTF-16 length of UTF-8 text (ill-formed bytes count one each, as U+FFFD).
std::uint32_t utf16_length(std::string_view text) {
  std::uint32_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (i + length > text.size()) length = 1;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The part of a line shown for its matches [from, to) (byte offsets in the
// line): the whole line when short enough, else a window starting a little
// before the first match, cut at character boundaries.
LineMatch shown_line(std::string_view line, std::uint32_t number,
                     const std::vector<std::pair<std::size_t, std::size_t>>& matches) {
  std::size_t start = 0;
  std::size_t end = line.size();
  std::string prefix;
  std::string suffix;
  if (line.size() > kMaxLineBytes) {
    start = matches.front().first > 40 ? matches.front().first - 40 : 0;
    while (start > 0 && continuation(line[start])) --start;
    end = std::min(line.size(), start + kMaxLineBytes);
    while (end < line.size() && continuation(line[end])) ++end;
    if (start > 0) prefix = "…";
    if (end < line.size()) suffix = "…";
  }
  LineMatch shown;
  shown.line = number;
  shown.text = prefix;
  shown.text.append(line.substr(start, end - start));
  shown.text += suffix;
  const std::uint32_t lead = prefix.empty() ? 0 : 1;
  for (const auto& [from, to] : matches) {
    if (from < start || to > end) continue;
    const auto a = lead + utf16_length(line.substr(start, from - start));
    const auto b = a + utf16_length(line.substr(from, to - from));
    shown.ranges.emplace_back(a, b);
  }
  return shown;
}

}  // namespace

std::vector<LineMatch> search_text(std::string_view bytes, std::string_view needle, std::size_t limit,
                                   std::size_t* count) {
  std::vector<LineMatch> found;
  if (count != nullptr) *count = 0;
  if (needle.empty() || looks_binary(bytes)) return found;
  // Most files hold no match: one folding of the whole text, without the
  // offsets, tells; only a file with a match is read line by line.
  // One thread searches (a second one, reading ahead, lost more in
  // hand-overs and cold caches on a busy machine than it won).
  thread_local std::string folded;
  if (fold_into(bytes, folded).find(needle) == std::string_view::npos) return found;
  std::vector<std::uint32_t> offsets;
  std::vector<std::pair<std::size_t, std::size_t>> line_matches;
  std::uint32_t number = 0;
  std::size_t total = 0;
  for (std::size_t begin = 0; begin <= bytes.size();) {
    const void* feed = std::memchr(bytes.data() + begin, '\n', bytes.size() - begin);
    const std::size_t end = feed == nullptr ? bytes.size() : static_cast<const char*>(feed) - bytes.data();
    ++number;
    std::string_view line = bytes.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= needle.size()) {
      const std::string folded = fold_text(line, &offsets);
      line_matches.clear();
      for (std::size_t at = folded.find(needle); at != std::string::npos;
           at = folded.find(needle, at + needle.size())) {
        const std::size_t from = offsets[at];
        const std::size_t last = at + needle.size();
        // The match ends where the character after its last folded byte starts.
        std::size_t to = last < folded.size() ? offsets[last] : line.size();
        // Combining marks after the match belong to its last letter.
        line_matches.emplace_back(from, std::max(to, from + 1));
      }
      if (!line_matches.empty()) {
        total += line_matches.size();
        if (found.size() < limit) found.push_back(shown_line(line, number, line_matches));
      }
    }
    if (feed == nullptr) break;
    begin = end + 1;
  }
  if (count != nullptr) *count = total;
  return found;
}

// ---- Searcher ------------------------------------------------------------

Searcher::Searcher(Sink sink) : sink_(std::move(sink)) {}

Searcher::~Searcher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    ++generation_;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void Searcher::start(SearchRequest request) {
  {
    std::lock_guard sending(send_mutex_);
    std::lock_guard lock(mutex_);
    const auto generation = ++generation_;
    pending_.emplace(std::move(request), generation);
    // The worker starts with the first search: a program that never
    // searches runs no thread for it.
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
  }
  wake_.notify_all();
}

void Searcher::cancel() {
  std::lock_guard sending(send_mutex_);
  std::lock_guard lock(mutex_);
  ++generation_;
  pending_.reset();
  idle_.notify_all();
}

void Searcher::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !running_ && !pending_; });
}

void Searcher::send(std::uint64_t generation, const nlohmann::json& event) {
  std::lock_guard sending(send_mutex_);
  if (current(generation)) sink_(event);
}

void Searcher::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
    if (stop_) return;
    auto [request, generation] = std::move(*pending_);
    pending_.reset();
    running_ = true;
    lock.unlock();
    const SearchSummary summary = run(request, generation);
    if (current(generation)) {
      send(generation, {{"id", request.id},
                        {"done", true},
                        {"files", nlohmann::json::array()},
                        {"matched", summary.matches},
                        {"searched", summary.searched},
                        {"skipped", summary.skipped},
                        {"truncated", summary.truncated}});
    }
    lock.lock();
    running_ = false;
    idle_.notify_all();
  }
}

SearchSummary Searcher::run(const SearchRequest& request, std::uint64_t generation) {
  SearchSummary summary;
  const std::string needle = fold_text(request.query);
  if (needle.find_first_not_of(" \t\r\n") == std::string::npos) return summary;

  nlohmann::json batch = nlohmann::json::array();
  auto last_sent = Clock::now() - kBatchInterval;
  const auto flush = [&](bool always) {
    if (batch.empty()) return;
    const auto now = Clock::now();
    // The first results go at once; later ones gather for a moment.
    if (!always && now - last_sent < kBatchInterval) return;
    send(generation, {{"id", request.id}, {"done", false}, {"files", std::move(batch)}});
    batch = nlohmann::json::array();
    last_sent = now;
  };

  std::string buffer;
  std::vector<std::string> folders{request.root};
  std::vector<os::Entry> listed;
  // Depth first, each folder's files in name order before its subfolders.
  while (!folders.empty() && current(generation) && !summary.truncated) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    // The root may be reached through a link; nothing below it is.
    if (os::list_folder(folder, listed, /*no_follow=*/folder != request.root) != 0) continue;
    std::sort(listed.begin(), listed.end(), [](const os::Entry& a, const os::Entry& b) { return a.name < b.name; });
    std::vector<std::string> subfolders;
    for (const os::Entry& entry : listed) {
      if (!current(generation) || summary.truncated) break;
      if (entry.name.empty() || entry.name[0] == '.') continue;
      const std::string path = join(folder, entry.name);
      std::optional<os::Kind> kind = entry.kind;
      if (!kind) {
        os::Info info;
        if (os::info(path, info, /*follow=*/false) != 0) continue;
        kind = info.kind;
      }
      if (*kind == os::Kind::kFolder) {
        if (!skipped_folder(entry.name)) subfolders.push_back(path);
        continue;
      }
      if (*kind != os::Kind::kFile || !searched_file_name(entry.name)) continue;
      if (request.before_file) request.before_file(path);
      if (!current(generation)) break;

      const os::File file = os::open(path, os::Open::kRead, 0);
      if (file == os::kNoFile) {
        ++summary.skipped;
        continue;
      }
      os::Info info;
      bool readable = os::info(file, info) == 0 && info.kind == os::Kind::kFile && info.size <= kMaxSearchFileBytes;
      std::string_view bytes;
      if (readable) {
        // The buffer only grows: filling it with zeros before each read
        // would cost as much as the read.
        const auto size = static_cast<std::size_t>(info.size);
        if (buffer.size() < size) buffer.resize(size);
        std::size_t got = 0;
        while (got < size) {
          const auto n = os::read(file, buffer.data() + got, size - got);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          got += static_cast<std::size_t>(n);
        }
        bytes = std::string_view(buffer.data(), got);  // a file that shrank meanwhile
      }
      os::close(file);
      if (!readable || looks_binary(bytes)) {
        ++summary.skipped;
        continue;
      }
      ++summary.searched;
      const std::size_t room = kMaxSearchMatches - summary.matches;
      std::size_t count = 0;
      std::vector<LineMatch> lines = search_text(bytes, needle, std::min(room, kMaxMatchesPerFile), &count);
      if (lines.empty()) continue;
      nlohmann::json shown = nlohmann::json::array();
      for (const LineMatch& line : lines) {
        nlohmann::json ranges = nlohmann::json::array();
        for (const auto& [a, b] : line.ranges) ranges.push_back({a, b});
        shown.push_back({{"line", line.line}, {"text", line.text}, {"ranges", std::move(ranges)}});
      }
      ++summary.files;
      summary.matches += lines.size();
      if (summary.matches >= kMaxSearchMatches) summary.truncated = true;
      batch.push_back({{"path", path}, {"count", count}, {"lines", std::move(shown)}});
      flush(false);
    }
    // Popped from the back: push in reverse to visit them in name order.
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) folders.push_back(std::move(*it));
  }
  if (current(generation)) flush(true);
  return summary;
}

// ---- Commands --------------------------------------------------------------

bridge::Outcome search_workspace_command(bridge::Context& context, const bridge::Args& args) {
  const std::string id(args["id"]);
  const std::string root(args["root"]);
  const std::string query(args["query"]);
  os::Info info;
  if (os::info(root, info, /*follow=*/true) != 0 || info.kind != os::Kind::kFolder) {
    return bridge::Outcome::failure("la carpeta raíz no existe: " + root);
  }
  if (context.searcher == nullptr) return bridge::Outcome::success();
  if (query.find_first_not_of(" \t\r\n") == std::string::npos) {
    context.searcher->cancel();
    return bridge::Outcome::success();
  }
  context.searcher->start(SearchRequest{id, root, query, {}});
  return bridge::Outcome::success();
}

bridge::Outcome cancel_search_command(bridge::Context& context, const bridge::Args&) {
  if (context.searcher != nullptr) context.searcher->cancel();
  return bridge::Outcome::success();
}

}  // namespace plumeta::workspace
