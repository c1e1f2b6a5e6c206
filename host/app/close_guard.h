#pragma once
// Whether the window may close now. A close request (the window manager's
// close button) is first put to the page as the host event
// "plumeta://close-requested"; the page answers through the service operation
// "window:close_answer" with {"close": true} (close now) or {"close": false}
// (keep the window: the user is being asked, and a later answer may still
// close it). A page that cannot answer, because nobody listens, its web
// process has gone, or no answer came within the wait, does not hold the
// window: it closes as it always did.

#include <nlohmann/json.hpp>

#include <functional>
#include <string_view>

namespace plumeta::app {

inline constexpr std::string_view kCloseRequestedEvent = "plumeta://close-requested";
inline constexpr std::string_view kCloseAnswerOperation = "window:close_answer";
// How long the page has to answer a close request.
inline constexpr unsigned kCloseAnswerWaitMs = 3000;

class CloseGuard {
 public:
  struct Actions {
    // Sends the question to the page; false when nobody listens.
    std::function<bool()> ask;
    // Closes the window for good.
    std::function<void()> close;
    // Starts (or restarts) the wait for an answer; `on_timeout` runs when it ends.
    std::function<void(unsigned ms)> start_wait;
    std::function<void()> stop_wait;
  };

  explicit CloseGuard(Actions actions);

  // The window is asked to close; true when it may close at once.
  bool on_close_requested();
  // The page's answer.
  void on_answer(bool close);
  // The wait for an answer ended without one.
  void on_timeout();
  // The page's web process ended.
  void on_page_gone();
  // A new page is loading; it will answer once it listens.
  void on_page_loaded();

  bool closing() const { return state_ == State::Closing; }

 private:
  enum class State { Idle, Waiting, Kept, Closing };
  void close_now();

  Actions actions_;
  State state_ = State::Idle;
  bool page_gone_ = false;
};

// Reads the `close` argument of "window:close_answer"; throws ServiceError
// with the bridge's wording when it is missing or not a boolean.
bool read_close_answer(const nlohmann::json& args);

}  // namespace plumeta::app
