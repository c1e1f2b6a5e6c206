#pragma once
// The command bridge: the only way the web UI asks the host for work.

#include "bridge/command.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <string_view>

namespace plumeta::bridge {

// Outcome of one request. `json` is compact JSON: the success value when
// `ok`, otherwise one JSON string holding the failure message.
struct Reply {
  bool ok = false;
  std::string json;
};

// Runs the command of `table` named `name` with its arguments object,
// synchronously:
//  - a name not in `table` fails with "Command {name} not found";
//  - each declared key is read in declared order; the first one absent (or an
//    `args` that is not an object) fails with
//    "command {name} missing required key {key}", the first whose value is
//    not a JSON string with
//    "invalid args `{key}` for command `{name}`: {reason}"; the command then
//    does not run. Keys the command does not declare are ignored;
//  - otherwise the handler runs to completion on the calling thread, with
//    `context`.
Reply handle_command(std::span<const Command> table, Context& context, std::string_view name,
                     const nlohmann::json& args);

// The description of a value that is not a string, in the words of a typed
// JSON reader: "invalid type: integer `5`, expected a string",
// "invalid type: null, expected a string", "... boolean `true` ...",
// "... floating point `1.5` ...", "... sequence ...", "... map ...".
std::string invalid_type_reason(const nlohmann::json& value);

// A command's outcome as a reply: the success value, or the failure message
// as one JSON string, both as compact JSON (no spaces, no line breaks; text
// that is not UTF-8 is replaced by U+FFFD rather than dropped).
Reply encode_reply(const Outcome& outcome);

}  // namespace plumeta::bridge
