#pragma once
// Files handed to the program from outside (its own command line, or a later
// launch that found this instance running), waiting for the page to open them.

#include <string>
#include <vector>

namespace plumeta::app {

// The host event that tells the page new files are waiting.
inline constexpr const char* kOpenFilesEvent = "plumeta://open-files";

class LaunchQueue {
 public:
  void push(std::vector<std::string> paths);
  // Every waiting path in arrival order; the queue is empty afterwards.
  std::vector<std::string> take();

 private:
  std::vector<std::string> waiting_;
};

LaunchQueue& launch_queue();

}  // namespace plumeta::app
