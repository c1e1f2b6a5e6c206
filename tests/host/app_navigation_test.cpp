/*
 * Checks decide_navigation, which answers Allow, Ignore or OpenExternal for a navigation request,
 * and the two address tests is_app_uri and is_external_url. In the table, only the first load, a
 * reload and a fragment move within the UI are allowed. Web, mail and phone addresses go outside
 * only when a user gesture starts them, and every other target, the UI's own address included, is
 * ignored.
 */
#include <gtest/gtest.h>

#include "app/navigation.h"

namespace plumeta::app {
namespace {

// The UI's entry address, used as the current page in all but the first-load case.
constexpr std::string_view kUi = "plumeta://localhost/index.html";

// One table row: a label that also names the test, the request, and its expected verdict.
struct NavCase {
  const char* label;
  NavigationRequest request;
  NavigationVerdict verdict;
};

class DecideNavigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(DecideNavigation, Verdict) {
  // One test per row; the label is printed on failure.
  EXPECT_EQ(decide_navigation(GetParam().request), GetParam().verdict) << GetParam().label;
}

using K = NavigationKind;
using V = NavigationVerdict;

INSTANTIATE_TEST_SUITE_P(
    Cases, DecideNavigation,
    ::testing::Values(
        NavCase{"first load of the UI", {"", kUi, K::Other, false, false}, V::Allow},
        NavCase{"reload of the UI", {kUi, kUi, K::Reload, false, false}, V::Allow},
        NavCase{"fragment link inside the UI", {kUi, "plumeta://localhost/index.html#intro", K::LinkClicked, false, true},
                V::Allow},
        NavCase{"link to the UI's own address", {kUi, kUi, K::LinkClicked, false, true}, V::Ignore},
        NavCase{"relative link inside the UI", {kUi, "plumeta://localhost/other.html", K::LinkClicked, false, true},
                V::Ignore},
        NavCase{"form posted inside the UI", {kUi, "plumeta://localhost/?q=1", K::FormSubmitted, false, true},
                V::Ignore},
        NavCase{"https link clicked", {kUi, "https://example.org/", K::LinkClicked, false, true}, V::OpenExternal},
        NavCase{"HTTP link, scheme in capitals", {kUi, "HTTP://example.org/", K::LinkClicked, false, true},
                V::OpenExternal},
        NavCase{"mailto link", {kUi, "mailto:ana@example.org", K::LinkClicked, false, true}, V::OpenExternal},
        NavCase{"tel link", {kUi, "tel:+34600000000", K::LinkClicked, false, true}, V::OpenExternal},
        NavCase{"file link", {kUi, "file:///etc/passwd", K::LinkClicked, false, true}, V::Ignore},
        NavCase{"javascript-free data link", {kUi, "data:text/html,<p>x</p>", K::LinkClicked, false, true},
                V::Ignore},
        NavCase{"script sends the page to https", {kUi, "https://example.org/", K::Other, false, false}, V::Ignore},
        NavCase{"another host on the app scheme", {kUi, "plumeta://evil/index.html", K::Other, false, false},
                V::Ignore},
        // Nothing sends the page away from the UI, whatever the address and
        // whatever starts it.
        NavCase{"script to about:blank", {kUi, "about:blank", K::Other, false, false}, V::Ignore},
        NavCase{"window.open about:blank _self after a click", {kUi, "about:blank", K::Other, false, true},
                V::Ignore},
        NavCase{"script to about:srcdoc", {kUi, "about:srcdoc", K::Other, false, false}, V::Ignore},
        NavCase{"link to about:blank", {kUi, "about:blank", K::LinkClicked, false, true}, V::Ignore},
        NavCase{"form to about:blank", {kUi, "about:blank", K::FormSubmitted, false, true}, V::Ignore},
        NavCase{"script to a data: address", {kUi, "data:text/html,<p>x</p>", K::Other, false, true}, V::Ignore},
        NavCase{"form to a data: address", {kUi, "data:text/html,x", K::FormSubmitted, false, true}, V::Ignore},
        NavCase{"script to a blob: address", {kUi, "blob:plumeta://localhost/0b1c", K::Other, false, true},
                V::Ignore},
        NavCase{"link to a blob: address", {kUi, "blob:plumeta://localhost/0b1c", K::LinkClicked, false, true},
                V::Ignore},
        NavCase{"script to javascript:", {kUi, "javascript:void(0)", K::Other, false, true}, V::Ignore},
        NavCase{"target _blank https link", {kUi, "https://example.org/", K::LinkClicked, true, true},
                V::OpenExternal},
        NavCase{"window.open of https after a click", {kUi, "https://example.org/", K::Other, true, true},
                V::OpenExternal},
        NavCase{"window.open of https without a gesture", {kUi, "https://example.org/", K::Other, true, false},
                V::Ignore},
        NavCase{"new window of the UI itself", {kUi, kUi, K::LinkClicked, true, true}, V::Ignore},
        NavCase{"new window of a file", {kUi, "file:///tmp/x.html", K::LinkClicked, true, true}, V::Ignore}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_'. The cast avoids passing a negative char to isalnum, which is undefined.
      std::string name;
      for (char c : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// Scheme and host ignore case, but the host must be exactly localhost and the scheme must be
// followed by two slashes.
TEST(AppUri, OnlyTheUiOrigin) {
  EXPECT_TRUE(is_app_uri("plumeta://localhost/index.html"));
  EXPECT_TRUE(is_app_uri("plumeta://localhost"));
  EXPECT_TRUE(is_app_uri("PLUMETA://LOCALHOST/a"));
  EXPECT_FALSE(is_app_uri("plumeta://localhost.evil/a"));
  EXPECT_FALSE(is_app_uri("plumeta:/localhost/a"));
  EXPECT_FALSE(is_app_uri("https://localhost/"));
  EXPECT_FALSE(is_app_uri("index.html"));
}

TEST(ExternalUrl, OnlyTheFourSchemes) {
  // Any case of the four schemes is accepted. A bare scheme without a colon, a scheme-relative //a
  // and a longer scheme such as httpsx are not.
  for (const char* uri : {"http://a", "https://a", "mailto:a@b", "tel:1", "HtTpS://a"}) EXPECT_TRUE(is_external_url(uri)) << uri;
  for (const char* uri : {"file:///a", "ftp://a", "javascript:alert(1)", "plumeta://localhost/", "https", "", "//a",
                          "httpsx://a"}) {
    EXPECT_FALSE(is_external_url(uri)) << uri;
  }
}

}  // namespace
}  // namespace plumeta::app
