// The explorer's file operations: each one as a table of cases (success,
// a name already taken, names that are not plain names, a folder that may
// not be written, links, outside the root, a folder into itself), checking
// both the answer and that a refusal changed nothing on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/dispatch.h"
#include "files/entries.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace plumeta::files {
namespace {

using test::list_names;
using test::TempDir;
using Names = std::vector<std::string>;

// Records what it was asked to trash and moves it aside, as a trash does.
class FakeTrash final : public Trash {
 public:
  // bin_ is the folder that plays the trash.
  explicit FakeTrash(std::string bin) : bin_(std::move(bin)) {}
  // The path is recorded before the move is tried, so asked also lists failed attempts.
  std::optional<std::string> trash(const std::string& path) override {
    asked.push_back(path);
    // Takes the text after the last '/'; with no '/' rfind gives npos, npos + 1 wraps to 0, and
    // the whole path is used.
    const std::string name = path.substr(path.rfind('/') + 1);
    // rename moves a link itself, not its target, which TrashEntry.LinkGoesItselfNeverItsTarget
    // depends on.
    if (::rename(path.c_str(), (bin_ + "/" + name).c_str()) != 0) return "rename failed";
    return std::nullopt;
  }
  // Every path passed to trash, in call order.
  std::vector<std::string> asked;

 private:
  std::string bin_;
};

// A root holding: nota.md ("texto"), docs/ (with docs/a.md), docs/sub/,
// and vacia/; plus a folder fuera/ beside the root, outside it.
struct Workspace {
  // Each Workspace owns a fresh temporary folder, so every table case starts from the same tree.
  TempDir dir;
  // Members are initialized in declaration order, so dir exists before root, outside and bin are
  // built from it.
  std::string root = dir / "raiz";
  std::string outside = dir / "fuera";
  std::string bin = dir / "papelera";
  Workspace() {
    // bin sits beside the root, so whatever the fake trash moves there leaves the snapshot.
    for (const std::string& folder : {root, root + "/docs", root + "/docs/sub", root + "/vacia", outside, bin}) {
      test::make_dir(folder);
    }
    test::write_bytes(root + "/nota.md", "texto");
    test::write_bytes(root + "/docs/a.md", "a");
    test::write_bytes(outside + "/ajena.md", "ajena");
  }
  // Every entry below the root, "name/" for folders, depth first, sorted.
  Names snapshot() const {
    Names all;
    // std::function is needed because the lambda calls itself for each folder.
    std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& at, const std::string& rel) {
      for (const std::string& name : list_names(at)) {
        const std::string path = at + "/" + name;
        // lstat does not follow links, so a link to a folder is listed as one entry and never
        // walked into, keeping fuera/ out of the snapshot. A failed lstat leaves info zeroed,
        // which does not count as a folder.
        struct stat info {};
        ::lstat(path.c_str(), &info);
        if (S_ISDIR(info.st_mode)) {
          // The trailing '/' makes a file and a folder of the same name compare differently.
          all.push_back(rel + name + "/");
          walk(path, rel + name + "/");
        } else {
          all.push_back(rel + name);
        }
      }
    };
    walk(root, "");
    return all;
  }
};

// Calls the command directly, without the dispatcher's argument checks that EntriesBridge covers.
bridge::Reply run(bridge::Context& context, const char* command, const nlohmann::json& args) {
  return app::run_command(context, command, args);
}

// Expects a refusal and returns its payload, a JSON string; an unexpected success records a
// failure and returns "", so the comparison that follows fails too.
std::string message(const bridge::Reply& reply) {
  EXPECT_FALSE(reply.ok) << reply.json;
  return reply.ok ? "" : nlohmann::json::parse(reply.json).get<std::string>();
}

// The mirror of message: a refusal records a failure and yields "".
std::string answer(const bridge::Reply& reply) {
  EXPECT_TRUE(reply.ok) << reply.json;
  return reply.ok ? nlohmann::json::parse(reply.json).get<std::string>() : "";
}

