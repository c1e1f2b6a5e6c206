#pragma once
// Running one test step as an unprivileged user.
//
// Host tests often run as root, for whom permission bits stop nothing. A step
// that must meet a real permission failure runs in a forked child that first
// drops to the unprivileged account ("nobody", uid/gid 65534, no
// supplementary groups, no capabilities) and then does its work; the text it
// returns comes back to the test, which makes its assertions in the parent.
// When the tests do not run as root the child keeps the current user, who is
// already subject to permission bits.
//
//   auto run = plumeta::test::run_unprivileged([&] {
//     auto failure = plumeta::files::write_file(path, "x");
//     return failure ? *failure : std::string("ok");
//   });
//   ASSERT_TRUE(run.ran) << run.problem;
//   EXPECT_EQ(run.output, "no se pudo escribir ...");

#include <sys/types.h>

#include <functional>
#include <string>

namespace plumeta::test {

#ifdef _WIN32
// Windows has no user ids: the steps run as the current user, and the tests
// that need another one are skipped there.
using uid_t = unsigned;
using gid_t = unsigned;
#endif

// True when the tests run with root's user id.
bool running_as_root();

// The ids a step runs under: 65534 when running as root, else the current ids.
uid_t unprivileged_uid();
gid_t unprivileged_gid();

// chown `path` (not following a link) to the unprivileged ids; throws on failure.
void give_to_unprivileged(const std::string& path);

struct StepRun {
  bool ran = false;     // the step ran to completion as the unprivileged user
  std::string output;   // what the step returned
  std::string problem;  // why it did not run (drop refused, exception, crash)
};

// Runs `step` in a child process as the unprivileged user and waits for it.
StepRun run_unprivileged(const std::function<std::string()>& step);

}  // namespace plumeta::test
