// Moving to the trash through GIO: the entry lands in the user's trash with
// its record of where it came from, a link goes as a link, and a failure
// leaves everything where it was.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "files/entries.h"
#include "platform/platform.h"
#include "support/temp_dir.h"

namespace plumeta::platform {
namespace {

using test::TempDir;

std::string trash_folder() { return std::string(getenv("XDG_DATA_HOME")) + "/Trash"; }

TEST(GioTrash, FileFolderAndLinkGoToTheUsersTrash) {
  TempDir dir("plumeta-trash");
  const std::string root = dir / "raiz";
  test::make_dir(root);
  test::make_dir(root + "/carpeta");
  test::write_bytes(root + "/nota.md", "texto");
  test::write_bytes(root + "/carpeta/dentro.md", "d");
  test::write_bytes(dir / "destino.md", "destino");
  ASSERT_EQ(::symlink((dir / "destino.md").c_str(), (root + "/enlace.md").c_str()), 0);

  auto trash = make_system_trash();
  for (const char* name : {"nota.md", "carpeta", "enlace.md"}) {
    SCOPED_TRACE(name);
    const std::string path = root + "/" + name;
    ASSERT_EQ(trash->trash(path), std::nullopt);
    EXPECT_FALSE(test::exists(path));
    EXPECT_TRUE(test::exists(trash_folder() + "/files/" + name));
    const std::string info = test::read_bytes(trash_folder() + "/info/" + name + ".trashinfo");
    EXPECT_NE(info.find("Path="), std::string::npos);
  }
  EXPECT_EQ(test::read_bytes(trash_folder() + "/files/nota.md"), "texto");
  EXPECT_EQ(test::read_bytes(trash_folder() + "/files/carpeta/dentro.md"), "d");
  // The link went; what it pointed to stays.
  EXPECT_EQ(test::read_bytes(dir / "destino.md"), "destino");
  EXPECT_TRUE(test::list_names(root).empty());
}

TEST(GioTrash, MissingFileFailsWithTheSystemsWords) {
  TempDir dir("plumeta-trash");
  auto trash = make_system_trash();
  const auto failure = trash->trash(dir / "no-esta.md");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
}

}  // namespace
}  // namespace plumeta::platform
