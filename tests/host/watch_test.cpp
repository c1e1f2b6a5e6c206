// What the UI hears about a watched file for each raw monitor notification.

#include "drafts/watch.h"

#include <gtest/gtest.h>

namespace {

namespace drafts = plumeta::drafts;
using drafts::ChangeKind;
using drafts::FileChange;
using drafts::Notice;

// Each row gives a raw notice with its subject and other path, and the change translate_notice
// should report for the watched file w, or none. Every row that reports a change has w as subject
// or other, but not the reverse: a neighbour moved out to w's name elsewhere reports nothing.
TEST(WatchNotices, TranslateToChangesOfTheWatchedFile) {
  const std::string w = "/docs/nota.md";
  struct Case {
    const char* name;
    Notice notice;
    std::string subject;
    std::string other;
    std::optional<FileChange> expected;
  };
  // When w is the rename target, as in a careful save that renames a temporary file over it, the
  // result is Changed rather than Renamed; a MovedOut with an empty other becomes Deleted.
  const Case cases[] = {
      {"write finished", Notice::WriteDone, w, "", FileChange{w, ChangeKind::Changed, {}}},
      {"bytes still being written", Notice::Changed, w, "", std::nullopt},
      {"attributes only", Notice::Attributes, w, "", std::nullopt},
      {"created again after a delete", Notice::Created, w, "", FileChange{w, ChangeKind::Changed, {}}},
      {"deleted", Notice::Deleted, w, "", FileChange{w, ChangeKind::Deleted, {}}},
      {"its volume went away", Notice::Unmounted, w, "", FileChange{w, ChangeKind::Deleted, {}}},
      {"renamed in its folder", Notice::Renamed, w, "/docs/otra.md",
       FileChange{w, ChangeKind::Renamed, std::string("/docs/otra.md")}},
      {"moved to another folder", Notice::MovedOut, w, "/archivo/nota.md",
       FileChange{w, ChangeKind::Renamed, std::string("/archivo/nota.md")}},
      {"moved where it cannot be followed", Notice::MovedOut, w, "", FileChange{w, ChangeKind::Deleted, {}}},
      {"a temporary file renamed over it (careful save)", Notice::Renamed, "/docs/.nota.md.swp", w,
       FileChange{w, ChangeKind::Changed, {}}},
      {"a file moved in under its name", Notice::MovedIn, w, "/tmp/x", FileChange{w, ChangeKind::Changed, {}}},
      {"a neighbour written", Notice::WriteDone, "/docs/otra.md", "", std::nullopt},
      {"a neighbour deleted", Notice::Deleted, "/docs/otra.md", "", std::nullopt},
      {"a neighbour renamed", Notice::Renamed, "/docs/a.md", "/docs/b.md", std::nullopt},
      {"a neighbour moved out to its name elsewhere", Notice::MovedOut, "/docs/a.md", w, std::nullopt},
  };
  for (const auto& c : cases) {
    // Streaming c.name labels which row failed.
    EXPECT_EQ(drafts::translate_notice(w, c.notice, c.subject, c.other), c.expected) << c.name;
  }
}

TEST(WatchNotices, PayloadCarriesPathKindAndNewPath) {
  // newPath is null whenever the change carries no new path, and kind is written in lower case.
  EXPECT_EQ(drafts::change_payload({"/a.md", ChangeKind::Changed, {}}).dump(),
            R"({"path":"/a.md","kind":"changed","newPath":null})");
  EXPECT_EQ(drafts::change_payload({"/a.md", ChangeKind::Renamed, std::string("/b.md")}).dump(),
            R"({"path":"/a.md","kind":"renamed","newPath":"/b.md"})");
  EXPECT_EQ(drafts::change_payload({"/a.md", ChangeKind::Deleted, {}}).dump(),
            R"({"path":"/a.md","kind":"deleted","newPath":null})");
}

// Records each watch and unwatch call; an empty path is refused with an error text so the
// commands' failure path can be checked.
class RecordingWatcher : public drafts::Watcher {
 public:
  std::optional<std::string> watch(const std::string& path) override {
    if (path.empty()) return std::string("no se pudo vigilar : vacío");
    watched.push_back(path);
    return std::nullopt;
  }
  void unwatch(const std::string& path) override { unwatched.push_back(path); }
  std::vector<std::string> watched, unwatched;
};

}  // namespace

#include "app/commands.h"

namespace {

TEST(WatchCommands, ReachThePlatformWatcher) {
  plumeta::bridge::Context context;
  // Every call goes through the same context, whose watcher field the test swaps.
  const auto handle_command = [&](std::string_view name, const nlohmann::json& args) {
    return plumeta::app::run_command(context, name, args);
  };
  // Without a watcher the commands succeed and do nothing.
  EXPECT_TRUE(handle_command("watch_file", {{"path", "/a.md"}}).ok);
  RecordingWatcher recorder;
  context.watcher = &recorder;
  // A successful command returns JSON null.
  EXPECT_EQ(handle_command("watch_file", {{"path", "/a.md"}}).json, "null");
  const auto refused = handle_command("watch_file", {{"path", ""}});
  EXPECT_FALSE(refused.ok);
  // The watcher's refusal becomes ok == false with its text as a JSON string.
  EXPECT_EQ(refused.json, R"("no se pudo vigilar : vacío")");
  EXPECT_EQ(handle_command("unwatch_file", {{"path", "/a.md"}}).json, "null");
  // A missing path key fails before the watcher is called.
  EXPECT_EQ(handle_command("watch_file", nlohmann::json::object()).json,
            R"("command watch_file missing required key path")");
  // Cleared because recorder, declared after context, is destroyed first.
  context.watcher = nullptr;
  // Only the accepted path was recorded: the refused empty path and the call without a key added
  // nothing.
  EXPECT_EQ(recorder.watched, std::vector<std::string>{"/a.md"});
  EXPECT_EQ(recorder.unwatched, std::vector<std::string>{"/a.md"});
}

}  // namespace
