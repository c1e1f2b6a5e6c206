// The command bridge: lookup, argument reading in declared order, the three
// bridge messages, and compact replies.

#include "app/commands.h"
#include "bridge/bridge.h"
#include "files/file_ops.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

using nlohmann::json;
using plumeta::app::command_table;
using plumeta::bridge::Reply;
// Calls run_command without a context argument; the fault test below passes its own Context.
Reply handle_command(std::string_view name, const json& args) { return plumeta::app::run_command(name, args); }
using plumeta::test::TempDir;

// A request's expected reply: `ok` and the exact JSON text.
struct MessageCase {
  // Also used as the test name, so it must be a valid identifier.
  const char* label;
  std::string command;
  json args;
  bool ok;
  // The exact JSON text expected, compared byte for byte, so spacing and escapes matter.
  std::string reply;
};

// Lets gtest print a case by its label instead of dumping the struct's raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.label; }

// JSON-encodes a message as one string literal, the shape every failure reply takes here.
std::string quoted(const std::string& message) { return json(message).dump(); }

// ---- Messages the bridge gives before any command runs ---------------------

class BridgeMessages : public testing::TestWithParam<MessageCase> {};

TEST_P(BridgeMessages, ReplyIsExact) {
  const MessageCase& c = GetParam();
  const Reply reply = handle_command(c.command, c.args);
  EXPECT_EQ(reply.ok, c.ok);
  EXPECT_EQ(reply.json, c.reply);
}

// A path under a folder that does not exist, so that a case that wrongly ran
// its command could not write anywhere.
const std::string kNowhere = "/nonexistent-plumeta-folder/nota.md";

// Lookup matches the name exactly: differences in case, separators or a leading space all miss.
// The name is echoed untouched, so the leading space gives two spaces. The whole message is then
// JSON-escaped: quote and backslash are escaped while ñ stays raw UTF-8.
INSTANTIATE_TEST_SUITE_P(
    UnknownCommand, BridgeMessages,
    testing::Values(
        MessageCase{"plain", "nope", json::object(), false, R"("Command nope not found")"},
        MessageCase{"case_differs", "READ_FILE", {{"path", kNowhere}}, false,
                    R"("Command READ_FILE not found")"},
        MessageCase{"camel_case", "readFile", {{"path", kNowhere}}, false,
                    R"("Command readFile not found")"},
        MessageCase{"dash", "read-file", {{"path", kNowhere}}, false,
                    R"("Command read-file not found")"},
        MessageCase{"leading_space", " read_file", {{"path", kNowhere}}, false,
                    R"("Command  read_file not found")"},
        MessageCase{"empty_name", "", json::object(), false, R"("Command  not found")"},
        MessageCase{"quote_in_name", "a\"b\\c", json::object(), false,
                    R"("Command a\"b\\c not found")"},
        MessageCase{"non_ascii_name", "leer_ñ", json::object(), false,
                    "\"Command leer_ñ not found\""}),
    [](const auto& info) { return std::string(info.param.label); });

// When args is not an object, as with null, an array or a string, the first declared key is
// reported missing. Key names are case-sensitive, and for write_file, path is checked before
// contents is even looked at.
INSTANTIATE_TEST_SUITE_P(
    MissingKey, BridgeMessages,
    testing::Values(
        MessageCase{"read_file_empty_object", "read_file", json::object(), false,
                    R"("command read_file missing required key path")"},
        MessageCase{"read_file_key_case_differs", "read_file", {{"Path", kNowhere}}, false,
                    R"("command read_file missing required key path")"},
        MessageCase{"read_file_args_null", "read_file", json(nullptr), false,
                    R"("command read_file missing required key path")"},
        MessageCase{"read_file_args_array", "read_file", json::array({kNowhere}), false,
                    R"("command read_file missing required key path")"},
        MessageCase{"read_file_args_string", "read_file", json("path"), false,
                    R"("command read_file missing required key path")"},
        MessageCase{"write_file_empty_object", "write_file", json::object(), false,
                    R"("command write_file missing required key path")"},
        MessageCase{"write_file_only_contents", "write_file", {{"contents", "x"}}, false,
                    R"("command write_file missing required key path")"},
        MessageCase{"write_file_only_path", "write_file", {{"path", kNowhere}}, false,
                    R"("command write_file missing required key contents")"},
        // Keys are read in declared order: `path` is reported before the bad
        // `contents`.
        MessageCase{"write_file_path_missing_contents_bad", "write_file", {{"contents", 5}}, false,
                    R"("command write_file missing required key path")"}),
    [](const auto& info) { return std::string(info.param.label); });