// --- Names -----------------------------------------------------------------

TEST(EntryNames, RefusedNames) {
  struct Case {
    std::string name;
    std::optional<std::string_view> refusal;
  } cases[] = {
      {"nota.md", std::nullopt},
      {"con espacios y ñ.md", std::nullopt},
      {".oculto", std::nullopt},
      {"", kEmptyName},
      {"a/b.md", kSeparatorInName},
      {"a\\b.md", kSeparatorInName},
      {std::string("a\0b", 3), kNulInName},
      {".", kDotName},
      {"..", kDotName},
  };
  // name_refusal returns the reason constant, or nullopt when the name is acceptable. Leading
  // dots, spaces and non-ASCII letters pass; only exactly "." and ".." give kDotName, and both '/'
  // and '\\' count as separators.
  for (const Case& c : cases) EXPECT_EQ(name_refusal(c.name), c.refusal) << c.name;
}

TEST(EntryNames, CopyNames) {
  // The suffix goes before the last extension and number 1 adds no digit: "nota.md" gives "nota
  // copia.md", 3 gives "nota copia 3.md". "a.b.txt" splits at the last dot; "LEEME" and ".oculto"
  // have no extension, so the suffix goes at the end.
  EXPECT_EQ(copy_name("nota.md", 1), "nota copia.md");
  EXPECT_EQ(copy_name("nota.md", 3), "nota copia 3.md");
  EXPECT_EQ(copy_name("LEEME", 1), "LEEME copia");
  EXPECT_EQ(copy_name(".oculto", 2), ".oculto copia 2");
  EXPECT_EQ(copy_name("a.b.txt", 1), "a.b copia.txt");
}

// --- Creating ------------------------------------------------------------------

TEST(CreateEntries, Table) {
  struct Case {
    const char* label;
    const char* command;
    std::string folder;  // relative to the root; "@outside" for the folder outside
    std::string name;
    // A success's expected path is appended to ws.root; a refusal's reason is compared after the
    // "no se pudo crear <target>: " prefix.
    std::string expected;  // the answer's path relative to the root, or the message's reason
    bool ok;
  } cases[] = {
      {"file at the top", "create_file", "", "nueva.md", "/nueva.md", true},
      {"file in a folder", "create_file", "/docs/sub", "b.md", "/docs/sub/b.md", true},
      {"folder", "create_folder", "/docs", "nueva", "/docs/nueva", true},
      {"file over a file", "create_file", "", "nota.md", std::string(kNameTaken), false},
      {"file over a folder", "create_file", "", "docs", std::string(kNameTaken), false},
      {"folder over a folder", "create_folder", "", "vacia", std::string(kNameTaken), false},
      {"folder over a file", "create_folder", "", "nota.md", std::string(kNameTaken), false},
      {"empty name", "create_file", "", "", std::string(kEmptyName), false},
      {"separator", "create_file", "", "docs/x.md", std::string(kSeparatorInName), false},
      {"backslash", "create_folder", "", "x\\y", std::string(kSeparatorInName), false},
      {"NUL", "create_file", "", std::string("x\0.md", 5), std::string(kNulInName), false},
      {"dot dot", "create_folder", "", "..", std::string(kDotName), false},
      {"outside the root", "create_file", "@outside", "x.md", std::string(kOutsideRoot), false},
      {"outside through ..", "create_file", "/docs/../..", "x.md", std::string(kOutsideRoot), false},
      {"missing folder", "create_file", "/no-esta", "x.md", "No such file or directory (os error 2)", false},
      {"into a file", "create_file", "/nota.md", "x.md", std::string(kNotAFolder), false},
  };
  // A fresh Workspace per case keeps one case's success from affecting the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Workspace ws;
    const Names before = ws.snapshot();
    bridge::Context context;
    // "@outside" picks the sibling folder; any other value is appended to the root, so "" means
    // the root itself.
    const std::string folder = c.folder == "@outside" ? ws.outside : ws.root + c.folder;
    const auto reply = run(context, c.command, {{"root", ws.root}, {"folder", folder}, {"name", c.name}});
    if (c.ok) {
      EXPECT_EQ(answer(reply), ws.root + c.expected);
      EXPECT_TRUE(test::exists(ws.root + c.expected));
      // A success adds exactly one entry to the tree.
      EXPECT_EQ(ws.snapshot().size(), before.size() + 1);
    } else {
      // With an empty name the message names the folder itself, otherwise folder/name as given,
      // even a name holding a separator or NUL.
      const std::string target = c.name.empty() ? folder : folder + "/" + c.name;
      EXPECT_EQ(message(reply), "no se pudo crear " + target + ": " + c.expected);
      // A refusal leaves the tree identical and fuera/ holding only ajena.md.
      EXPECT_EQ(ws.snapshot(), before);
      EXPECT_EQ(list_names(ws.outside), Names{"ajena.md"});
    }
  }
}

