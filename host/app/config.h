#pragma once
// The application's compiled-in configuration: product, window and UI entry.

#include <string_view>

namespace plumeta::app {

struct AppInfo {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;  // names the per-user configuration directory
  std::string_view entry_document;
};

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
  bool resizable;
  bool centered;
  bool maximized;
  bool fullscreen;
  bool decorations;
  bool always_on_top;
  bool skip_taskbar;
  bool visible;
  bool focused;
};

inline constexpr AppInfo kAppInfo{
    .product_name = "Plumeta",
    .version = "0.2.0",
    .identifier = "dev.plumeta.studio",
    .entry_document = "index.html",
};

inline constexpr WindowConfig kMainWindow{
    .label = "main",
    .title = "Plumeta — Markdown Studio",
    .width = 1400,
    .height = 900,
    .min_width = 960,
    .min_height = 600,
    .resizable = true,
    .centered = false,
    .maximized = false,
    .fullscreen = false,
    .decorations = true,
    .always_on_top = false,
    .skip_taskbar = false,
    .visible = true,
    .focused = true,
};

// The UI is served from this scheme and host; its origin is the only one the
// main frame may show.
inline constexpr std::string_view kScheme = "plumeta";
inline constexpr std::string_view kOrigin = "plumeta://localhost";
inline constexpr std::string_view kEntryUri = "plumeta://localhost/index.html";

// Name of the page's message handler that carries bridge requests.
inline constexpr std::string_view kMessageHandler = "plumeta";

// Start-up failures are reported on stderr with this prefix and this status.
inline constexpr std::string_view kStartupErrorPrefix = "error al ejecutar la aplicación Plumeta: ";
inline constexpr int kStartupFailureStatus = 101;

}  // namespace plumeta::app
