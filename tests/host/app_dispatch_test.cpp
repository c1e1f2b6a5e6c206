/*
 * Tests for Dispatcher. Host commands reach the handler given to its constructor, and services
 * registered with add_service answer through their Respond callback. ACL refusals, unknown
 * operations, bad arguments and thrown exceptions each become one failed reply whose text is a
 * JSON string. Further tests cover how replies encode text that is not UTF-8, how parse_request
 * rejects deep nesting and lone surrogates, which operations acl_refusal lets through, and how
 * set_background defers slow commands while others answer at once.
 */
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
      // require_string reads "url" from the arguments; the refusal cases show the messages it
      // throws when the key is absent or is not a string.
      respond(ok_reply(require_string("opener:open_url", args, "url")));
    });
    dispatcher_.add_service("path:join", [](const json& args, Respond respond) {
      // An empty "paths" array makes at() throw, and the refusal cases expect that exception's
      // message to reach the page.
      respond(ok_reply(args.at("paths").at(0)));  // throws on anything unexpected
    });
  }

  bridge::Reply send(const json& message) {
    std::vector<bridge::Reply> replies;
    dispatcher_.dispatch_message(message, [&](bridge::Reply r) { replies.push_back(std::move(r)); });
    // Every message must get exactly one reply, refusals included. With none, a default reply is
    // returned, so later checks fail instead of reading past the end.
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
  // The arguments arrive exactly as sent, not wrapped in another shape.
  EXPECT_EQ(commands_[0].second, json({{"path", "a.md"}}));
}

TEST_F(Routing, MissingOrNullArgumentsBecomeAnEmptyObject) {
  // A message without "args" and one with null args both reach the handler with an empty object.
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
  // A registered service answers without going through the host handler.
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
  // The failure text is sent encoded as a JSON string, so comparing with json(text).dump() also
  // checks quoting and escaping.
  EXPECT_EQ(reply.json, json(GetParam().text).dump());
  EXPECT_TRUE(commands_.empty());
}

// "window:close" and "shell:execute" are refused by the ACL. "dialog:open" passes the ACL but has
// no service here, so it is not found. An array of arguments counts as missing the key, and any
// message that is not an object with a string "cmd" gets one fixed text.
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
  // The handler throws instead of returning, and the dispatcher must turn the exception into one
  // failed reply carrying its message.
  Dispatcher dispatcher([](std::string_view, const json&) -> bridge::Reply { throw std::runtime_error("boom"); });
  std::vector<bridge::Reply> replies;
  dispatcher.dispatch("read_file", json::object(), [&](bridge::Reply r) { replies.push_back(std::move(r)); });
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_EQ(replies[0].json, "\"boom\"");
}

// ---- Answers that could not be encoded --------------------------------------

struct DialogAnswerCase {
  const char* label;
  json answer;
  bool ok;
  std::string reply;
};

class DialogAnswers : public ::testing::TestWithParam<DialogAnswerCase> {};

TEST_P(DialogAnswers, ReachThePageAsPathNullOrRefusal) {
  const auto reply = dialog_reply(GetParam().answer);
  EXPECT_EQ(reply.ok, GetParam().ok);
  EXPECT_EQ(reply.json, GetParam().reply);
  // Whatever the answer, the reply text must parse as JSON.
  EXPECT_NO_THROW((void)json::parse(reply.json));
}

