// Times the workspace search (walk, read, fold, match, the events' JSON) over
// a folder against `grep -rF` of the same word over the same folder, in one
// run, and prints the ratio and the time to the first result.
//
//   workspace_search_bench ROOT WORD [ROUNDS]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "workspace/search.h"

// Declared by hand so each spawned grep gets this process's environment unchanged.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Times grep from just before its spawn to its exit, with output sent to /dev/null. The exit
// status is ignored, so a word with no matches (grep exits 1) is still timed rather than treated
// as an error.
double run_grep(const std::string& root, const std::string& word) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // Writable copies, because the spawn argv needs non-const char pointers.
  std::string program = "grep", flags = "-rF", pattern = word, path = root;
  char* argv[] = {program.data(), flags.data(), pattern.data(), path.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0) {
    std::perror("grep");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return seconds_since(start);
}

// Seconds from the start of a search: first is the time to the first event that carries files,
// with 0 meaning none seen yet; total is the time to the done event, and matched is that event's
// count.
struct Timing {
  double first = 0;
  double total = 0;
  std::size_t matched = 0;
};

// The callback updates timing under the mutex, and this thread blocks on the condition variable
// until an event has set done.
Timing run_search(const std::string& root, const std::string& word) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  Timing timing;
  const auto start = Clock::now();
  plumeta::workspace::Searcher searcher([&](const nlohmann::json& event) {
    std::lock_guard lock(mutex);
    // If no event ever carries files, first stays 0, and that 0 goes into the first-result median.
    if (timing.first == 0 && !event["files"].empty()) timing.first = seconds_since(start);
    if (event["done"] == true) {
      timing.total = seconds_since(start);
      timing.matched = event["matched"].get<std::size_t>();
      done = true;
      finished.notify_all();
    }
  });
  searcher.start({"1", root, word, {}});
  std::unique_lock lock(mutex);
  // The predicate also covers a done event that arrives before the wait begins, as well as
  // spurious wakeups.
  finished.wait(lock, [&] { return done; });
  return timing;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROOT WORD [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1], word = argv[2];
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  run_grep(root, word);  // the files in the page cache for both
  std::vector<double> grep_times, search_times, first_times;
  std::size_t matched = 0;
  for (int i = 0; i < rounds; ++i) {  // interleaved, so both see the same machine load
    grep_times.push_back(run_grep(root, word));
    const Timing timing = run_search(root, word);
    search_times.push_back(timing.total);
    first_times.push_back(timing.first);
    // Only the last round's match count is kept for the report.
    matched = timing.matched;
  }
  const double grep_median = median(grep_times);
  const double search_median = median(search_times);
  std::printf("grep -rF       median %8.1f ms over %d rounds\n", grep_median * 1000, rounds);
  std::printf("search         median %8.1f ms over %d rounds (%zu matches)\n", search_median * 1000, rounds, matched);
  std::printf("first result   median %8.1f ms after the start\n", median(first_times) * 1000);
  // Above 1 means the search was slower than grep; the target is only printed, and the exit code
  // stays 0.
  std::printf("ratio search / grep -rF: %.2f (target <= 1.50)\n", search_median / grep_median);
  return 0;
}