TEST(CreateEntries, NewFileIsEmptyAndExistingKeepsItsText) {
  Workspace ws;
  bridge::Context context;
  EXPECT_EQ(answer(run(context, "create_file", {{"root", ws.root}, {"folder", ws.root}, {"name", "x.md"}})),
            ws.root + "/x.md");
  EXPECT_EQ(test::read_bytes(ws.root + "/x.md"), "");
  // Creating an existing name is refused (the reply is ignored here), and the file keeps "texto",
  // so create_file never empties it.
  run(context, "create_file", {{"root", ws.root}, {"folder", ws.root}, {"name", "nota.md"}});
  EXPECT_EQ(test::read_bytes(ws.root + "/nota.md"), "texto");
}

TEST(CreateEntries, RootThatIsNotThere) {
  Workspace ws;
  bridge::Context context;
  const std::string root = ws.dir / "no-esta";
  // The root does not exist; the message names root/x.md with reason kNoRoot.
  EXPECT_EQ(message(run(context, "create_file", {{"root", root}, {"folder", root}, {"name", "x.md"}})),
            "no se pudo crear " + root + "/x.md: " + std::string(kNoRoot));
}

TEST(CreateEntries, LinkToAFolderOutsideIsOutside) {
  Workspace ws;
  // enlace is inside the root by spelling but resolves outside it, so creating through it is
  // refused as kOutsideRoot.
  ASSERT_EQ(::symlink(ws.outside.c_str(), (ws.root + "/enlace").c_str()), 0);
  bridge::Context context;
  const auto reply = run(context, "create_file", {{"root", ws.root}, {"folder", ws.root + "/enlace"}, {"name", "x.md"}});
  EXPECT_EQ(message(reply), "no se pudo crear " + ws.root + "/enlace/x.md: " + std::string(kOutsideRoot));
  EXPECT_EQ(list_names(ws.outside), Names{"ajena.md"});
}

// --- Renaming and moving ------------------------------------------------------------

struct PathCase {
  const char* label;
  const char* command;
  std::string path;    // relative to the root ("@outside/..." outside it)
  std::string second;  // the new name (rename) or the target folder relative to the root (move)
  std::string expected;  // the new path relative to the root, or the reason
  bool ok;
};

// "@outside" is 8 characters, so "@outside/ajena.md" maps to outside + "/ajena.md"; any other
// value, "" included, is appended to the root.
std::string place(const Workspace& ws, const std::string& relative) {
  if (relative.starts_with("@outside")) return ws.outside + relative.substr(8);
  return ws.root + relative;
}

