/*
 * Collects paths handed in from outside in arrival order, in one process-wide queue, until take
 * hands them all over at once.
 */
#include "app/launch.h"

#include <iterator>
#include <utility>

namespace plumeta::app {

void LaunchQueue::push(std::vector<std::string> paths) {
  waiting_.insert(waiting_.end(), std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
}

// A second take with no push in between returns an empty list.
std::vector<std::string> LaunchQueue::take() { return std::exchange(waiting_, {}); }

LaunchQueue& launch_queue() {
  static LaunchQueue queue;
  return queue;
}

}  // namespace plumeta::app
