#include "app/dispatch.h"

#include "app/capability.h"

namespace plumeta::app {

bridge::Reply ok_reply(const nlohmann::json& value) { return {true, value.dump()}; }

bridge::Reply failure_reply(std::string_view message) {
  return {false, nlohmann::json(std::string(message)).dump()};
}

namespace {

const nlohmann::json* member(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

[[noreturn]] void wrong_type(std::string_view op, const char* key, const nlohmann::json& value) {
  throw ServiceError("invalid args `" + std::string(key) + "` for command `" + std::string(op) +
                     "`: invalid type: " + value.type_name() + ", expected a string");
}

}  // namespace

std::string require_string(std::string_view op, const nlohmann::json& args, const char* key) {
  const auto* value = member(args, key);
  if (!value) throw ServiceError("command " + std::string(op) + " missing required key " + key);
  if (!value->is_string()) wrong_type(op, key, *value);
  return value->get<std::string>();
}

std::optional<std::string> optional_string(std::string_view op, const nlohmann::json& args, const char* key) {
  const auto* value = member(args, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) wrong_type(op, key, *value);
  return value->get<std::string>();
}

Dispatcher::Dispatcher(CommandRunner run_command) : run_command_(std::move(run_command)) {}

void Dispatcher::add_service(std::string name, ServiceHandler handler) {
  services_[std::move(name)] = std::move(handler);
}

void Dispatcher::dispatch_message(const nlohmann::json& message, const Respond& respond) const {
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    respond(failure_reply("invalid request: expected an object with a string `cmd`"));
    return;
  }
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  auto args = message.find("args");
  const nlohmann::json& arguments = (args == message.end() || args->is_null()) ? kNoArgs : *args;
  dispatch(message["cmd"].get_ref<const std::string&>(), arguments, respond);
}

void Dispatcher::dispatch(std::string_view cmd, const nlohmann::json& args, const Respond& respond) const {
  if (auto refusal = acl_refusal(cmd)) {
    respond(failure_reply(*refusal));
    return;
  }
  // A request that fails in an unexpected way must still end as a failure
  // message: an exception escaping into the toolkit would end the program
  // and lose every open document.
  if (!is_service_operation(cmd)) {
    bridge::Reply reply;
    try {
      reply = run_command_(cmd, args);
    } catch (const std::exception& e) {
      reply = failure_reply(e.what());
    }
    respond(std::move(reply));
    return;
  }
  auto it = services_.find(cmd);
  if (it == services_.end()) {
    respond(failure_reply("Command " + std::string(cmd) + " not found"));
    return;
  }
  try {
    it->second(args, respond);
  } catch (const std::exception& e) {
    respond(failure_reply(e.what()));
  }
}

}  // namespace plumeta::app
