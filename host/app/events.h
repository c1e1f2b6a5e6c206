#pragma once
// The host-to-UI event channel. The page's client module registers listeners
// by event name (through "event:listen"); the host delivers an event by
// running a short script in the page. Events nobody listens to are dropped.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace plumeta::app {

class EventHub {
 public:
  // Runs a script in the page's main frame.
  using ScriptRunner = std::function<void(const std::string& script)>;

  void set_runner(ScriptRunner runner);
  std::uint64_t listen(std::string event);
  bool unlisten(std::uint64_t id);
  // The page went away (reload, new document): its listeners with it.
  void reset();
  bool has_listeners(std::string_view event) const;
  // Delivers the event; false when nobody listens or there is no page.
  bool emit(std::string_view event, const nlohmann::json& payload);

  static std::string dispatch_script(std::string_view event, const nlohmann::json& payload);

 private:
  ScriptRunner runner_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::string> listeners_;
};

// The application's one event channel.
EventHub& event_hub();

// Emits a host event to every listener in the UI; failures are dropped.
void emit(std::string_view event, const nlohmann::json& payload);

}  // namespace plumeta::app