// verb is the word placed after "no se pudo" in refusal messages.
void run_path_cases(const std::vector<PathCase>& cases, const char* verb) {
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.label);
    Workspace ws;
    const Names before = ws.snapshot();
    bridge::Context context;
    const std::string path = place(ws, c.path);
    // rename_entry takes a new name; the other command used here takes a target folder, mapped
    // through place.
    const bool rename = std::string_view(c.command) == "rename_entry";
    const nlohmann::json args = rename ? nlohmann::json{{"root", ws.root}, {"path", path}, {"name", c.second}}
                                       : nlohmann::json{{"root", ws.root}, {"path", path}, {"folder", place(ws, c.second)}};
    const auto reply = run(context, c.command, args);
    if (c.ok) {
      EXPECT_EQ(answer(reply), ws.root + c.expected);
      EXPECT_TRUE(test::exists(ws.root + c.expected));
      // A rename or move keeps the entry count: paths change, nothing is added or lost.
      EXPECT_EQ(ws.snapshot().size(), before.size());
    } else {
      // The message names the original path, not the target.
      EXPECT_EQ(message(reply), "no se pudo " + std::string(verb) + " " + path + ": " + c.expected);
      EXPECT_EQ(ws.snapshot(), before);
      EXPECT_EQ(list_names(ws.outside), Names{"ajena.md"});
    }
  }
}

TEST(RenameEntry, Table) {
  // Keeping the same name or changing only letter case succeeds. A target name that is a folder,
  // even an empty one, is refused as taken rather than replaced. "" means the root, refused as
  // kIsRoot.
  run_path_cases(
      {
          {"file", "rename_entry", "/nota.md", "otra.md", "/otra.md", true},
          {"folder with its files", "rename_entry", "/docs", "textos", "/textos", true},
          {"same name", "rename_entry", "/nota.md", "nota.md", "/nota.md", true},
          {"letter case only", "rename_entry", "/nota.md", "Nota.md", "/Nota.md", true},
          {"a name used in another folder", "rename_entry", "/docs/a.md", "nota.md", "/docs/nota.md", true},
          {"onto an existing file", "rename_entry", "/nota.md", "vacia", std::string(kNameTaken), false},
          {"folder onto an empty folder", "rename_entry", "/docs", "vacia", std::string(kNameTaken), false},
          {"empty name", "rename_entry", "/nota.md", "", std::string(kEmptyName), false},
          {"separator", "rename_entry", "/nota.md", "docs/nota.md", std::string(kSeparatorInName), false},
          {"NUL", "rename_entry", "/nota.md", std::string("n\0.md", 5), std::string(kNulInName), false},
          {"dot", "rename_entry", "/nota.md", ".", std::string(kDotName), false},
          {"outside the root", "rename_entry", "@outside/ajena.md", "x.md", std::string(kOutsideRoot), false},
          {"the root itself", "rename_entry", "", "otra", std::string(kIsRoot), false},
          {"missing file", "rename_entry", "/no-esta.md", "x.md", "No such file or directory (os error 2)", false},
      },
      "renombrar");
}

TEST(MoveEntry, Table) {
  // Moving into the folder that already holds the entry succeeds with the path unchanged. Moving a
  // folder into itself or any folder below it is refused as kIntoItself, and a file as target as
  // kNotAFolder.
  run_path_cases(
      {
          {"file into a folder", "move_entry", "/nota.md", "/docs/sub", "/docs/sub/nota.md", true},
          {"file up", "move_entry", "/docs/a.md", "", "/a.md", true},
          {"folder into a folder", "move_entry", "/docs", "/vacia", "/vacia/docs", true},
          {"where it is", "move_entry", "/docs/a.md", "/docs", "/docs/a.md", true},
          {"folder into itself", "move_entry", "/docs", "/docs", std::string(kIntoItself), false},
          {"folder into its child", "move_entry", "/docs", "/docs/sub", std::string(kIntoItself), false},
          {"into a file", "move_entry", "/nota.md", "/docs/a.md", std::string(kNotAFolder), false},
          {"out of the root", "move_entry", "/nota.md", "@outside", std::string(kOutsideRoot), false},
          {"from outside", "move_entry", "@outside/ajena.md", "", std::string(kOutsideRoot), false},
          {"the root itself", "move_entry", "", "/vacia", std::string(kIsRoot), false},
      },
      "mover");
}

