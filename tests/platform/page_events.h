#pragma once
// The events one kind of host event delivers to the page, as their payloads,
// for the watcher tests: the page's script runner is replaced while it lives.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/events.h"

namespace plumeta::test {

struct PageEvents {
  std::vector<nlohmann::json> seen;
  explicit PageEvents(std::string_view event) {
    app::event_hub().set_runner([this](const std::string& script) {
      // The script carries the payload as JSON after the event's name.
      const auto at = script.find(",{", script.find("dispatch(")) + 1;
      const auto end = script.rfind('}');
      seen.push_back(nlohmann::json::parse(script.substr(at, end - at + 1)));
    });
    listener = app::event_hub().listen(std::string(event));
  }
  ~PageEvents() {
    app::event_hub().unlisten(listener);
    app::event_hub().set_runner(nullptr);
  }
  PageEvents(const PageEvents&) = delete;
  PageEvents& operator=(const PageEvents&) = delete;
  // Runs the main loop for `ms` milliseconds, or until `count` events came.
  void pump(int ms, std::size_t count = SIZE_MAX) {
    const gint64 end = g_get_monotonic_time() + gint64{ms} * 1000;
    while (g_get_monotonic_time() < end && seen.size() < count) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
  }
  std::uint64_t listener = 0;
};

}  // namespace plumeta::test
