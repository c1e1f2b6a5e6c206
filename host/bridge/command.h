#pragma once
// What a host command is: a name, the argument keys it declares (in order),
// and a handler that receives the program's services and those arguments as
// text and answers with a JSON value or a failure message. The bridge runs
// commands from a table it is given; the host's own table lives with the
// application (app/commands.h).

#include <nlohmann/json.hpp>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plumeta::files {
class FileOps;
class Trash;
}
namespace plumeta::drafts {
class DraftStore;
class Watcher;
class RootWatcher;
}
namespace plumeta::workspace {
class Searcher;
}

namespace plumeta::bridge {

// The services a command may use besides its arguments. Handlers reach them
// only through here: the program has one context (app::program_context()),
// a test builds its own.
struct Context {
  // What saves go through: the system's operations, or a test's faults.
  files::FileOps* file_ops = nullptr;
  // The drafts of this program, opened on the first drafts command (on the
  // folder `drafts_root` names, or drafts::drafts_root() when it is empty).
  std::shared_ptr<drafts::DraftStore> drafts;
  std::string drafts_root;
  // The platform's file monitors; without them nothing is watched.
  drafts::Watcher* watcher = nullptr;
  // The system's trash; without it nothing can be moved there.
  files::Trash* trash = nullptr;
  // The monitors of the workspace folder; without them the tree is not watched.
  drafts::RootWatcher* root_watcher = nullptr;
  // The workspace search's worker; without it nothing is searched.
  workspace::Searcher* searcher = nullptr;
};

// A command's answer: a JSON success value (objects keep the order in which
// their members were inserted), or a failure message.
class Outcome {
 public:
  static Outcome success(nlohmann::ordered_json value = nullptr) {
    return Outcome(true, std::move(value), {});
  }
  static Outcome failure(std::string message) {
    return Outcome(false, nullptr, std::move(message));
  }

  bool ok() const { return ok_; }
  const nlohmann::ordered_json& value() const { return value_; }
  const std::string& message() const { return message_; }

 private:
  Outcome(bool ok, nlohmann::ordered_json value, std::string message)
      : ok_(ok), value_(std::move(value)), message_(std::move(message)) {}
  bool ok_;
  nlohmann::ordered_json value_;
  std::string message_;
};

// The declared arguments of one request, already read and checked to be
// strings. The views point into the request's JSON and stay valid while the
// handler runs.
class Args {
 public:
  Args(std::span<const std::string_view> keys, std::span<const std::string_view> values)
      : keys_(keys), values_(values) {}

  // By position in the command's declared keys.
  std::string_view operator[](std::size_t index) const { return values_[index]; }
  // By key; the key must be one the command declares.
  std::string_view operator[](std::string_view key) const;
  std::size_t size() const { return values_.size(); }

 private:
  std::span<const std::string_view> keys_;
  std::span<const std::string_view> values_;
};

using Handler = Outcome (*)(Context& context, const Args& args);

struct Command {
  std::string_view name;
  std::vector<std::string_view> keys;  // declared argument keys, in order
  Handler handler;
};

}  // namespace plumeta::bridge