// One case per kind of JSON value that is not a string.
struct WrongType {
  const char* label;
  json value;
  // The reason text that follows the invalid-args prefix in the reply.
  const char* reason;
};

// Reasons name the JSON kind. Booleans and numbers also show the value in backticks, while arrays
// and objects show only the kind. Floats print in full decimal with a fractional digit: 1e21 as
// 1000000000000000000000.0, 1e-7 as 0.0000001, and 100.0 keeps its .0. The largest unsigned 64-bit
// value prints exactly.
const WrongType kWrongTypes[] = {
    {"null", nullptr, "invalid type: null, expected a string"},
    {"true", true, "invalid type: boolean `true`, expected a string"},
    {"false", false, "invalid type: boolean `false`, expected a string"},
    {"integer", 5, "invalid type: integer `5`, expected a string"},
    {"zero", 0, "invalid type: integer `0`, expected a string"},
    {"negative", -3, "invalid type: integer `-3`, expected a string"},
    {"largest_unsigned", json::parse("18446744073709551615"),
     "invalid type: integer `18446744073709551615`, expected a string"},
    {"float", 1.5, "invalid type: floating point `1.5`, expected a string"},
    {"negative_float", -0.25, "invalid type: floating point `-0.25`, expected a string"},
    {"whole_float", json::parse("100.0"), "invalid type: floating point `100.0`, expected a string"},
    {"exponent_float", json::parse("1e21"),
     "invalid type: floating point `1000000000000000000000.0`, expected a string"},
    {"small_float", json::parse("1e-7"),
     "invalid type: floating point `0.0000001`, expected a string"},
    {"empty_array", json::array(), "invalid type: sequence, expected a string"},
    {"array_of_string", json::array({"a.md"}), "invalid type: sequence, expected a string"},
    {"empty_object", json::object(), "invalid type: map, expected a string"},
    {"object", json{{"path", "a.md"}}, "invalid type: map, expected a string"},
};

// One read_file case per wrong value, placed under path. The expected reply is the invalid-args
// prefix plus the reason, JSON-quoted.
std::vector<MessageCase> wrong_type_cases() {
  std::vector<MessageCase> cases;
  for (const WrongType& w : kWrongTypes) {
    cases.push_back({w.label, "read_file", {{"path", w.value}}, false,
                     quoted(std::string("invalid args `path` for command `read_file`: ") + w.reason)});
  }
  return cases;
}

// Here path is a valid string but under kNowhere, so a case that wrongly ran write_file still
// could not create anything.
std::vector<MessageCase> wrong_type_write_cases() {
  std::vector<MessageCase> cases;
  for (const WrongType& w : kWrongTypes) {
    cases.push_back({w.label, "write_file", {{"path", kNowhere}, {"contents", w.value}}, false,
                     quoted(std::string("invalid args `contents` for command `write_file`: ") +
                            w.reason)});
  }
  // `path` is read first: when both are wrong, `path` is the one reported.
  cases.push_back({"both_wrong_path_first", "write_file", {{"path", 5}, {"contents", nullptr}},
                   false,
                   R"("invalid args `path` for command `write_file`: invalid type: integer `5`, expected a string")"});
  return cases;
}