// A cancelled dialog gives null, and a valid UTF-8 path comes back quoted. A path with invalid
// bytes is refused with a message that shows the path with each bad sequence replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogAnswers,
    ::testing::Values(
        DialogAnswerCase{"cancelled", nullptr, true, "null"},
        DialogAnswerCase{"utf8_path", "/w/caf\xC3\xA9.md", true, "\"/w/caf\xC3\xA9.md\""},
        DialogAnswerCase{"latin1_name", "/w/caf\xE9.md", false,
                         "\"no se puede usar el archivo elegido: su nombre no es texto UTF-8 v\xC3\xA1lido "
                         "(/w/caf\xEF\xBF\xBD.md)\""},
        DialogAnswerCase{"bad_folder_and_name", "/\xFF/\xC3", false,
                         "\"no se puede usar el archivo elegido: su nombre no es texto UTF-8 v\xC3\xA1lido "
                         "(/\xEF\xBF\xBD/\xEF\xBF\xBD)\""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Replies, NeverThrowOnTextThatIsNotUtf8) {
  // ok_reply and failure_reply replace invalid bytes instead of throwing, as dumping such a string
  // directly would.
  EXPECT_EQ(ok_reply(json("a\xE9")).json, "\"a\xEF\xBF\xBD\"");
  EXPECT_EQ(failure_reply("no se pudo leer /a\xE9").json, "\"no se pudo leer /a\xEF\xBF\xBD\"");
  // A NUL stays in the message, escaped.
  EXPECT_EQ(failure_reply(std::string("a\0b", 3)).json, "\"a\\u0000b\"");
}

// ---- Requests that cannot be read -----------------------------------------

struct UnreadableCase {
  const char* label;
  std::string text;
  std::string message;  // "" when the request reads
};

class UnreadableRequests : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableRequests, SayWhatIsWrong) {
  // Starting from "previous" shows that parse_request always overwrites the message and clears it
  // when the request reads.
  std::string unreadable = "previous";
  const json message = parse_request(GetParam().text, unreadable);
  EXPECT_EQ(unreadable, GetParam().message);
  if (GetParam().message.empty()) EXPECT_TRUE(message.is_object());
}

std::string nested(std::size_t depth, std::string_view inner = "1") {
  // Builds a request whose "path" is `depth` nested arrays around `inner`; with the two enclosing
  // objects, the document is depth + 2 levels deep.
  return R"({"cmd":"read_file","args":{"path":)" + std::string(depth, '[') + std::string(inner) +
         std::string(depth, ']') + "}}";
}

// deep_but_allowed therefore reaches exactly kMaxRequestDepth levels and still reads. The brackets
// case puts thousands of '[' and an escaped quote inside one string, and neither may count as
// nesting or end the string. A surrogate pair reads, but either half alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableRequests,
    ::testing::Values(
        UnreadableCase{"plain", R"({"cmd":"read_file","args":{"path":"/a"}})", ""},
        UnreadableCase{"brackets_inside_strings_do_not_count", R"({"cmd":"x","args":{"p":")" + std::string(5000, '[') +
                                                                   R"(\"["}})", ""},
        UnreadableCase{"deep_but_allowed", nested(kMaxRequestDepth - 2), ""},
        UnreadableCase{"too_deep", nested(100000),
                       "solicitud no válida: tiene más de 512 niveles de anidamiento"},
        UnreadableCase{"lone_high_surrogate", R"({"cmd":"write_file","args":{"path":"/a","contents":"a\ud800b"}})",
                       "solicitud no válida: el texto contiene un carácter UTF-16 suelto (un sustituto sin su "
                       "pareja), que no se puede guardar como UTF-8"},
        UnreadableCase{"lone_low_surrogate", R"({"cmd":"write_file","args":{"contents":"\udc00"}})",
                       "solicitud no válida: el texto contiene un carácter UTF-16 suelto (un sustituto sin su "
                       "pareja), que no se puede guardar como UTF-8"},
        UnreadableCase{"paired_surrogates", R"({"cmd":"write_file","args":{"contents":"\ud83d\ude00"}})", ""},
        UnreadableCase{"not_json", "{cmd", "solicitud no válida: no es JSON (byte 2)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UnreadableRequests, WebViewFailuresAreNamed) {
  // unreadable_request_message maps the web view's error text to a message; an empty text gets the
  // generic one.
  EXPECT_EQ(unreadable_request_message("RangeError: Maximum call stack size exceeded."),
            "solicitud no válida: tiene demasiados niveles de anidamiento");
  EXPECT_EQ(unreadable_request_message("RangeError: Out of memory"),
            "solicitud no válida: es demasiado grande para pasarla al programa");
  EXPECT_EQ(unreadable_request_message(""), "solicitud no válida: el visor web no pudo convertirla a JSON");
}

