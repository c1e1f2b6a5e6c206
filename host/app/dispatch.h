#pragma once
// Routes one request from the page: the capability first, then either a host
// command (through the command bridge) or a platform service operation.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "bridge/bridge.h"

namespace plumeta::app {

// Delivers the reply of one request; may be called later (dialogs answer
// after the user has chosen), but exactly once.
using Respond = std::function<void(bridge::Reply)>;
using ServiceHandler = std::function<void(const nlohmann::json& args, Respond respond)>;
using CommandRunner = std::function<bridge::Reply(std::string_view, const nlohmann::json&)>;
using Work = std::function<bridge::Reply()>;
// Runs `work` away from the event loop's thread and then calls `respond`
// with its reply back on that thread, exactly once.
using Background = std::function<void(Work work, Respond respond)>;

// Host commands that may take seconds (an external converter) and so run in
// the background when the dispatcher has one.
bool runs_in_background(std::string_view cmd);

// Raised by service handlers for a request they cannot carry out; its text
// is the failure message.
struct ServiceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Compact JSON replies. They never throw: text that is not UTF-8 is written
// with U+FFFD in place of the bad bytes.
bridge::Reply ok_reply(const nlohmann::json& value);
bridge::Reply failure_reply(std::string_view message);

// The answer of a file dialog: the chosen path, or null when it was
// cancelled. A path whose bytes are not UTF-8 cannot reach the page as text
// and is refused with a message that shows it with U+FFFD in the bad places.
bridge::Reply dialog_reply(const nlohmann::json& answer);

// Argument readers for service operations; they throw ServiceError with the
// bridge's own wording when a key is missing or has the wrong type.
std::string require_string(std::string_view op, const nlohmann::json& args, const char* key);
std::optional<std::string> optional_string(std::string_view op, const nlohmann::json& args, const char* key);

// The answer of a request that was dropped before anything answered it.
inline constexpr std::string_view kDroppedRequestMessage = "la solicitud se perdió sin respuesta";

// Reads the JSON text of one request from the page. When it cannot be read,
// answers null and puts in `unreadable` a Spanish message that says why: a
// lone UTF-16 surrogate in a text, nesting deeper than kMaxRequestDepth,
// or text that is not JSON.
inline constexpr std::size_t kMaxRequestDepth = 512;
nlohmann::json parse_request(std::string_view text, std::string& unreadable);

// The message for a request that the web view could not turn into JSON
// text, from the script exception it raised ("" when there was none): too
// large (out of memory, string too long), too deeply nested (call stack
// exhausted), or otherwise unreadable.
std::string unreadable_request_message(std::string_view exception);

class Dispatcher {
 public:
  // By default host commands run with the program's context.
  explicit Dispatcher(CommandRunner run_command = [](std::string_view name, const nlohmann::json& args) {
    return app::run_command(name, args);
  });

  void add_service(std::string name, ServiceHandler handler);

  // Without one, every command runs to completion inside dispatch().
  void set_background(Background background);

  // Handles one message posted by the page, {cmd, args}.
  void dispatch_message(const nlohmann::json& message, const Respond& respond) const;
  void dispatch(std::string_view cmd, const nlohmann::json& args, const Respond& respond) const;

 private:
  CommandRunner run_command_;
  Background background_;
  std::map<std::string, ServiceHandler, std::less<>> services_;
};

}  // namespace plumeta::app
