/*
 * POSIX implementation of the unprivileged step runner: run_unprivileged forks, and when running
 * as root the child drops to uid and gid 65534 before calling the step. The child sends its
 * outcome through a close-on-exec pipe as one tag byte, 'O' or 'E', followed by text; the parent
 * reads to end of file, reaps the child and turns tag and wait status into a StepRun.
 */
#ifndef _WIN32
#include "support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace plumeta::test {
namespace {

constexpr uid_t kNobody = 65534;

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Gives up silently on an error or zero-byte write; the parent then sees a short or empty
    // message.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool running_as_root() { return ::geteuid() == 0; }

uid_t unprivileged_uid() { return running_as_root() ? kNobody : ::getuid(); }
gid_t unprivileged_gid() { return running_as_root() ? kNobody : ::getgid(); }

void give_to_unprivileged(const std::string& path) {
  if (::lchown(path.c_str(), unprivileged_uid(), unprivileged_gid()) != 0) {
    throw std::runtime_error("lchown " + path + ": " + std::strerror(errno));
  }
}

StepRun run_unprivileged(const std::function<std::string()>& step) {
  StepRun run;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.problem = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    run.problem = std::string("fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (child == 0) {
    ::close(fds[0]);
    // First byte: 'O' for a result, 'E' for a problem; the text follows.
    if (running_as_root()) {
      // Groups and gid go first, since once setresuid drops root the process can no longer change
      // them.
      if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
          ::setresuid(kNobody, kNobody, kNobody) != 0) {
        write_all(fds[1], std::string("Ecould not drop to uid 65534: ") + std::strerror(errno));
        ::_exit(2);
      }
      // A successful setuid(0) would mean the drop can be undone, so the step is not run.
      if (::setuid(0) == 0) {  // must be impossible now
        write_all(fds[1], "Estill able to regain root after dropping privileges");
        ::_exit(2);
      }
    }
    // The child ends with _exit so it runs none of the parent's atexit handlers and flushes no
    // inherited stdio buffers.
    try {
      write_all(fds[1], "O" + step());
    } catch (const std::exception& error) {
      write_all(fds[1], std::string("Ethe step threw: ") + error.what());
      ::_exit(3);
    } catch (...) {
      write_all(fds[1], "Ethe step threw a non-standard exception");
      ::_exit(3);
    }
    ::_exit(0);
  }

  ::close(fds[1]);
  std::string received;
  char buffer[4096];
  // Reading to end of file before waitpid keeps a long output from filling the pipe and blocking
  // the child; end of file comes once the child exits, as the parent closed its own write end.
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A step returning "ok" sends "Ook" and exits 0, giving ran with output "ok"; an 'E' message is
  // kept whatever the status, and anything else, such as a crash before writing, reports the raw
  // wait status.
  if (!received.empty() && received.front() == 'O' && WIFEXITED(status) &&
      WEXITSTATUS(status) == 0) {
    run.ran = true;
    run.output = received.substr(1);
  } else if (!received.empty() && received.front() == 'E') {
    run.problem = received.substr(1);
  } else {
    run.problem = "the step's process ended abnormally (wait status " + std::to_string(status) + ")";
  }
  return run;
}

}  // namespace plumeta::test
#endif
