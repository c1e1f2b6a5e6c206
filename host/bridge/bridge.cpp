/*
 * Dispatches one page request to a command of a given table and turns the result into a Reply. It
 * finds the command by name, checks that each declared key is present and holds a JSON string, and
 * collects views of those strings. It then calls the handler on the calling thread. Handler
 * outcomes and caught exceptions both pass through encode_reply, so the page always receives
 * compact JSON. invalid_type_reason and float_text word type mismatches as a typed JSON reader
 * does.
 */
#include "bridge/bridge.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace plumeta::bridge {
namespace {

template <typename Json>
std::string compact(const Json& value) {
  // Indent -1 gives single-line output with no added spaces; the replace handler turns invalid
  // UTF-8 into U+FFFD instead of throwing during dump.
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

// Going through encode_reply makes the message a quoted JSON string, as the page expects for
// failures.
Reply fail(std::string message) { return encode_reply(Outcome::failure(std::move(message))); }

// A float as a typed JSON reader prints it: shortest digits that read back to
// the same value, never in exponent form, with at least one decimal.
std::string float_text(double value) {
  // Fixed notation of a double can run to a few hundred characters (the largest double has 309
  // integer digits), so the buffer is sized well above that.
  char buffer[512];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text(buffer, result.ptr);
  // 5.0 prints "5" and becomes "5.0", while 1.5 is left alone. "inf" and "nan" contain letters
  // from the set, so they stay as printed.
  if (text.find_first_of(".ein") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string_view Args::operator[](std::string_view key) const {
  // Linear search over the declared keys. An undeclared key gives an empty view, which looks the
  // same as an empty string argument.
  const auto it = std::find(keys_.begin(), keys_.end(), key);
  // keys_ and values_ are parallel, since handle_command pushes one value for each declared key in
  // order.
  return it == keys_.end() ? std::string_view() : values_[it - keys_.begin()];
}

std::string invalid_type_reason(const nlohmann::json& value) {
  std::string unexpected;
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      unexpected = "null";
      break;
    case nlohmann::json::value_t::boolean:
      unexpected = value.get<bool>() ? "boolean `true`" : "boolean `false`";
      break;
    case nlohmann::json::value_t::number_integer:
      // Signed and unsigned integers are both worded "integer"; only the printed digits differ.
      unexpected = "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
      break;
    case nlohmann::json::value_t::number_unsigned:
      unexpected = "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
      break;
    case nlohmann::json::value_t::number_float:
      unexpected = "floating point `" + float_text(value.get<double>()) + "`";
      break;
    case nlohmann::json::value_t::array:
      unexpected = "sequence";
      break;
    case nlohmann::json::value_t::object:
      unexpected = "map";
      break;
    case nlohmann::json::value_t::binary:
      unexpected = "byte array";
      break;
    case nlohmann::json::value_t::string:
      // handle_command never reaches this case, because strings pass its check; compact quotes and
      // escapes the text.
      unexpected = "string " + compact(value);
      break;
  }
  return "invalid type: " + unexpected + ", expected a string";
}

Reply encode_reply(const Outcome& outcome) {
  // The value is ordered_json, so object members reach the page in insertion order.
  if (outcome.ok()) return Reply{true, compact(outcome.value())};
  return Reply{false, compact(nlohmann::json(outcome.message()))};
}

Reply handle_command(std::span<const Command> table, Context& context, std::string_view name,
                     const nlohmann::json& args) {
  const auto command = std::find_if(table.begin(), table.end(),
                                    [&](const Command& c) { return c.name == name; });
  // Names are compared exactly, and with duplicate names the first entry in the table wins.
  if (command == table.end()) return fail("Command " + std::string(name) + " not found");

  std::vector<std::string_view> values;
  values.reserve(command->keys.size());
  for (const std::string_view key : command->keys) {
    // When args is not an object, the first declared key is reported missing: keys {"id"} with
    // args null fails "command x missing required key id". A command that declares no keys still
    // runs.
    const auto found = args.is_object() ? args.find(std::string(key)) : args.end();
    if (!args.is_object() || found == args.end()) {
      return fail("command " + std::string(name) + " missing required key " + std::string(key));
    }
    if (!found->is_string()) {
      return fail("invalid args `" + std::string(key) + "` for command `" + std::string(name) +
                  "`: " + invalid_type_reason(*found));
    }
    // These views point into `args`, which outlives the handler because the handler runs
    // synchronously within this call.
    values.push_back(found->get_ref<const std::string&>());
  }

  try {
    const Outcome outcome = command->handler(context, Args(command->keys, values));
    return encode_reply(outcome);
  } catch (const std::bad_alloc&) {
    return fail(std::string(std::strerror(ENOMEM)) + " (os error " + std::to_string(ENOMEM) + ")");
  } catch (const std::exception& error) {
    // Only std::exception types are caught here; anything else propagates to the caller.
    return fail(error.what());
  }
}

}  // namespace plumeta::bridge
