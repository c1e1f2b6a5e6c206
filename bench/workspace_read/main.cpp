// Workspace-store read benchmark: times parse_config (the reader that refuses
// repeated member names) on workspace.json texts with 16,000 to 256,000
// recent entries, against the JSON library's plain parse of the same text in
// the same run. Linear reading shows as a per-entry time that stays flat as
// the file grows, and as a steady ratio to the plain parse.
//
//   workspace_read_bench [MAX_ENTRIES]      (default 256000)

#include "workspace/store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string make_file(std::size_t entries) {
  std::string text = "{\n  \"root\": \"/home/ana/notas\",\n  \"recents\": [\n";
  for (std::size_t i = 0; i < entries; ++i) {
    text += "    {\n      \"path\": \"/home/ana/notas/carpeta/nota-" + std::to_string(i) +
            ".md\",\n      \"name\": \"nota-" + std::to_string(i) + ".md\",\n      \"openedAt\": " +
            std::to_string(1765650000000ULL + i) + "\n    }";
    text += i + 1 < entries ? ",\n" : "\n";
  }
  text += "  ]\n}";
  return text;
}

template <typename Work>
double median_seconds(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t max_entries = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256000;
  std::printf("%10s %10s %12s %12s %14s %16s\n", "entries", "MB", "read ms", "plain ms", "read/plain",
              "ns/entry (x1st)");
  double first_per_entry = 0;
  bool ok = true;
  for (std::size_t entries = 16000; entries <= max_entries; entries *= 2) {
    const std::string text = make_file(entries);
    std::size_t read_count = 0;
    const double read = median_seconds(3, [&] {
      read_count = plumeta::workspace::parse_config(text).recents.size();
    });
    std::size_t plain_count = 0;
    const double plain = median_seconds(3, [&] { plain_count = nlohmann::json::parse(text)["recents"].size(); });
    if (read_count != entries || plain_count != entries) {
      std::fprintf(stderr, "read %zu entries of %zu\n", read_count, entries);
      ok = false;
    }
    const double per_entry = read / static_cast<double>(entries) * 1e9;
    if (first_per_entry == 0) first_per_entry = per_entry;
    std::printf("%10zu %10.1f %12.1f %12.1f %14.2f %9.0f (%.2f)\n", entries, text.size() / 1e6, read * 1e3,
                plain * 1e3, read / plain, per_entry, per_entry / first_per_entry);
  }
  return ok ? 0 : 1;
}
