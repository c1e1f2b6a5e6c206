// The event loop: work handed to it from other threads, background
// commands and timers.

#include <memory>
#include <thread>

#include "platform/shell_gtk.h"

namespace plumeta::platform {

void post_to_main_loop(std::function<void()> task) {
  auto* owned = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> run(static_cast<std::function<void()>*>(data));
        shielded("work handed to the event loop", [&] { (*run)(); });
        return G_SOURCE_REMOVE;
      },
      owned, nullptr);
}

// A slow command runs on a thread of its own; its reply comes back to the
// event loop's thread, which answers the page, so the window keeps
// responding meanwhile.
void run_in_background(app::Work work, app::Respond respond) {
  auto shared_respond = std::make_shared<app::Respond>(std::move(respond));
  try {
    std::thread([work = std::move(work), shared_respond]() {
      auto reply = std::make_shared<bridge::Reply>(work());
      post_to_main_loop([reply, shared_respond] { (*shared_respond)(std::move(*reply)); });
    }).detach();
  } catch (const std::exception& e) {  // no thread to be had: answer at once
    (*shared_respond)(app::failure_reply(e.what()));
  }
}

unsigned start_timer(unsigned ms, std::function<void()> done) {
  auto* owned = new std::function<void()>(std::move(done));
  return g_timeout_add_full(
      G_PRIORITY_DEFAULT, ms,
      [](gpointer data) -> gboolean {
        shielded("a timer", [&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void stop_timer(unsigned id) {
  if (id != 0) g_source_remove(id);
}

}  // namespace plumeta::platform
