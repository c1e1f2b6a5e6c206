/*
 * Keeps the page's listener registrations keyed by increasing ids and delivers events by running a
 * generated script through the runner the platform sets. emit does nothing until a runner is set
 * and some listener has the event's name. reset drops all listeners when the page goes away, and
 * one process-wide hub is reached through event_hub().
 */
#include "app/events.h"

#include <algorithm>

namespace plumeta::app {

void EventHub::set_runner(ScriptRunner runner) { runner_ = std::move(runner); }

std::uint64_t EventHub::listen(std::string event) {
  // Ids start at 1 and keep counting across reset, so an id from an earlier page never matches a
  // later listener. Several ids may share one event name, but emit runs the script once.
  auto id = next_id_++;
  listeners_.emplace(id, std::move(event));
  return id;
}

bool EventHub::unlisten(std::uint64_t id) { return listeners_.erase(id) > 0; }

void EventHub::reset() { listeners_.clear(); }

bool EventHub::has_listeners(std::string_view event) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& entry) { return entry.second == event; });
}

bool EventHub::emit(std::string_view event, const nlohmann::json& payload) {
  if (!runner_ || !has_listeners(event)) return false;
  runner_(dispatch_script(event, payload));
  return true;
}

std::string EventHub::dispatch_script(std::string_view event, const nlohmann::json& payload) {
  // ASCII-only JSON is a valid script literal whatever the payload holds.
  const auto name = nlohmann::json(std::string(event)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  const auto data = payload.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  // The guard makes the script do nothing when the page has not defined the events global.
  return "window.__PLUMETA_EVENTS__&&window.__PLUMETA_EVENTS__.dispatch(" + name + "," + data + ");";
}

EventHub& event_hub() {
  static EventHub hub;
  return hub;
}

void emit(std::string_view event, const nlohmann::json& payload) { event_hub().emit(event, payload); }

}  // namespace plumeta::app
