#pragma once
// The web view's context menu, reduced to editing entries labelled in Spanish.

#include <webkit2/webkit2.h>

namespace plumeta::platform {

void install_spanish_context_menu(WebKitWebView* view);

}  // namespace plumeta::platform