TEST(Capability, ListsWhatThePageUses) {
  for (const char* op : {"dialog:open", "dialog:save", "dialog:message", "opener:open_url", "opener:open_path",
                         "opener:reveal_item", "path:temp_dir", "path:join", "event:listen", "event:unlisten",
                         "launch:take_paths", "window:close_answer", "spelling:set"}) {
    // Every operation the page uses must be allowed.
    EXPECT_EQ(acl_refusal(op), std::nullopt) << op;
  }
  for (const char* command : {"read_file", "write_file", "list_tree", "convert_to_office", "no_such_command"}) {
    // Names without a namespace, known or not, are not refused by the ACL check.
    EXPECT_EQ(acl_refusal(command), std::nullopt) << command;
  }
  // A namespaced name outside the allowed list is refused with the ACL message.
  EXPECT_EQ(acl_refusal("fs:read_file"), "Command fs:read_file not allowed by ACL");
}

}  // namespace
}  // namespace plumeta::app

namespace plumeta::app {
namespace {

// A background that keeps the work until the test runs it, as a worker
// thread would later.
struct HeldWork {
  // The work to run later, and where its reply goes.
  Work work;
  Respond respond;
};

TEST(BackgroundCommands, TheConversionAnswersWhenItsWorkEndsAndOthersAtOnce) {
  std::vector<std::string> ran;
  Dispatcher dispatcher([&](std::string_view name, const json& args) -> bridge::Reply {
    ran.emplace_back(name);
    if (args.contains("boom")) throw std::runtime_error("se rompió");
    return bridge::Reply{true, json(std::string(name)).dump()};
  });
  std::vector<HeldWork> held;
  // The background keeps each job instead of running it, so the test decides when conversions
  // finish.
  dispatcher.set_background([&](Work work, Respond respond) { held.push_back({std::move(work), std::move(respond)}); });
  std::vector<std::pair<std::string, bridge::Reply>> replies;
  auto to = [&](std::string tag) { return [&replies, tag](bridge::Reply r) { replies.emplace_back(tag, std::move(r)); }; };

  {
    // The arguments object goes away with the request; the work keeps its own copy.
    json args = {{"html", "<p>x</p>"}, {"format", "docx"}, {"target", "/o/a.docx"}};
    // The args object is destroyed at the end of this block, before the work runs, so the work
    // must hold its own copy.
    dispatcher.dispatch("convert_to_office", args, to("convert"));
  }
  dispatcher.dispatch("convert_to_office", json{{"boom", true}}, to("broken"));
  dispatcher.dispatch("get_recents", json::object(), to("recents"));
  ASSERT_EQ(held.size(), 2u);
  // Only get_recents ran during dispatch; both conversions were queued, including the one whose
  // arguments make the handler throw.
  EXPECT_EQ(ran, std::vector<std::string>{"get_recents"}) << "nothing converts on the dispatching thread";
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].first, "recents");

  // Running each job and passing its result to its Respond delivers the replies in queue order,
  // after the earlier "recents" reply.
  for (HeldWork& job : held) job.respond(job.work());
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[1].first, "convert");
  EXPECT_EQ(replies[1].second.json, "\"convert_to_office\"");
  EXPECT_EQ(replies[2].first, "broken");
  EXPECT_FALSE(replies[2].second.ok);
  // An exception thrown inside background work becomes a failed reply carrying its message, just
  // as it does on the dispatching thread.
  EXPECT_EQ(replies[2].second.json, "\"se rompió\"");
}

TEST(BackgroundCommands, RefusedRequestsNeverReachTheBackground) {
  Dispatcher dispatcher([](std::string_view, const json&) { return bridge::Reply{true, "null"}; });
  int handed = 0;
  dispatcher.set_background([&](Work, Respond) { ++handed; });
  std::vector<bridge::Reply> replies;
  dispatcher.dispatch("test:nothing", json::object(), [&](bridge::Reply r) { replies.push_back(std::move(r)); });
  // A refused request is answered once directly and is never handed to the background.
  EXPECT_EQ(handed, 0);
  EXPECT_EQ(replies.size(), 1u);
  // Of the names checked, only convert_to_office runs in the background.
  EXPECT_TRUE(runs_in_background("convert_to_office"));
  for (const char* quick : {"read_file", "write_file", "list_tree", "get_workspace", "set_workspace", "get_recents",
                            "push_recent"}) {
    EXPECT_FALSE(runs_in_background(quick)) << quick;
  }
}

}  // namespace
}  // namespace plumeta::app
