// Plumeta: a local-first desktop Markdown studio. The arguments are Markdown
// files to open; a second launch hands them to the window already running.

#include "platform/platform.h"

int main(int argc, char** argv) { return plumeta::platform::run_application(argc, argv); }
