#pragma once
// Where the web view may go. The UI lives at plumeta://localhost and holds
// every open document in memory, so the main frame never leaves it: links to
// the outside world are handed to the system's default handler instead.

#include <string>
#include <string_view>

namespace plumeta::app {

enum class NavigationKind { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct NavigationRequest {
  std::string_view current_uri;  // what the view shows now ("" before the first load)
  std::string_view target_uri;
  NavigationKind kind = NavigationKind::Other;
  bool new_window = false;    // the page asked for a new window (target _blank, window.open)
  bool user_gesture = false;  // started by a click or key press
};

enum class NavigationVerdict {
  Allow,         // let the web view load it
  Ignore,        // stay where we are
  OpenExternal,  // stay where we are and hand target_uri to the opener
};

NavigationVerdict decide_navigation(const NavigationRequest& request);

// http:, https:, mailto: and tel: addresses (scheme in any letter case): the
// only ones the opener opens.
bool is_external_url(std::string_view uri);

// An address of the UI's own origin, plumeta://localhost.
bool is_app_uri(std::string_view uri);

// Same document: equal up to the fragment.
bool is_same_document(std::string_view a, std::string_view b);

// Script added to every page: hands qualifying link clicks to the opener
// through the bridge.
std::string_view link_takeover_script();

}  // namespace plumeta::app
