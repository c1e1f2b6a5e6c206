#pragma once
// Word and OpenDocument export: the UI's HTML goes to a temporary file that
// an external converter turns into the requested format. The converter is
// the first found on the program search path of: "textutil" (macOS),
// pandoc (not for "doc"), LibreOffice ("soffice" or "libreoffice", headless).

#include <optional>
#include <string>
#include <string_view>
#include <chrono>

#include "bridge/command.h"

namespace plumeta::office {

// The `convert_to_office` command (arguments html, format, target): converts
// `html` to `format` ("doc", "docx" or "odt") at `target` and answers
// `target` as sent.
bridge::Outcome convert_to_office_command(bridge::Context& context, const bridge::Args& args);

// The conversion itself; safe to run on any thread.
bridge::Outcome convert_to_office(const std::string& html, const std::string& format, const std::string& target);

enum class ConverterKind { textutil, pandoc, libreoffice };

struct ConverterChoice {
  ConverterKind kind;
  std::string name;  // as searched for, and as messages name it
  std::string path;  // where it was found
};

// The converter used for `format`, or none when no candidate is installed.
std::optional<ConverterChoice> choose_converter(std::string_view format);

// An executable regular file named `name` in a folder of PATH, searched in order.
std::optional<std::string> find_program(std::string_view name);

// Task checkboxes of rendered HTML replaced by the characters ☐ and ☒, for
// converters that drop form controls.
std::string with_task_marks(std::string_view html);

// The document without the <title> element of its head: pandoc would write
// the title at the top of the document's text, where the author never put it.
std::string without_title(std::string_view html);

// The failure when no converter is found, naming what to install.
std::string no_converter_message(std::string_view format);

// What the converter said: the first line of its error output that is not
// blank, trimmed of Unicode white space; "{converter} no dio detalles" when none.
std::string converter_detail(std::string_view error_output, std::string_view converter = "textutil");

// "plumeta-export-{pid}-{nanos}.html" for the given moment.
std::string export_file_name(long pid, std::chrono::system_clock::time_point now);

}  // namespace plumeta::office
