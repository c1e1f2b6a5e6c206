#include "app/navigation.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/config.h"

namespace plumeta::app {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The scheme of an absolute address, lower-cased, or "" when there is none.
std::string scheme_of(std::string_view uri) {
  auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  auto scheme = uri.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return lower(scheme);
}

std::string_view without_fragment(std::string_view uri) { return uri.substr(0, uri.find('#')); }

}  // namespace

bool is_external_url(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
  auto scheme = scheme_of(uri);
  return std::find(kSchemes.begin(), kSchemes.end(), scheme) != kSchemes.end();
}

bool is_app_uri(std::string_view uri) {
  if (scheme_of(uri) != kScheme) return false;
  auto rest = uri.substr(kScheme.size() + 1);
  if (rest.substr(0, 2) != "//") return false;
  rest.remove_prefix(2);
  auto host = rest.substr(0, rest.find_first_of("/?#"));
  return lower(host) == "localhost";
}

bool is_same_document(std::string_view a, std::string_view b) {
  return without_fragment(a) == without_fragment(b);
}

NavigationVerdict decide_navigation(const NavigationRequest& request) {
  const bool by_link = request.kind == NavigationKind::LinkClicked;
  if (request.new_window) {
    // There is only ever one web view.
    if (is_external_url(request.target_uri) && (by_link || request.user_gesture)) {
      return NavigationVerdict::OpenExternal;
    }
    return NavigationVerdict::Ignore;
  }
  if (is_app_uri(request.target_uri)) {
    // Following a link or a form inside the UI would reload it and drop every
    // open document; a jump within the same document is harmless.
    const bool replaces_ui = by_link || request.kind == NavigationKind::FormSubmitted ||
                             request.kind == NavigationKind::FormResubmitted;
    // (A link to the page's own address without a fragment reloads it.)
    const bool fragment_jump = request.target_uri.find('#') != std::string_view::npos &&
                               is_same_document(request.current_uri, request.target_uri);
    if (replaces_ui && !request.current_uri.empty() && !fragment_jump) return NavigationVerdict::Ignore;
    return NavigationVerdict::Allow;
  }
  // Any other address would replace the UI and every open document with it,
  // whatever starts the navigation (a link, a form, a script, window.open
  // with "_self" or "_top") and whatever the address: about:blank,
  // about:srcdoc, data: and blob: included. The web view does not say which
  // frame a navigation is for, so frames inside the page cannot leave it
  // either; the UI has none.
  if (by_link && is_external_url(request.target_uri)) return NavigationVerdict::OpenExternal;
  return NavigationVerdict::Ignore;
}

std::string_view link_takeover_script() {
  // A click is taken over when the page did not handle it, it is a primary
  // click without Meta or Alt, the link has an address, and either its target
  // (or the base element's) is "_blank" or Ctrl or Shift is held.
  return R"JS((function () {
  if (window.__plumetaLinkTakeover) return;
  window.__plumetaLinkTakeover = true;
  var external = /^(https?|mailto|tel):/i;
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = event.composedPath();
    var link = null;
    for (var i = 0; i < path.length && !link; i++) {
      var el = path[i];
      if (el && el.localName && (el.localName === "a" || el.localName === "area") && el.hasAttribute("href")) link = el;
    }
    if (!link) return;
    var target = link.getAttribute("target");
    if (!target) {
      var base = document.querySelector("base[target]");
      target = base ? base.getAttribute("target") : "";
    }
    if (!(target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    var url;
    try { url = new URL(link.getAttribute("href"), document.baseURI).href; } catch (e) { return; }
    if (!external.test(url)) return;
    event.preventDefault();
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.plumeta) handlers.plumeta.postMessage({ cmd: "opener:open_url", args: { url: url } }).catch(function () {});
  });
})();)JS";
}

}  // namespace plumeta::app
