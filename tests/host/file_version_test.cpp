// File versions and the check made before a save overwrites a file.

#include "app/commands.h"
#include "drafts/draft_store.h"
#include "drafts/file_version.h"
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <string>

namespace {

namespace drafts = plumeta::drafts;
using drafts::DiskState;
using drafts::FileVersion;
using plumeta::test::TempDir;
using plumeta::test::write_bytes;

// Each sample must survive format then parse unchanged, including an all-zero version, a negative
// mtime and an all-ones hash. The text is size, mtime and a 16-digit lowercase hex hash, joined by
// colons.
TEST(FileVersionText, RoundTripsAndRejectsOtherTexts) {
  const FileVersion samples[] = {{0, 0, 0}, {12, 1700000000123456789, 0xcbf29ce484222325ull},
                                 {1, -5, 0xffffffffffffffffull}};
  for (const auto& v : samples) EXPECT_EQ(drafts::parse_version(drafts::format_version(v)), v);
  EXPECT_EQ(drafts::format_version({3, 42, 0xab}), "3:42:00000000000000ab");
  // These texts must all parse to nullopt: missing fields, a short hash, a non-numeric size, an
  // empty mtime, uppercase hex, an extra field and a negative size.
  for (const char* bad : {"", "3:42", "3:42:ab", "x:42:00000000000000ab", "3::00000000000000ab",
                          "3:42:00000000000000AB", "3:42:00000000000000ab:1", "-3:42:00000000000000ab"}) {
    EXPECT_EQ(drafts::parse_version(bad), std::nullopt) << bad;
  }
}

TEST(FileVersionCompare, DecidesWhatASaveWouldFind) {
  const FileVersion read{5, 100, 0x1111};
  const std::string held = drafts::format_version(read);
  struct Case {
    const char* name;
    std::string expected;
    std::optional<FileVersion> current;
    DiskState state;
  };
  // A different mtime alone never counts as a change; only size and hash decide. An empty expected
  // text means there was no file when it was read. An unparsable expected text gives Changed when
  // a file exists and Deleted when none does.
  const Case cases[] = {
      {"same file", held, read, DiskState::Unchanged},
      {"touched, same bytes", held, FileVersion{5, 999, 0x1111}, DiskState::Unchanged},
      {"same size, other bytes", held, FileVersion{5, 100, 0x2222}, DiskState::Changed},
      {"other size", held, FileVersion{6, 100, 0x1111}, DiskState::Changed},
      {"deleted", held, std::nullopt, DiskState::Deleted},
      {"no file when read, still none", "", std::nullopt, DiskState::Unchanged},
      {"no file when read, one now", "", read, DiskState::Changed},
      {"unknown version text", "garbage", read, DiskState::Changed},
      {"unknown version text, no file", "garbage", std::nullopt, DiskState::Deleted},
  };
  for (const auto& c : cases) EXPECT_EQ(drafts::compare_versions(c.expected, c.current), c.state) << c.name;
}

TEST(FileVersionRead, MeasuresTheFileOnDisk) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  write_bytes(path, "hola");
  bool missing = true;
  std::string error;
  // missing starts true so the check below proves that read_version clears it for a file that
  // exists.
  const auto version = drafts::read_version(path, &missing, &error);
  ASSERT_TRUE(version.has_value());
  EXPECT_FALSE(missing);
  EXPECT_EQ(version->size, 4u);
  EXPECT_EQ(version->hash, drafts::fnv1a64("hola"));
  EXPECT_GT(version->mtime_ns, 0);

  // An absent path gives nullopt and sets missing.
  EXPECT_EQ(drafts::read_version(dir / "falta.md", &missing, &error), std::nullopt);
  EXPECT_TRUE(missing);

  // A folder is unreadable rather than absent, so missing stays false and error holds the system
  // message with its code.
  EXPECT_EQ(drafts::read_version(dir.path(), &missing, &error), std::nullopt);
  EXPECT_FALSE(missing);
  EXPECT_EQ(error, "no se pudo leer " + dir.path() + ": Is a directory (os error 21)");
}

// Turns a command reply into "ok " or "fail " followed by its JSON payload, so each expectation is
// a single string comparison.
std::string reply_of(const std::string& name, const nlohmann::json& args) {
  const auto reply = plumeta::app::run_command(name, args);
  return (reply.ok ? "ok " : "fail ") + reply.json;
}

TEST(FileVersionCommands, CheckAFileAcrossOutsideChanges) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  write_bytes(path, "versión leída");
  const auto first = plumeta::app::run_command("file_version", {{"path", path}});
  ASSERT_TRUE(first.ok);
  // The reply is a JSON string holding the formatted version, and every check below compares
  // against it.
  const std::string held = nlohmann::json::parse(first.json).get<std::string>();

  struct Step {
    const char* name;
    void (*change)(const std::string& path);
    const char* reply;
  };
  // Steps run in order on the same file, so each change builds on the one before. Rewriting
  // identical bytes still counts as unchanged, and after the deletion the file stays gone.
  const Step steps[] = {
      {"nothing happened", [](const std::string&) {}, R"(ok "unchanged")"},
      {"rewritten with the same bytes", [](const std::string& p) { write_bytes(p, "versión leída"); },
       R"(ok "unchanged")"},
      {"another program saved", [](const std::string& p) { write_bytes(p, "versión de otro"); },
       R"(ok "changed")"},
      {"deleted", [](const std::string& p) { ::unlink(p.c_str()); }, R"(ok "deleted")"},
  };
  for (const auto& step : steps) {
    step.change(path);
    EXPECT_EQ(reply_of("check_file", {{"path", path}, {"version", held}}), step.reply) << step.name;
  }
  // With the file deleted, file_version replies null instead of failing.
  EXPECT_EQ(reply_of("file_version", {{"path", path}}), "ok null");
  // On a folder, check_file fails with the same read error text as read_version, wrapped as a JSON
  // string.
  EXPECT_EQ(reply_of("check_file", {{"path", dir.path()}, {"version", held}}),
            "fail \"no se pudo leer " + dir.path() + ": Is a directory (os error 21)\"");
  // Leaving out the version key fails at argument checking, and the reply names the missing key.
  EXPECT_EQ(reply_of("check_file", {{"path", path}}),
            "fail \"command check_file missing required key version\"");
}

}  // namespace
