/*
 * Turns each page request into a bridge::Reply. parse_request screens the raw JSON text,
 * dispatch_message takes out `cmd` and `args`, and dispatch applies the capability refusal before
 * choosing between the host command runner and a registered service handler. Host commands named
 * by runs_in_background go to the Background callback when one is set; otherwise they run inline.
 * Exceptions from runners and handlers are caught and become failure replies. The reply builders
 * and argument readers are shared with service handlers, so their replies and errors have one
 * shape.
 */
#include "app/dispatch.h"

#include "app/capability.h"
#include "files/file_service.h"

namespace plumeta::app {
namespace {

std::string compact(const nlohmann::json& value) {
  // Indent -1 gives compact text, and ensure_ascii false keeps non-ASCII as UTF-8. The replace
  // handler writes U+FFFD for invalid UTF-8 instead of throwing, which is why these builders never
  // throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bridge::Reply ok_reply(const nlohmann::json& value) { return {true, compact(value)}; }

bridge::Reply failure_reply(std::string_view message) {
  // The message is sent as a JSON string, so the page receives failure text quoted: a failure of
  // `x` is sent as "x".
  return {false, compact(nlohmann::json(std::string(message)))};
}

bridge::Reply dialog_reply(const nlohmann::json& answer) {
  // Only string answers are checked. A null answer for a cancelled dialog goes through ok_reply
  // unchanged.
  if (answer.is_string() && !files::is_valid_utf8(answer.get_ref<const std::string&>())) {
    // The message itself is encoded with U+FFFD in place of the bad bytes.
    return failure_reply("no se puede usar el archivo elegido: su nombre no es texto UTF-8 válido (" +
                         answer.get<std::string>() + ")");
  }
  return ok_reply(answer);
}

namespace {

const nlohmann::json* member(const nlohmann::json& args, const char* key) {
  // Args that are not an object, such as an array or a number, read as if every key were missing.
  // The readers then report a missing key, not a wrong type.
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
  // A required key that is present but null fails as a wrong type, with type_name "null". It does
  // not fail as missing.
  if (!value) throw ServiceError("command " + std::string(op) + " missing required key " + key);
  if (!value->is_string()) wrong_type(op, key, *value);
  return value->get<std::string>();
}

std::optional<std::string> optional_string(std::string_view op, const nlohmann::json& args, const char* key) {
  const auto* value = member(args, key);
  // For optional keys, null and absence mean the same thing.
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) wrong_type(op, key, *value);
  return value->get<std::string>();
}

namespace {

// Nesting depth of JSON text, outside strings; stops counting past `limit`.
std::size_t nesting_depth(std::string_view text, std::size_t limit) {
  // Brackets inside strings are skipped, so `[{"a":"]"}]` reaches a depth of 2. Closers that would
  // go below zero are ignored.
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') {
      // deepest is updated and compared with limit only when a new maximum is reached. With limit
      // 512, the 513th open bracket returns 513 at once without reading the rest.
      if (++depth > deepest && (deepest = depth) > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

nlohmann::json parse_request(std::string_view text, std::string& unreadable) {
  unreadable.clear();
  // The depth check runs before parsing. Text nested 512 levels deep is parsed, and 513 levels is
  // refused.
  if (nesting_depth(text, kMaxRequestDepth) > kMaxRequestDepth) {
    unreadable = "solicitud no válida: tiene más de " + std::to_string(kMaxRequestDepth) +
                 " niveles de anidamiento";
    return nullptr;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    const std::string what = error.what();
    // A parse error whose text mentions a surrogate gets its own message. Any other parse error
    // reports the byte offset where parsing stopped.
    if (what.find("surrogate") != std::string::npos) {
      unreadable =
          "solicitud no válida: el texto contiene un carácter UTF-16 suelto (un sustituto sin su pareja), "
          "que no se puede guardar como UTF-8";
    } else {
      unreadable = "solicitud no válida: no es JSON (byte " + std::to_string(error.byte) + ")";
    }
  } catch (const std::exception&) {
    unreadable = "solicitud no válida: no se pudo leer";
  }
  return nullptr;
}

std::string unreadable_request_message(std::string_view exception) {
  const auto has = [&](std::string_view word) { return exception.find(word) != std::string_view::npos; };
  // The tests run in order, so an exception text containing "call stack" gets the nesting message
  // even if it also mentions memory.
  if (has("call stack") || has("recursion")) {
    return "solicitud no válida: tiene demasiados niveles de anidamiento";
  }
  if (has("memory") || has("too long") || has("length") || has("Out of")) {
    return "solicitud no válida: es demasiado grande para pasarla al programa";
  }
  // An empty exception text gives the message with no parenthesised detail.
  return "solicitud no válida: el visor web no pudo convertirla a JSON" +
         (exception.empty() ? std::string() : " (" + std::string(exception) + ")");
}

// Only this one command name is sent to the background.
bool runs_in_background(std::string_view cmd) { return cmd == "convert_to_office"; }

Dispatcher::Dispatcher(CommandRunner run_command) : run_command_(std::move(run_command)) {}

void Dispatcher::set_background(Background background) { background_ = std::move(background); }

void Dispatcher::add_service(std::string name, ServiceHandler handler) {
  services_[std::move(name)] = std::move(handler);
}

void Dispatcher::dispatch_message(const nlohmann::json& message, const Respond& respond) const {
  // A message that is not an object, or has no string `cmd`, gets one failure reply and reaches no
  // handler.
  if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    respond(failure_reply("invalid request: expected an object with a string `cmd`"));
    return;
  }
  // Missing or null args become an empty object, so runners and handlers always receive an object.
  // The static lifetime keeps the reference valid.
  static const nlohmann::json kNoArgs = nlohmann::json::object();
  auto args = message.find("args");
  const nlohmann::json& arguments = (args == message.end() || args->is_null()) ? kNoArgs : *args;
  dispatch(message["cmd"].get_ref<const std::string&>(), arguments, respond);
}

void Dispatcher::dispatch(std::string_view cmd, const nlohmann::json& args, const Respond& respond) const {
  // The capability check comes first, so a refused command reaches neither the command runner nor
  // any service.
  if (auto refusal = acl_refusal(cmd)) {
    respond(failure_reply(*refusal));
    return;
  }
  // A request that fails in an unexpected way must still end as a failure
  // message: an exception escaping into the toolkit would end the program
  // and lose every open document.
  if (!is_service_operation(cmd)) {
    const auto run = [](const CommandRunner& runner, std::string_view name, const nlohmann::json& arguments) {
      try {
        return runner(name, arguments);
      } catch (const std::exception& e) {
        return failure_reply(e.what());
      }
    };
    if (background_ && runs_in_background(cmd)) {
      // The work owns copies of what it reads: it outlives this request's message.
      background_([run, runner = run_command_, name = std::string(cmd), arguments = args]() {
        return run(runner, name, arguments);
      }, respond);
    } else {
      respond(run(run_command_, cmd, args));
    }
    return;
  }
  // services_ uses std::less<>, so a string_view key is looked up without building a std::string.
  auto it = services_.find(cmd);
  if (it == services_.end()) {
    respond(failure_reply("Command " + std::string(cmd) + " not found"));
    return;
  }
  try {
    // The handler may call respond later. Only exceptions thrown during this call are turned into
    // a failure reply here.
    it->second(args, respond);
  } catch (const std::exception& e) {
    respond(failure_reply(e.what()));
  }
}

}  // namespace plumeta::app
