// Save benchmark: times the `write_file` command (through the bridge, as the
// UI calls it) against `dd if=SRC of=DST bs=1M conv=fsync` of the same bytes
// into the same folder. Both overwrite an existing file of the same size, as
// a save does. Runs alternate between the two; the medians are compared.
//
//   save_bench DIR [SIZES_MIB...]      (default sizes: 1 10 100)

#include "app/commands.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Markdown-like UTF-8 text of exactly `size` bytes.
std::string make_text(std::size_t size) {
  static const std::string line =
      "- [ ] Línea de ejemplo con **negrita**, `código` y un enlace <https://example.org>.\n";
  std::string text;
  text.reserve(size);
  while (text.size() + line.size() <= size) text += line;
  text.append(size - text.size(), 'x');
  return text;
}

bool save(const nlohmann::json& args) {
  const auto reply = plumeta::app::run_command("write_file", args);
  if (!reply.ok) std::fprintf(stderr, "write_file failed: %s\n", reply.json.c_str());
  return reply.ok;
}

bool run_dd(const std::string& source, const std::string& target, bool fsync = true) {
  std::string in = "if=" + source, out = "of=" + target;
  const char* argv[] = {"dd", in.c_str(), out.c_str(), "bs=1M", "status=none",
                        fsync ? "conv=fsync" : nullptr, nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "dd", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::perror("posix_spawnp dd");
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "dd failed (status %d)\n", status);
    return false;
  }
  return true;
}

int repetitions_for(std::size_t mib) { return mib >= 100 ? 9 : mib >= 10 ? 15 : 31; }

// Median time of starting dd with nothing to copy: the part of each dd run
// that is process start-up rather than writing.
double dd_start_up_seconds() {
  std::vector<double> runs;
  for (int i = 0; i < 31; ++i) {
    const auto start = Clock::now();
    if (!run_dd("/dev/null", "/dev/null", false)) return 0;
    runs.push_back(seconds_since(start));
  }
  return median(runs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [SIZES_MIB...]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::size_t> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {1, 10, 100};

  const std::string source = dir + "/dd-source.md";
  const std::string dd_target = dir + "/dd-target.md";
  const std::string save_target = dir + "/write_file-target.md";

  const double start_up_ms = dd_start_up_seconds() * 1000;
  std::printf("dd process start-up (dd of /dev/null, median): %.2f ms\n", start_up_ms);

  bool all_within = true;
  // "replace": both write over an existing file of the same size (a save of
  // an open document); "new": the target does not exist before the run.
  for (const bool replace : {true, false}) {
    std::printf("\n%s target\n", replace ? "existing" : "new");
    std::printf("%-8s %5s %16s %16s %8s %22s\n", "size", "runs", "write_file (ms)",
                "dd fsync (ms)", "ratio", "ratio w/o dd start-up");
    for (const std::size_t mib : sizes) {
      const std::string text = make_text(mib << 20);
      const nlohmann::json args = {{"path", save_target}, {"contents", text}};
      const nlohmann::json source_args = {{"path", source}, {"contents", text}};
      // The source for dd (and, when replacing, both targets) exist before
      // the first timed run; one untimed round of each warms up.
      if (!save(source_args) || !save(args) || !run_dd(source, dd_target)) return 1;

      std::vector<double> saves, dds;
      const int reps = repetitions_for(mib);
      for (int rep = 0; rep < reps; ++rep) {
        for (int turn = 0; turn < 2; ++turn) {
          const bool save_turn = (turn == 0) == (rep % 2 == 0);  // alternate who goes first
          if (!replace) ::unlink((save_turn ? save_target : dd_target).c_str());
          const auto start = Clock::now();
          if (save_turn ? !save(args) : !run_dd(source, dd_target)) return 1;
          (save_turn ? saves : dds).push_back(seconds_since(start));
        }
      }
      const double save_ms = median(saves) * 1000, dd_ms = median(dds) * 1000;
      const double ratio = save_ms / dd_ms;
      const double ratio_no_start = save_ms / std::max(dd_ms - start_up_ms, 1e-9);
      all_within = all_within && ratio <= 1.1;
      std::printf("%-8s %5d %16.2f %16.2f %7.2fx %21.2fx%s\n",
                  (std::to_string(mib) + " MB").c_str(), reps, save_ms, dd_ms, ratio,
                  ratio_no_start, ratio <= 1.1 ? "" : "  (over 1.1x)");
      std::fflush(stdout);
    }
  }
  std::printf("\ntarget: write_file at most 1.1x dd conv=fsync; %s\n",
              all_within ? "met for every size" : "NOT met for every size");
  for (const std::string& path : {source, dd_target, save_target}) ::unlink(path.c_str());
  return 0;
}
