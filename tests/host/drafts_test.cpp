// Drafts of unsaved documents: the file format, the store's folders and
// permissions, atomic replacement, damaged drafts, and drafts left behind by
// a program that ended.

#include "drafts/draft_store.h"
#include "files/file_ops.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace drafts = plumeta::drafts;
using plumeta::test::TempDir;
using plumeta::test::list_names;
using plumeta::test::mode_of;
using plumeta::test::read_bytes;
using plumeta::test::write_bytes;

// Collects the id of each listed draft in listing order; tests that need an order-free comparison
// sort the result themselves.
std::vector<std::string> ids_of(const drafts::Listing& listing) {
  std::vector<std::string> ids;
  for (const auto& d : listing.drafts) ids.push_back(d.id);
  return ids;
}

// Runs store.list and records a non-fatal failure when it returns a message, then returns the
// listing anyway so the calling test keeps checking it.
drafts::Listing list_or_fail(drafts::DraftStore& store) {
  drafts::Listing listing;
  const auto failure = store.list(listing);
  EXPECT_EQ(failure, std::nullopt);
  return listing;
}

// ---- File format -------------------------------------------------------------

TEST(DraftFormat, RoundTripsAnyPayload) {
  // The payloads cover JSON with a non-ASCII letter and an escaped newline, a 100000-byte string
  // and the empty string; each must come back byte for byte from encode_draft followed by
  // decode_draft.
  for (const std::string payload : {std::string("{}"), std::string("{\"text\":\"á\\n\"}"),
                                    std::string(100000, 'x'), std::string("")}) {
    EXPECT_EQ(drafts::decode_draft(drafts::encode_draft(payload)), payload);
  }
}

// Pairs a label, streamed into failure messages, with a function that takes a freshly encoded
// draft and returns a damaged copy of its bytes.
struct DamageCase {
  const char* name;
  std::string (*damage)(std::string bytes);
};

// Used by both the format test and the store test, so every damage that decode_draft rejects must
// also make a stored draft be skipped. Several cases find the end of the first line with
// find('\n'): "cut right after the header" keeps that newline and drops everything after it, and
// "hash digit changed" flips the low bit of the byte just before it. "length changed" turns a '9'
// into '8' rather than incrementing it. "zeros" keeps the size but not one byte of content.
const DamageCase kDamage[] = {
    {"cut inside the payload", [](std::string b) { return b.substr(0, b.size() - 3); }},
    {"cut inside the header", [](std::string b) { return b.substr(0, 10); }},
    {"cut right after the header", [](std::string b) { return b.substr(0, b.find('\n') + 1); }},
    {"empty file", [](std::string) { return std::string(); }},
    {"one payload byte changed", [](std::string b) { b[b.size() - 2] ^= 0x20; return b; }},
    {"bytes appended", [](std::string b) { return b + "}"; }},
    {"hash digit changed", [](std::string b) { b[b.find('\n') - 1] ^= 1; return b; }},
    {"length changed", [](std::string b) { b[16] = b[16] == '9' ? '8' : static_cast<char>(b[16] + 1); return b; }},
    {"no header", [](std::string b) { return b.substr(b.find('\n') + 1); }},
    {"zeros", [](std::string b) { return std::string(b.size(), '\0'); }},
};

class DraftFormatDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(DraftFormatDamage, IsRejected) {
  // A non-empty payload is needed so that the cuts and flips near the end (size()-3, size()-2)
  // land inside it.
  const std::string bytes = drafts::encode_draft(R"({"text":"hola mundo"})");
  EXPECT_EQ(drafts::decode_draft(GetParam().damage(bytes)), std::nullopt) << GetParam().name;
}

// ValuesIn expands kDamage into one test per entry, each getting its DamageCase through
// GetParam().
INSTANTIATE_TEST_SUITE_P(Cases, DraftFormatDamage, testing::ValuesIn(kDamage));

