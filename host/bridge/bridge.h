#pragma once
// The command bridge: the only way the web UI asks the host for work.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace plumeta::bridge {

// Outcome of one request. `json` is compact JSON: the success value when
// `ok`, otherwise one JSON string holding the failure message.
struct Reply {
  bool ok = false;
  std::string json;
};

// Runs one host command by name with its arguments object, synchronously.
Reply handle_command(std::string_view name, const nlohmann::json& args);

}  // namespace plumeta::bridge
