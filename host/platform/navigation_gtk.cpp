// What the web view may show: the app's own pages only; links out go to the
// system's opener.

#include <string>

#include "app/navigation.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// Maps WebKit's navigation types onto the toolkit-free kinds that app::decide_navigation reads;
// any type not listed here counts as Other.
app::NavigationKind navigation_kind(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return app::NavigationKind::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return app::NavigationKind::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return app::NavigationKind::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return app::NavigationKind::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return app::NavigationKind::FormResubmitted;
    default: return app::NavigationKind::Other;
  }
}

// Returns TRUE when it has settled the decision itself, and FALSE to leave a response decision to
// the web view's default handling.
gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       Shell* shell) {
  // Only the main frame's main resource is checked: a page whose address is missing or outside the
  // app's origin is refused, while subresources and subframes pass untouched.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
      if (!uri || !app::is_app_uri(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }
  // Navigation and new-window decisions share this path. A null address becomes an empty string,
  // so the verdict never reads a null pointer.
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const char* current = webkit_web_view_get_uri(view);
  app::NavigationRequest request{
      .current_uri = current ? current : "",
      .target_uri = target ? target : "",
      .kind = navigation_kind(webkit_navigation_action_get_navigation_type(action)),
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
  };
  switch (app::decide_navigation(request)) {
    case app::NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      break;
    // The view stays where it is, and the target address is handed to the system's opener instead.
    case app::NavigationVerdict::OpenExternal:
      webkit_policy_decision_ignore(decision);
      shell->opener->open_url(std::string(request.target_uri));
      break;
    case app::NavigationVerdict::Ignore:
      webkit_policy_decision_ignore(decision);
      break;
  }
  // By now every verdict has either used or ignored the decision, so it counts as handled.
  return TRUE;
}

}  // namespace

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  // `failed` turns false only when decide_policy returns without throwing. An exception caught by
  // shielded leaves it true, so the fallback below refuses the navigation instead of leaving it
  // undecided.
  gboolean handled = FALSE;
  bool failed = true;
  shielded("a navigation decision", [&] {
    handled = decide_policy(view, decision, type, static_cast<Shell*>(data));
    failed = false;
  });
  if (!failed) return handled;
  // Whatever failed, the page stays where it is.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace plumeta::platform
