// The folder listing: what is listed, in which order, how deep, and what
// happens with links and folders that cannot be read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "workspace/tree.h"

namespace plumeta::workspace {
namespace {

using test::TempDir;

// One entry to create: a folder when the name ends with "/".
void create(const TempDir& dir, const std::string& entry) {
  // A trailing slash marks a folder, and it is cut before the folder is made, so "Zeta/" creates
  // the folder "Zeta"; any other entry becomes a one-byte file.
  if (entry.ends_with('/')) {
    test::make_dir(dir / entry.substr(0, entry.size() - 1));
  } else {
    test::write_bytes(dir / entry, "x");
  }
}

// "name" for a file, "name/" for a folder, top level only.
std::vector<std::string> top_level(const std::vector<TreeNode>& nodes) {
  // Only the given level is read and children are ignored, so a comparison with this checks names,
  // kinds and order but not depth.
  std::vector<std::string> names;
  for (const TreeNode& node : nodes) names.push_back(node.is_dir ? node.name + "/" : node.name);
  return names;
}

// Calls list_tree directly rather than through the command layer. A failure is recorded as a
// non-fatal expectation carrying the error text, and the result is then an empty vector.
std::vector<TreeNode> listed(const std::string& root) {
  std::string error;
  auto nodes = list_tree(root, &error);
  EXPECT_TRUE(nodes.has_value()) << error;
  return nodes.value_or(std::vector<TreeNode>{});
}

// Goes through app::run_command, so it checks the JSON the UI receives. Only folders and files
// with a listed extension appear. The hidden file and c.pdf are dropped, and folders come before
// files.
TEST(ListTree, ExampleTree) {
  TempDir dir;
  for (const char* entry : {"Notas.MD", "a.txt", "b.Markdown", "c.pdf", ".oculto.md", "node_modules/", "Zeta/"}) {
    create(dir, entry);
  }
  // This file is written after node_modules exists. The folder is still left out, even though it
  // holds a listed Markdown file.
  test::write_bytes(dir / "node_modules/x.md", "x");
  const auto reply = app::run_command("list_tree", {{"root", dir.path()}});
  ASSERT_TRUE(reply.ok) << reply.json;
  const std::string& r = dir.path();
  // Keys come in the order name, path, isDir, children, and files carry an empty children array
  // just like the empty folder. Files sort ignoring case, so the order is a.txt, b.Markdown,
  // Notas.MD.
  EXPECT_EQ(reply.json, R"([{"name":"Zeta","path":")" + r + R"(/Zeta","isDir":true,"children":[]},)"
                        R"({"name":"a.txt","path":")" + r + R"(/a.txt","isDir":false,"children":[]},)"
                        R"({"name":"b.Markdown","path":")" + r + R"(/b.Markdown","isDir":false,"children":[]},)"
                        R"({"name":"Notas.MD","path":")" + r + R"(/Notas.MD","isDir":false,"children":[]}])");
}

// One parameter of ListingOrder. The label only documents the case, because the generated test
// name comes from the case's index.
struct OrderCase {
  const char* label;
  std::vector<std::string> entries;  // created in this order
  // Top-level names in the form top_level gives them, in listing order. Created entries missing
  // here are the ones list_tree must skip.
  std::vector<std::string> expected;
};

class ListingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ListingOrder, ListsAndSorts) {
  TempDir dir;
  for (const std::string& entry : GetParam().entries) create(dir, entry);
  EXPECT_EQ(top_level(listed(dir.path())), GetParam().expected);
}

// Worked cases: "b.md" and "B.md" share the key "b.md", so the raw names decide and "B" (U+0042)
// comes before "b" (U+0062). The lower-cased keys "e", "f" and "é" sort by code point, so "é"
// lands after "f". Only the txt, md and markdown extensions, compared lower-cased, are kept, so
// "z.markdown.bak", "punto." and "sin_extension" go. Dot entries and the exact names node_modules
// and target are skipped, while other casings and a plain "git" stay.
INSTANTIATE_TEST_SUITE_P(
    ListTree, ListingOrder,
    ::testing::Values(
        OrderCase{"equal ignoring case, then by code point", {"b.md", "B.md"}, {"B.md", "b.md"}},
        OrderCase{"folders first", {"a.md", "z/", "B/"}, {"B/", "z/", "a.md"}},
        // Full mapping lower-cases "İ" to "i" + U+0307, which sorts after "ic"; the
        // simple mapping ("i") would put it first.
        OrderCase{"full lower-case mapping of a dotted capital I", {"İb.md", "ic.md"}, {"ic.md", "İb.md"}},
        // "Σ" at the end of a word lower-cases to the final sigma, so both folders
        // have the same key and the raw names decide; the simple mapping ("σ") would
        // put "ας" first.
        OrderCase{"final sigma", {"ας/", "ΑΣ/"}, {"ΑΣ/", "ας/"}},
        OrderCase{"code point order, not a locale's", {"é.md", "f.md", "E.md"}, {"E.md", "f.md", "é.md"}},
        OrderCase{"extensions compared lower-cased",
                  {"LEEME.TXT", "x.mD", "y.MARKDOWN", "z.markdown.bak", "sin_extension", "punto.", "notas.md.txt"},
                  {"LEEME.TXT", "notas.md.txt", "x.mD", "y.MARKDOWN"}},
        OrderCase{"dot entries, tool folders and case-sensitive skipping",
                  {".git/", ".oculta/", ".a.md", "target/", "node_modules/", "Target/", "Node_Modules/", "git/"},
                  {"git/", "Node_Modules/", "Target/"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Builds n1 through n9, each holding f.md next to the next folder. n8 is listed as a folder but
// its contents are not read, so neither n9 nor n8/f.md appears.
TEST(ListTree, NineLevelsDeep) {
  TempDir dir;
  std::string path = dir.path();
  for (int level = 1; level <= 9; ++level) {
    path += "/n" + std::to_string(level);
    test::make_dir(path);
    test::write_bytes(path + "/f.md", "x");
  }
  std::vector<TreeNode> nodes = listed(dir.path());
  ASSERT_EQ(top_level(nodes), std::vector<std::string>{"n1/"});
  // Each step moves into the first child, which is the folder because folders sort first. At step
  // d the level holds n<d> and f.md, and after step 8 nodes[0] is n8.
  for (int depth = 2; depth <= 8; ++depth) {
    nodes = nodes[0].children;
    ASSERT_EQ(top_level(nodes), (std::vector<std::string>{"n" + std::to_string(depth) + "/", "f.md"})) << depth;
  }
  EXPECT_EQ(nodes[0].path, dir.path() + "/n1/n2/n3/n4/n5/n6/n7/n8");
  EXPECT_TRUE(nodes[0].children.empty()) << "the folder at depth 8 has no children";
}

// At the top level, a link to a folder, a link to a file, a broken link and a FIFO are all absent,
// and only the real folder is listed. A link given as the root is followed, and paths under it
// keep the link's name rather than the target's.
TEST(ListTree, LinksAreNeverFollowedButARootLinkCounts) {
  TempDir dir;
  test::make_dir(dir / "real");
  test::write_bytes(dir / "real/a.md", "x");
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "enlace").c_str()), 0);
  ASSERT_EQ(symlink((dir / "real/a.md").c_str(), (dir / "enlace.md").c_str()), 0);
  ASSERT_EQ(symlink((dir / "falta").c_str(), (dir / "roto.md").c_str()), 0);
  // The FIFO has a listed extension yet is left out like the links, so the extension alone does
  // not make an entry listed.
  test::make_fifo(dir / "tubo.md");
  EXPECT_EQ(top_level(listed(dir.path())), std::vector<std::string>{"real/"});

  const auto through_link = listed(dir / "enlace");
  ASSERT_EQ(top_level(through_link), std::vector<std::string>{"a.md"});
  EXPECT_EQ(through_link[0].path, dir / "enlace/a.md");
}

TEST(ListTree, PathsAreJoinedAsGivenAndNamesMadeValid) {
  TempDir dir;
  test::make_dir(dir / "sub");
  // These two bytes come back as two replacement characters, as the expectation below shows.
  test::write_bytes(dir / "sub/\xFF\xFEx.md", "x");
  // \xC3 followed by "(" gives one replacement character, and the "(" survives.
  test::write_bytes(dir / "sub/\xC3(.txt", "x");
  const auto nodes = listed(dir.path() + "/");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0].path, dir / "sub") << "no doubled separator";
  EXPECT_EQ(top_level(nodes[0].children), (std::vector<std::string>{"\uFFFD(.txt", "\uFFFD\uFFFDx.md"}));
  EXPECT_EQ(nodes[0].children[1].path, dir / "sub/\uFFFD\uFFFDx.md");

