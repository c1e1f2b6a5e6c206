// Start-up: services, command handler, window "main" with its web view, the
// start-up hook (native menu), then the event loop.

#include <cstdio>
#include <string>

#include "app/commands.h"
#include "workspace/search.h"
#include "app/config.h"
#include "app/events.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

void run_startup_hook(Shell& shell) {
  app::event_hub().set_runner([&shell](const std::string& script) { run_script(shell, script); });
  std::string error;
  if (!attach_native_menu(shell, error)) throw StartupError{error};
}

}  // namespace

void report_callback_failure(const char* where, const char* what) noexcept {
  std::fprintf(stderr, "plumeta: fallo inesperado en %s: %s\n", where, what);
  std::fflush(stderr);
}

namespace {

int fail_startup(const std::string& message) {
  std::fprintf(stderr, "%s%s\n", std::string(app::kStartupErrorPrefix).c_str(), message.c_str());
  std::fflush(stderr);
  return app::kStartupFailureStatus;
}

}  // namespace

int run_application(int argc, char** argv) {
  // 1. The application with the toolkit's default settings.
  if (!gtk_init_check(&argc, &argv)) {
    const char* display = g_getenv("DISPLAY");
    return fail_startup(std::string("cannot open display: ") + (display && *display ? display : "(none)"));
  }
  g_set_prgname(std::string(app::kAppInfo.identifier).c_str());
  g_set_application_name(std::string(app::kAppInfo.product_name).c_str());

  static Shell shell;  // lives until the process ends
  // A window already running takes this launch's files.
  if (auto status = claim_instance(shell, argc, argv)) return *status;
  try {
    // 2. File dialogs, then the opener.
    shell.dialogs = make_dialogs(shell);
    register_dialog_service(shell);
    shell.opener = make_opener(shell);
    register_opener_service(shell);
    // 3. The command handler (the dispatcher routes host commands to the
    //    bridge), the paths and the event channel.
    register_core_services(shell);
    register_launch_service(shell);
    install_close_guard(shell);
    shell.dispatcher.set_background(run_in_background);
    // 4-5. The window "main" loading the entry document, then the start-up hook.
    create_web_view(shell);
    register_spelling_service(shell);
    install_recovery(shell);
    shell.watcher = make_file_watcher();
    app::program_context().watcher = shell.watcher.get();
    shell.trash = make_system_trash();
    app::program_context().trash = shell.trash.get();
    shell.root_watcher = make_root_watcher();
    app::program_context().root_watcher = shell.root_watcher.get();
    // The workspace search reads on a worker thread; its results reach the
    // page from the event loop's thread.
    static workspace::Searcher searcher([](const nlohmann::json& event) {
      post_to_main_loop([event] { app::emit(workspace::kSearchEvent, event); });
    });
    app::program_context().searcher = &searcher;
#ifdef PLUMETA_TEST_BUILD
    install_test_seams(shell);
#endif
    create_main_window(shell);
    run_startup_hook(shell);
  } catch (const StartupError& e) {
    return fail_startup(e.message);
  } catch (const std::exception& e) {
    return fail_startup(e.what());
  }
  // 6. The event loop, until the window is closed.
  gtk_main();
  finish_helper_processes(shell);
  return 0;
}

}  // namespace plumeta::platform