TEST(MoveEntry, NameTakenInTheTargetFolder) {
  Workspace ws;
  // A file of the same name already waits in the target folder; the move is refused and both
  // contents stay.
  test::write_bytes(ws.root + "/docs/sub/a.md", "otra a");
  bridge::Context context;
  const auto reply = run(context, "move_entry", {{"root", ws.root}, {"path", ws.root + "/docs/a.md"}, {"folder", ws.root + "/docs/sub"}});
  EXPECT_EQ(message(reply), "no se pudo mover " + ws.root + "/docs/a.md: " + std::string(kNameTaken));
  EXPECT_EQ(test::read_bytes(ws.root + "/docs/a.md"), "a");
  EXPECT_EQ(test::read_bytes(ws.root + "/docs/sub/a.md"), "otra a");
}

TEST(MoveEntry, LinksMoveAsLinks) {
  Workspace ws;
  const std::string link = ws.root + "/enlace.md";
  // The link points at a file outside the root; moving and renaming the link inside the root is
  // allowed because the link itself is what moves.
  ASSERT_EQ(::symlink((ws.outside + "/ajena.md").c_str(), link.c_str()), 0);
  bridge::Context context;
  EXPECT_EQ(answer(run(context, "move_entry", {{"root", ws.root}, {"path", link}, {"folder", ws.root + "/vacia"}})),
            ws.root + "/vacia/enlace.md");
  EXPECT_EQ(answer(run(context, "rename_entry", {{"root", ws.root}, {"path", ws.root + "/vacia/enlace.md"}, {"name", "e.md"}})),
            ws.root + "/vacia/e.md");
  // readlink does not add a terminator; the zeroed buffer and size - 1 leave one in place.
  char target[512] = {};
  ASSERT_GT(::readlink((ws.root + "/vacia/e.md").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), ws.outside + "/ajena.md");
  EXPECT_EQ(test::read_bytes(ws.outside + "/ajena.md"), "ajena");
}

