/*
 * Turns bridge calls into file-service reads and writes. Each command takes path, contents and,
 * for the "as" variants, an encoding name from the arguments, then calls read_file or write_file.
 * The optional error message becomes a failed Outcome; otherwise the success value is returned.
 * The plain commands fix UTF-8, while the others parse the name first and fail before any file
 * access when it is unknown.
 */
#include "files/file_commands.h"

#include "files/file_service.h"

namespace plumeta::files {

namespace {

bridge::Outcome read_in(std::string_view path, TextEncoding encoding) {
  FileContents result;
  if (auto failure = read_file(path, result, encoding)) {
    return bridge::Outcome::failure(std::move(*failure));
  }
  // An ordered object keeps "path" before "contents" in the reply.
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["path"] = std::move(result.path);
  value["contents"] = std::move(result.contents);
  return bridge::Outcome::success(std::move(value));
}

bridge::Outcome write_in(bridge::Context& context, std::string_view path, std::string_view contents,
                         TextEncoding encoding) {
  // A null file_ops falls back to the operating system's operations.
  FileOps& ops = context.file_ops != nullptr ? *context.file_ops : system_file_ops();
  if (auto failure = write_file(path, contents, ops, encoding)) {
    return bridge::Outcome::failure(std::move(*failure));
  }
  return bridge::Outcome::success(nullptr);
}

// For verb "leer", path "a.txt" and name "latin9" this gives "no se pudo leer a.txt: codificación
// desconocida: latin9".
std::string unknown_encoding(std::string_view verb, std::string_view path, std::string_view name) {
  return "no se pudo " + std::string(verb) + " " + std::string(path) +
         ": codificación desconocida: " + std::string(name);
}

}  // namespace

bridge::Outcome read_file_command(bridge::Context&, const bridge::Args& args) {
  return read_in(args["path"], TextEncoding::kUtf8);
}

bridge::Outcome write_file_command(bridge::Context& context, const bridge::Args& args) {
  return write_in(context, args["path"], args["contents"], TextEncoding::kUtf8);
}

bridge::Outcome read_file_as_command(bridge::Context&, const bridge::Args& args) {
  const auto encoding = parse_encoding(args["encoding"]);
  if (!encoding) return bridge::Outcome::failure(unknown_encoding("leer", args["path"], args["encoding"]));
  return read_in(args["path"], *encoding);
}

bridge::Outcome write_file_as_command(bridge::Context& context, const bridge::Args& args) {
  const auto encoding = parse_encoding(args["encoding"]);
  if (!encoding) {
    return bridge::Outcome::failure(unknown_encoding("escribir", args["path"], args["encoding"]));
  }
  return write_in(context, args["path"], args["contents"], *encoding);
}

}  // namespace plumeta::files
