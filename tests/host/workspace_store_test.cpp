// The workspace store: reading rules, exact written bytes, the recent-files
// update, and the commands end to end through the bridge with a private
// configuration directory.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "workspace/store.h"

namespace plumeta::workspace {
namespace {

#ifdef _WIN32
// Settings live under %APPDATA% on Windows.
constexpr const char* kConfigVariable = "APPDATA";
int setenv(const char* name, const char* value, int) { return _putenv_s(name, value); }
int unsetenv(const char* name) { return _putenv_s(name, ""); }
#else
// The variable the fixture points at its private folder.
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
#endif

using test::TempDir;

RecentFile recent(std::string path, std::string name, std::uint64_t at) {
  return RecentFile{std::move(path), std::move(name), at};
}

struct ReadCase {
  const char* label;
  std::string bytes;
  WorkspaceConfig expected;
};

// The defaults: no root (std::nullopt) and no recents. Every rejected file reads as exactly this.
const WorkspaceConfig kDefaults{};

// Accepted shapes are an object with root and recents, or a one- or two-element array of root then
// recents. Unknown members are ignored. Any error anywhere discards the whole file rather than
// part of it. Rejected cases include a BOM, comments, duplicate member names at any depth, and an
// openedAt that is not a plain non-negative integer fitting in 64 bits.
std::vector<ReadCase> read_cases() {
  const std::string entry = R"({"path":"/n/a.md","name":"a.md","openedAt":5})";
  // What entry reads as; it is shared by the cases that embed that entry.
  const WorkspaceConfig with_entry{"/n", {recent("/n/a.md", "a.md", 5)}};
  return {
      {"full object", R"({"root":"/n","recents":[)" + entry + "]}", with_entry},
      {"pretty printed with surrounding white space", " \n{\n  \"root\": \"/n\",\n  \"recents\": [" + entry + "]\n}\r\n\t",
       with_entry},
      {"empty object", "{}", kDefaults},
      {"null root", R"({"root":null,"recents":[]})", kDefaults},
      {"missing recents", R"({"root":"/n"})", WorkspaceConfig{"/n", {}}},
      {"missing root", R"({"recents":[)" + entry + "]}", WorkspaceConfig{std::nullopt, with_entry.recents}},
      {"unknown members at both levels",
       R"({"x":1,"root":"/n","recents":[{"extra":[1,{}],"path":"/n/a.md","name":"a.md","openedAt":5}],"y":{}})",
       with_entry},
      {"escaped strings", R"({"root":"C:\\docs \u00e9\ud83d\ude00","recents":[]})",
       WorkspaceConfig{"C:\\docs \xC3\xA9\xF0\x9F\x98\x80", {}}},
      {"largest openedAt", R"({"recents":[{"path":"p","name":"p","openedAt":18446744073709551615}]})",
       WorkspaceConfig{std::nullopt, {recent("p", "p", 18446744073709551615ull)}}},
      {"entries kept as stored, duplicates included",
       R"({"recents":[{"path":"p","name":"x","openedAt":1},{"path":"p","name":"x","openedAt":0}]})",
       WorkspaceConfig{std::nullopt, {recent("p", "x", 1), recent("p", "x", 0)}}},
      {"empty array", "[]", kDefaults},
      {"array with root only", R"(["/n"])", WorkspaceConfig{"/n", {}}},
      {"array with null root", "[null]", kDefaults},
      {"array with root and recents", R"(["/n",[)" + entry + "]]", with_entry},
      // Whole file unusable: the defaults, root included.
      {"empty file", "", kDefaults},
      {"only white space", "  \n", kDefaults},
      {"not JSON", "hola", kDefaults},
      {"truncated", R"({"root":"/n")", kDefaults},
      {"not UTF-8 inside a string", "{\"root\":\"/n\xE9\"}", kDefaults},
      {"byte-order mark", "\xEF\xBB\xBF{\"root\":\"/n\"}", kDefaults},
      {"comment", "{\"root\":\"/n\" /* x */}", kDefaults},
      {"trailing characters", R"({"root":"/n"} x)", kDefaults},
      {"two values", R"({"root":"/n"}{})", kDefaults},
      {"top value a string", R"("/n")", kDefaults},
      {"top value null", "null", kDefaults},
      {"array of three", R"(["/n",[],null])", kDefaults},
      {"root a number", R"({"root":5})", kDefaults},
      {"root an array inside the array form", R"([["/n"]])", kDefaults},
      {"recents an object", R"({"root":"/n","recents":{}})", kDefaults},
      {"recents null", R"({"root":"/n","recents":null})", kDefaults},
      {"recent not an object", R"({"root":"/n","recents":["/n/a.md"]})", kDefaults},
      {"recent lacking openedAt", R"({"root":"/n","recents":[{"path":"p","name":"p"}]})", kDefaults},
      {"recent lacking path", R"({"root":"/n","recents":[{"name":"p","openedAt":1}]})", kDefaults},
      {"recent lacking name", R"({"root":"/n","recents":[{"path":"p","openedAt":1}]})", kDefaults},
      {"name not a string", R"({"root":"/n","recents":[{"path":"p","name":null,"openedAt":1}]})", kDefaults},
      {"negative openedAt", R"({"root":"/n","recents":[{"path":"p","name":"p","openedAt":-1}]})", kDefaults},
      {"fractional openedAt", R"({"root":"/n","recents":[{"path":"p","name":"p","openedAt":1.5}]})", kDefaults},
      {"openedAt with exponent", R"({"root":"/n","recents":[{"path":"p","name":"p","openedAt":1e3}]})", kDefaults},
      {"openedAt beyond 64 bits", R"({"recents":[{"path":"p","name":"p","openedAt":18446744073709551616}]})",
       kDefaults},
      {"openedAt a string", R"({"root":"/n","recents":[{"path":"p","name":"p","openedAt":"1"}]})", kDefaults},
      {"root twice", R"({"root":"/n","root":"/m"})", kDefaults},
      {"recents twice", R"({"recents":[],"recents":[]})", kDefaults},
      {"unknown member twice", R"({"root":"/n","x":1,"x":2})", kDefaults},
      {"member twice in a recent", R"({"recents":[{"path":"p","path":"q","name":"p","openedAt":1}]})", kDefaults},
      {"member twice deep inside an unknown member", R"({"root":"/n","x":[{"y":{"a":1,"a":2}}]})", kDefaults},
      {"same names in sibling and nested objects",
       R"({"x":{"root":1,"x":{"root":2}},"root":"/n","recents":[)" + entry + "," + entry + "]}",
       WorkspaceConfig{"/n", {recent("/n/a.md", "a.md", 5), recent("/n/a.md", "a.md", 5)}}},
  };
}

class ReadRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRules, ReadsAsExpected) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(parse_config(c.bytes), c.expected);
}

