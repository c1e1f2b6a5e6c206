// Search across the workspace: matching (case, accents, plain text only,
// what is shown of a line), which files are read, and how a search stops.

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/commands.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "workspace/search.h"

namespace plumeta::workspace {
namespace {

using test::TempDir;
using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct TextCase {
  const char* label;
  std::string text;
  std::string query;
  // "line:text" of each line shown, with its ranges.
  std::vector<std::pair<std::string, Ranges>> expected;
};

class SearchText : public testing::TestWithParam<TextCase> {};

// Folds only the query with fold_text and searches the raw text, so folding the text's side is
// search_text's own job. Each hit becomes "line:text" plus its ranges, which makes a failing case
// print readable pairs.
TEST_P(SearchText, FindsWhatAWriterMeans) {
  const TextCase& c = GetParam();
  std::vector<std::pair<std::string, Ranges>> got;
  // Line numbers are 1-based and the ranges index the shown text. They count UTF-16 units, not
  // bytes: "Café" is five bytes but gives {0, 4}.
  for (const LineMatch& m : search_text(c.text, fold_text(c.query), 100)) {
    got.emplace_back(std::to_string(m.line) + ":" + m.text, m.ranges);
  }
  EXPECT_EQ(got, c.expected);
}

// The match starts at byte 301 (300 'x' plus a space). The expected line keeps 240 bytes from byte
// 261, which is 40 bytes before the match, and puts an ellipsis on each side. The leading ellipsis
// is one UTF-16 unit, so the match lands at 1 + 40 = 41 to 46.
const std::string kLong = std::string(300, 'x') + " aguja " + std::string(300, 'y');

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchText,
    testing::Values(
        TextCase{"letter case", "Hola MUNDO\nnada", "mundo", {{"1:Hola MUNDO", {{5, 10}}}}},
        TextCase{"accents in the text", "Café\nCAFÉ solo\ncafe", "cafe",
                 {{"1:Café", {{0, 4}}}, {"2:CAFÉ solo", {{0, 4}}}, {"3:cafe", {{0, 4}}}}},
        TextCase{"accents in the query", "la cancion", "Canción", {{"1:la cancion", {{3, 10}}}}},
        TextCase{"a combining accent belongs to the match", "cafe\xCC\x81!", "cafe", {{"1:cafe\xCC\x81!", {{0, 5}}}}},
        TextCase{"ñ folds to n like any accented letter", "año y ano", "ano", {{"1:año y ano", {{0, 3}, {6, 9}}}}},
        TextCase{"no regular expressions: a dot is a dot", "axb\na.b", "a.b", {{"2:a.b", {{0, 3}}}}},
        TextCase{"brackets and stars as typed", "f(x)* = [1]", "(x)*", {{"1:f(x)* = [1]", {{1, 5}}}}},
        TextCase{"UTF-16 ranges after a character outside the basic plane", "\xF0\x9D\x84\x9E b\xC3\xBAsqueda", "busqueda",
                 {{"1:\xF0\x9D\x84\x9E b\xC3\xBAsqueda", {{3, 11}}}}},
        TextCase{"several matches on a line, Windows line ends", "ab ab\r\nx\r\nAB", "ab",
                 {{"1:ab ab", {{0, 2}, {3, 5}}}, {"3:AB", {{0, 2}}}}},
        TextCase{"a long line is shown around its match", kLong, "aguja",
                 {{"1:…" + kLong.substr(261, 240) + "…", {{41, 46}}}}},
        TextCase{"a NUL byte marks a binary file", std::string("aguja\0", 6), "aguja", {}},
        TextCase{"nothing found", "uno\ndos", "tres", {}}),
    [](const testing::TestParamInfo<TextCase>& info) { return "case" + std::to_string(info.index); });

// The folding of whole files goes eight ASCII bytes at a time and looks
// characters up in tables; it must give what the character-by-character
// folding (the one that keeps offsets) gives, wherever the bytes fall.
TEST(FoldInto, AgreesWithTheFoldingCharacterByCharacter) {
  // Mixes two-, three- and four-byte UTF-8 sequences with a combining mark. The shifted copies
  // below then move each of them across the eight-byte boundaries.
  const std::string mixed = "Árbol ÉL Ñandú ÇA ΣΊΣΥΦΟΣ Кириллица cafe\xCC\x81 \xE2\x84\xAA \xF0\x9D\x90\x80 ";
  struct Case {
    const char* label;
    std::string text;
    std::string folded;  // empty: only agreement is checked
  };
  // The first case tests the bytes just outside 'A'..'Z' and 'a'..'z', which must come through
  // unchanged. The ill-formed case keeps a lone 0xFF and sequences cut short, only lowering the
  // ASCII letters around them.
  std::vector<Case> cases{
      {"letters around A and Z, and their neighbours @ [ ` {", "@AZ[`az{ ABCDEFGHIJKLMNOPQRSTUVWXYZ", "@az[`az{ abcdefghijklmnopqrstuvwxyz"},
      {"accents, a combining mark and the Kelvin sign", "CAFÉ cafe\xCC\x81 \xE2\x84\xAA", "cafe cafe k"},
      {"ill-formed bytes are kept", "A\xFF\xC3" "B\xE2\x82", "a\xFF\xC3" "b\xE2\x82"},
      {"a two-byte letter that folds to three bytes, outgrowing the buffer", std::string(50, ' ') + "\xC8\xBA\xC8\xBA\xC8\xBA", ""},
      {"the empty text", "", ""},
  };
  // Every non-ASCII character at every place of an eight-byte word.
  for (std::size_t shift = 0; shift < 9; ++shift) cases.push_back({"shifted", std::string(shift, 'X') + mixed, ""});
  // Declared once outside the loop, so every fold_into call below reuses the same buffer,
  // including after the case whose output is longer than its input.
  std::string buffer;
  for (const Case& c : cases) {
    std::vector<std::uint32_t> offsets;
    // The offset-keeping fold_text is the reference. Its offsets are filled but not checked here.
    const std::string expected = fold_text(c.text, &offsets);
    EXPECT_EQ(fold_into(c.text, buffer), expected) << c.label;
    // An empty folded means "only agreement is checked". The empty text is the one case whose
    // expected folding really is empty, so it is let through explicitly.
    if (!c.folded.empty() || c.text.empty()) EXPECT_EQ(expected, c.folded) << c.label;
  }
  // The buffer is reused: a short text after a long one gives just its own folding.
  EXPECT_EQ(fold_into("Ab", buffer), "ab");
}

// Collects a searcher's events.
class Events {
 public:
  // The mutex guards events_ so that a sink call and a take() cannot touch the vector at once.
  Searcher::Sink sink() {
    return [this](const nlohmann::json& event) {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    };
  }
  // Returns a copy, so the caller gets a snapshot that later sink calls cannot change.
  std::vector<nlohmann::json> take() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::vector<nlohmann::json> events_;
};

// The paths found by the search `id`, relative to `root`, and its last event.
std::set<std::string> found(const std::vector<nlohmann::json>& events, const std::string& id, const std::string& root,
                            nlohmann::json* done = nullptr) {
  // Keeps only events with the given id. Each path is assumed to start with root plus one
  // separator, which is why root.size() + 1 characters are cut. done receives the last event whose
  // "done" is true.
  std::set<std::string> paths;
  for (const auto& event : events) {
    if (event["id"] != id) continue;
    for (const auto& file : event["files"]) paths.insert(file["path"].get<std::string>().substr(root.size() + 1));
    if (event["done"] == true && done != nullptr) *done = event;
  }
  return paths;
}

// Only a.md, sub/b.markdown and sub/hondo/c.TXT may be reported. The extension check ignores
// letter case. Nothing is read from the .pdf, the file without an extension, hidden files or
// folders, node_modules, .git or target. Neither link yields a result.
TEST(WorkspaceSearch, ReadsTheFilesTheExplorerLists) {
  TempDir dir;
  for (const char* folder : {"sub", "sub/hondo", "node_modules", ".git", "target", ".oculta"}) test::make_dir(dir / folder);
  for (const char* file : {"a.md", "sub/b.markdown", "sub/hondo/c.TXT", "d.pdf", ".oculto.md", "node_modules/x.md",
                           ".git/y.md", "target/z.md", ".oculta/w.md", "sin_extension"}) {
    test::write_bytes(dir / file, "una aguja aquí\n");
  }
  test::write_bytes(dir / "vacio.md", "sin nada\n");
  test::write_bytes(dir / "binario.md", std::string("aguja\0\x01", 7));
  // One byte over kMaxSearchFileBytes and starting with "aguja", so it would match if it were
  // read. It must be counted as skipped instead.
  std::string big(kMaxSearchFileBytes + 1, 'a');
  big.replace(0, 5, "aguja");
  test::write_bytes(dir / "grande.md", big);
  ASSERT_EQ(::symlink((dir / "a.md").c_str(), (dir / "enlace.md").c_str()), 0);
  // A link back to the root: followed, it would never end.
  ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "sub/bucle").c_str()), 0);

  Events events;
  {
    // The searcher lives in its own scope, so it is destroyed before the events are inspected.
    Searcher searcher(events.sink());
    // The query is upper case while the files say "aguja"; matching ignores case.
    searcher.start({"1", dir.path(), "AGUJA", {}});
    searcher.wait_idle();
  }
  nlohmann::json done;
  EXPECT_EQ(found(events.take(), "1", dir.path(), &done),
            (std::set<std::string>{"a.md", "sub/b.markdown", "sub/hondo/c.TXT"}));
  // vacio.md is read but has no hit. So the files searched exceed those matched by one, and
  // binario.md and grande.md count only as skipped.
  EXPECT_EQ(done["matched"], 3);
  EXPECT_EQ(done["searched"], 4);  // vacio.md too
  EXPECT_EQ(done["skipped"], 2);   // binario.md, grande.md
  EXPECT_EQ(done["truncated"], false);
}

