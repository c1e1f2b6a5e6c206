#pragma once
// Test build only: an opener that records instead of acting, dialogs that
// answer from a script the tests give, and WebDriver automation.

#include <memory>

#include "platform/shell_gtk.h"

namespace plumeta::platform {

// Dialogs answer from the script; an answer {"system": true} shows the real
// dialog (through `system`) for that one request instead.
std::unique_ptr<Dialogs> make_scripted_dialogs(std::unique_ptr<Dialogs> system);
std::unique_ptr<Opener> make_recording_opener();

}  // namespace plumeta::platform
