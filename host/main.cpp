// Plumeta: a local-first desktop Markdown studio. Command-line arguments are
// not read; each start is an independent process with one window.

#include "platform/shell.h"

int main() { return plumeta::platform::run_application(); }