TEST(WorkspaceSearch, AFolderWithoutPermissionIsPassedOver) {
  TempDir dir;
  // cerrada gets mode 0700. The search then runs through test::run_unprivileged and must still
  // report b.md while leaving cerrada/a.md out.
  test::make_dir(dir / "cerrada", 0700);
  test::write_bytes(dir / "cerrada/a.md", "aguja");
  test::write_bytes(dir / "b.md", "aguja");
  const std::string root = dir.path();
  auto run = test::run_unprivileged([root] {
    Events events;
    {
      Searcher searcher(events.sink());
      searcher.start({"1", root, "aguja", {}});
      searcher.wait_idle();
    }
    std::string out;
    // found returns a sorted set, so the joined output has a fixed order.
    for (const auto& path : found(events.take(), "1", root)) out += path + ";";
    return out;
  });
  ASSERT_TRUE(run.ran) << run.problem;
  EXPECT_EQ(run.output, "b.md;");
}

TEST(WorkspaceSearch, ALaterQueryCancelsAnEarlierOne) {
  TempDir dir;
  for (int i = 0; i < 5; ++i) test::write_bytes(dir / ("n" + std::to_string(i) + ".md"), "aguja y hilo");
  Events events;
  Searcher searcher(events.sink());

  // The first search is held before its third file until the second has started.
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false, released = false;
  SearchRequest first{"1", dir.path(), "aguja", {}};
  // Counts before_file calls, so the hook blocks only on the third file.
  int files = 0;
  first.before_file = [&](const std::string&) {
    if (++files != 3) return;
    std::unique_lock lock(mutex);
    reached = true;
    changed.notify_all();
    // Holds the first search inside its third file until the main thread has started the second
    // search and set released.
    changed.wait(lock, [&] { return released; });
  };
  searcher.start(first);
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return reached; });
  }
  // Started while search "1" is still held, which is what must cancel it.
  searcher.start({"2", dir.path(), "hilo", {}});
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  searcher.wait_idle();

  const auto all = events.take();
  nlohmann::json done_first, done_second;
  const auto first_found = found(all, "1", dir.path(), &done_first);
  // The first search is held before its third file, so at most two of its files can have been
  // reported before the cancel.
  EXPECT_LT(first_found.size(), 3u) << "the first search went on after the second started";
  EXPECT_TRUE(done_first.is_null()) << "a cancelled search does not report an end";
  EXPECT_EQ(found(all, "2", dir.path(), &done_second).size(), 5u);
  EXPECT_EQ(done_second["matched"], 5);
  // Nothing of the first search after the second's first event.
  bool second_seen = false;
  // Events arrive in order, so once an event of search "2" has appeared, no event of "1" may
  // follow.
  for (const auto& event : all) {
    if (event["id"] == "2") second_seen = true;
    if (second_seen) EXPECT_EQ(event["id"], "2");
  }
}

