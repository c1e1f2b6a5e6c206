/* Baseline for the start-up benchmark: the least a WebKitGTK program does to
 * show a page from a custom scheme. A window with one web view loads an empty
 * page from "bare://localhost/" and prints "first-paint <monotonic ns>" when
 * the page has been painted (two animation frames after it was parsed), with
 * the same hook the program under test uses. */

#include <gtk/gtk.h>
#include <stdio.h>
#include <time.h>
#include <webkit2/webkit2.h>

/* sizeof counts the terminating NUL, so the two uses below subtract 1 to give the stream and the
   reply the text's exact length. */
static const char kPage[] =
    "<!doctype html><html lang=\"es\"><head><meta charset=\"UTF-8\"><title>bare</title></head>"
    "<body><div id=\"root\"></div></body></html>";

/* Answers every bare: request, whatever its path, with the same page as text/html, read from
   static memory. It then drops this function's own reference to the stream. */
static void on_request(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  GInputStream *stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, NULL);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

/* The static flag makes only the first message print. The line gives monotonic nanoseconds, then
   the page's performance.now() in milliseconds. fflush matters because stdout is a pipe when a
   launcher reads it, and a pipe is block-buffered. */
static void on_paint(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  static gboolean reported = FALSE;
  if (reported) return;
  reported = TRUE;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  printf("first-paint %lld %.3f\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, jsc_value_to_double(webkit_javascript_result_get_js_value(result)));
  fflush(stdout);
}

int main(int argc, char **argv) {
  /* Exit code 101 tells a failed GTK start, such as having no display, apart from a normal run. */
  if (!gtk_init_check(&argc, &argv)) return 101;
  /* A fresh temporary folder for both data and cache, so nothing cached by an earlier run speeds
     up the load. */
  char *dir = g_dir_make_tmp("bare-webkit-XXXXXX", NULL);
  WebKitWebsiteDataManager *data = webkit_website_data_manager_new("base-data-directory", dir,
                                                                   "base-cache-directory", dir, NULL);
  WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_register_uri_scheme(context, "bare", on_request, NULL, NULL);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  /* Registered as secure and CORS-enabled, so pages from bare: count as secure origins and may
     take part in cross-origin requests. */
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "benchPaint");
  g_signal_connect(content, "script-message-received::benchPaint", G_CALLBACK(on_paint), NULL);
  /* Injected at document start in the top frame only. After DOMContentLoaded it waits two
     animation frames, the second of which comes after the first frame has been painted, then posts
     milliseconds since navigation start. */
  WebKitUserScript *script = webkit_user_script_new(
      "document.addEventListener('DOMContentLoaded', function () {"
      "  requestAnimationFrame(function () { requestAnimationFrame(function () {"
      "    window.webkit.messageHandlers.benchPaint.postMessage(performance.now()); }); }); });",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);

  /* g_object_new lets the view be built with both the context and the content manager at once. */
  GtkWidget *view = g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
  gtk_container_add(GTK_CONTAINER(window), view);
  /* Closing the window ends gtk_main and returns 0; the launcher normally stops the program with
     SIGTERM instead. */
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