  // ScopedCwd holds the working folder only inside the lambda. The relative root "sub" therefore
  // resolves under dir, and the paths stay relative, joined as given.
  const auto relative = [&] {
    test::ScopedCwd cwd(dir.path());
    return listed("sub");
  }();
  // relative[0] is the "(" file, because it sorts first as shown above.
  EXPECT_EQ(relative[0].path, "sub/\uFFFD(.txt");
}

// Every bad root gets the same message with the root echoed back. The bad roots are a missing
// path, a regular file, a link to that file, an empty string and a string with an embedded NUL.
// Together with the previous test, this shows a root link counts only when it leads to a folder.
TEST(ListTree, RootFailures) {
  TempDir dir;
  test::write_bytes(dir / "a.md", "x");
  ASSERT_EQ(symlink((dir / "a.md").c_str(), (dir / "enlace").c_str()), 0);
  // std::string("a\0b", 3) keeps the NUL and the "b", which the C-string constructor would drop at
  // the NUL.
  for (const std::string& root : {dir / "falta", dir / "a.md", dir / "enlace", std::string(), std::string("a\0b", 3)}) {
    const auto reply = app::run_command("list_tree", {{"root", root}});
    EXPECT_FALSE(reply.ok);
    // nlohmann::json(...).dump() yields the quoted, escaped JSON string the reply carries,
    // including for the root that holds a NUL.
    EXPECT_EQ(reply.json, nlohmann::json("la carpeta raíz no existe: " + root).dump()) << root;
  }
}

