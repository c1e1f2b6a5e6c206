// Compiled without the GTK and WebKit headers on the include path: the
// interface every backend implements must stand on its own.
#include "platform/platform.h"
