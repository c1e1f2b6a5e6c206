#pragma once
// The editor's spelling languages: the preference "Ortografía" as the page
// sends it ("off", "es", "en" or "both") and the dictionaries it stands for
// (Debian's hunspell-es and hunspell-en-us).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plumeta::app {

// The page's operation that sets the languages, argument "choice"; it answers
// the dictionaries in use, which leaves out those not installed.
inline constexpr std::string_view kSpellingOperation = "spelling:set";

// The dictionaries of a choice, in checking order; empty for "off"; nullopt
// for a text that is no choice.
std::optional<std::vector<std::string>> spelling_languages(std::string_view choice);

}  // namespace plumeta::app
