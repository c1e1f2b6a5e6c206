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

// Raised by service handlers for a request they cannot carry out; its text
// is the failure message.
struct ServiceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bridge::Reply ok_reply(const nlohmann::json& value);
bridge::Reply failure_reply(std::string_view message);

// Argument readers for service operations; they throw ServiceError with the
// bridge's own wording when a key is missing or has the wrong type.
std::string require_string(std::string_view op, const nlohmann::json& args, const char* key);
std::optional<std::string> optional_string(std::string_view op, const nlohmann::json& args, const char* key);

class Dispatcher {
 public:
  explicit Dispatcher(CommandRunner run_command = app::run_command);

  void add_service(std::string name, ServiceHandler handler);

  // Handles one message posted by the page, {cmd, args}.
  void dispatch_message(const nlohmann::json& message, const Respond& respond) const;
  void dispatch(std::string_view cmd, const nlohmann::json& args, const Respond& respond) const;

 private:
  CommandRunner run_command_;
  std::map<std::string, ServiceHandler, std::less<>> services_;
};

}  // namespace plumeta::app
