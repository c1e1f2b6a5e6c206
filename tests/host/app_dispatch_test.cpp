#include <gtest/gtest.h>

#include <vector>

#include "app/capability.h"
#include "app/dispatch.h"

namespace plumeta::app {
namespace {

using nlohmann::json;

// Routes requests with a stand-in for the host commands and two services;
// records what ran and what was answered.
class Routing : public ::testing::Test {
 protected:
  Routing()
      : dispatcher_([this](std::string_view name, const json& args) {
          commands_.push_back({std::string(name), args});
          return bridge::Reply{true, "\"ran\""};
        }) {
    dispatcher_.add_service("path:temp_dir", [](const json&, Respond respond) { respond(ok_reply("/tmp")); });
    dispatcher_.add_service("opener:open_url", [](const json& args, Respond respond) {
      respond(ok_reply(require_string("opener:open_url", args, "url")));
    });
    dispatcher_.add_service("path:join", [](const json& args, Respond respond) {
      respond(ok_reply(args.at("paths").at(0)));  // throws on anything unexpected
    });
  }

  bridge::Reply send(const json& message) {
    std::vector<bridge::Reply> replies;
    dispatcher_.dispatch_message(message, [&](bridge::Reply r) { replies.push_back(std::move(r)); });
    EXPECT_EQ(replies.size(), 1u) << message.dump();
    return replies.empty() ? bridge::Reply{} : replies.front();
  }

  std::vector<std::pair<std::string, json>> commands_;
  Dispatcher dispatcher_;
};

TEST_F(Routing, HostCommandsGoToTheBridgeWithTheirArguments) {
  auto reply = send({{"cmd", "read_file"}, {"args", {{"path", "a.md"}}}});
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json, "\"ran\"");
  ASSERT_EQ(commands_.size(), 1u);
  EXPECT_EQ(commands_[0].first, "read_file");
  EXPECT_EQ(commands_[0].second, json({{"path", "a.md"}}));
}

TEST_F(Routing, MissingOrNullArgumentsBecomeAnEmptyObject) {
  send({{"cmd", "get_recents"}});
  send({{"cmd", "get_recents"}, {"args", nullptr}});
  ASSERT_EQ(commands_.size(), 2u);
  EXPECT_EQ(commands_[0].second, json::object());
  EXPECT_EQ(commands_[1].second, json::object());
}

TEST_F(Routing, ServiceOperationsAnswerThemselves) {
  auto reply = send({{"cmd", "path:temp_dir"}, {"args", json::object()}});
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json, "\"/tmp\"");
  EXPECT_TRUE(commands_.empty());
}

struct Refusal {
  json message;
  std::string text;
};

class RefusedRequests : public Routing, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedRequests, FailWithOneMessageAndRunNothing) {
  auto reply = send(GetParam().message);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json, json(GetParam().text).dump());
  EXPECT_TRUE(commands_.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequests,
    ::testing::Values(
        Refusal{{{"cmd", "window:close"}, {"args", json::object()}}, "Command window:close not allowed by ACL"},
        Refusal{{{"cmd", "shell:execute"}, {"args", {{"program", "sh"}}}}, "Command shell:execute not allowed by ACL"},
        Refusal{{{"cmd", "dialog:open"}, {"args", json::object()}}, "Command dialog:open not found"},
        Refusal{{{"cmd", "opener:open_url"}, {"args", json::object()}},
                "command opener:open_url missing required key url"},
        Refusal{{{"cmd", "opener:open_url"}, {"args", {{"url", 3}}}},
                "invalid args `url` for command `opener:open_url`: invalid type: number, expected a string"},
        Refusal{{{"cmd", "opener:open_url"}, {"args", json::array({"https://a"})}},
                "command opener:open_url missing required key url"},
        Refusal{{{"cmd", "path:join"}, {"args", {{"paths", json::array()}}}},
                "[json.exception.out_of_range.401] array index 0 is out of range"},
        Refusal{{{"args", json::object()}}, "invalid request: expected an object with a string `cmd`"},
        Refusal{{{"cmd", 5}}, "invalid request: expected an object with a string `cmd`"},
        Refusal{json::array({"read_file"}), "invalid request: expected an object with a string `cmd`"}));

TEST(RoutingFailures, ACommandThatThrowsFailsWithItsMessage) {
  Dispatcher dispatcher([](std::string_view, const json&) -> bridge::Reply { throw std::runtime_error("boom"); });
  std::vector<bridge::Reply> replies;
  dispatcher.dispatch("read_file", json::object(), [&](bridge::Reply r) { replies.push_back(std::move(r)); });
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(replies[0].json, "\"boom\"");
}

TEST(Capability, ListsWhatThePageUses) {
  for (const char* op : {"dialog:open", "dialog:save", "dialog:message", "opener:open_url", "opener:open_path",
                         "opener:reveal_item", "path:temp_dir", "path:join", "event:listen", "event:unlisten",
                         "launch:take_paths", "window:close_answer"}) {
    EXPECT_EQ(acl_refusal(op), std::nullopt) << op;
  }
  for (const char* command : {"read_file", "write_file", "list_tree", "convert_to_office", "no_such_command"}) {
    EXPECT_EQ(acl_refusal(command), std::nullopt) << command;
  }
  EXPECT_EQ(acl_refusal("fs:read_file"), "Command fs:read_file not allowed by ACL");
}

}  // namespace
}  // namespace plumeta::app
