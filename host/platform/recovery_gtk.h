#pragma once
// Keeping the user's work through failures: the web view's process dying
// (the page is loaded again and restores the open documents from their
// drafts) and the watching of open files for changes made by other programs.

#include "platform/shell.h"

namespace plumeta::platform {

// Call once the web view exists.
void install_recovery(Shell& shell);

}  // namespace plumeta::platform