// The 0700 folders are read under test::run_unprivileged, and the expected output shows they
// cannot be opened there. Inside a listing such a folder still appears, with empty children, and
// the listing succeeds. As the root it fails with the OS error text.
TEST(ListTree, UnreadableFolders) {
  TempDir dir;
  test::make_dir(dir / "privada", 0700);
  test::write_bytes(dir / "privada/secreto.md", "x");
  test::make_dir(dir / "abierta");
  test::write_bytes(dir / "abierta/a.md", "x");
  test::make_dir(dir / "cerrada", 0700);

  const std::string root = dir.path();
  // Both calls report back in one string: one line per call, prefixed "ok " or "failed ", so a
  // single comparison checks both outcomes.
  auto run = test::run_unprivileged([root] {
    std::string listing;
    for (const std::string& folder : {root, root + "/cerrada"}) {
      const auto reply = app::run_command("list_tree", {{"root", folder}});
      listing += (reply.ok ? "ok " : "failed ") + reply.json + "\n";
    }
    return listing;
  });
  // When run.ran is false the test stops here with run.problem, before comparing output.
  ASSERT_TRUE(run.ran) << run.problem;
  // ordered_json keeps insertion order, so dump() gives keys in the listing's order: name, path,
  // isDir, children. Without it the keys would be sorted and the strings would differ.
  auto node = [](const std::string& name, const std::string& path, bool is_dir,
                 nlohmann::ordered_json children = nlohmann::ordered_json::array()) {
    return nlohmann::ordered_json{{"name", name}, {"path", path}, {"isDir", is_dir}, {"children", children}};
  };
  nlohmann::ordered_json expected = nlohmann::ordered_json::array();
  // abierta keeps its a.md, while privada is listed without secreto.md because it cannot be read.
  // The order abierta, cerrada, privada is plain name order among folders.
  expected.push_back(node("abierta", root + "/abierta", true,
                          nlohmann::ordered_json::array({node("a.md", root + "/abierta/a.md", false)})));
  expected.push_back(node("cerrada", root + "/cerrada", true));
  expected.push_back(node("privada", root + "/privada", true));
  EXPECT_EQ(run.output, "ok " + expected.dump() + "\n" + "failed \"no se pudo leer " + root +
                            "/cerrada: Permission denied (os error 13)\"\n");
}

}  // namespace
}  // namespace plumeta::workspace
