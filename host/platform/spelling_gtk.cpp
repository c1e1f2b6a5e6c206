// The web view's own spell checker (Enchant with the hunspell dictionaries):
// the page turns it on and chooses its languages with "spelling:set"; the
// editor marks what must not be checked (code, addresses). The preference's
// default for this system reaches the page before its scripts run.

#include <cstdlib>

#include "app/spelling.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {
namespace {

// Where Enchant's hunspell looks for dictionaries.
bool dictionary_installed(const std::string& name) {
  g_autofree char* user = g_build_filename(g_get_user_config_dir(), "enchant", "hunspell", nullptr);
  for (const char* folder : {static_cast<const char*>(user), "/usr/share/hunspell", "/usr/share/myspell"}) {
    g_autofree char* path = g_build_filename(folder, (name + ".dic").c_str(), nullptr);
    if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) return true;
  }
  return false;
}

}  // namespace

void register_spelling_service(Shell& shell) {
  static const app::SystemSpelling system =
      app::system_spelling([](const char* name) { return std::getenv(name); }, dictionary_installed);
  const std::string script = "window.__PLUMETA_SPELLING_DEFAULT__ = " + nlohmann::json(system.choice).dump() + ";";
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(shell.content_manager, user_script);
  webkit_user_script_unref(user_script);

  const std::string op(app::kSpellingOperation);
  shell.dispatcher.add_service(op, [&shell, op](const nlohmann::json& args, app::Respond respond) {
    const auto choice = app::require_string(op, args, "choice");
    const auto languages = app::spelling_languages(choice, system.dictionaries);
    if (!languages) throw app::ServiceError("invalid args `choice` for command `" + op + "`: " + choice);
    std::vector<const char*> names;
    for (const auto& name : *languages) names.push_back(name.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_spell_checking_enabled(shell.context, !languages->empty());
    if (!languages->empty()) webkit_web_context_set_spell_checking_languages(shell.context, names.data());
    // WebKit keeps only the languages it has a dictionary for.
    nlohmann::json in_use = nlohmann::json::array();
    if (!languages->empty()) {
      if (const gchar* const* active = webkit_web_context_get_spell_checking_languages(shell.context)) {
        for (; *active != nullptr; ++active) in_use.push_back(*active);
      }
    }
    respond(app::ok_reply(in_use));
  });
}

}  // namespace plumeta::platform
