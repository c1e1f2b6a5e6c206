// The system's trash, through GIO: the freedesktop trash of the user (or of
// the file's own disk), never a deletion.

#include <gio/gio.h>

#include "files/entries.h"
#include "platform/platform.h"

namespace plumeta::platform {
namespace {

class GioTrash final : public files::Trash {
 public:
  std::optional<std::string> trash(const std::string& path) override {
    g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    if (g_file_trash(file, nullptr, &error)) return std::nullopt;
    std::string message = error != nullptr ? error->message : "la papelera no aceptó el archivo";
    g_clear_error(&error);
    return message;
  }
};

}  // namespace

std::unique_ptr<files::Trash> make_system_trash() { return std::make_unique<GioTrash>(); }

}  // namespace plumeta::platform
