// The platform services the page calls directly: file and message dialogs,
// the opener, the path service and the event channel.

#include <gio/gio.h>

#include "app/events.h"
#include "app/opener_policy.h"
#include "platform/shell_gtk.h"
#include "platform/test_seams.h"

namespace plumeta::platform {
namespace {

using nlohmann::json;

// --- Native dialogs ------------------------------------------------------------

class SystemDialogs final : public Dialogs {
 public:
  // Keeps a reference to the shell, so the shell must outlive these dialogs; its window becomes
  // each dialog's parent.
  explicit SystemDialogs(Shell& shell) : shell_(shell) {}

  // The request kind chooses the action and the accept label: OpenFile keeps OPEN with "_Abrir",
  // PickFolder switches to SELECT_FOLDER, and Save switches to SAVE with "_Guardar". An empty
  // title passes nullptr to the toolkit.
  void choose_file(const FileRequest& request, Done done) override {
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* accept = "_Abrir";
    if (request.kind == FileRequest::Kind::PickFolder) action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    if (request.kind == FileRequest::Kind::Save) {
      action = GTK_FILE_CHOOSER_ACTION_SAVE;
      accept = "_Guardar";
    }
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(request.title.empty() ? nullptr : request.title.c_str(), shell_.window, action,
                                    accept, "_Cancelar");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Only save dialogs ask before replacing an existing file.
    if (request.kind == FileRequest::Kind::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    for (const auto& filter : request.filters) {
      GtkFileFilter* file_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(file_filter, filter.name.c_str());
      // Each extension adds "*.ext" and, when it differs, its upper-case form. "md" gives "*.md"
      // and "*.MD"; "MD" gives only "*.MD"; "Md" gives "*.Md" and "*.MD" but not "*.md".
      for (const auto& ext : filter.extensions) {
        gtk_file_filter_add_pattern(file_filter, ("*." + ext).c_str());
        // Also match the upper-case spelling ("*.MD").
        std::string upper = ext;
        for (auto& c : upper) c = static_cast<char>(g_ascii_toupper(c));
        if (upper != ext) gtk_file_filter_add_pattern(file_filter, ("*." + upper).c_str());
      }
      gtk_file_chooser_add_filter(chooser, file_filter);
    }
    // Records whether the dialog received a starting folder, so the save case below can fall back
    // to the home folder.
    bool folder_set = false;
    if (request.default_path && !request.default_path->empty()) {
      const std::string& proposed = *request.default_path;
      // A trailing '/' means a folder. It is used only if it exists as a directory, for example
      // "/home/u/notes/", and no file name is proposed.
      if (proposed.back() == '/') {
        // A folder alone: start there and propose no name.
        if (g_file_test(proposed.c_str(), G_FILE_TEST_IS_DIR)) {
          folder_set = gtk_file_chooser_set_current_folder(chooser, proposed.c_str());
        }
      } else {
        // "/home/u/notes/a.md" splits into the folder "/home/u/notes" and the name "a.md". A bare
        // "a.md" has no '/', so its dirname "." is ignored. The name is proposed only in save
        // dialogs.
        g_autofree char* dir = g_path_get_dirname(proposed.c_str());
        g_autofree char* base = g_path_get_basename(proposed.c_str());
        const bool has_dir = proposed.find('/') != std::string::npos;
        if (has_dir && g_file_test(dir, G_FILE_TEST_IS_DIR)) {
          folder_set = gtk_file_chooser_set_current_folder(chooser, dir);
        }
        if (request.kind == FileRequest::Kind::Save) gtk_file_chooser_set_current_name(chooser, base);
      }
    }
    // A save dialog with no folder of its own starts in the home folder, not
    // in the folder the program happened to be started from.
    if (request.kind == FileRequest::Kind::Save && !folder_set) {
      gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
    }
    // `done` moves to the heap so it outlives this call. The response handler takes it into a
    // unique_ptr, so it is deleted after the answer even if the answer throws.
    auto* pending = new Done(std::move(done));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
                       std::unique_ptr<Done> finish(static_cast<Done*>(data));
                       shielded("the file dialog's answer", [&] {
                         // The answer is null unless the user accepted and a file name came back.
                         // The dialog is released before `done` runs.
                         json result = nullptr;
                         if (response == GTK_RESPONSE_ACCEPT) {
                           g_autofree char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native));
                           if (path) result = std::string(path);
                         }
                         g_object_unref(native);
                         (*finish)(std::move(result));
                       });
                     }),
                     pending);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  // "warning" and "error" choose their message types; any other kind, "info" included, gives an
  // info dialog. The dialog has a single OK button, and its response destroys the dialog and
  // answers null.
  void show_message(const MessageRequest& request, Done done) override {
    GtkMessageType type = GTK_MESSAGE_INFO;
    if (request.kind == "warning") type = GTK_MESSAGE_WARNING;
    if (request.kind == "error") type = GTK_MESSAGE_ERROR;
    GtkWidget* dialog = gtk_message_dialog_new(shell_.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                               GTK_BUTTONS_OK, "%s", request.message.c_str());
    if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    auto* pending = new Done(std::move(done));
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint, gpointer data) {
                       std::unique_ptr<Done> finish(static_cast<Done*>(data));
                       shielded("the message dialog's answer", [&] {
                         gtk_widget_destroy(GTK_WIDGET(self));
                         (*finish)(nullptr);
                       });
                     }),
                     pending);
    gtk_widget_show(dialog);
  }

 private:
  Shell& shell_;
};

