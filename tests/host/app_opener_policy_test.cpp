/*
 * Checks the refusals that gate opening a path or a URL. path_open_refusal should pass only an
 * existing regular .html file, with a lower-case extension, directly inside the given temporary
 * directory; url_open_refusal should pass only http, https, mailto and tel addresses. Anything
 * else gets a refusal message, and join_paths is checked as well.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/opener_policy.h"

namespace plumeta::app {
namespace {

namespace fs = std::filesystem;

// A private stand-in for the temporary directory with a few things in it.
class OpenPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and removing first clears whatever an earlier run
    // with the same id left behind.
    temp_ = fs::temp_directory_path() / ("opener-policy-" + std::to_string(::getpid()));
    fs::remove_all(temp_);
    fs::create_directories(temp_ / "sub");
    fs::create_directories(temp_ / "folder.html");
    touch(temp_ / "print.html");
    touch(temp_ / "sub" / "nested.html");
    touch(temp_ / "notes.md");
    touch(temp_ / "PAGE.HTML");
    // A link named .html that leads out of the directory must be refused.
    fs::create_symlink("/etc/hostname", temp_ / "link.html");
  }
  void TearDown() override { fs::remove_all(temp_); }

  static void touch(const fs::path& path) { std::ofstream(path) << "<p>x</p>"; }
  // No value means the path may be opened.
  std::optional<std::string> check(const std::string& path) { return path_open_refusal(path, temp_.string()); }

  fs::path temp_;
};

TEST_F(OpenPath, AcceptsAnHtmlFileDirectlyInTheTemporaryDirectory) {
  EXPECT_EQ(check((temp_ / "print.html").string()), std::nullopt);
  // The '..' is resolved before the directory is compared.
  EXPECT_EQ(check((temp_ / "sub" / ".." / "print.html").string()), std::nullopt);
}

TEST_F(OpenPath, RefusesEveryOtherPath) {
  const std::string refused[] = {
      (temp_ / "sub" / "nested.html").string(),  // not directly inside
      (temp_ / "notes.md").string(),             // not .html
      (temp_ / "PAGE.HTML").string(),            // the print flow writes lower-case names
      (temp_ / "folder.html").string(),          // a folder
      (temp_ / "link.html").string(),            // a link to elsewhere
      (temp_ / "missing.html").string(),         // nothing there
      (temp_ / ".html").string(),
      "print.html",                              // relative
      "/etc/hostname",
      "",
  };
  // The refusal repeats the path exactly as given, even when it is empty.
  for (const auto& path : refused) EXPECT_EQ(check(path), "Not allowed to open path " + path) << path;
}

TEST(OpenUrl, OnlyWebMailAndPhoneAddresses) {
  for (const char* url : {"https://example.org", "http://example.org/a?b", "mailto:ana@example.org", "tel:+34 600"}) {
    EXPECT_EQ(url_open_refusal(url), std::nullopt) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "/tmp/a.html", ""}) {
    EXPECT_EQ(url_open_refusal(url), "Not allowed to open url " + std::string(url)) << url;
  }
}

TEST(JoinPaths, JoinsPieces) {
  EXPECT_EQ(join_paths({"/tmp", "nota.html"}), "/tmp/nota.html");
  // A trailing slash is not doubled.
  EXPECT_EQ(join_paths({"/tmp/", "nota.html"}), "/tmp/nota.html");
  EXPECT_EQ(join_paths({"a", "b", "c.md"}), "a/b/c.md");
  // No pieces give an empty string.
  EXPECT_EQ(join_paths({}), "");
}

}  // namespace
}  // namespace plumeta::app