TEST(DraftIds, OnlySafeNamesAreAccepted) {
  struct Case {
    std::string id;
    bool valid;
  };
  // Letters, digits, '-' and '_' are accepted up to 64 characters; empty, 65 characters, any '.',
  // '/', space, non-ASCII letter or embedded NUL are refused. The NUL case passes an explicit
  // length of 3, since a plain C string would stop at the NUL and give just "a".
  const Case cases[] = {
      {"d-1a2b", true},        {"A_z-09", true},   {std::string(64, 'a'), true},
      {"", false},             {"../x", false},    {"a/b", false},
      {"a.b", false},          {".lock", false},   {std::string(65, 'a'), false},
      {"ñ", false},            {"a b", false},     {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(drafts::valid_draft_id(c.id), c.valid) << c.id;
}

// ---- Where the drafts live -----------------------------------------------------

#ifndef _WIN32
class ScopedEnv {
 public:
  // Saves any current value first, so the destructor can tell a variable that was unset (old_
  // empty) from one that was set; a null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  // Puts back the saved value, or unsets the variable when it had none.
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Points at the caller's string, which must outlive this guard; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};
#endif

TEST(DraftsRoot, FollowsTheStateDirectory) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: the state folder comes from XDG_STATE_HOME and HOME (on Windows from LOCALAPPDATA)";
#else
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG_STATE_HOME is used with a trailing slash dropped; an unset, empty or relative
  // one falls back to HOME/.local/state. In every case "dev.plumeta.studio/drafts" is appended.
  const Case cases[] = {
      {"/srv/state", "/home/ana", "/srv/state/dev.plumeta.studio/drafts"},
      {"/srv/state/", "/home/ana", "/srv/state/dev.plumeta.studio/drafts"},
      {nullptr, "/home/ana", "/home/ana/.local/state/dev.plumeta.studio/drafts"},
      {"", "/home/ana", "/home/ana/.local/state/dev.plumeta.studio/drafts"},
      {"relativo/estado", "/home/ana", "/home/ana/.local/state/dev.plumeta.studio/drafts"},
  };
  for (const auto& c : cases) {
    // Both guards are destroyed at the end of each iteration, so the variables are restored before
    // the next case sets them again.
    ScopedEnv xdg("XDG_STATE_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    std::string error;
    EXPECT_EQ(drafts::drafts_root(&error), std::string(c.expected));
  }
#endif
}

// ---- The store -----------------------------------------------------------------

TEST(DraftStore, SavesListsReplacesAndRemoves) {
  TempDir dir;
  // The nested path does not exist yet; the first save has to create every missing folder.
  drafts::DraftStore store(dir / "state/dev.plumeta.studio/drafts");
  EXPECT_EQ(store.save("uno", R"({"text":"a"})"), std::nullopt);
  EXPECT_EQ(store.save("dos", R"({"text":"b","viewState":{"cursor":1}})"), std::nullopt);
  // A second save of "uno" replaces its content instead of adding a draft, so the listing holds
  // two.
  EXPECT_EQ(store.save("uno", R"({"text":"a2"})"), std::nullopt);

  auto listing = list_or_fail(store);
  ASSERT_EQ(listing.drafts.size(), 2u);
  EXPECT_EQ(listing.skipped, 0u);
  for (const auto& d : listing.drafts) {
    // value holds parsed JSON, so nested fields such as viewState.cursor are read directly.
    if (d.id == "uno") EXPECT_EQ(d.value["text"], "a2");
    if (d.id == "dos") EXPECT_EQ(d.value["viewState"]["cursor"], 1);
    EXPECT_GT(d.saved_at, 0u);
  }

  EXPECT_EQ(store.remove("uno"), std::nullopt);
  // Removing a draft that is already gone still reports success.
  EXPECT_EQ(store.remove("uno"), std::nullopt);  // already gone
  EXPECT_EQ(ids_of(list_or_fail(store)), std::vector<std::string>{"dos"});

  EXPECT_EQ(store.clear(), std::nullopt);
  EXPECT_TRUE(list_or_fail(store).drafts.empty());
}

TEST(DraftStore, RefusesBadIdsAndPayloadsWithoutWriting) {
  TempDir dir;
  drafts::DraftStore store(dir / "drafts");
  struct Case {
    std::string id;
    std::string json;
    std::string message;
  };
  // The id is checked first; the payload must parse as a JSON object, so an array, cut JSON and
  // empty text all give the same message.
  const Case cases[] = {
      {"../fuera", "{}", "identificador de borrador no válido: ../fuera"},
      {"", "{}", "identificador de borrador no válido: "},
      {"x", "[1]", "el borrador x no es un objeto JSON"},
      {"x", "{\"a\":", "el borrador x no es un objeto JSON"},
      {"x", "", "el borrador x no es un objeto JSON"},
  };
  for (const auto& c : cases) EXPECT_EQ(store.save(c.id, c.json), c.message);
  EXPECT_EQ(store.remove("a/b"), "identificador de borrador no válido: a/b");
  EXPECT_TRUE(list_or_fail(store).drafts.empty());
  // No file named after the refused "../fuera" id appeared beside the store folder.
  EXPECT_FALSE(plumeta::test::exists(dir / "fuera.draft"));
}

TEST(DraftStore, FoldersAndFilesAreOwnerOnlyWhateverTheMask) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and the creation mask are POSIX only";
#else
  TempDir dir;
  // With a zero creation mask the modes checked below cannot come from the mask; the store must
  // set 0700 and 0600 explicitly.
  plumeta::test::ScopedUmask mask(0);
  const std::string root = dir / "state/dev.plumeta.studio/drafts";
  drafts::DraftStore store(root);
  ASSERT_EQ(store.save("uno", "{}"), std::nullopt);
  EXPECT_EQ(mode_of(root), 0700u);
  EXPECT_EQ(mode_of(dir / "state/dev.plumeta.studio"), 0700u);
  // session_dir is this store's own folder under the root, holding its draft files and its .lock.
  EXPECT_EQ(mode_of(store.session_dir()), 0700u);
  EXPECT_EQ(mode_of(store.session_dir() + "/uno.draft"), 0600u);
#endif
}

TEST(DraftStore, NarrowsAnExistingOpenFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits are POSIX only";
#else
  TempDir dir;
  // The folder exists beforehand as 0755; the first save narrows it, not only folders it creates
  // itself.
  plumeta::test::make_dir(dir / "drafts", 0755);
  drafts::DraftStore store(dir / "drafts");
  ASSERT_EQ(store.save("uno", "{}"), std::nullopt);
  EXPECT_EQ(mode_of(dir / "drafts"), 0700u);
#endif
}

TEST(DraftStore, RefusesALinkInPlaceOfTheFolder) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: symbolic links need privileges on Windows";
#else
  TempDir dir;
  plumeta::test::make_dir(dir / "elsewhere", 0755);
  // dir/drafts is a symbolic link to an existing folder; the save must fail rather than follow it.
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "drafts").c_str()), 0);
  drafts::DraftStore store(dir / "drafts");
  const auto failure = store.save("uno", "{}");
  ASSERT_TRUE(failure.has_value());
  // rfind(prefix, 0) == 0 holds only when the message starts with the prefix, leaving the OS
  // reason after it unchecked.
  EXPECT_EQ(failure->rfind("no se pudo crear " + (dir / "drafts") + ": ", 0), 0u) << *failure;
  EXPECT_TRUE(list_names(dir / "elsewhere").empty());