// --- Opener --------------------------------------------------------------------

std::optional<std::string> show_uri(GtkWindow* window, const std::string& uri) {
  // Returns nullopt when the system handler accepts the address; otherwise returns the GError's
  // message, or a fallback text when there is no GError.
  GError* error = nullptr;
  if (gtk_show_uri_on_window(window, uri.c_str(), GDK_CURRENT_TIME, &error)) return std::nullopt;
  std::string message = error ? error->message : "failed to open " + uri;
  g_clear_error(&error);
  return message;
}

// Writes the file URI into `uri` only on success. g_filename_to_uri accepts only absolute paths,
// so a relative path comes back as an error message and leaves `uri` unchanged.
std::optional<std::string> file_uri(const std::string& path, std::string& uri) {
  GError* error = nullptr;
  char* text = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!text) {
    std::string message = error ? error->message : "invalid path " + path;
    g_clear_error(&error);
    return message;
  }
  uri = text;
  g_free(text);
  return std::nullopt;
}

class SystemOpener final : public Opener {
 public:
  explicit SystemOpener(Shell& shell) : shell_(shell) {}

  std::optional<std::string> open_url(const std::string& url) override { return show_uri(shell_.window, url); }

  // The path becomes a file URI and opens with its default handler; a conversion failure is
  // returned before anything is shown.
  std::optional<std::string> open_path(const std::string& path) override {
    std::string uri;
    if (auto error = file_uri(path, uri)) return error;
    return show_uri(shell_.window, uri);
  }

  // Canonicalizing against the current directory makes relative paths absolute before conversion:
  // "notes/a.md" run from /home/u becomes "/home/u/notes/a.md".
  std::optional<std::string> reveal_item(const std::string& path) override {
    g_autofree char* absolute = g_canonicalize_filename(path.c_str(), nullptr);
    std::string uri;
    if (auto error = file_uri(absolute, uri)) return error;
    // The freedesktop file-manager interface selects the item in its folder.
    GError* error = nullptr;
    // The D-Bus call is synchronous with a 3000 ms timeout, so the caller waits up to three
    // seconds for a file manager to answer.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus) {
      const char* uris[] = {uri.c_str(), nullptr};
      GVariant* result = g_dbus_connection_call_sync(
          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
          "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
      g_object_unref(bus);
      if (result) {
        g_variant_unref(result);
        return std::nullopt;
      }
    }
    // Any failure here falls through to the folder fallback: no session bus, no service, or an
    // error reply. Its error is discarded.
    g_clear_error(&error);
    // No file manager service: open the containing folder instead.
    g_autofree char* folder = g_path_get_dirname(absolute);
    std::string folder_uri;
    if (auto failure = file_uri(folder, folder_uri)) return failure;
    return show_uri(shell_.window, folder_uri);
  }

