// The web view's own spell checker (Enchant with the hunspell dictionaries):
// the page turns it on and chooses its languages with "spelling:set"; the
// editor marks what must not be checked (code, addresses).

#include "app/spelling.h"
#include "platform/shell_gtk.h"

namespace plumeta::platform {

void register_spelling_service(Shell& shell) {
  const std::string op(app::kSpellingOperation);
  shell.dispatcher.add_service(op, [&shell, op](const nlohmann::json& args, app::Respond respond) {
    const auto choice = app::require_string(op, args, "choice");
    const auto languages = app::spelling_languages(choice);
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
