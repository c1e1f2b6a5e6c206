#pragma once
// Word and OpenDocument export: the UI's HTML goes to a temporary file that
// the external converter "textutil" turns into the requested format.

#include <string>
#include <string_view>
#include <chrono>

#include "bridge/command.h"

namespace plumeta::office {

// The `convert_to_office` command (arguments html, format, target): converts
// `html` to `format` ("doc", "docx" or "odt") at `target` and answers
// `target` as sent.
bridge::Outcome convert_to_office_command(const bridge::Args& args);

// What the converter said: the first line of its error output that is not
// blank, trimmed of Unicode white space; "textutil no dio detalles" when none.
std::string converter_detail(std::string_view error_output);

// "plumeta-export-{pid}-{nanos}.html" for the given moment.
std::string export_file_name(long pid, std::chrono::system_clock::time_point now);

}  // namespace plumeta::office
