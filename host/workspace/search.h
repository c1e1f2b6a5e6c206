#pragma once
// Search across the workspace: the text of every file the explorer lists
// (Markdown and text files, hidden and tool folders left out, links never
// followed), read on a worker thread of its own, with the results sent to the
// UI as they are found, grouped by file, as the host event
// "plumeta://search" (payloads below).
//
// Matching ignores letter case and accents ("cafe" finds "Café", "CAFÉ" and
// "cafe\u0301"). The query is plain text: characters such as "." or "*" stand
// for themselves, there are no regular expressions.
//
// A new search stops the one running: nothing more of it reaches the UI
// once `start` has returned (events already on their way carry the old id,
// which the UI ignores).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/command.h"

namespace plumeta::workspace {

inline constexpr std::string_view kSearchEvent = "plumeta://search";

// Files larger than this are not searched (they are counted as skipped).
inline constexpr std::uint64_t kMaxSearchFileBytes = 8u * 1024 * 1024;
// A file whose first bytes hold a NUL byte is taken for binary and skipped.
inline constexpr std::size_t kBinaryProbeBytes = 8 * 1024;
// The search stops after this many matches in all (the last event says so).
inline constexpr std::size_t kMaxSearchMatches = 5000;
// Matches shown per file; further ones in that file are counted only.
inline constexpr std::size_t kMaxMatchesPerFile = 200;
// Lines longer than this are shown as this much text around the first match.
inline constexpr std::size_t kMaxLineBytes = 240;

// Case and accent folding of UTF-8 text: lower case (simple case folding)
// with combining marks removed after canonical decomposition. `offsets`, when
// given, gets for each byte of the answer the offset in `text` of the
// character it came from. Ill-formed bytes are kept as they are.
std::string fold_text(std::string_view text, std::vector<std::uint32_t>* offsets = nullptr);
// The same folding into `out`, reused from call to call (it only grows); the
// answer views `out`.
std::string_view fold_into(std::string_view text, std::string& out);

struct LineMatch {
  std::uint32_t line = 0;  // 1-based
  std::string text;        // the line, or the part of it shown
  // Matches within `text`, as [from, to) in UTF-16 code units.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};

struct FileMatches {
  std::string path;
  std::vector<LineMatch> lines;
  std::size_t count = 0;  // all matches in the file, also those not shown
};

// The matches of the folded query `needle` in one file's bytes; empty when
// there are none or the bytes look binary. At most `limit` lines are kept.
std::vector<LineMatch> search_text(std::string_view bytes, std::string_view needle, std::size_t limit,
                                   std::size_t* count = nullptr);

struct SearchRequest {
  std::string id;     // echoed in every event of this search
  std::string root;
  std::string query;  // as typed; folded before the search
  // Called on the worker before each file is read (tests hold a search here).
  std::function<void(const std::string& path)> before_file;
};

// What a search found in the end.
struct SearchSummary {
  std::size_t files = 0;       // files with matches
  std::size_t matches = 0;     // matches shown
  std::size_t searched = 0;    // files read
  std::size_t skipped = 0;     // too large, binary, or unreadable
  bool truncated = false;      // stopped at kMaxSearchMatches
};

// Event payloads:
//   {"id", "done": false, "files": [{"path", "count", "lines": [{"line", "text", "ranges": [[from, to]...]}]}]}
//   {"id", "done": true, "files": [], "matched": N, "searched": N, "skipped": N, "truncated": bool}
class Searcher {
 public:
  // Receives every event, on the worker thread.
  using Sink = std::function<void(const nlohmann::json& event)>;

  explicit Searcher(Sink sink);
  ~Searcher();
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  // Stops the running search and starts this one.
  void start(SearchRequest request);
  // Stops the running search; it sends nothing more.
  void cancel();
  // Waits until no search runs (tests).
  void wait_idle();

 private:
  void work();
  SearchSummary run(const SearchRequest& request, std::uint64_t generation);
  bool current(std::uint64_t generation) const { return generation_.load() == generation; }
  // Sends the event when its search is still the current one.
  void send(std::uint64_t generation, const nlohmann::json& event);

  Sink sink_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::pair<SearchRequest, std::uint64_t>> pending_;
  bool running_ = false;
  bool stop_ = false;
  std::atomic<std::uint64_t> generation_{0};
  std::mutex send_mutex_;
  std::thread worker_;
};

// `search_workspace`(id, root, query): starts the search and answers null at
// once; fails with "la carpeta raíz no existe: {root}" when the root is not
// a folder. A query of white space only stops the running search and
// sends nothing. `cancel_search`: stops the running search; null.
bridge::Outcome search_workspace_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome cancel_search_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::workspace
