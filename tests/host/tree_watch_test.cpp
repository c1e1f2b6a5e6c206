// The workspace folder's watching, without the platform's monitors: which
// names can change the tree, and how a burst of changes becomes one update.

#include <gtest/gtest.h>

#include "drafts/tree_watch.h"

namespace plumeta::drafts {
namespace {

TEST(TreeWatch, NamesThatShowInTheTree) {
  struct Case {
    const char* name;
    bool folder;
    bool shows;
  } cases[] = {
      {"nota.md", false, true},    {"NOTA.MD", false, true},      {"a.Markdown", false, true},
      {"a.txt", false, true},      {"foto.png", false, false},    {"LEEME", false, false},
      {".oculta.md", false, false}, {".plumeta-tmp-1-2.tmp", false, false},
      {"docs", true, true},        {"v1.2", true, true},          {".git", true, false},
      {"node_modules", true, false}, {"target", true, false},     {"", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(shows_in_tree(c.name, c.folder), c.shows) << c.name;
}

TEST(TreeWatch, ABurstIsOneBatch) {
  TreeChangeBatch batch;
  EXPECT_EQ(batch.due_in(0), std::nullopt);
  // 5,000 changes 0.1 ms apart in two folders: still one batch, due once
  // they stop.
  for (int i = 0; i < 5000; ++i) batch.add(i % 2 ? "/r" : "/r/docs", i / 10);
  EXPECT_EQ(batch.due_in(499), TreeChangeBatch::kQuietMs + 499 - 499);
  EXPECT_EQ(batch.due_in(499 + TreeChangeBatch::kQuietMs), 0);
  EXPECT_EQ(batch.take("/r").dump(), R"({"root":"/r","folders":["/r","/r/docs"]})");
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(batch.due_in(10000), std::nullopt);
}

TEST(TreeWatch, ChangesThatNeverPauseAreShownWithinTheLongestWait) {
  // A change every 50 ms for 5 s, the batch taken as soon as it is due:
  // each update comes at most kLongestWaitMs after the first change in it.
  TreeChangeBatch batch;
  std::int64_t first = -1;
  int updates = 0;
  for (std::int64_t t = 0; t < 5000; t += 10) {
    if (t % 50 == 0) {
      if (batch.empty()) first = t;
      batch.add("/r", t);
    }
    if (batch.due_in(t) == 0) {
      EXPECT_LE(t - first, TreeChangeBatch::kLongestWaitMs);
      batch.take("/r");
      ++updates;
    }
  }
  EXPECT_GE(updates, 5);
  EXPECT_LE(updates, 6);
}

TEST(TreeWatch, TooManyFoldersListTheWholeRoot) {
  TreeChangeBatch batch;
  for (std::size_t i = 0; i <= TreeChangeBatch::kMostFolders; ++i) batch.add("/r/f" + std::to_string(i), 0);
  batch.add("/r/otra", 1);
  EXPECT_EQ(batch.take("/r").dump(), R"({"root":"/r","folders":null})");
  batch.add("/r/x", 2);
  EXPECT_EQ(batch.take("/r").dump(), R"({"root":"/r","folders":["/r/x"]})");
}

}  // namespace
}  // namespace plumeta::drafts
