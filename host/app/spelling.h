#pragma once
// The editor's spelling languages: the preference "Ortografía" as the page
// sends it ("off", "es", "en" or "both") and the dictionaries it stands for
// (Debian's hunspell-es and hunspell-en-us), and its default on this system.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plumeta::app {

// The page's operation that sets the languages, argument "choice"; it answers
// the dictionaries in use, which leaves out those not installed.
inline constexpr std::string_view kSpellingOperation = "spelling:set";

// The dictionary each language of the choices stands for: Spain's Spanish
// and American English, or the system's own variant when it is installed.
struct SpellingDictionaries {
  std::string spanish = "es_ES";
  std::string english = "en_US";
};

// The dictionaries of a choice, in checking order; empty for "off"; nullopt
// for a text that is no choice.
std::optional<std::vector<std::string>> spelling_languages(std::string_view choice,
                                                           const SpellingDictionaries& dictionaries = {});

// The preference's default for a system and its dictionaries.
struct SystemSpelling {
  std::string choice = "es";
  SpellingDictionaries dictionaries;
};

// Español, unless the system's language (LANGUAGE's list, then LC_ALL,
// LC_MESSAGES and LANG, as gettext reads them) is English with an English
// dictionary installed. `variable` reads the environment (nullptr or "" when
// unset); `installed` tells whether a dictionary ("en_GB") is installed.
SystemSpelling system_spelling(const std::function<const char*(const char*)>& variable,
                               const std::function<bool(const std::string&)>& installed);

}  // namespace plumeta::app
