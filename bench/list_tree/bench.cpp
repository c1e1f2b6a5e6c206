// Times the `list_tree` command (listing, sorting and the JSON reply) over a
// folder against `find` over the same folder, in one run, and prints the ratio.
//
//   list_tree_bench ROOT [ROUNDS]

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands.h"

// Declared by hand so each spawned `find` gets this process's environment unchanged.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the wall clock cannot skew a timing; returns seconds as a
// double, e.g. 2.5 ms comes back as 0.0025.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times one `find` run from just before the spawn until waitpid returns, so process start-up
// counts too; stdout goes to /dev/null so printing the paths costs no terminal time. A failed
// spawn ends the benchmark, but find's own exit status is not looked at.
double run_find(const std::string& root) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "find";
  std::string path = root;
  // posix_spawnp wants writable char pointers, so local string copies supply them through data().
  char* argv[] = {program.data(), path.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0) {
    std::perror("find");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = seconds_since(start);
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

// Overwritten by each run_list_tree, so main prints the size of the last reply.
std::size_t reply_size = 0;

double run_list_tree(const std::string& root) {
  const auto start = Clock::now();
  // Goes through the program's shared command context, so the time covers the whole command:
  // listing, sorting and building the JSON reply.
  const auto reply = plumeta::app::run_command("list_tree", {{"root", root}});
  const double elapsed = seconds_since(start);
  if (!reply.ok) {
    std::fprintf(stderr, "list_tree failed: %s\n", reply.json.c_str());
    std::exit(1);
  }
  reply_size = reply.json.size();
  return elapsed;
}

// Takes the vector by value so sorting leaves the caller's order alone; with an even count it
// picks the upper middle, e.g. four times give index 2, the third smallest.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROOT [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  // A non-numeric or zero argument reads as 0 and is raised to 1, so median never sees an empty
  // vector.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  run_find(root);  // warm the caches for both
  run_list_tree(root);
  std::vector<double> find_times, list_times;
  for (int i = 0; i < rounds; ++i) {  // interleaved, so both see the same machine load
    find_times.push_back(run_find(root));
    list_times.push_back(run_list_tree(root));
  }
  const double find_median = median(find_times);
  const double list_median = median(list_times);
  std::printf("find        median %8.1f ms over %d rounds\n", find_median * 1000, rounds);
  std::printf("list_tree   median %8.1f ms over %d rounds (reply %zu bytes)\n", list_median * 1000, rounds,
              reply_size);
  // Above 1 means list_tree was slower than find; the target is only printed, and the exit code
  // stays 0 either way.
  std::printf("ratio list_tree / find: %.2f (target <= 1.50)\n", list_median / find_median);
  return 0;
}