TEST(WorkspaceSearch, CancelledSearchSendsNothingMore) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) test::write_bytes(dir / ("n" + std::to_string(i) + ".md"), "aguja");
  Events events;
  Searcher searcher(events.sink());
  SearchRequest request{"1", dir.path(), "aguja", {}};
  // Cancels from inside the first file's hook. No file event and no final "done" event may be sent
  // after that.
  request.before_file = [&](const std::string&) { searcher.cancel(); };
  searcher.start(request);
  searcher.wait_idle();
  EXPECT_TRUE(events.take().empty());
}

TEST(WorkspaceSearch, StopsAtTheMatchLimit) {
  TempDir dir;
  std::string many;
  for (std::size_t i = 0; i < kMaxMatchesPerFile + 10; ++i) many += "aguja\n";
  // Two files more than the limit can hold, so the search must stop with files left unread.
  const std::size_t needed = kMaxSearchMatches / kMaxMatchesPerFile + 2;
  for (std::size_t i = 0; i < needed; ++i) test::write_bytes(dir / ("n" + std::to_string(i) + ".md"), many);
  Events events;
  Searcher searcher(events.sink());
  searcher.start({"1", dir.path(), "aguja", {}});
  searcher.wait_idle();
  nlohmann::json done;
  const auto all = events.take();
  const auto files = found(all, "1", dir.path(), &done);
  EXPECT_EQ(done["truncated"], true);
  // matched counts at most kMaxMatchesPerFile per file. The equalities here therefore assume
  // kMaxSearchMatches is a multiple of kMaxMatchesPerFile.
  EXPECT_EQ(done["matched"], kMaxSearchMatches);
  EXPECT_EQ(files.size(), kMaxSearchMatches / kMaxMatchesPerFile);
  for (const auto& event : all) {
    // Even though matched is capped per file, the count reported for each file is its full number
    // of hits.
    for (const auto& file : event["files"]) EXPECT_EQ(file["count"], kMaxMatchesPerFile + 10);
  }
}

TEST(WorkspaceSearch, Commands) {
  TempDir dir;
  struct Case {
    nlohmann::json args;
    bool ok;
    std::string reply;
  };
  const std::string missing = dir / "no-existe";
  // A missing root fails with a message naming the path. A blank query is accepted and replies
  // null. A missing query key is rejected with the bridge's message.
  for (const Case& c : {
           Case{{{"id", "1"}, {"root", missing}, {"query", "x"}}, false, nlohmann::json("la carpeta raíz no existe: " + missing).dump()},
           Case{{{"id", "1"}, {"root", dir.path()}, {"query", "x"}}, true, "null"},
           Case{{{"id", "1"}, {"root", dir.path()}, {"query", "  "}}, true, "null"},
           Case{{{"id", "1"}, {"root", dir.path()}}, false, R"("command search_workspace missing required key query")"},
       }) {
    const auto reply = app::run_command("search_workspace", c.args);
    EXPECT_EQ(reply.ok, c.ok) << c.args;
    EXPECT_EQ(reply.json, c.reply) << c.args;
  }
  // cancel_search succeeds even with no search running.
  EXPECT_TRUE(app::run_command("cancel_search", nlohmann::json::object()).ok);
}

}  // namespace
}  // namespace plumeta::workspace
