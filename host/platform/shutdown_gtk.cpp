// The end of the program: WebKit's helper processes get the time to write
// what they hold before this process ends.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// Whether a child process of this one runs the program `name` (as the
// kernel shortens it: at most 15 characters).
bool has_child_process(std::string_view name) {
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    const auto open = line.find('(');
    if (open == std::string::npos || open > close) continue;
    const std::string_view comm(line.data() + open + 1, close - open - 1);
    if (comm == name && std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self &&
        state != 'Z') {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

}  // namespace

// The window is gone. WebKit's network process ends once the web view and its
// context are released, and writes the page's local storage to disk as it
// ends. Wait for that (for a bounded time) so that a preference changed just
// before closing is not lost with this process. The web process may linger a
// few seconds more; it holds nothing to keep.
void finish_helper_processes(Shell& shell) {
  if (shell.view) {
    g_object_unref(shell.view);
    shell.view = nullptr;
  }
  if (shell.content_manager) {
    g_object_unref(shell.content_manager);
    shell.content_manager = nullptr;
  }
  if (shell.context) {
    g_object_unref(shell.context);
    shell.context = nullptr;
  }
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (has_child_process("WebKitNetworkPr") && g_get_monotonic_time() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20 * 1000);
  }
}

}  // namespace plumeta::platform