// Both suites reuse the same labels; the suite prefixes keep the full test names distinct.
INSTANTIATE_TEST_SUITE_P(WrongTypeReadPath, BridgeMessages, testing::ValuesIn(wrong_type_cases()),
                         [](const auto& info) { return std::string(info.param.label); });
INSTANTIATE_TEST_SUITE_P(WrongTypeWriteContents, BridgeMessages,
                         testing::ValuesIn(wrong_type_write_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Requests that reach the file commands ---------------------------------

TEST(Bridge, ReadFileReplyIsCompactWithPathFirst) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  // The contents hold every character the reply must escape (newline, quote, backslash, tab and
  // carriage return) plus an ñ that must stay raw.
  plumeta::test::write_bytes(path, "# Hola\n\nñ \"citas\" \\ \t\r\n");
  const Reply reply = handle_command("read_file", {{"path", path}});
  EXPECT_TRUE(reply.ok);
  // Compact text with path before contents; only the quoted characters gain escapes.
  EXPECT_EQ(reply.json,
            "{\"path\":\"" + path + "\",\"contents\":\"# Hola\\n\\nñ \\\"citas\\\" \\\\ \\t\\r\\n\"}");
}

TEST(Bridge, WriteFileRepliesNull) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  const Reply reply = handle_command("write_file", {{"path", path}, {"contents", "hola\n"}});
  EXPECT_TRUE(reply.ok);
  // A write with no result replies with the JSON literal null, not an empty string.
  EXPECT_EQ(reply.json, "null");
  EXPECT_EQ(plumeta::test::read_bytes(path), "hola\n");
}

TEST(Bridge, ExtraKeysAreIgnored) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  plumeta::test::write_bytes(path, "x");
  // contents holds a number, but read_file declares only path, so it is never type-checked. Path
  // differs in case and is just another extra key.
  const json args = {{"path", path}, {"contents", 5}, {"extra", json::array()}, {"Path", nullptr}};
  const Reply reply = handle_command("read_file", args);
  EXPECT_TRUE(reply.ok);
  // Reparsing with member order kept and dumping compactly gives the same text, so the reply had
  // no spaces and kept its member order.
  EXPECT_EQ(reply.json, nlohmann::ordered_json::parse(reply.json).dump());  // already compact
  EXPECT_EQ(json::parse(reply.json)["contents"], "x");

  // Keys write_file does not declare, such as encoding and mode, change nothing in what it writes.
  const Reply written = handle_command(
      "write_file", {{"path", path}, {"contents", "y"}, {"encoding", "latin1"}, {"mode", 0}});
  EXPECT_TRUE(written.ok);
  EXPECT_EQ(plumeta::test::read_bytes(path), "y");
}

TEST(Bridge, WrongTypeWritesNothing) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  // Types are checked before the command runs, so the write never starts.
  const Reply reply = handle_command("write_file", {{"path", path}, {"contents", 5}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json,
            R"("invalid args `contents` for command `write_file`: invalid type: integer `5`, expected a string")");
  // An empty directory shows that neither the file nor any leftover was created.
  EXPECT_TRUE(plumeta::test::list_names(dir.path()).empty());
}

TEST(Bridge, MissingKeyWritesNothing) {
  TempDir dir;
  // A missing key likewise stops the command before it runs.
  const Reply reply = handle_command("write_file", {{"path", dir / "nota.md"}});
  EXPECT_EQ(reply.json, R"("command write_file missing required key contents")");
  EXPECT_TRUE(plumeta::test::list_names(dir.path()).empty());
}