 private:
  Shell& shell_;
};

// --- Arguments -------------------------------------------------------------------

std::vector<Dialogs::Filter> read_filters(std::string_view op, const json& args) {
  // A missing or null "filters" key gives no filters. Otherwise "filters" must be an array of
  // objects, each with a string "name" and an array of string "extensions", such as
  // [{"name":"Markdown","extensions":["md"]}]; the first violation throws a ServiceError naming
  // the command.
  std::vector<Dialogs::Filter> filters;
  auto it = args.find("filters");
  if (it == args.end() || it->is_null()) return filters;
  const auto invalid = [&] {
    return app::ServiceError("invalid args `filters` for command `" + std::string(op) +
                             "`: expected an array of {name, extensions}");
  };
  if (!it->is_array()) throw invalid();
  for (const auto& item : *it) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("extensions") ||
        !item["extensions"].is_array()) {
      throw invalid();
    }
    Dialogs::Filter filter{item["name"].get<std::string>(), {}};
    for (const auto& ext : item["extensions"]) {
      if (!ext.is_string()) throw invalid();
      filter.extensions.push_back(ext.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// True only when the key holds the boolean true; a string "true" or the number 1 reads as false.
bool read_flag(const json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// Sends exactly one reply: a failure carrying the message, or success with null.
app::Respond reply_with_failure_or_null(const app::Respond& respond, std::optional<std::string> failure) {
  if (failure) respond(app::failure_reply(*failure));
  else respond(app::ok_reply(nullptr));
  return respond;
}

}  // namespace

std::unique_ptr<Dialogs> make_system_dialogs(Shell& shell) { return std::make_unique<SystemDialogs>(shell); }

// The test build wraps the system dialogs in scripted ones; other builds use the system dialogs
// directly.
std::unique_ptr<Dialogs> make_dialogs(Shell& shell) {
#ifdef PLUMETA_TEST_BUILD
  return make_scripted_dialogs(make_system_dialogs(shell));
#else
  return make_system_dialogs(shell);
#endif
}

std::unique_ptr<Opener> make_system_opener(Shell& shell) { return std::make_unique<SystemOpener>(shell); }

// The test build records open requests instead of touching the shell or the system.
std::unique_ptr<Opener> make_opener(Shell& shell) {
#ifdef PLUMETA_TEST_BUILD
  (void)shell;
  return make_recording_opener();
#else
  return make_system_opener(shell);
#endif
}

void register_dialog_service(Shell& shell) {
  // Captures the operation name so argument errors name the right command. `saving` forces Save;
  // otherwise the "directory" flag chooses between PickFolder and OpenFile.
  auto file_dialog = [&shell](std::string op, bool saving) {
    return [&shell, op, saving](const json& args, app::Respond respond) {
      Dialogs::FileRequest request;
      request.kind = saving ? Dialogs::FileRequest::Kind::Save
                     : read_flag(args, "directory") ? Dialogs::FileRequest::Kind::PickFolder
                                                    : Dialogs::FileRequest::Kind::OpenFile;
      request.title = app::optional_string(op, args, "title").value_or("");
      request.filters = read_filters(op, args);
      request.default_path = app::optional_string(op, args, "defaultPath");
      // The reply is sent when the dialog answers, not when this handler returns, so `respond` is
      // copied into the callback.
      shell.dialogs->choose_file(request, [respond](json result) { respond(app::dialog_reply(result)); });
    };
  };
  shell.dispatcher.add_service("dialog:open", file_dialog("dialog:open", false));
  shell.dispatcher.add_service("dialog:save", file_dialog("dialog:save", true));
  shell.dispatcher.add_service("dialog:message", [&shell](const json& args, app::Respond respond) {
    Dialogs::MessageRequest request;
    // Only "message" is required; the title defaults to empty and the kind to "info".
    request.message = app::require_string("dialog:message", args, "message");
    request.title = app::optional_string("dialog:message", args, "title").value_or("");
    request.kind = app::optional_string("dialog:message", args, "kind").value_or("info");
    shell.dialogs->show_message(request, [respond](json result) { respond(app::ok_reply(result)); });
  });
}

void register_opener_service(Shell& shell) {
  shell.dispatcher.add_service("opener:open_url", [&shell](const json& args, app::Respond respond) {
    auto url = app::require_string("opener:open_url", args, "url");
    // A refused address is answered as a failure and never reaches the opener.
    if (auto refusal = app::url_open_refusal(url)) return (void)respond(app::failure_reply(*refusal));
    reply_with_failure_or_null(respond, shell.opener->open_url(url));
  });
  shell.dispatcher.add_service("opener:open_path", [&shell](const json& args, app::Respond respond) {
    auto path = app::require_string("opener:open_path", args, "path");
    // The path is checked against the open policy with the temporary folder as an argument before
    // the opener sees it.
    if (auto refusal = app::path_open_refusal(path, app::temp_dir())) {
      return (void)respond(app::failure_reply(*refusal));
    }
    reply_with_failure_or_null(respond, shell.opener->open_path(path));
  });
  shell.dispatcher.add_service("opener:reveal_item", [&shell](const json& args, app::Respond respond) {
    auto path = app::require_string("opener:reveal_item", args, "path");
    // The path goes to the opener as given; reveal_item makes it absolute itself.
    reply_with_failure_or_null(respond, shell.opener->reveal_item(path));
  });
}

void register_core_services(Shell& shell) {
  shell.dispatcher.add_service("path:temp_dir", [](const json&, app::Respond respond) {
    respond(app::ok_reply(app::temp_dir()));
  });
  shell.dispatcher.add_service("path:join", [](const json& args, app::Respond respond) {
    // "paths" must be present and an array holding only strings, such as ["a","b"]; the pieces are
    // handed to app::join_paths in order.
    auto it = args.find("paths");
    if (it == args.end()) throw app::ServiceError("command path:join missing required key paths");
    if (!it->is_array()) throw app::ServiceError("invalid args `paths` for command `path:join`: expected an array of strings");
    std::vector<std::string> pieces;
    for (const auto& piece : *it) {
      if (!piece.is_string()) {
        throw app::ServiceError("invalid args `paths` for command `path:join`: expected an array of strings");
      }
      pieces.push_back(piece.get<std::string>());
    }
    respond(app::ok_reply(app::join_paths(pieces)));
  });
  shell.dispatcher.add_service("event:listen", [](const json& args, app::Respond respond) {
    auto event = app::require_string("event:listen", args, "event");
    // An empty event name is refused. The reply carries what the hub's listen returns, and
    // event:unlisten later takes that value as "id".
    if (event.empty()) throw app::ServiceError("invalid args `event` for command `event:listen`: empty event name");
    respond(app::ok_reply(app::event_hub().listen(event)));
  });
  shell.dispatcher.add_service("event:unlisten", [](const json& args, app::Respond respond) {
    auto it = args.find("id");
    if (it == args.end()) throw app::ServiceError("command event:unlisten missing required key id");
    // Only an unsigned integer is accepted; a negative number, a fraction or a string is refused
    // before the hub is touched.
    if (!it->is_number_unsigned()) {
      throw app::ServiceError("invalid args `id` for command `event:unlisten`: expected a listener id");
    }
    app::event_hub().unlisten(it->get<std::uint64_t>());
    respond(app::ok_reply(nullptr));
  });
}

}  // namespace plumeta::platform
