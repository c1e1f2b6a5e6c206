#pragma once
// The host's commands: the table that gives each service's handlers their
// names and declared argument keys, and the runner that the dispatcher uses.

#include "bridge/bridge.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace plumeta::app {

// Every host command, in table order.
const std::vector<bridge::Command>& command_table();

// The program's services for its commands: the system's file operations,
// the drafts folder resolved on first use, and the watcher the platform sets.
bridge::Context& program_context();

// bridge::handle_command over command_table(), with `context` or the
// program's.
bridge::Reply run_command(bridge::Context& context, std::string_view name, const nlohmann::json& args);
bridge::Reply run_command(std::string_view name, const nlohmann::json& args);

}  // namespace plumeta::app