// Failures read '<action> <path>: <reason>', so an empty path leaves the action followed by a lone
// space and the colon.
TEST(Bridge, EmptyStringsReachTheCommand) {
  // An empty path is a valid string: the command runs and fails on it.
  EXPECT_EQ(handle_command("read_file", {{"path", ""}}).json,
            R"j("no se pudo leer : No such file or directory (os error 2)")j");
  // With an empty path, the write's own check finds no parent directory.
  EXPECT_EQ(handle_command("write_file", {{"path", ""}, {"contents", "x"}}).json,
            R"("no se pudo escribir : la ruta no tiene directorio padre")");

  // Empty contents are written as an empty file.
  TempDir dir;
  const std::string path = dir / "vacía.md";
  plumeta::test::write_bytes(path, "antes");
  // The old bytes are replaced, not kept: empty contents leave an empty file.
  const Reply reply = handle_command("write_file", {{"path", path}, {"contents", ""}});
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(plumeta::test::read_bytes(path), "");
}

// Parameter: a relative path spelt with redundant ./, // and .. parts that all reach sub/a.md.
class BridgePathEcho : public testing::TestWithParam<const char*> {};

TEST_P(BridgePathEcho, ReadFileReturnsPathAsSent) {
  TempDir dir;
  plumeta::test::make_dir(dir / "sub");
  plumeta::test::write_bytes(dir / "sub/a.md", "contenido");
  // Makes the relative paths resolve inside the temporary directory for the length of the test.
  plumeta::test::ScopedCwd cwd(dir.path());
  const std::string sent = GetParam();
  const Reply reply = handle_command("read_file", {{"path", sent}});
  ASSERT_TRUE(reply.ok) << reply.json;
  // The path comes back exactly as sent, not normalised.
  EXPECT_EQ(reply.json, "{\"path\":\"" + sent + "\",\"contents\":\"contenido\"}");
}

INSTANTIATE_TEST_SUITE_P(Paths, BridgePathEcho,
                         testing::Values("sub/a.md", "./sub/a.md", "sub//a.md", "sub/./a.md",
                                         "sub/../sub/a.md", ".//sub///a.md"));

TEST(Bridge, PathIsEchoedInFailures) {
  TempDir dir;
  plumeta::test::ScopedCwd cwd(dir.path());
  // The message keeps the unnormalised path. The read fails because falta, which the .. steps back
  // out of, does not exist.
  EXPECT_EQ(handle_command("read_file", {{"path", "./falta/../nota.md"}}).json,
            R"j("no se pudo leer ./falta/../nota.md: No such file or directory (os error 2)")j");
  // The doubled slash must survive into the message too; the write fails because falta does not
  // exist.
  const std::string absolute = dir.path() + "//falta/nota.md";
  EXPECT_EQ(handle_command("write_file", {{"path", absolute}, {"contents", ""}}).json,
            quoted("no se pudo escribir " + absolute + ": No such file or directory (os error 2)"));
}

TEST(Bridge, NonAsciiPathRoundTrips) {
  TempDir dir;
  const std::string path = dir / "ñandú «año» 日本.md";
  // The file is created first, under a name with accented, guillemet and Japanese characters.
  ASSERT_TRUE(handle_command("write_file", {{"path", path}, {"contents", "ü"}}).ok);
  const Reply reply = handle_command("read_file", {{"path", path}});
  ASSERT_TRUE(reply.ok);
  // Non-ASCII text travels as UTF-8, not as \u escapes.
  EXPECT_EQ(reply.json, "{\"path\":\"" + path + "\",\"contents\":\"ü\"}");
}

// A fault injected under the write_file command reaches the UI as the
// command's message, and the target keeps its old bytes.
class FailingWrite : public plumeta::files::FileOps {
 public:
  // Fails every write with EIO, returning -1 as the write system call does; the other FileOps
  // operations are inherited unchanged.
  std::ptrdiff_t write(plumeta::os::File, const void*, std::size_t) override {
    errno = EIO;
    return -1;
  }
};

