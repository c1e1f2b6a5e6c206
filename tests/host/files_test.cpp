// The file service: whole-file reads, the atomic replace-by-rename writer and
// the messages of the read_file and write_file commands.

#include "files/file_service.h"
#include "files/io_error.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace files = plumeta::files;
namespace os = plumeta::os;
using plumeta::test::TempDir;
using plumeta::test::list_names;
using plumeta::test::read_bytes;
using plumeta::test::write_bytes;
using Names = std::vector<std::string>;

std::string write_message(const std::string& path, const std::string& contents) {
  const auto failure = files::write_file(path, contents);
  return failure ? *failure : "ok";
}

std::string read_message(const std::string& path) {
  files::FileContents out;
  const auto failure = files::read_file(path, out);
  return failure ? *failure : "ok";
}

// ---- Error texts -----------------------------------------------------------

struct OsErrorCase {
  int code;
  const char* text;
};

class FilesOsErrorText : public testing::TestWithParam<OsErrorCase> {};

TEST_P(FilesOsErrorText, IsSystemMessageWithCode) {
  EXPECT_EQ(files::os_error_text(GetParam().code), GetParam().text);
  const auto error = files::IoError::from_os(GetParam().code);
  EXPECT_EQ(error.os_code(), GetParam().code);
  EXPECT_EQ(error.text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FilesOsErrorText,
    testing::Values(OsErrorCase{ENOENT, "No such file or directory (os error 2)"},
                    OsErrorCase{EACCES, "Permission denied (os error 13)"},
                    OsErrorCase{EPERM, "Operation not permitted (os error 1)"},
                    OsErrorCase{EISDIR, "Is a directory (os error 21)"},
                    OsErrorCase{EIO, "Input/output error (os error 5)"},
                    OsErrorCase{ENOSPC, "No space left on device (os error 28)"},
                    OsErrorCase{99999, "Unknown error 99999 (os error 99999)"}));

TEST(FilesIoError, FixedTextsHaveNoCode) {
  const auto error = files::IoError::from_text(files::kNoParentText);
  EXPECT_EQ(error.os_code(), 0);
  EXPECT_EQ(error.text(), "la ruta no tiene directorio padre");
  EXPECT_EQ(files::kInvalidUtf8Text, "el archivo no está en UTF-8");
  EXPECT_EQ(files::kWriteZeroText, "failed to write whole buffer");
}

// ---- Parent folder and temporary name --------------------------------------

struct ParentCase {
  const char* path;
  std::optional<const char*> parent;  // nullopt: no parent at all
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << '"' << c.path << '"'; }

class FilesParentDirectory : public testing::TestWithParam<ParentCase> {};

TEST_P(FilesParentDirectory, IsPathWithoutLastComponent) {
  const auto parent = files::parent_directory(GetParam().path);
  ASSERT_EQ(parent.has_value(), GetParam().parent.has_value());
  if (parent) EXPECT_EQ(*parent, *GetParam().parent);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FilesParentDirectory,
    testing::Values(ParentCase{"", std::nullopt}, ParentCase{"/", std::nullopt},
                    ParentCase{"//", std::nullopt}, ParentCase{"/.", std::nullopt},
                    ParentCase{"nota.md", ""}, ParentCase{"nota.md/", ""}, ParentCase{".", ""},
                    ParentCase{"./", ""}, ParentCase{"..", ""}, ParentCase{"a/.", ""},
                    ParentCase{"/nota.md", "/"}, ParentCase{"//nota.md", "/"},
                    ParentCase{"./nota.md", "."}, ParentCase{"../nota.md", ".."},
                    ParentCase{"a/b", "a"}, ParentCase{"a/b/", "a"}, ParentCase{"a//b", "a"},
                    ParentCase{"a/./b", "a"}, ParentCase{"a/../b", "a/.."},
                    ParentCase{"/home/u/doc/nota.md", "/home/u/doc"},
                    ParentCase{"/home/u//doc//nota.md", "/home/u//doc"},
#ifdef _WIN32
                    ParentCase{"a\\b", "a"}));  // "\" separates too on Windows
#else
                    ParentCase{"a\\b", ""}));  // "\" is an ordinary character here
#endif

TEST(FilesTempFileName, HasPidAndNanosecondsSinceEpoch) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  EXPECT_EQ(files::temp_file_name(4242, epoch + nanoseconds(5)), ".plumeta-tmp-4242-5.tmp");
  EXPECT_EQ(files::temp_file_name(1, epoch), ".plumeta-tmp-1-0.tmp");
  EXPECT_EQ(files::temp_file_name(7, epoch - seconds(3)), ".plumeta-tmp-7-0.tmp");
  EXPECT_EQ(files::temp_file_name(123, epoch + seconds(1765650000) + nanoseconds(12)),
            ".plumeta-tmp-123-1765650000000000012.tmp");
}

// ---- UTF-8 ------------------------------------------------------------------

struct Utf8Case {
  const char* label;
  std::string bytes;
  bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }

class FilesUtf8 : public testing::TestWithParam<Utf8Case> {};

