#pragma once
// The `read_file` and `write_file` commands as the bridge calls them.

#include "bridge/command.h"

namespace plumeta::files {

// Args: path. Success: {"path": as sent, "contents": the text}.
bridge::Outcome read_file_command(bridge::Context& context, const bridge::Args& args);

// Args: path, contents. Success: null. Writes through context.file_ops.
bridge::Outcome write_file_command(bridge::Context& context, const bridge::Args& args);

// As read_file and write_file, in the text encoding named by the argument
// `encoding`: "utf-8" or "windows-1252".
bridge::Outcome read_file_as_command(bridge::Context& context, const bridge::Args& args);
bridge::Outcome write_file_as_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::files