TEST(Bridge, InjectedWriteFaultIsTheCommandsFailure) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  plumeta::test::write_bytes(path, "viejo");
  FailingWrite ops;
  plumeta::bridge::Context context;
  // ops lives on the stack here and must outlive run_command.
  context.file_ops = &ops;
  const Reply reply =
      plumeta::app::run_command(context, "write_file", {{"path", path}, {"contents", "nuevo"}});
  EXPECT_FALSE(reply.ok);
  // The message carries the system text for EIO and its number, 5.
  EXPECT_EQ(reply.json, quoted("no se pudo escribir " + path + ": Input/output error (os error 5)"));
  EXPECT_EQ(plumeta::test::read_bytes(path), "viejo");
}

// ---- The command table -----------------------------------------------------

TEST(BridgeCommandTable, DeclaresKeysInReadingOrder) {
  const auto& table = command_table();
  // Returns the declared keys of a command, or an empty list when no command has that name.
  auto keys_of = [&](std::string_view name) {
    for (const auto& c : table) {
      if (c.name == name) return c.keys;
    }
    return std::vector<std::string_view>{};
  };
  EXPECT_EQ(keys_of("read_file"), (std::vector<std::string_view>{"path"}));
  EXPECT_EQ(keys_of("write_file"), (std::vector<std::string_view>{"path", "contents"}));
  // Every pair of names is compared once, so a duplicate entry fails the test.
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (std::size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].name, table[j].name);
  }
}

TEST(BridgeCommandTable, FailureRepliesAreOneJsonString) {
  const plumeta::bridge::Reply reply =
      plumeta::bridge::encode_reply(plumeta::bridge::Outcome::failure("a\nb \"c\""));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json, R"("a\nb \"c\"")");
  EXPECT_TRUE(json::parse(reply.json).is_string());
}

TEST(BridgeCommandTable, SuccessObjectsKeepMemberOrderAndAreCompact) {
  // ordered_json keeps insertion order, so the expected text can list members as they were
  // inserted.
  nlohmann::ordered_json node = nlohmann::ordered_json::object();
  node["name"] = "a";
  node["path"] = "/r/a";
  node["isDir"] = true;
  node["children"] = nlohmann::ordered_json::array();
  const auto reply = plumeta::bridge::encode_reply(
      plumeta::bridge::Outcome::success(nlohmann::ordered_json::array({node, 1, nullptr})));
  EXPECT_TRUE(reply.ok);
  // Compact output with members in insertion order, even when nested in an array beside a number
  // and null.
  EXPECT_EQ(reply.json, R"([{"name":"a","path":"/r/a","isDir":true,"children":[]},1,null])");
}

}  // namespace

// ---- Any table -------------------------------------------------------------

namespace {

// Reads b by key and the first argument by position. With a=1 and b=2 the reply is '2' + '1' =
// '21', so position 0 yields a's value.
plumeta::bridge::Outcome echo_second(plumeta::bridge::Context&, const plumeta::bridge::Args& args) {
  return plumeta::bridge::Outcome::success(std::string(args["b"]) + std::string(args[0]));
}

TEST(BridgeAnyTable, RunsOnlyTheCommandsOfTheTableItIsGiven) {
  // A table of one command, eco, declaring keys a then b.
  const std::vector<plumeta::bridge::Command> table = {{"eco", {"a", "b"}, echo_second}};
  plumeta::bridge::Context context;
  // Wraps the general handle_command so each call names the table it searches.
  const auto handle_command = [&](std::span<const plumeta::bridge::Command> commands, std::string_view name,
                                  const json& args) {
    return plumeta::bridge::handle_command(commands, context, name, args);
  };
  EXPECT_EQ(handle_command(table, "eco", {{"a", "1"}, {"b", "2"}}).json, R"("21")");
  // read_file exists in the app's table but not in this one, so it is not found.
  EXPECT_EQ(handle_command(table, "read_file", {{"path", "/x"}}).json,
            R"("Command read_file not found")");
  // An empty table finds nothing, whatever the name.
  EXPECT_EQ(handle_command({}, "eco", json::object()).json, R"("Command eco not found")");
}

}  // namespace