TEST_P(FilesUtf8, MatchesWellFormedness) {
  EXPECT_EQ(files::is_valid_utf8(GetParam().bytes), GetParam().valid);
  // The same bytes after a long ASCII run (the eight-byte fast path).
  EXPECT_EQ(files::is_valid_utf8(std::string(37, 'a') + GetParam().bytes), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FilesUtf8,
    testing::Values(
        Utf8Case{"empty", "", true}, Utf8Case{"ascii", "hola\r\n", true},
        Utf8Case{"nul", std::string("a\0b", 3), true}, Utf8Case{"two_bytes", "\xC3\xA9", true},
        Utf8Case{"three_bytes", "\xE2\x82\xAC", true}, Utf8Case{"bom", "\xEF\xBB\xBF", true},
        Utf8Case{"four_bytes", "\xF0\x9F\x98\x80", true},
        Utf8Case{"max_scalar", "\xF4\x8F\xBF\xBF", true},
        Utf8Case{"last_before_surrogates", "\xED\x9F\xBF", true},
        Utf8Case{"latin1_e9", "caf\xE9", false}, Utf8Case{"latin1_e9_mid", "caf\xE9 ok", false},
        Utf8Case{"lone_continuation", "\x80", false}, Utf8Case{"overlong_nul", "\xC0\x80", false},
        Utf8Case{"overlong_c1", "\xC1\xBF", false},
        Utf8Case{"overlong_three", "\xE0\x9F\xBF", false},
        Utf8Case{"overlong_four", "\xF0\x8F\xBF\xBF", false},
        Utf8Case{"surrogate", "\xED\xA0\x80", false},
        Utf8Case{"above_max", "\xF4\x90\x80\x80", false}, Utf8Case{"f5_lead", "\xF5\x80\x80\x80", false},
        Utf8Case{"ff", "\xFF", false}, Utf8Case{"truncated_two", "\xC3", false},
        Utf8Case{"truncated_three", "\xE2\x82", false},
        Utf8Case{"truncated_four", "\xF0\x9F\x98", false},
        Utf8Case{"bad_third_byte", "\xE2\x82\x41", false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- read_file ----------------------------------------------------------------

struct ReadCase {
  const char* label;
  std::string on_disk;
  bool ok;  // true: contents equal on_disk; false: invalid UTF-8
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

class FilesRead : public testing::TestWithParam<ReadCase> {};

TEST_P(FilesRead, ReturnsBytesUnchangedOrRefusesNonUtf8) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  write_bytes(path, GetParam().on_disk);
  files::FileContents out;
  const auto failure = files::read_file(path, out);
  if (GetParam().ok) {
    ASSERT_FALSE(failure) << *failure;
    EXPECT_EQ(out.path, path);
    EXPECT_EQ(out.contents, GetParam().on_disk);
  } else {
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, "no se pudo leer " + path + ": el archivo no está en UTF-8");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, FilesRead,
    testing::Values(ReadCase{"empty", "", true},
                    ReadCase{"bom_kept", "\xEF\xBB\xBF# Título\n", true},
                    ReadCase{"crlf_kept", "uno\r\ndos\r\n", true},
                    ReadCase{"mixed_endings_kept", "a\nb\r\nc\rd", true},
                    ReadCase{"non_ascii", "ñandú € 😀", true},
                    ReadCase{"nul_bytes", std::string("a\0b", 3), true},
                    ReadCase{"latin1_e9", "caf\xE9\n", false},
                    ReadCase{"latin1_after_bom", "\xEF\xBB\xBF" "caf\xE9", false},
                    ReadCase{"utf16le_bom", "\xFF\xFE#\0", false},
                    ReadCase{"surrogate", "\xED\xA0\x80", false}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Windows-1252 ---------------------------------------------------------------

// Every byte read as Windows-1252 and written back gives the same byte.
TEST(FilesWindows1252, EveryByteRoundTrips) {
  TempDir dir;
  const std::string path = dir / "latin1.md";
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  write_bytes(path, all);
  files::FileContents out;
  ASSERT_FALSE(files::read_file(path, out, files::TextEncoding::kWindows1252));
  EXPECT_TRUE(files::is_valid_utf8(out.contents));
  ASSERT_FALSE(files::write_file(path, out.contents, files::system_file_ops(), files::TextEncoding::kWindows1252));
  EXPECT_EQ(read_bytes(path), all);
}

TEST(FilesWindows1252, ReadsSpanishTextAndItsSymbols) {
  TempDir dir;
  const std::string path = dir / "carta.md";
  write_bytes(path, "\xA1" "Cig\xFC" "e\xF1" "a! \x80 \x93" "s\xED\x94\r\n");
  files::FileContents out;
  ASSERT_FALSE(files::read_file(path, out, files::TextEncoding::kWindows1252));
  EXPECT_EQ(out.contents, "¡Cigüeña! € “sí”\r\n");
}

TEST(FilesWindows1252, CharacterWithoutByteFailsAndWritesNothing) {
  TempDir dir;
  const std::string path = dir / "carta.md";
  write_bytes(path, "antes");
  const auto failure = files::write_file(path, "año ✓ fin", files::system_file_ops(), files::TextEncoding::kWindows1252);
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "no se pudo escribir " + path + ": «✓» no existe en Windows-1252");
  EXPECT_EQ(read_bytes(path), "antes");
  EXPECT_EQ(list_names(dir.path()), Names{"carta.md"});
}

TEST(FilesWindows1252, EncodingNames) {
  EXPECT_EQ(files::parse_encoding("utf-8"), files::TextEncoding::kUtf8);
  EXPECT_EQ(files::parse_encoding("windows-1252"), files::TextEncoding::kWindows1252);
  EXPECT_EQ(files::parse_encoding("latin1"), std::nullopt);
}

TEST(FilesRead, BomComesBackAsFirstCharacter) {
  TempDir dir;
  const std::string path = dir / "bom.md";
  write_bytes(path, "\xEF\xBB\xBFhola");
  files::FileContents out;
  ASSERT_FALSE(files::read_file(path, out));
  EXPECT_EQ(out.contents.substr(0, 3), "\uFEFF");
}

TEST(FilesRead, MissingFile) {
  TempDir dir;
  const std::string path = dir / "falta.md";
  EXPECT_EQ(read_message(path), "no se pudo leer " + path + ": No such file or directory (os error 2)");
}

TEST(FilesRead, FolderFailsWithSystemMessage) {
  TempDir dir;
  EXPECT_EQ(read_message(dir.path()), "no se pudo leer " + dir.path() + ": Is a directory (os error 21)");
  EXPECT_EQ(read_message(dir.path() + "/"),
            "no se pudo leer " + dir.path() + "/: Is a directory (os error 21)");
}

TEST(FilesRead, PathThroughAFileFails) {
  TempDir dir;
  write_bytes(dir / "a.md", "x");
  const std::string path = dir / "a.md/b.md";
  EXPECT_EQ(read_message(path), "no se pudo leer " + path + ": Not a directory (os error 20)");
}

TEST(FilesRead, FifoFailsAtOnceInsteadOfBlocking) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: FIFOs are POSIX only";
#else
  TempDir dir;
  const std::string path = dir / "tubo";
  plumeta::test::make_fifo(path);
  auto pending = std::async(std::launch::async, [&] { return read_message(path); });
  if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Unblock the reader before failing so the test process can end.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    pending.wait();
    FAIL() << "read_file blocked on a FIFO";
  }
  EXPECT_EQ(pending.get(), "no se pudo leer " + path + ": Invalid argument (os error 22)");
#endif
}

TEST(FilesRead, DevicesAreRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: device files under /dev are POSIX only";
#else
  // An endless device would otherwise be read until memory runs out.
  EXPECT_EQ(read_message("/dev/zero"), "no se pudo leer /dev/zero: Invalid argument (os error 22)");
  EXPECT_EQ(read_message("/dev/null"), "no se pudo leer /dev/null: Invalid argument (os error 22)");
#endif
}

TEST(FilesRead, ReadsToEndWhenSizeIsUnknown) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: /proc is Linux only";
#else
  // Files under /proc report a size of 0 but have content.
  std::string out;
  ASSERT_FALSE(files::read_bytes("/proc/self/status", out));
  EXPECT_NE(out.find("Pid:"), std::string::npos);
#endif
}

TEST(FilesRead, FollowsSymbolicLinks) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: symbolic links need privileges on Windows and are not followed there";
#else
  TempDir dir;
  write_bytes(dir / "real.md", "real");
  ASSERT_EQ(::symlink("real.md", (dir / "enlace.md").c_str()), 0);
  files::FileContents out;
  ASSERT_FALSE(files::read_file(dir / "enlace.md", out));
  EXPECT_EQ(out.path, dir / "enlace.md");
  EXPECT_EQ(out.contents, "real");
#endif
}

TEST(FilesRead, NulInPathIsRefused) {
  const std::string path("/tmp/a\0b", 8);
  EXPECT_EQ(read_message(path), "no se pudo leer " + path + ": file name contained an unexpected NUL byte");
}

TEST(FilesRead, PermissionDeniedAsUnprivilegedUser) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and user ids are POSIX only";
#else
  TempDir dir;
  const std::string path = dir / "secreto.md";
  write_bytes(path, "no");
  plumeta::test::set_mode(path, 0000);  // denies even its owner
  const auto run = plumeta::test::run_unprivileged([&] { return read_message(path); });
  ASSERT_TRUE(run.ran) << run.problem;
  EXPECT_EQ(run.output, "no se pudo leer " + path + ": Permission denied (os error 13)");
#endif
}

