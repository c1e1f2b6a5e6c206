#include "app/close_guard.h"

#include <string>
#include <utility>

#include "app/dispatch.h"

namespace plumeta::app {

CloseGuard::CloseGuard(Actions actions) : actions_(std::move(actions)) {}

bool CloseGuard::on_close_requested() {
  if (state_ == State::Closing) return true;
  if (page_gone_ || !actions_.ask()) {
    if (state_ == State::Waiting) actions_.stop_wait();
    state_ = State::Closing;
    return true;
  }
  // A repeated request while waiting keeps the first deadline.
  if (state_ != State::Waiting) actions_.start_wait(kCloseAnswerWaitMs);
  state_ = State::Waiting;
  return false;
}

void CloseGuard::on_answer(bool close) {
  // An answer counts only while a request is open.
  if (state_ != State::Waiting && state_ != State::Kept) return;
  if (close) {
    close_now();
    return;
  }
  if (state_ == State::Waiting) actions_.stop_wait();
  state_ = State::Kept;
}

void CloseGuard::on_timeout() {
  if (state_ != State::Waiting) return;
  // The wait has ended by itself: nothing to stop.
  state_ = State::Closing;
  actions_.close();
}

void CloseGuard::on_page_gone() {
  page_gone_ = true;
  // Nothing can be saved from a page that is not there.
  if (state_ == State::Waiting) close_now();
}

void CloseGuard::on_page_loaded() {
  page_gone_ = false;
  // A request put to the page that went away has no one to answer it.
  if (state_ == State::Kept) state_ = State::Idle;
}

void CloseGuard::close_now() {
  if (state_ == State::Waiting) actions_.stop_wait();
  state_ = State::Closing;
  actions_.close();
}

bool read_close_answer(const nlohmann::json& args) {
  const std::string op(kCloseAnswerOperation);
  if (!args.is_object() || !args.contains("close")) throw ServiceError("command " + op + " missing required key close");
  const auto& value = args["close"];
  if (!value.is_boolean()) {
    throw ServiceError("invalid args `close` for command `" + op + "`: invalid type: " + value.type_name() +
                       ", expected a boolean");
  }
  return value.get<bool>();
}

}  // namespace plumeta::app
