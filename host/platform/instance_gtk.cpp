// One program per user session: a later launch hands its files to the running
// window over D-Bus (GApplication) and ends. Without a session bus every launch
// simply runs on its own.

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/dispatch.h"
#include "app/events.h"
#include "app/launch.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

std::vector<std::string> local_paths(GFile** files, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    g_autofree char* path = g_file_get_path(files[i]);
    if (path) paths.emplace_back(path);
  }
  return paths;
}

void on_open(GApplication*, GFile** files, int count, const char*, gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  app::launch_queue().push(local_paths(files, count));
  app::emit(app::kOpenFilesEvent, nullptr);
  raise_window(shell);
}

void on_activate(GApplication*, gpointer data) { raise_window(*static_cast<Shell*>(data)); }

bool started_by_automation() {
#ifdef PLUMETA_TEST_BUILD
  return g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
#else
  return false;
#endif
}

}  // namespace

std::optional<int> claim_instance(Shell& shell, int argc, char** argv) {
  // Every argument names a file, but for options, which are not ours to read
  // ("--" ends them, for a file whose name starts with a dash).
  std::vector<GFile*> files;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg(argv[i]);
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (options_ended || arg.empty() || arg[0] != '-') {
      files.push_back(g_file_new_for_commandline_arg(argv[i]));
    }
  }

  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN);
  // A program started by a test driver always becomes the running instance,
  // so that one test's program never hands over to the previous one's.
  if (started_by_automation()) {
    flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_ALLOW_REPLACEMENT | G_APPLICATION_REPLACE);
  }
  const std::string id(app::kAppInfo.identifier);
  GApplication* application = g_application_new(id.c_str(), flags);
  GError* error = nullptr;
  const bool registered = g_application_register(application, nullptr, &error);
  if (error) g_error_free(error);

  std::optional<int> status;
  if (registered && g_application_get_is_remote(application)) {
    // Another window is running: give it the files (or just raise it) and end.
    if (files.empty()) {
      g_application_activate(application);
    } else {
      g_application_open(application, files.data(), static_cast<int>(files.size()), "");
    }
    if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    g_object_unref(application);
    status = 0;
  } else {
    // This is the running instance (or there is no session bus): its own files
    // wait for the page, which asks for them once it has loaded.
    app::launch_queue().push(local_paths(files.data(), static_cast<int>(files.size())));
    if (registered) {
      shell.application = application;  // kept for the life of the process
      g_signal_connect(application, "open", G_CALLBACK(on_open), &shell);
      g_signal_connect(application, "activate", G_CALLBACK(on_activate), &shell);
      // A replaced test instance keeps running until its driver ends it.
      g_signal_connect(application, "name-lost", G_CALLBACK(+[](GApplication*, gpointer) -> gboolean { return TRUE; }),
                       nullptr);
    } else {
      g_object_unref(application);
    }
  }
  for (GFile* file : files) g_object_unref(file);
  return status;
}

void register_launch_service(Shell& shell) {
  shell.dispatcher.add_service("launch:take_paths", [](const nlohmann::json&, app::Respond respond) {
    respond(app::ok_reply(app::launch_queue().take()));
  });
}

}  // namespace plumeta::platform
