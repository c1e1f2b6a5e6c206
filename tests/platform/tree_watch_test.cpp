// The workspace folder's watcher with real GIO monitors: a burst of files
// made by another program is one event, a rename inside a subfolder names
// that folder, entries the tree never shows give none, and after unwatch
// nothing comes.

#include <gtest/gtest.h>
#include <gio/gio.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "drafts/tree_watch.h"
#include "page_events.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace plumeta::platform {
namespace {

using test::TempDir;

TEST(RootWatcher, BurstIsOneEventAndSubfoldersAreNamed) {
  TempDir dir("plumeta-watch");
  const std::string root = dir / "raiz";
  test::make_dir(root);
  test::make_dir(root + "/docs");
  test::write_bytes(root + "/docs/a.md", "a");
  test::PageEvents events(drafts::kTreeChangedEvent);
  auto watcher = make_root_watcher();
  ASSERT_EQ(watcher->watch(root), std::nullopt);
  events.pump(100);  // the monitors settle
  events.seen.clear();

  // 5,000 files at once, as a checkout makes them.
  const gint64 started = g_get_monotonic_time();
  for (int i = 0; i < 5000; ++i) test::write_bytes(root + "/n" + std::to_string(i) + ".md", "x");
  events.pump(5000, 1);
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_LT(g_get_monotonic_time() - started, 5'000'000);
  events.pump(1500);
  ASSERT_EQ(events.seen.size(), 1u) << "the burst came as more than one update";
  EXPECT_EQ(events.seen[0], (nlohmann::json{{"root", root}, {"folders", {root}}}));

  // A rename inside a subfolder names that folder only.
  events.seen.clear();
  ASSERT_EQ(::rename((root + "/docs/a.md").c_str(), (root + "/docs/b.md").c_str()), 0);
  events.pump(3000, 1);
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_EQ(events.seen[0]["folders"], nlohmann::json::array({root + "/docs"}));

  // A new folder is watched too.
  events.seen.clear();
  test::make_dir(root + "/nueva");
  events.pump(3000, 1);
  events.seen.clear();
  test::write_bytes(root + "/nueva/c.md", "c");
  events.pump(3000, 1);
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_EQ(events.seen[0]["folders"], nlohmann::json::array({root + "/nueva"}));

  // What the tree never shows, and a file's contents, say nothing.
  events.seen.clear();
  test::write_bytes(root + "/foto.png", "x");
  test::write_bytes(root + "/.oculto.md", "x");
  test::write_bytes(root + "/docs/b.md", "otra vez");
  events.pump(800);
  EXPECT_TRUE(events.seen.empty());

  // Unwatched, nothing comes.
  watcher->unwatch();
  test::write_bytes(root + "/despues.md", "x");
  events.pump(800);
  EXPECT_TRUE(events.seen.empty());
}

}  // namespace
}  // namespace plumeta::platform