TEST(MoveEntry, FileToAnotherDiskIsCopiedThenRemoved) {
  // The root "/" holds both the temporary folder and /dev/shm, which is
  // another file system on most machines.
  struct stat tmp {}, shm {};
  Workspace ws;
  // Equal device numbers, or no /dev/shm at all, mean there is no second file system to cross, so
  // the test is skipped.
  if (::stat(ws.root.c_str(), &tmp) != 0 || ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  // mkdtemp replaces the XXXXXX in place, so pattern names the created folder afterwards.
  char pattern[] = "/dev/shm/plumeta-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string other = pattern;
  test::make_dir(ws.root + "/docs/sub/carpeta");
  bridge::Context context;
  // The root is "/", so both sides are inside it and only the crossing between file systems
  // matters.
  EXPECT_EQ(answer(run(context, "move_entry", {{"root", "/"}, {"path", ws.root + "/nota.md"}, {"folder", other}})),
            other + "/nota.md");
  EXPECT_EQ(test::read_bytes(other + "/nota.md"), "texto");
  EXPECT_FALSE(test::exists(ws.root + "/nota.md"));
  // A folder is not copied across file systems: refused as kFolderAcrossDisks, and docs keeps its
  // files.
  EXPECT_EQ(message(run(context, "move_entry", {{"root", "/"}, {"path", ws.root + "/docs"}, {"folder", other}})),
            "no se pudo mover " + ws.root + "/docs: " + std::string(kFolderAcrossDisks));
  EXPECT_TRUE(test::exists(ws.root + "/docs/a.md"));
  ::unlink((other + "/nota.md").c_str());
  ::rmdir(other.c_str());
}

// --- Duplicating -----------------------------------------------------------------------

TEST(DuplicateEntry, CopiesBesideWithAFreeName) {
  Workspace ws;
  bridge::Context context;
  const nlohmann::json args = {{"root", ws.root}, {"path", ws.root + "/nota.md"}};
  // The second duplicate finds "nota copia.md" taken and uses number 2, copying the content.
  EXPECT_EQ(answer(run(context, "duplicate_entry", args)), ws.root + "/nota copia.md");
  EXPECT_EQ(answer(run(context, "duplicate_entry", args)), ws.root + "/nota copia 2.md");
  EXPECT_EQ(test::read_bytes(ws.root + "/nota copia 2.md"), "texto");
  // Folders are refused as kOnlyFiles, and paths outside the root as kOutsideRoot.
  EXPECT_EQ(message(run(context, "duplicate_entry", {{"root", ws.root}, {"path", ws.root + "/docs"}})),
            "no se pudo duplicar " + ws.root + "/docs: " + std::string(kOnlyFiles));
  EXPECT_EQ(message(run(context, "duplicate_entry", {{"root", ws.root}, {"path", ws.outside + "/ajena.md"}})),
            "no se pudo duplicar " + ws.outside + "/ajena.md: " + std::string(kOutsideRoot));
  EXPECT_EQ(list_names(ws.outside), Names{"ajena.md"});
}

// --- The trash ----------------------------------------------------------------------------

TEST(TrashEntry, Table) {
  struct Case {
    const char* label;
    std::string path;
    std::string reason;  // empty: it goes to the trash
  } cases[] = {
      {"file", "/nota.md", ""},
      {"folder with files", "/docs", ""},
      {"outside the root", "@outside/ajena.md", std::string(kOutsideRoot)},
      {"the root itself", "", std::string(kIsRoot)},
      {"missing", "/no-esta.md", "No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Workspace ws;
    const Names before = ws.snapshot();
    FakeTrash trash(ws.bin);
    bridge::Context context;
    // context.trash points at the FakeTrash in this loop body, which outlives the call.
    context.trash = &trash;
    const std::string path = place(ws, c.path);
    const auto reply = run(context, "trash_entry", {{"root", ws.root}, {"path", path}});
    if (c.reason.empty()) {
      ASSERT_TRUE(reply.ok) << reply.json;
      // The trash receives the exact path given, once.
      EXPECT_EQ(trash.asked, Names{path});
      EXPECT_FALSE(test::exists(path));
    } else {
      EXPECT_EQ(message(reply), "no se pudo mover a la papelera " + path + ": " + c.reason);
      // A refusal never reaches the trash.
      EXPECT_TRUE(trash.asked.empty());
      EXPECT_EQ(ws.snapshot(), before);
    }
  }
}

TEST(TrashEntry, LinkGoesItselfNeverItsTarget) {
  Workspace ws;
  const std::string link = ws.root + "/enlace";
  // The link points at the outside folder; only the link is handed to the trash, and fuera/ keeps
  // ajena.md.
  ASSERT_EQ(::symlink(ws.outside.c_str(), link.c_str()), 0);
  FakeTrash trash(ws.bin);
  bridge::Context context;
  context.trash = &trash;
  ASSERT_TRUE(run(context, "trash_entry", {{"root", ws.root}, {"path", link}}).ok);
  EXPECT_EQ(trash.asked, Names{link});
  EXPECT_EQ(list_names(ws.outside), Names{"ajena.md"});
}

TEST(TrashEntry, WithoutATrashNothingIsDeleted) {
  Workspace ws;
  bridge::Context context;
  // With context.trash unset the command refuses with kNoTrash and the file stays.
  EXPECT_EQ(message(run(context, "trash_entry", {{"root", ws.root}, {"path", ws.root + "/nota.md"}})),
            "no se pudo mover a la papelera " + ws.root + "/nota.md: " + std::string(kNoTrash));
  EXPECT_EQ(test::read_bytes(ws.root + "/nota.md"), "texto");
}

// --- A folder that may not be written --------------------------------------------------------

TEST(EntriesPermissions, ReadOnlyFolderRefusesEveryOperation) {
  Workspace ws;
  const std::string locked = ws.root + "/docs";
  // These entries are handed to an unprivileged user so that permission bits apply while the
  // commands run; docs then becomes 0555, so nothing in it can be added, removed or renamed.
  for (const std::string& path : {ws.root, locked, locked + "/a.md", locked + "/sub", ws.root + "/vacia"}) {
    test::give_to_unprivileged(path);
  }
  test::set_mode(locked, 0555);
  const Names before = ws.snapshot();
  // The reason is kNotWritable followed by the OS error in parentheses.
  const std::string denied = std::string(kNotWritable) + " (Permission denied (os error 13))";
  struct Case {
    const char* command;
    nlohmann::json args;
    std::string expected;
  } cases[] = {
      {"create_file", {{"root", ws.root}, {"folder", locked}, {"name", "x.md"}}, "no se pudo crear " + locked + "/x.md: " + denied},
      {"create_folder", {{"root", ws.root}, {"folder", locked}, {"name", "x"}}, "no se pudo crear " + locked + "/x: " + denied},
      {"rename_entry", {{"root", ws.root}, {"path", locked + "/a.md"}, {"name", "b.md"}}, "no se pudo renombrar " + locked + "/a.md: " + denied},
      {"move_entry", {{"root", ws.root}, {"path", locked + "/a.md"}, {"folder", ws.root + "/vacia"}}, "no se pudo mover " + locked + "/a.md: " + denied},
      {"duplicate_entry", {{"root", ws.root}, {"path", locked + "/a.md"}}, "no se pudo duplicar " + locked + "/a.md: " + denied},
      {"trash_entry", {{"root", ws.root}, {"path", locked + "/a.md"}}, "no se pudo mover a la papelera " + locked + "/a.md: " + denied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Each command runs through run_unprivileged; the lambda's "ok" or refusal text comes back as
    // step.output, and ran is false with problem set when the run itself failed.
    const auto step = test::run_unprivileged([&] {
      FakeTrash trash(ws.bin);
      bridge::Context context;
      context.trash = &trash;
      const auto reply = run(context, c.command, c.args);
      return reply.ok ? "ok" : nlohmann::json::parse(reply.json).get<std::string>();
    });
    ASSERT_TRUE(step.ran) << step.problem;
    EXPECT_EQ(step.output, c.expected);
    // Every refused command leaves the tree as it was.
    EXPECT_EQ(ws.snapshot(), before);
  }
}

// --- Through the window's request path -------------------------------------------

TEST(EntriesBridge, AllowedAndCheckedAsEveryCommand) {
  Workspace ws;
  const Names before = ws.snapshot();
  // The dispatcher checks arguments before any command runs: a missing key or a wrong JSON type
  // gives the messages below and nothing touches the disk. move_recents, list_folder and
  // watch_root go through the same check.
  app::Dispatcher dispatcher;
  struct Case {
    const char* command;
    nlohmann::json args;
    std::string message;
  } cases[] = {
      {"create_file", {{"root", ws.root}, {"folder", ws.root}}, "command create_file missing required key name"},
      {"create_folder", {{"root", ws.root}, {"name", "x"}}, "command create_folder missing required key folder"},
      {"rename_entry", {{"path", ws.root + "/nota.md"}, {"name", "x.md"}}, "command rename_entry missing required key root"},
      {"move_entry", {{"root", ws.root}, {"path", ws.root + "/nota.md"}, {"folder", 5}},
       "invalid args `folder` for command `move_entry`: invalid type: integer `5`, expected a string"},
      {"duplicate_entry", {{"root", ws.root}, {"path", nullptr}},
       "invalid args `path` for command `duplicate_entry`: invalid type: null, expected a string"},
      {"trash_entry", {{"root", ws.root}}, "command trash_entry missing required key path"},
      {"move_recents", {{"from", "/a"}}, "command move_recents missing required key to"},
      {"list_folder", {{"root", ws.root}}, "command list_folder missing required key folder"},
      {"watch_root", nlohmann::json::object(), "command watch_root missing required key root"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    bridge::Reply reply;
    // reply is read right after dispatch returns, so the callback must have run by then.
    dispatcher.dispatch(c.command, c.args, [&](bridge::Reply r) { reply = std::move(r); });
    EXPECT_EQ(message(reply), c.message);
  }
  EXPECT_EQ(ws.snapshot(), before);
}

}  // namespace
}  // namespace plumeta::files
