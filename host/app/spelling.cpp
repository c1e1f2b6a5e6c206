/*
 * Maps the page's spelling choice to dictionary names, and picks the default choice and
 * dictionaries from the locale environment and the installed dictionaries. spelling_languages is a
 * plain lookup with no state. system_spelling finds the effective locale from LC_ALL, LC_MESSAGES
 * and LANG. It then walks LANGUAGE's entries, followed by that locale, and stops at the first
 * Spanish or English entry whose dictionary is installed.
 */
#include "app/spelling.h"

namespace plumeta::app {

std::optional<std::vector<std::string>> spelling_languages(std::string_view choice,
                                                           const SpellingDictionaries& dictionaries) {
  // Any text other than the four choices reaches the final nullopt; "both" lists Spanish before
  // English.
  if (choice == "off") return std::vector<std::string>{};
  if (choice == "es") return std::vector<std::string>{dictionaries.spanish};
  if (choice == "en") return std::vector<std::string>{dictionaries.english};
  if (choice == "both") return std::vector<std::string>{dictionaries.spanish, dictionaries.english};
  return std::nullopt;
}

namespace {

// "en_GB.UTF-8@euro" -> "en_GB".
std::string locale_name(std::string_view value) {
  // When neither '.' nor '@' occurs, find_first_of gives npos and substr keeps the whole value, so
  // "de_DE" stays "de_DE".
  return std::string(value.substr(0, value.find_first_of(".@")));
}

// Empty pieces are dropped: "en::es:" gives {"en", "es"}, and an empty list gives no parts.
std::vector<std::string> split(std::string_view list, char separator) {
  std::vector<std::string> parts;
  while (!list.empty()) {
    const auto end = list.find(separator);
    if (end != 0) parts.emplace_back(list.substr(0, end));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return parts;
}

}  // namespace

SystemSpelling system_spelling(const std::function<const char*(const char*)>& variable,
                               const std::function<bool(const std::string&)>& installed) {
  const auto value = [&](const char* name) -> std::string_view {
    const char* text = variable(name);
    return text == nullptr ? std::string_view() : std::string_view(text);
  };
  std::string_view locale;
  // The first non-empty variable wins; when all three are unset or empty, `locale` stays empty and
  // the C-locale check below returns the defaults.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (!(locale = value(name)).empty()) break;
  }
  SystemSpelling spelling;
  const std::string effective = locale_name(locale);
  // The C locale means no language chosen: LANGUAGE is then ignored, as
  // gettext ignores it.
  if (effective.empty() || effective == "C" || effective == "POSIX") return spelling;
  // LANGUAGE's entries are tried first and the effective locale last, so "LANGUAGE=en_GB:es" with
  // LANG=es_ES tries en_GB, then es, then es_ES.
  std::vector<std::string> wanted = split(value("LANGUAGE"), ':');
  wanted.push_back(effective);
  for (const std::string& entry : wanted) {
    const std::string name = locale_name(entry);
    // The part before '_': "en_GB" gives "en", and a bare "en" stays "en" because find returns
    // npos.
    const std::string language = name.substr(0, name.find('_'));
    if (language != "es" && language != "en") continue;  // no choice for it: the next one
    std::string& dictionary = language == "es" ? spelling.dictionaries.spanish : spelling.dictionaries.english;
    // An installed regional variant replaces the default dictionary. Otherwise the default itself
    // must be installed: with en_AU and en_US both missing, an "en_AU" entry is passed over for
    // the next entry.
    if (name.size() > language.size() && installed(name)) {
      dictionary = name;
    } else if (!installed(dictionary)) {
      continue;
    }
    spelling.choice = language;
    return spelling;
  }
  // No usable entry: choice "es" with the default dictionaries, whether or not es_ES is installed.
  return spelling;
}

}  // namespace plumeta::app
