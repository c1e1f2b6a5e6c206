// Running a program with os::run: every argument arrives as it was given
// (on Windows through the one command line CreateProcessW takes, which the
// child's C runtime splits again), error output is captured and the exit
// status read.

#include "os/os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs a program that writes each argument on a line of its error output
// and ends with status 3.
plumeta::os::Finished echo(const std::vector<std::string>& arguments, std::optional<std::string>& not_started) {
  plumeta::os::Finished finished;
#ifdef _WIN32
  std::vector<std::string> argv{"echo_args"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  not_started = plumeta::os::run(PLUMETA_ECHO_ARGS, argv, finished);
#else
  std::vector<std::string> argv{"sh", "-c", "for a in \"$@\"; do printf '%s\\n' \"$a\" >&2; done; exit 3", "sh"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  not_started = plumeta::os::run("/bin/sh", argv, finished);
#endif
  return finished;
}

TEST(OsRun, ArgumentsArriveUnchanged) {
  const std::vector<std::string> arguments = {
      "simple",       "dos palabras", "",          "comilla\"dentro", "barra\\final\\", "barras\\\\\"comilla",
      "tab\tdentro",  "ñandú €",      "\"entera\"", "C:\\Program Files\\x.html",
  };
  std::optional<std::string> not_started;
  const auto finished = echo(arguments, not_started);
  ASSERT_FALSE(not_started) << *not_started;
  std::string expected;
  for (const std::string& argument : arguments) expected += argument + "\n";
  EXPECT_EQ(finished.error_output, expected);
  EXPECT_TRUE(finished.exited);
  EXPECT_EQ(finished.exit_code, 3);
}

TEST(OsRun, AMissingProgramIsNotStarted) {
  plumeta::os::Finished finished;
  const auto not_started = plumeta::os::run(plumeta::os::temp_folder() + "/no-existe-este-programa", {"x"}, finished);
  ASSERT_TRUE(not_started);
  EXPECT_EQ(*not_started, plumeta::os::error_text(ENOENT));
}

}  // namespace
