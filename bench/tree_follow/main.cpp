// The tree following the disk, measured where the work is: a root of 50,000
// Markdown files (50 folders of 10 folders of 100 files) is listed whole
// once, as when it is chosen; then, for one file made by another program,
// only its folder is listed again (`list_folder`, what the page asks when
// the watcher names that folder), against listing the whole root again
// (`list_tree`). Both include building the JSON reply. The change is made
// in a leaf folder and at the top of the root.
//
//   tree_follow_bench [ROUNDS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands.h"
#include "os/os.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double timed(const char* command, const nlohmann::json& args) {
  const auto start = Clock::now();
  const auto reply = plumeta::app::run_command(command, args);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  if (!reply.ok) {
    std::fprintf(stderr, "%s failed: %s\n", command, reply.json.c_str());
    std::exit(1);
  }
  return elapsed;
}

void write_file(const std::string& path) {
  const auto file = plumeta::os::open(path, plumeta::os::Open::kCreateTruncate, 0644);
  if (file == plumeta::os::kNoFile) {
    std::perror(path.c_str());
    std::exit(1);
  }
  plumeta::os::write(file, "# x\n", 4);
  plumeta::os::close(file);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  auto made = plumeta::os::make_temp_folder(plumeta::os::temp_folder(), "plumeta-bench-follow-");
  if (!made) {
    std::perror("temporary folder");
    return 1;
  }
  const std::string root = *made;
  int files = 0;
  for (int a = 0; a < 50; ++a) {
    const std::string outer = root + "/carpeta-" + std::to_string(a);
    plumeta::os::make_folder(outer, 0755);
    for (int b = 0; b < 10; ++b) {
      const std::string inner = outer + "/sub-" + std::to_string(b);
      plumeta::os::make_folder(inner, 0755);
      for (int c = 0; c < 100; ++c, ++files) write_file(inner + "/nota-" + std::to_string(c) + ".md");
    }
  }
  std::printf("root: %d files in 550 folders\n", files);
  timed("list_tree", {{"root", root}});  // the listing when the root is chosen; warms the caches

  struct Place {
    const char* label;
    std::string folder;
  } places[] = {{"a leaf folder", root + "/carpeta-17/sub-3"}, {"the top of the root", root}};
  double worst = 0;
  for (const Place& place : places) {
    std::vector<double> one, all;
    for (int i = 0; i < rounds; ++i) {
      write_file(place.folder + "/fuera-" + std::to_string(i) + ".md");
      one.push_back(timed("list_folder", {{"root", root}, {"folder", place.folder}}));
      all.push_back(timed("list_tree", {{"root", root}}));
    }
    const double ratio = median(one) / median(all);
    worst = std::max(worst, ratio);
    std::printf("change in %s: folder listed again %.3f ms, whole root listed again %.1f ms, ratio %.4f\n",
                place.label, median(one) * 1000, median(all) * 1000, ratio);
  }
  std::printf("worst ratio %.4f (target at most 0.1)\n", worst);
  plumeta::os::remove_tree(root);
  return worst <= 0.1 ? 0 : 1;
}
