/* Starts a program and reports, in milliseconds, the time from just before
 * its start to the "first-paint <monotonic ns> <page ms>" line it prints, and
 * the part of it spent in the page (from the start of its navigation, by the
 * page's own clock); then stops the program. Both stamps come from
 * CLOCK_MONOTONIC.
 *
 *   launch <timeout seconds> <program> [args...]
 */

#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: launch <timeout seconds> <program> [args...]\n");
    return 2;
  }
  int timeout = atoi(argv[1]);
  int fds[2];
  if (pipe(fds) != 0) return 1;
  long long start = now_ns();
  pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  close(fds[1]);
  alarm((unsigned)timeout);
  FILE *out = fdopen(fds[0], "r");
  char line[256];
  long long painted = -1;
  double page_ms = 0;
  while (fgets(line, sizeof line, out)) {
    if (sscanf(line, "first-paint %lld %lf", &painted, &page_ms) >= 1) break;
  }
  kill(-child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  if (painted < 0) {
    fprintf(stderr, "launch: %s never reported its first paint\n", argv[2]);
    return 1;
  }
  printf("%.1f %.1f\n", (painted - start) / 1e6, page_ms);
  return 0;
}
