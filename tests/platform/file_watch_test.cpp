// The open files' watcher with real GIO monitors. A file can be held by more
// than one part of the page at once (an open document and a picture in a
// note both name it): it stays watched until every holder lets it go.

#include <gtest/gtest.h>

#include <string>

#include "drafts/watch.h"
#include "page_events.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace plumeta::platform {
namespace {

using test::TempDir;

TEST(FileWatcher, FileHeldTwiceIsWatchedUntilBothLetGo) {
  TempDir dir("plumeta-file-watch");
  const std::string file = dir / "dibujo.svg";
  test::write_bytes(file, "<svg/>");
  test::PageEvents events(drafts::kFileChangedEvent);
  auto watcher = make_file_watcher();
  // The document, then a picture of a note.
  ASSERT_EQ(watcher->watch(file), std::nullopt);
  ASSERT_EQ(watcher->watch(file), std::nullopt);
  events.pump(100);  // the monitor settles

  // The note with the picture is closed; the document is still open.
  watcher->unwatch(file);
  events.seen.clear();
  test::write_bytes(file, "<svg width='2'/>");
  events.pump(3000, 1);
  ASSERT_FALSE(events.seen.empty()) << "one holder's unwatch stopped the other's watch";
  EXPECT_EQ(events.seen[0]["path"], file);
  EXPECT_EQ(events.seen[0]["kind"], "changed");

  // The document is closed too: nothing comes any more.
  watcher->unwatch(file);
  events.pump(500);
  events.seen.clear();
  test::write_bytes(file, "<svg width='3'/>");
  events.pump(800);
  EXPECT_TRUE(events.seen.empty());

  // An unwatch of a file no one holds changes nothing for the next holder.
  watcher->unwatch(file);
  ASSERT_EQ(watcher->watch(file), std::nullopt);
  events.pump(100);
  test::write_bytes(file, "<svg width='4'/>");
  events.pump(3000, 1);
  EXPECT_FALSE(events.seen.empty());
}

}  // namespace
}  // namespace plumeta::platform
