// Writes each argument it was given (after its own name) on a line of its
// standard error in UTF-8, then ends with status 3: what the tests of
// os::run read back to check the quoting of a command line.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stderr), _O_BINARY);  // lines end in "\n" alone
  for (int i = 1; i < argc; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(), length, nullptr, nullptr);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  return 3;
}
