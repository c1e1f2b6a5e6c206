#pragma once
// The native menu bar of the window "main".

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace plumeta::platform {

// Sends a host event to the UI ("plumeta://menu" with the item's identifier).
using EmitEvent = std::function<void(std::string_view event, const nlohmann::json& payload)>;

// Run by the start-up hook once the window exists. `content` is the window's
// vertical box, whose first child the menu bar should become. Returns false
// with `error` set when the menu cannot be built, which fails the start-up.
bool attach_native_menu(GtkWindow* window, GtkBox* content, WebKitWebView* view, const EmitEvent& emit,
                        std::string& error);

}  // namespace plumeta::platform