// Builds gtest names from the labels by turning every non-alphanumeric character into '_', so
// "empty file" becomes "empty_file". The unsigned char cast keeps std::isalnum defined for bytes
// above 127.
INSTANTIATE_TEST_SUITE_P(WorkspaceStore, ReadRules, ::testing::ValuesIn(read_cases()),
                         [](const auto& info) {
                           std::string name;
                           for (char ch : std::string(info.param.label)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

// Output uses a two-space indent and no final newline. Members come in the order root, recents,
// then path, name, openedAt. A missing root is written as null. Quotes, backslashes and tabs are
// escaped, while ñ and í are written as raw UTF-8.
TEST(WorkspaceStore, WritesTheExactText) {
  struct Case {
    WorkspaceConfig config;
    std::string text;
  };
  const Case cases[] = {
      {{}, "{\n  \"root\": null,\n  \"recents\": []\n}"},
      {{"C:\\Notas \"mías\"", {}}, "{\n  \"root\": \"C:\\\\Notas \\\"mías\\\"\",\n  \"recents\": []\n}"},
      {{"/n",
        {recent("/n/a.md", "a.md", 1700000000123), recent("/n/ñ\tb.md", "ñ\tb.md", 0)}},
       "{\n"
       "  \"root\": \"/n\",\n"
       "  \"recents\": [\n"
       "    {\n"
       "      \"path\": \"/n/a.md\",\n"
       "      \"name\": \"a.md\",\n"
       "      \"openedAt\": 1700000000123\n"
       "    },\n"
       "    {\n"
       "      \"path\": \"/n/ñ\\tb.md\",\n"
       "      \"name\": \"ñ\\tb.md\",\n"
       "      \"openedAt\": 0\n"
       "    }\n"
       "  ]\n"
       "}"},
  };
  for (const Case& c : cases) {
    const std::string text = serialize_config(c.config);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(parse_config(text), c.config) << "the written text reads back";
  }
}

// The name is the last component after '/', ignoring trailing or doubled slashes. The whole path
// is kept when that component is "..", when there is none ("/", "///", "") or when it contains
// only backslashes.
TEST(WorkspaceStore, NameOfARecentFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ana/notas.md", "notas.md"},
      {"notas.md", "notas.md"},
      {"docs/notas.md/", "notas.md"},
      {"a//b.md", "b.md"},
      {"/", "/"},
      {"///", "///"},
      {"/home/..", "/home/.."},
      {"..", ".."},
      {"", ""},
      {"C:\\", "C:\\"},
      {"C:\\docs\\a.md", "C:\\docs\\a.md"},  // a backslash is part of a name here
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(recent_name(path), name) << path;
}

// Entries 0.md, 1.md and onward with opened_at 100, 99 and so on, so the list runs newest first.
std::vector<RecentFile> numbered(int count) {
  std::vector<RecentFile> list;
  for (int i = 0; i < count; ++i) {
    const std::string name = std::to_string(i) + ".md";
    list.push_back(recent("/n/" + name, name, 100 - i));
  }
  return list;
}

// pushed_recents(stored, path, 999) puts path at the front with time 999 and the name recent_name
// gives. Any equal path already stored is removed, and the list is kept to ten entries. Paths
// compare as exact strings, so case or doubled slashes make a different entry.
TEST(WorkspaceStore, PushingARecentFile) {
  struct Case {
    const char* label;
    std::vector<RecentFile> stored;
    std::string path;
    std::vector<RecentFile> expected;
  };
  auto ten = numbered(10);
  std::vector<RecentFile> eleventh{recent("/n/nuevo.md", "nuevo.md", 999)};
  // The first nine of the ten follow the new entry. 9.md, the oldest at opened_at 91, is dropped.
  eleventh.insert(eleventh.end(), ten.begin(), ten.begin() + 9);
  // 4.md moves to the front with time 999, and the other nine keep their order behind it.
  std::vector<RecentFile> moved{recent("/n/4.md", "4.md", 999)};
  for (const RecentFile& r : ten) {
    if (r.path != "/n/4.md") moved.push_back(r);
  }
  const std::vector<RecentFile> one{recent("/n/b.md", "b.md", 1)};
  const Case cases[] = {
      {"into an empty list", {}, "/n/a.md", {recent("/n/a.md", "a.md", 999)}},
      {"an eleventh path drops the oldest", ten, "/n/nuevo.md", eleventh},
      {"a known path moves to the front", ten, "/n/4.md", moved},
      {"other letter case is another entry", one, "/n/B.md", {recent("/n/B.md", "B.md", 999), one[0]}},
      {"another spelling is another entry", one, "/n//b.md", {recent("/n//b.md", "b.md", 999), one[0]}},
      {"the root alone is named by the whole path", one, "/", {recent("/", "/", 999), one[0]}},
      {"a stored list over the limit is cut", numbered(12), "/n/0.md",
       [] {
         // Pushing 0.md, already first, only renews its time. The twelve stored entries are then
         // cut to ten, dropping 10.md and 11.md.
         auto list = numbered(10);
         list[0].opened_at = 999;
         return list;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pushed_recents(c.stored, c.path, 999), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace plumeta::workspace

namespace plumeta::workspace {
namespace {

// Runs the commands through the bridge with $XDG_CONFIG_HOME pointing into a
// private folder.
class WorkspaceCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both variables are saved before anything is changed, and a missing one is stored as nullopt
    // so TearDown can unset it again.
    for (const char* name : {kConfigVariable, "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    config_home_ = dir_ / "config";
    setenv(kConfigVariable, config_home_.c_str(), 1);
    // config_home_ itself is not created here; the reading test checks that it still does not
    // exist afterwards.
    file_ = config_home_ + "/dev.plumeta.studio/workspace.json";
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

  static bridge::Reply call(std::string_view name, nlohmann::json args = nlohmann::json::object()) {
    return app::run_command(name, args);
  }
  // Asserts success and parses the reply's JSON text.
  static nlohmann::json value(const bridge::Reply& reply) {
    EXPECT_TRUE(reply.ok) << reply.json;
    return nlohmann::json::parse(reply.json);
  }
  // Asserts failure; the reply's JSON is then the error message as a string.
  static std::string failure(const bridge::Reply& reply) {
    EXPECT_FALSE(reply.ok) << reply.json;
    return nlohmann::json::parse(reply.json).get<std::string>();
  }

  TempDir dir_;
  std::string config_home_;
  std::string file_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// With no file, reads return null and [] and create no folder.
TEST_F(WorkspaceCommands, ReadingWithoutAFileCreatesNothing) {
  EXPECT_EQ(call("get_workspace").json, "null");
  EXPECT_EQ(call("get_recents").json, "[]");
  EXPECT_FALSE(test::exists(config_home_));
}

TEST_F(WorkspaceCommands, RoundTrip) {
  // set_workspace does not check that the root exists, whereas list_tree reports it missing.
  EXPECT_EQ(call("set_workspace", {{"root", "/no/existe"}}).json, "null");
  EXPECT_EQ(value(call("get_workspace")), "/no/existe");
#ifndef _WIN32  // the tree needs ICU, which the Windows build lacks
  EXPECT_EQ(failure(call("list_tree", {{"root", "/no/existe"}})), "la carpeta raíz no existe: /no/existe");
#endif

  // openedAt must fall between the two now_millis readings taken around the push.
  const auto before = now_millis();
  const auto pushed = value(call("push_recent", {{"path", "/no/existe/a.md"}}));
  const auto after = now_millis();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0]["path"], "/no/existe/a.md");
  EXPECT_EQ(pushed[0]["name"], "a.md");
  EXPECT_GE(pushed[0]["openedAt"].get<std::uint64_t>(), before);
  EXPECT_LE(pushed[0]["openedAt"].get<std::uint64_t>(), after);
  const std::string at = std::to_string(pushed[0]["openedAt"].get<std::uint64_t>());

  const std::string wire = R"([{"path":"/no/existe/a.md","name":"a.md","openedAt":)" + at + "}]";
  // On the wire, recents are compact JSON. The file below is pretty printed in the layout of
  // WritesTheExactText.
  EXPECT_EQ(call("get_recents").json, wire) << "members in order, compact";
  EXPECT_EQ(test::read_bytes(file_),
            "{\n  \"root\": \"/no/existe\",\n  \"recents\": [\n    {\n      \"path\": \"/no/existe/a.md\",\n"
            "      \"name\": \"a.md\",\n      \"openedAt\": " + at + "\n    }\n  ]\n}");
  EXPECT_EQ(test::list_names(config_home_ + "/dev.plumeta.studio"), std::vector<std::string>{"workspace.json"})
      << "no temporary file is left";

  // An empty root is stored as "" rather than null, and the recents stay.
  EXPECT_EQ(call("set_workspace", {{"root", ""}}).json, "null");
  EXPECT_EQ(call("get_workspace").json, "\"\"");
  EXPECT_EQ(value(call("get_recents")).size(), 1u) << "set_workspace keeps the recents";
}

TEST_F(WorkspaceCommands, AnUnusableFileIsReplacedByTheDefaultsPlusTheChange) {
  test::make_dir(config_home_);
  test::make_dir(config_home_ + "/dev.plumeta.studio");
  // The entry lacks openedAt, so the whole file reads as the defaults. The push then writes those
  // defaults plus the new entry, and the stored root "/n" is lost.
  test::write_bytes(file_, R"({"root":"/n","recents":[{"path":"/n/a.md","name":"a.md"}]})");
  EXPECT_EQ(call("get_workspace").json, "null");
  EXPECT_EQ(call("get_recents").json, "[]");
  const auto pushed = value(call("push_recent", {{"path", "/n/b.md"}}));
  ASSERT_EQ(pushed.size(), 1u);
  const auto stored = parse_config(test::read_bytes(file_));
  EXPECT_EQ(stored.root, std::nullopt);
  ASSERT_EQ(stored.recents.size(), 1u);
  EXPECT_EQ(stored.recents[0].path, "/n/b.md");
}

TEST_F(WorkspaceCommands, AnUnknownMemberIsDroppedByTheNextSave) {
  test::make_dir(config_home_);
  test::make_dir(config_home_ + "/dev.plumeta.studio");
  // "tema" is ignored when read and is not written back by the save below.
  test::write_bytes(file_, R"({"tema":"oscuro","root":"/n"})");
  EXPECT_EQ(value(call("get_workspace")), "/n");
  EXPECT_EQ(call("push_recent", {{"path", "/n/a.md"}}).ok, true);
  EXPECT_EQ(test::read_bytes(file_).find("tema"), std::string::npos);
  EXPECT_EQ(value(call("get_workspace")), "/n");
}

TEST_F(WorkspaceCommands, ConfigDirectoryFallsBackToHome) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: the configuration folder comes from XDG_CONFIG_HOME and HOME (on Windows from APPDATA)";
#else
  const std::string home = dir_ / "casa";
  setenv("HOME", home.c_str(), 1);
  // An empty or relative XDG_CONFIG_HOME is not used; the path falls back to $HOME/.config.
  for (const char* xdg : {"", "relativa/config"}) {
    setenv("XDG_CONFIG_HOME", xdg, 1);
    std::string error;
    EXPECT_EQ(config_path(&error), home + "/.config/dev.plumeta.studio/workspace.json") << xdg;
  }
  unsetenv("XDG_CONFIG_HOME");
  // With XDG_CONFIG_HOME unset, the save creates the folders under $HOME/.config itself.
  EXPECT_EQ(call("set_workspace", {{"root", "/n"}}).json, "null");
  EXPECT_TRUE(test::is_regular_file(home + "/.config/dev.plumeta.studio/workspace.json"));
#endif
}

TEST_F(WorkspaceCommands, NoConfigurationDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: the case forks and takes on an unknown user id";
#else
  // No $XDG_CONFIG_HOME, no $HOME, and a user the password database does not know.
  ASSERT_TRUE(test::running_as_root()) << "needs root to take on an unknown user id";
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // The child drops its ids and runs the four commands, sending all replies back through the pipe.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    std::string replies;
    // The group is set before the user, since after setuid the process could no longer change its
    // group. If either call fails, nothing is sent and the comparison below fails.
    if (setgid(54321) == 0 && setuid(54321) == 0) {
      for (const auto& [name, args] : std::vector<std::pair<std::string, nlohmann::json>>{
               {"get_workspace", nlohmann::json::object()}, {"set_workspace", {{"root", "/n"}}},
               {"get_recents", nlohmann::json::object()}, {"push_recent", {{"path", "/n/a.md"}}}}) {
        replies += app::run_command(name, args).json + "\n";
      }
    }
    (void)!write(pipe_fds[1], replies.data(), replies.size());
    _exit(0);
  }
  // The parent closes its copy of the write end; otherwise read would never see end of file after
  // the child exits.
  close(pipe_fds[1]);
  std::string replies;
  char buffer[512];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) replies.append(buffer, n);
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  const std::string line =
      "\"no se pudo resolver el directorio de configuración: no se encontró la carpeta personal del usuario\"\n";
  // All four commands, the reads included, fail with the same message.
  EXPECT_EQ(replies, line + line + line + line);
#endif
}

// Something other than a file where workspace.json belongs: reading gives
// the defaults at once (a FIFO without a writer must not block), and saving
// fails with the write message or replaces it.
TEST_F(WorkspaceCommands, NotAFileInPlaceOfTheStore) {
  struct Case {
    const char* label;
    void (*make)(const std::string& path);
    const char* save_error;  // nullptr: the save replaces it
  };
  const std::vector<Case> cases = {
      {"folder", [](const std::string& p) { test::make_dir(p); }, "Is a directory (os error 21)"},
      {"folder with files", [](const std::string& p) { test::make_dir(p); test::write_bytes(p + "/x", "{}"); },
       "Is a directory (os error 21)"},
#ifndef _WIN32
      {"fifo", [](const std::string& p) { test::make_fifo(p); }, nullptr},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty folder, so nothing from the previous case remains.
    std::filesystem::remove_all(config_home_);
    test::make_dir(config_home_);
    test::make_dir(config_home_ + "/dev.plumeta.studio");
    c.make(file_);
    // Reads give the defaults without blocking, even on a FIFO with no writer.
    EXPECT_EQ(call("get_workspace").json, "null");
    EXPECT_EQ(call("get_recents").json, "[]");
    for (const auto& [name, args] : std::vector<std::pair<std::string, nlohmann::json>>{
             {"set_workspace", {{"root", "/n"}}}, {"push_recent", {{"path", "/n/a.md"}}}}) {
      const auto reply = call(name, args);
      if (c.save_error != nullptr) {
        EXPECT_EQ(failure(reply), "no se pudo escribir " + file_ + ": " + c.save_error) << name;
        EXPECT_EQ(test::list_names(config_home_ + "/dev.plumeta.studio"),
                  std::vector<std::string>{"workspace.json"}) << "no temporary file is left";
      } else {
        EXPECT_TRUE(reply.ok) << name << " " << reply.json;
      }
    }
    // For the FIFO the save succeeds, and afterwards workspace.json is a regular file holding the
    // new root.
    if (c.save_error == nullptr) {
      EXPECT_EQ(value(call("get_workspace")), "/n");
      EXPECT_TRUE(test::is_regular_file(file_));
    }
  }
}

TEST_F(WorkspaceCommands, SaveFailures) {
  // The configuration folder cannot be created: a file is in the way.
  test::write_bytes(config_home_, "");
  for (const auto& [name, args] : std::vector<std::pair<std::string, nlohmann::json>>{
           {"set_workspace", {{"root", "/n"}}}, {"push_recent", {{"path", "/n/a.md"}}}}) {
    EXPECT_EQ(failure(call(name, args)),
              "no se pudo crear " + config_home_ + "/dev.plumeta.studio: Not a directory (os error 20)")
        << name;
  }
}

TEST_F(WorkspaceCommands, AWriteFailureKeepsTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and user ids are POSIX only";
#else
  test::make_dir(config_home_);
  // The folder is made read-only (0555). The save below runs unprivileged, so writing there is
  // refused and the old file must stay byte for byte.
  test::make_dir(config_home_ + "/dev.plumeta.studio", 0555);
  test::write_bytes(file_, R"({"root":"/n","recents":[]})");
  const std::string config = config_home_;
  auto run = test::run_unprivileged([config] {
    // Set inside the lambda itself, so the command run there reads this private folder.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const auto reply = app::run_command("set_workspace", {{"root", "/otra"}});
    return (reply.ok ? "ok " : "failed ") + reply.json;
  });
  ASSERT_TRUE(run.ran) << run.problem;
  EXPECT_EQ(run.output, "failed \"no se pudo escribir " + file_ + ": Permission denied (os error 13)\"");
  EXPECT_EQ(test::read_bytes(file_), R"({"root":"/n","recents":[]})");
#endif
}

}  // namespace
}  // namespace plumeta::workspace