// ---- write_file: contents round trip ---------------------------------------

struct RoundTripCase {
  const char* label;
  std::string contents;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.label; }

class FilesWriteRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(FilesWriteRoundTrip, BytesOnDiskAreTheContents) {
  TempDir dir;
  const std::string path = dir / "nota.md";
  for (const bool existing : {false, true}) {
    if (existing) write_bytes(path, std::string(5000, 'z'));  // longer old file
    ASSERT_EQ(write_message(path, GetParam().contents), "ok");
    EXPECT_EQ(read_bytes(path), GetParam().contents);
    files::FileContents out;
    ASSERT_FALSE(files::read_file(path, out));
    EXPECT_EQ(out.contents, GetParam().contents);
    // Writing back what was read keeps every byte.
    ASSERT_EQ(write_message(path, out.contents), "ok");
    EXPECT_EQ(read_bytes(path), GetParam().contents);
    EXPECT_EQ(list_names(dir.path()), Names{"nota.md"});  // no temporary file left
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, FilesWriteRoundTrip,
    testing::Values(RoundTripCase{"empty", ""}, RoundTripCase{"bom", "\xEF\xBB\xBF# Hola\n"},
                    RoundTripCase{"crlf", "uno\r\ndos\r\n"},
                    RoundTripCase{"lone_cr_and_mixed", "a\rb\nc\r\n"},
                    RoundTripCase{"no_final_newline", "fin"},
                    RoundTripCase{"non_ascii", "ñandú € 😀 日本"},
                    RoundTripCase{"nul_bytes", std::string("a\0b", 3)},
                    RoundTripCase{"three_megabytes", std::string(3 << 20, 'm')}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- write_file: failures that leave nothing behind -------------------------

class FilesWriteNoParent : public testing::TestWithParam<const char*> {};

TEST_P(FilesWriteNoParent, FailsAndCreatesNothing) {
  TempDir dir;
  plumeta::test::ScopedCwd cwd(dir.path());
  const std::string path = GetParam();
  EXPECT_EQ(write_message(path, "x"), "no se pudo escribir " + path + ": la ruta no tiene directorio padre");
  EXPECT_TRUE(list_names(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, FilesWriteNoParent,
                         testing::Values("nota.md", "nota.md/", "", ".", "./", "..", "/", "sub/."));

TEST(FilesWrite, MissingFolderIsNotCreated) {
  TempDir dir;
  for (const std::string path : {dir / "falta/nota.md", dir / "falta/más/nota.md"}) {
    EXPECT_EQ(write_message(path, "x"),
              "no se pudo escribir " + path + ": No such file or directory (os error 2)");
  }
  EXPECT_TRUE(list_names(dir.path()).empty());
}

TEST(FilesWrite, ParentIsAFile) {
  TempDir dir;
  write_bytes(dir / "a.md", "a");
  const std::string path = dir / "a.md/nota.md";
  EXPECT_EQ(write_message(path, "x"), "no se pudo escribir " + path + ": Not a directory (os error 20)");
  EXPECT_EQ(list_names(dir.path()), Names{"a.md"});
}

TEST(FilesWrite, RelativePathIsResolvedAgainstWorkingFolder) {
  TempDir dir;
  plumeta::test::make_dir(dir / "sub");
  plumeta::test::ScopedCwd cwd(dir.path());
  ASSERT_EQ(write_message("./sub/../sub/nota.md", "rel"), "ok");
  EXPECT_EQ(read_bytes(dir / "sub/nota.md"), "rel");
}

// Renaming over a folder fails: the temporary file is deleted and the folder
// is untouched.
TEST(FilesWrite, RenameOverAFolderDeletesTheTemporaryFile) {
  TempDir dir;
  for (const bool non_empty : {true, false}) {
    const std::string target = dir / (non_empty ? "llena" : "vacía");
    plumeta::test::make_dir(target);
    if (non_empty) write_bytes(target + "/dentro.md", "dentro");
    EXPECT_EQ(write_message(target, "x"), "no se pudo escribir " + target + ": Is a directory (os error 21)");
    if (non_empty) {
      EXPECT_EQ(list_names(target), Names{"dentro.md"});
      EXPECT_EQ(read_bytes(target + "/dentro.md"), "dentro");
    } else {
      EXPECT_TRUE(list_names(target).empty());
    }
  }
  EXPECT_EQ(list_names(dir.path()), (Names{"llena", "vacía"}));
}

TEST(FilesWrite, TrailingSlashOnAFileName) {
  TempDir dir;
  write_bytes(dir / "nota.md", "viejo");
  const std::string path = dir / "nota.md/";
  EXPECT_EQ(write_message(path, "x"), "no se pudo escribir " + path + ": Not a directory (os error 20)");
  EXPECT_EQ(read_bytes(dir / "nota.md"), "viejo");
  EXPECT_EQ(list_names(dir.path()), Names{"nota.md"});
}

// ---- write_file through symbolic links --------------------------------------
//
// Saving through a link replaces the file the link leads to and leaves the
// link in place; the temporary file lies beside that file.

struct LinkCase {
  const char* label;
  std::vector<std::pair<const char*, const char*>> links;  // link name -> link text ("@" = the folder)
  const char* saved;                                       // what the user saves to
  const char* replaced;                                    // the file that gets the text
  bool replaced_existed;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class FilesWriteThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(FilesWriteThroughLink, ReplacesTheFinalFileAndKeepsTheLinks) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: symbolic links need privileges on Windows and are not followed there";
#else
  TempDir dir;
  plumeta::test::make_dir(dir / "docs");
  plumeta::test::make_dir(dir / "otra");
  write_bytes(dir / "docs/real.md", "viejo");
  write_bytes(dir / "otra/lejos.md", "viejo");
  std::vector<std::pair<std::string, std::string>> links;
  for (const auto& [name, text] : GetParam().links) {
    std::string target = text;
    if (target.starts_with("@")) target = dir.path() + target.substr(1);
    ASSERT_EQ(::symlink(target.c_str(), (dir / name).c_str()), 0) << name;
    links.emplace_back(dir / name, target);
  }
  const std::string saved = dir / GetParam().saved;
  ASSERT_EQ(write_message(saved, "nuevo"), "ok");
  EXPECT_EQ(read_bytes(dir / GetParam().replaced), "nuevo");
  for (const auto& [link, target] : links) {
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link << " is still a link";
    char text[4096] = {};
    ASSERT_GT(::readlink(link.c_str(), text, sizeof text - 1), 0);
    EXPECT_EQ(std::string(text), target);
  }
  // No temporary file anywhere, and the other file is untouched.
  for (const char* folder : {"docs", "otra"}) {
    for (const auto& name : list_names(dir / folder)) EXPECT_FALSE(name.starts_with(".plumeta-tmp-")) << name;
  }
  if (std::string(GetParam().replaced) != "otra/lejos.md") EXPECT_EQ(read_bytes(dir / "otra/lejos.md"), "viejo");
  if (std::string(GetParam().replaced) != "docs/real.md") EXPECT_EQ(read_bytes(dir / "docs/real.md"), "viejo");
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Links, FilesWriteThroughLink,
    testing::Values(
        LinkCase{"same_folder", {{"docs/enlace.md", "real.md"}}, "docs/enlace.md", "docs/real.md", true},
        LinkCase{"other_folder_relative", {{"docs/enlace.md", "../otra/lejos.md"}}, "docs/enlace.md",
                 "otra/lejos.md", true},
        LinkCase{"other_folder_absolute", {{"docs/enlace.md", "@/otra/lejos.md"}}, "docs/enlace.md",
                 "otra/lejos.md", true},
        LinkCase{"chain_of_links",
                 {{"docs/a.md", "b.md"}, {"docs/b.md", "../otra/c.md"}, {"otra/c.md", "lejos.md"}},
                 "docs/a.md", "otra/lejos.md", true},
        LinkCase{"link_to_folder_on_the_way", {{"atajo", "docs"}}, "atajo/real.md", "docs/real.md", true},
        LinkCase{"dangling_link_creates_its_file", {{"docs/enlace.md", "../otra/nueva.md"}},
                 "docs/enlace.md", "otra/nueva.md", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FilesWriteThroughLinks, LoopFailsAndChangesNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: symbolic links need privileges on Windows and are not followed there";
#else
  TempDir dir;
  ASSERT_EQ(::symlink("b.md", (dir / "a.md").c_str()), 0);
  ASSERT_EQ(::symlink("a.md", (dir / "b.md").c_str()), 0);
  EXPECT_EQ(write_message(dir / "a.md", "x"),
            "no se pudo escribir " + (dir / "a.md") + ": Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(list_names(dir.path()), (Names{"a.md", "b.md"}));
#endif
}

// ---- write_file keeps the replaced file's permissions -------------------------

class FilesWriteKeepsMode : public testing::TestWithParam<mode_t> {};

TEST_P(FilesWriteKeepsMode, ModeSurvivesTheSave) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits are POSIX only";
#else
  TempDir dir;
  const std::string path = dir / "nota.md";
  write_bytes(path, "viejo");
  plumeta::test::set_mode(path, GetParam());
  plumeta::test::ScopedUmask mask(022);  // the new file would otherwise get 0644
  ASSERT_EQ(write_message(path, "nuevo"), "ok");
  EXPECT_EQ(plumeta::test::mode_of(path), GetParam());
  EXPECT_EQ(read_bytes(path), "nuevo");
#endif
}

INSTANTIATE_TEST_SUITE_P(Modes, FilesWriteKeepsMode, testing::Values(0600, 0640, 0660, 0604, 0755, 0700),
                         [](const auto& info) { return "mode_0" + std::to_string(info.param / 64) +
                                                       std::to_string(info.param / 8 % 8) +
                                                       std::to_string(info.param % 8); });

TEST(FilesWrite, NewFileTakesTheCreationMask) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: the file-creation mask is POSIX only";
#else
  TempDir dir;
  plumeta::test::ScopedUmask mask(027);
  ASSERT_EQ(write_message(dir / "nueva.md", "x"), "ok");
  EXPECT_EQ(plumeta::test::mode_of(dir / "nueva.md"), 0640u);
#endif
}

TEST(FilesWrite, OwnerAndGroupSurviveTheSave) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: file owners and user ids are POSIX only";
#else
  if (!plumeta::test::running_as_root()) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  const std::string path = dir / "ajena.md";
  write_bytes(path, "viejo");
  plumeta::test::give_to_unprivileged(path);
  ASSERT_EQ(write_message(path, "nuevo"), "ok");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, plumeta::test::unprivileged_uid());
  EXPECT_EQ(info.st_gid, plumeta::test::unprivileged_gid());
#endif
}

// ---- write_file: permission failures, as an unprivileged user ---------------
//
// A read-only file is not replaced, although the folder would allow the
// rename over it. A folder the user may not write stops the temporary file;
// a sticky folder where the target belongs to someone else refuses the
// rename after the temporary file was written (it is deleted again).

// A file the user owns, in a folder the user owns: its own mode decides. A
// read-only file is refused and kept; a private one is replaced and stays
// private and the user's.
TEST(FilesWritePermissions, OwnFileModeDecidesAndIsKept) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and user ids are POSIX only";
#else
  struct Case {
    mode_t mode;
    std::string output;  // empty: the refusal message for the path
    std::string content;
  };
  for (const Case& c : {Case{0444, "", "viejo"}, Case{0600, "ok", "nuevo"}}) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    const std::string folder = dir / "mía";
    plumeta::test::make_dir(folder, 0755);
    plumeta::test::give_to_unprivileged(folder);
    const std::string path = folder + "/nota.md";
    write_bytes(path, "viejo");
    plumeta::test::give_to_unprivileged(path);
    plumeta::test::set_mode(path, c.mode);
    const auto run = plumeta::test::run_unprivileged([&] {
      ::umask(022);
      return write_message(path, "nuevo");
    });
    ASSERT_TRUE(run.ran) << run.problem;
    const std::string expected =
        c.output.empty() ? "no se pudo escribir " + path + ": Permission denied (os error 13)" : c.output;
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(read_bytes(path), c.content);
    EXPECT_EQ(plumeta::test::mode_of(path), static_cast<unsigned>(c.mode));
    EXPECT_EQ(list_names(folder), Names{"nota.md"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, plumeta::test::unprivileged_uid());
  }
#endif
}

TEST(FilesWritePermissions, ReadOnlyFolderRefusesAndKeepsTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and user ids are POSIX only";
#else
  TempDir dir;
  const std::string folder = dir / "solo-lectura";
  plumeta::test::make_dir(folder, 0755);
  const std::string path = folder + "/nota.md";
  write_bytes(path, "viejo");
  plumeta::test::set_mode(path, 0644);
  plumeta::test::set_mode(folder, 0555);
  const auto run = plumeta::test::run_unprivileged([&] { return write_message(path, "nuevo"); });
  ASSERT_TRUE(run.ran) << run.problem;
  EXPECT_EQ(run.output, "no se pudo escribir " + path + ": Permission denied (os error 13)");
  EXPECT_EQ(read_bytes(path), "viejo");
  EXPECT_EQ(list_names(folder), Names{"nota.md"});
#endif
}

TEST(FilesWritePermissions, RefusedRenameDeletesTemporaryAndKeepsTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and user ids are POSIX only";
#else
  if (!plumeta::test::running_as_root()) {
    GTEST_SKIP() << "needs root to own a target that the test user may not replace";
  }
  TempDir dir;
  const std::string folder = dir / "compartida";
  plumeta::test::make_dir(folder, 01777);  // anyone may create; only owners may replace
  const std::string path = folder + "/ajena.md";
  write_bytes(path, "viejo");  // owned by root
  plumeta::test::set_mode(path, 0666);
  const auto run = plumeta::test::run_unprivileged([&] { return write_message(path, "nuevo"); });
  ASSERT_TRUE(run.ran) << run.problem;
  EXPECT_EQ(run.output, "no se pudo escribir " + path + ": Operation not permitted (os error 1)");
  EXPECT_EQ(read_bytes(path), "viejo");
  EXPECT_EQ(list_names(folder), Names{"ajena.md"});  // the temporary file was deleted
#endif
}

// ---- write_atomic: the steps, with faults injected ---------------------------

// Records every low-level call and can fail one of them.
class ScriptedOps : public files::FileOps {
 public:
  enum class Fault {
    kNone,
    kOpen,             // creating the temporary file fails with EACCES
    kWriteAfterHalf,   // the first write transfers half, the next fails with EIO
    kWriteZeroFirst,   // the first write transfers nothing
    kWriteZeroLater,   // the second write transfers nothing
    kWriteNoSpace,     // the first write fails with ENOSPC
    kFsync,            // the flush fails with EIO
    kRename,           // the rename fails with EXDEV
    kRenameAndUnlink,  // the rename fails with EACCES and so does the deletion
    kFolderFsync,      // flushing the folder after the rename fails with EIO
  };

  explicit ScriptedOps(Fault fault = Fault::kNone) : fault_(fault) {}

  os::File open(const char* path, os::Open how, unsigned mode) override {
    log.push_back("open " + std::string(path));
    if (fault_ == Fault::kOpen) return fail(EACCES);
    if (interrupt_open_ && !interrupted_open_) {
      interrupted_open_ = true;
      return fail(EINTR);
    }
    if (!open_how) open_how = how;  // the temporary file's
    const os::File fd = FileOps::open(path, how, mode);
    if (fd != os::kNoFile) ++opened;
    return fd;
  }

  std::ptrdiff_t write(os::File fd, const void* data, std::size_t size) override {
    ++writes;
    log.push_back("write");
    if (interrupt_write_ && !interrupted_write_) {
      interrupted_write_ = true;
      return fail(EINTR);
    }
    if (fault_ == Fault::kWriteNoSpace) return fail(ENOSPC);
    if (fault_ == Fault::kWriteZeroFirst) return 0;
    if ((fault_ == Fault::kWriteAfterHalf || fault_ == Fault::kWriteZeroLater) && writes > 1) {
      return fault_ == Fault::kWriteZeroLater ? 0 : fail(EIO);
    }
    if (fault_ == Fault::kWriteAfterHalf || fault_ == Fault::kWriteZeroLater) {
      size = size / 2;
    }
    if (max_chunk > 0 && size > max_chunk) size = max_chunk;
    return FileOps::write(fd, data, size);
  }

  int fsync(os::File fd) override {
    log.push_back("fsync");
    if (interrupt_fsync_ && !interrupted_fsync_) {
      interrupted_fsync_ = true;
      return fail(EINTR);
    }
    ++fsyncs;
    if (fault_ == Fault::kFsync) return fail(EIO);
    if (fault_ == Fault::kFolderFsync && fsyncs > 1) return fail(EIO);
    return FileOps::fsync(fd);
  }

  int close(os::File fd) override {
    log.push_back("close");
    ++closed;
    return FileOps::close(fd);
  }

  int rename(const char* from, const char* to) override {
    log.push_back("rename " + std::string(from) + " -> " + to);
    if (fault_ == Fault::kRename) return fail(EXDEV);
    if (fault_ == Fault::kRenameAndUnlink) return fail(EACCES);
    return FileOps::rename(from, to);
  }

  int unlink(const char* path) override {
    log.push_back("unlink " + std::string(path));
    if (fault_ == Fault::kRenameAndUnlink) return fail(EACCES);
    return FileOps::unlink(path);
  }

  std::chrono::system_clock::time_point now() override {
    return fixed_now ? *fixed_now : FileOps::now();
  }
  long pid() override { return fixed_pid ? *fixed_pid : FileOps::pid(); }

  void interrupt_each_step_once() { interrupt_open_ = interrupt_write_ = interrupt_fsync_ = true; }

  std::vector<std::string> log;
  int writes = 0, fsyncs = 0, opened = 0, closed = 0;
  std::optional<os::Open> open_how;
  std::size_t max_chunk = 0;
  std::optional<std::chrono::system_clock::time_point> fixed_now;
  std::optional<long> fixed_pid;

 private:
  static int fail(int code) {
    errno = code;
    return -1;
  }
  Fault fault_;
  bool interrupt_open_ = false, interrupt_write_ = false, interrupt_fsync_ = false;
  bool interrupted_open_ = false, interrupted_write_ = false, interrupted_fsync_ = false;
};

using Fault = ScriptedOps::Fault;

enum class Left { kNothing, kFullTemp };

struct FaultCase {
  const char* label;
  Fault fault;
  const char* error;
  Left left;  // what remains beside the untouched target
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class FilesWriteAtomicFault : public testing::TestWithParam<FaultCase> {};

TEST_P(FilesWriteAtomicFault, TargetUntouchedAndTemporaryFileAsStated) {
  TempDir dir;
  const std::string target = dir / "nota.md";
  write_bytes(target, "contenido anterior");
  const std::string data = "contenido nuevo, bastante más largo que el anterior\r\n";

  ScriptedOps ops(GetParam().fault);
  ops.fixed_pid = 31337;
  ops.fixed_now = std::chrono::system_clock::time_point{} + std::chrono::nanoseconds(1765650000123456789);
  const std::string temp_name = ".plumeta-tmp-31337-1765650000123456789.tmp";

  const files::IoStatus status = files::write_atomic(target, data, ops);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->text(), GetParam().error);

  EXPECT_EQ(read_bytes(target), "contenido anterior");
  EXPECT_EQ(ops.opened, ops.closed) << "every opened file is closed";
  switch (GetParam().left) {
    case Left::kNothing:
      EXPECT_EQ(list_names(dir.path()), Names{"nota.md"});
      break;
    case Left::kFullTemp:
      EXPECT_EQ(list_names(dir.path()), (Names{temp_name, "nota.md"}));
      EXPECT_EQ(read_bytes(dir / temp_name), data);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FilesWriteAtomicFault,
    testing::Values(
        FaultCase{"create_fails", Fault::kOpen, "Permission denied (os error 13)", Left::kNothing},
        // Every failure after the temporary file exists deletes it again: left
        // behind, it would hold the disk space the next save needs.
        FaultCase{"write_fails_part_way", Fault::kWriteAfterHalf, "Input/output error (os error 5)",
                  Left::kNothing},
        FaultCase{"write_no_space", Fault::kWriteNoSpace, "No space left on device (os error 28)",
                  Left::kNothing},
        FaultCase{"write_zero_first", Fault::kWriteZeroFirst, "failed to write whole buffer",
                  Left::kNothing},
        FaultCase{"write_zero_part_way", Fault::kWriteZeroLater, "failed to write whole buffer",
                  Left::kNothing},
        FaultCase{"flush_fails", Fault::kFsync, "Input/output error (os error 5)", Left::kNothing},
        FaultCase{"rename_fails", Fault::kRename, "Invalid cross-device link (os error 18)",
                  Left::kNothing},
        // The deletion's own failure is ignored; the rename's error is reported
        // (the scripted deletion did nothing, so the file is still there).
        FaultCase{"rename_and_delete_fail", Fault::kRenameAndUnlink,
                  "Permission denied (os error 13)", Left::kFullTemp}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FilesWriteAtomic, StepsRunInOrderOnATemporaryFileBesideTheTarget) {
  TempDir dir;
  const std::string target = dir / "nota.md";
  ScriptedOps ops;
  ops.fixed_pid = 77;
  ops.fixed_now = std::chrono::system_clock::time_point{} + std::chrono::nanoseconds(42);
  const std::string temp = dir / ".plumeta-tmp-77-42.tmp";
  ASSERT_FALSE(files::write_atomic(target, "abc", ops));
  // After the rename the folder is flushed too, so the new name survives a
  // power cut.
  EXPECT_EQ(ops.log, (std::vector<std::string>{"open " + temp, "write", "fsync", "close",
                                               "rename " + temp + " -> " + target, "open " + dir.path(),
                                               "fsync", "close"}));
  EXPECT_EQ(ops.open_how, os::Open::kCreateTruncate);
  EXPECT_EQ(read_bytes(target), "abc");
  EXPECT_EQ(list_names(dir.path()), Names{"nota.md"});
}

TEST(FilesWriteAtomic, FailedFolderFlushIsReported) {
  TempDir dir;
  ScriptedOps ops(Fault::kFolderFsync);
  const auto status = files::write_atomic(dir / "nota.md", "abc", ops);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->text(), "Input/output error (os error 5)");
  EXPECT_EQ(ops.opened, ops.closed);
}

// Temporary files of a process killed mid-save go the next time a save
// reaches their folder: those older than a minute whose process is gone.
TEST(FilesWriteAtomic, RemovesStaleTemporaryFilesOfDeadProcesses) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: the case uses fork, symbolic links and utimensat (the Windows case is StaleTemporaryFilesOfEndedProcessesGo)";
#else
  TempDir dir;
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // a process that is surely gone
  const std::string dead = std::to_string(child), alive = std::to_string(::getpid());
  struct Entry {
    std::string name;
    int age_seconds;
    char kind;  // 'f' file, 'd' folder, 'l' link
    bool removed;
  };
  const std::vector<Entry> entries = {
      {".plumeta-tmp-" + dead + "-1.tmp", 120, 'f', true},
      {".plumeta-tmp-" + dead + "-2.tmp", 3600 * 24, 'f', true},
      {".plumeta-tmp-" + dead + "-3.tmp", 10, 'f', false},      // too young: may still be written
      {".plumeta-tmp-" + alive + "-4.tmp", 120, 'f', false},    // its process runs
      {".plumeta-tmp-1-5.tmp", 120, 'f', false},                // init runs
      {".plumeta-tmp-" + dead + "-x.tmp", 120, 'f', false},     // another name
      {".plumeta-tmp-" + dead + "-6.tmp.md", 120, 'f', false},  // another name
      {"plumeta-tmp-" + dead + "-7.tmp", 120, 'f', false},      // not hidden
      {".plumeta-tmp-" + dead + "-8.tmp", 120, 'd', false},     // a folder
      {".plumeta-tmp-" + dead + "-9.tmp", 120, 'l', false},     // a link
  };
  const auto now = std::chrono::system_clock::now();
  for (const auto& e : entries) {
    const std::string path = dir / e.name;
    if (e.kind == 'f') write_bytes(path, "restos");
    if (e.kind == 'd') plumeta::test::make_dir(path);
    if (e.kind == 'l') ASSERT_EQ(::symlink("nota.md", path.c_str()), 0);
    const auto when = std::chrono::duration_cast<std::chrono::seconds>(
                          (now - std::chrono::seconds(e.age_seconds)).time_since_epoch())
                          .count();
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << e.name;
  }
  ASSERT_EQ(write_message(dir / "nota.md", "x"), "ok");
  Names expected{"nota.md"};
  for (const auto& e : entries) {
    if (!e.removed) expected.push_back(e.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(list_names(dir.path()), expected);
#endif
}

// The same on every system: a temporary file of a process that has ended
// goes once it is older than a minute; a young one, or one whose process
// runs, stays.
TEST(FilesWriteAtomic, StaleTemporaryFilesOfEndedProcessesGo) {
  TempDir dir;
  const std::string gone = "2147483000";  // above any process id in use
  const std::string alive = std::to_string(plumeta::os::process_id());
  struct Entry {
    std::string name;
    int age_seconds;
    bool removed;
  };
  const std::vector<Entry> entries = {
      {".plumeta-tmp-" + gone + "-1.tmp", 120, true},
      {".plumeta-tmp-" + gone + "-2.tmp", 10, false},
      {".plumeta-tmp-" + alive + "-3.tmp", 120, false},
  };
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const Entry& e : entries) {
    write_bytes(dir / e.name, "resto");
    std::filesystem::last_write_time(dir / e.name, now - std::chrono::seconds(e.age_seconds));
  }
  ASSERT_FALSE(files::write_atomic(dir / "nota.md", "x"));
  Names expected{"nota.md"};
  for (const Entry& e : entries) {
    if (!e.removed) expected.push_back(e.name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(list_names(dir.path()), expected);
}

TEST(FilesWriteAtomic, RootFolderTargetJoinsWithoutDoubleSlash) {
  ScriptedOps ops(Fault::kOpen);  // stop before anything is created
  ops.fixed_pid = 1;
  ops.fixed_now = std::chrono::system_clock::time_point{};
  EXPECT_TRUE(files::write_atomic("/nota.md", "x", ops));
  EXPECT_EQ(ops.log, (std::vector<std::string>{"open /.plumeta-tmp-1-0.tmp"}));
}

TEST(FilesWriteAtomic, EmptyDataMakesNoWriteCall) {
  TempDir dir;
  ScriptedOps ops;
  ASSERT_FALSE(files::write_atomic(dir / "vacía.md", "", ops));
  EXPECT_EQ(ops.writes, 0);
  EXPECT_EQ(read_bytes(dir / "vacía.md"), "");
}

TEST(FilesWriteAtomic, InterruptedCallsAreRetried) {
  TempDir dir;
  ScriptedOps ops;
  ops.interrupt_each_step_once();
  ASSERT_FALSE(files::write_atomic(dir / "nota.md", "interrumpido", ops));
  EXPECT_EQ(read_bytes(dir / "nota.md"), "interrumpido");
  EXPECT_EQ(list_names(dir.path()), Names{"nota.md"});
}

TEST(FilesWriteAtomic, ShortWritesAreContinued) {
  TempDir dir;
  ScriptedOps ops;
  ops.max_chunk = 7;
  const std::string data(1000, 'x');
  ASSERT_FALSE(files::write_atomic(dir / "nota.md", data, ops));
  EXPECT_EQ(ops.writes, 143);
  EXPECT_EQ(read_bytes(dir / "nota.md"), data);
}

TEST(FilesWriteAtomic, ExistingTemporaryFileIsTruncated) {
  TempDir dir;
  ScriptedOps ops;
  ops.fixed_pid = 5;
  ops.fixed_now = std::chrono::system_clock::time_point{} + std::chrono::nanoseconds(9);
  write_bytes(dir / ".plumeta-tmp-5-9.tmp", "restos de un intento anterior, más largos");
  ASSERT_FALSE(files::write_atomic(dir / "nota.md", "corto", ops));
  EXPECT_EQ(read_bytes(dir / "nota.md"), "corto");
  EXPECT_EQ(list_names(dir.path()), Names{"nota.md"});
}

TEST(FilesWriteAtomic, LeftoverTemporaryFileIsNamedFromPidAndClock) {
  TempDir dir;
  ScriptedOps ops(Fault::kRenameAndUnlink);  // the real pid and clock; the file stays
  const auto before = std::chrono::system_clock::now();
  ASSERT_TRUE(files::write_atomic(dir / "nota.md", "x", ops));
  const auto after = std::chrono::system_clock::now();
  const Names names = list_names(dir.path());
  ASSERT_EQ(names.size(), 1u);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(names[0], match, std::regex(R"(\.plumeta-tmp-(\d+)-([1-9]\d*)\.tmp)")))
      << names[0];
  EXPECT_EQ(std::stol(match[1]), plumeta::os::process_id());
  const auto nanos = std::stoull(match[2]);
  using std::chrono::duration_cast;
  using std::chrono::nanoseconds;
  EXPECT_GE(nanos, static_cast<unsigned long long>(
                       duration_cast<nanoseconds>(before.time_since_epoch()).count()));
  EXPECT_LE(nanos, static_cast<unsigned long long>(
                       duration_cast<nanoseconds>(after.time_since_epoch()).count()));
}

TEST(FilesWriteAtomic, SuccessiveSavesUseDistinctTemporaryNames) {
  TempDir dir;
  ScriptedOps ops;
  ASSERT_FALSE(files::write_atomic(dir / "a.md", "1", ops));
  ASSERT_FALSE(files::write_atomic(dir / "a.md", "2", ops));
  ASSERT_EQ(ops.log.size(), 16u);
  EXPECT_NE(ops.log[0], ops.log[8]);
  EXPECT_EQ(read_bytes(dir / "a.md"), "2");
}

TEST(FilesWriteAtomic, AcceptsAnyBytes) {
  // The workspace store and exports may write bytes that are not text.
  TempDir dir;
  const std::string data("\xE9\x00\xFF", 3);
  ASSERT_FALSE(files::write_atomic(dir / "datos.bin", data));
  EXPECT_EQ(read_bytes(dir / "datos.bin"), data);
}

TEST(FilesWriteAtomic, NulInPath) {
  TempDir dir;
  // In the folder part: nothing is created.
  const auto in_folder = files::write_atomic(dir.path() + std::string("/a\0b/c.md", 9), "x");
  ASSERT_TRUE(in_folder);
  EXPECT_EQ(in_folder->text(), "file name contained an unexpected NUL byte");
  // In the file name: refused before anything is created.
  const auto in_name = files::write_atomic(dir.path() + std::string("/a\0b.md", 7), "x");
  ASSERT_TRUE(in_name);
  EXPECT_EQ(in_name->text(), "file name contained an unexpected NUL byte");
  EXPECT_TRUE(list_names(dir.path()).empty());
}

TEST(FilesWriteAtomic, TenMegabytesRoundTrip) {
  TempDir dir;
  std::string data;
  data.reserve(10 << 20);
  while (data.size() < (10u << 20)) data += "línea de prueba número " + std::to_string(data.size()) + "\r\n";
  const std::string path = dir / "grande.md";
  ASSERT_EQ(write_message(path, data), "ok");
  files::FileContents out;
  ASSERT_FALSE(files::read_file(path, out));
  EXPECT_TRUE(out.contents == data);
}

}  // namespace
