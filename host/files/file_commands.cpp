#include "files/file_commands.h"

#include "files/file_service.h"

namespace plumeta::files {

bridge::Outcome read_file_command(bridge::Context&, const bridge::Args& args) {
  FileContents result;
  if (auto failure = read_file(args["path"], result)) {
    return bridge::Outcome::failure(std::move(*failure));
  }
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["path"] = std::move(result.path);
  value["contents"] = std::move(result.contents);
  return bridge::Outcome::success(std::move(value));
}

bridge::Outcome write_file_command(bridge::Context& context, const bridge::Args& args) {
  FileOps& ops = context.file_ops != nullptr ? *context.file_ops : system_file_ops();
  if (auto failure = write_file(args["path"], args["contents"], ops)) {
    return bridge::Outcome::failure(std::move(*failure));
  }
  return bridge::Outcome::success(nullptr);
}

}  // namespace plumeta::files