#endif
}

TEST(DraftStore, AFailingFolderIsTheFailureMessage) {
  TempDir dir;
  // A regular file stands where the parent folder must be created, so the message names that path
  // and the OS error.
  write_bytes(dir / "state", "a file where a folder should be");
  drafts::DraftStore store(dir / "state/drafts");
  EXPECT_EQ(store.save("uno", "{}"),
            "no se pudo crear " + (dir / "state") + ": Not a directory (os error 20)");
}

// Overrides only rename, failing with errno set to EIO; the save overload taking a FileOps uses it
// for that step.
class FailingRename : public plumeta::files::FileOps {
 public:
  int rename(const char*, const char*) override {
    errno = EIO;
    return -1;
  }
};

// Same, for the flush step.
class FailingSync : public plumeta::files::FileOps {
 public:
  int fsync(plumeta::os::File) override {
    errno = EIO;
    return -1;
  }
};

TEST(DraftStore, AFailedReplacementKeepsTheOldDraft) {
  TempDir dir;
  drafts::DraftStore store(dir / "drafts");
  ASSERT_EQ(store.save("uno", R"({"text":"antes"})"), std::nullopt);
  {
    FailingRename ops;
    // A failed rename gives a message with the draft id and the OS error text, and the earlier
    // content stays.
    EXPECT_EQ(store.save("uno", R"({"text":"después"})", ops),
              "no se pudo guardar el borrador uno: Input/output error (os error 5)");
  }
  {
    FailingSync ops;
    // A failed flush also fails the save; only that some message comes back is checked.
    EXPECT_TRUE(store.save("uno", R"({"text":"después"})", ops).has_value());
  }
  const auto listing = list_or_fail(store);
  ASSERT_EQ(listing.drafts.size(), 1u);
  EXPECT_EQ(listing.drafts[0].value["text"], "antes");
  EXPECT_EQ(listing.skipped, 0u);
  // The temporary file of the failed flush is cleared by the listing.
  EXPECT_EQ(list_names(store.session_dir()), (std::vector<std::string>{".lock", "uno.draft"}));
}

class DraftStoreDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(DraftStoreDamage, IsSkippedAndTheRestRestore) {
  TempDir dir;
  drafts::DraftStore store(dir / "drafts");
  ASSERT_EQ(store.save("bueno1", R"({"text":"uno"})"), std::nullopt);
  ASSERT_EQ(store.save("malo", R"({"text":"dañado"})"), std::nullopt);
  ASSERT_EQ(store.save("bueno2", R"({"text":"dos"})"), std::nullopt);
  const std::string bad = store.session_dir() + "/malo.draft";
  // One file is damaged in place after a correct save, so the listing meets exactly one bad draft
  // among two good ones.
  write_bytes(bad, GetParam().damage(read_bytes(bad)));

  const auto listing = list_or_fail(store);
  auto ids = ids_of(listing);
  // Listing order is not fixed, so ids are sorted before comparing.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"bueno1", "bueno2"})) << GetParam().name;
  // The damaged draft is counted in skipped while the good ones still come back.
  EXPECT_EQ(listing.skipped, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DraftStoreDamage, testing::ValuesIn(kDamage));

TEST(DraftStore, SkipsWellFormedFilesThatAreNotObjects) {
  TempDir dir;
  drafts::DraftStore store(dir / "drafts");
  ASSERT_EQ(store.save("bueno", "{}"), std::nullopt);
  // These files are written directly with valid framing, so only the later checks can reject them:
  // a JSON array, cut JSON, and a name with a dot that is not a valid id.
  write_bytes(store.session_dir() + "/lista.draft", drafts::encode_draft("[1,2]"));
  write_bytes(store.session_dir() + "/roto.draft", drafts::encode_draft("{\"a\""));
  write_bytes(store.session_dir() + "/no.valido.draft", drafts::encode_draft("{}"));
  // A file without the .draft suffix is ignored without being counted: four foreign files, three
  // skipped.
  write_bytes(store.session_dir() + "/otra-cosa.txt", "x");
  const auto listing = list_or_fail(store);
  EXPECT_EQ(ids_of(listing), std::vector<std::string>{"bueno"});
  EXPECT_EQ(listing.skipped, 3u);
}

TEST(DraftStore, AdoptsOnlyTheDraftsOfProgramsThatEnded) {
  TempDir dir;
  const std::string root = dir / "drafts";
  // Held by unique_ptr so reset can destroy this store mid-test, standing in for a program that
  // ended.
  auto ended = std::make_unique<drafts::DraftStore>(root);
  ASSERT_EQ(ended->save("viejo", R"({"text":"de antes"})"), std::nullopt);
  ASSERT_EQ(ended->save("compartido", R"({"text":"a"})"), std::nullopt);
  // A leftover temporary file; adoption later removes the ended store's whole folder, this file
  // included.
  write_bytes(ended->session_dir() + "/.plumeta-tmp-1-2.tmp", "a cut write");
  const std::string ended_dir = ended->session_dir();

  // Three stores share one root, each with its own session folder.
  drafts::DraftStore running(root);
  ASSERT_EQ(running.save("suyo", "{}"), std::nullopt);

  drafts::DraftStore me(root);
  ASSERT_EQ(me.save("compartido", R"({"text":"b"})"), std::nullopt);

  // Both other programs still run: nothing of theirs is taken.
  EXPECT_EQ(ids_of(list_or_fail(me)), std::vector<std::string>{"compartido"});

  ended.reset();  // that program ends without discarding its drafts
  // Once its owner is gone, the first store's drafts are adopted; "compartido" already exists
  // here, so the adopted copy becomes "compartido-2" instead of overwriting it.
  const auto listing = list_or_fail(me);
  auto ids = ids_of(listing);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"compartido", "compartido-2", "viejo"}));
  // The ended session folder is removed after adoption, while the running store's files are left
  // alone.
  EXPECT_FALSE(plumeta::test::exists(ended_dir));
  EXPECT_TRUE(plumeta::test::exists(running.session_dir() + "/suyo.draft"));

  // The adopted drafts are this program's now: clearing removes them.
  ASSERT_EQ(me.clear(), std::nullopt);
  EXPECT_TRUE(list_or_fail(me).drafts.empty());
}

TEST(DraftStore, AdoptsAFolderThatLostItsLock) {
  TempDir dir;
  const std::string root = dir / "drafts";
  plumeta::test::make_dir(root, 0700);
  // A session folder made by hand with no .lock file is adopted on the first listing and then
  // removed.
  plumeta::test::make_dir(root + "/123-456", 0700);
  write_bytes(root + "/123-456/huerfano.draft", drafts::encode_draft(R"({"text":"x"})"));
  drafts::DraftStore me(root);
  EXPECT_EQ(ids_of(list_or_fail(me)), std::vector<std::string>{"huerfano"});
  EXPECT_FALSE(plumeta::test::exists(root + "/123-456"));
}

}  // namespace
