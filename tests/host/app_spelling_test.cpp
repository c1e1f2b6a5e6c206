// The preference "Ortografía", the dictionaries it stands for, and its
// default from the system's language and installed dictionaries.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/spelling.h"

namespace plumeta::app {
namespace {

using List = std::vector<std::string>;

// 'off' gives an empty list, which differs from nullopt. nullopt is what any other value gets,
// including differently cased values or full dictionary names. A list passed with 'both' replaces
// the default pair and keeps its order.
TEST(Spelling, ChoicesAndTheirDictionaries) {
  EXPECT_EQ(spelling_languages("off"), List{});
  EXPECT_EQ(spelling_languages("es"), (List{"es_ES"}));
  EXPECT_EQ(spelling_languages("en"), (List{"en_US"}));
  EXPECT_EQ(spelling_languages("both"), (List{"es_ES", "en_US"}));
  EXPECT_EQ(spelling_languages("both", {"es_MX", "en_GB"}), (List{"es_MX", "en_GB"}));
  for (const char* other : {"", "ES", "es_ES", "true", "fr"}) EXPECT_EQ(spelling_languages(other), std::nullopt) << other;
}

// One simulated system: its environment variables, the dictionaries installed on it, the choice it
// should default to, and the pair 'both' should resolve to.
struct SystemCase {
  const char* label;
  std::map<std::string, std::string> environment;
  std::set<std::string> installed;
  std::string choice;
  List both;  // the dictionaries of "both" on that system
};

TEST(Spelling, DefaultFollowsTheSystemWhenItsDictionaryIsInstalled) {
  const std::set<std::string> debian{"es_ES", "es_MX", "en_US"};  // what the set-up installs, and more
  // LC_ALL wins over LC_MESSAGES, which wins over LANG; LANGUAGE is ignored when LC_ALL is POSIX,
  // and otherwise its first entry with a choice decides ahead of LANG. For de_DE:en_GB:es, de has
  // no choice and en_GB gives 'en', and since only en_US is installed, 'both' takes en_US. A
  // language with no choice, or with no installed dictionary, falls back to 'es'.
  for (const SystemCase& c : {
           SystemCase{"Spanish", {{"LANG", "es_ES.UTF-8"}}, debian, "es", {"es_ES", "en_US"}},
           SystemCase{"Mexican Spanish", {{"LANG", "es_MX.UTF-8"}}, debian, "es", {"es_MX", "en_US"}},
           SystemCase{"American English", {{"LANG", "en_US.UTF-8"}}, debian, "en", {"es_ES", "en_US"}},
           SystemCase{"British English with its dictionary", {{"LANG", "en_GB.UTF-8"}}, {"es_ES", "en_GB"}, "en",
                      {"es_ES", "en_GB"}},
           SystemCase{"British English, only the American one", {{"LANG", "en_GB.UTF-8"}}, debian, "en",
                      {"es_ES", "en_US"}},
           SystemCase{"English without an English dictionary", {{"LANG", "en_GB.UTF-8"}}, {"es_ES"}, "es",
                      {"es_ES", "en_US"}},
           SystemCase{"German without a dictionary", {{"LANG", "de_DE.UTF-8"}}, debian, "es", {"es_ES", "en_US"}},
           SystemCase{"German with one: no such choice", {{"LANG", "de_DE.UTF-8"}}, {"de_DE", "en_US"}, "es",
                      {"es_ES", "en_US"}},
           SystemCase{"C", {{"LANG", "C"}}, debian, "es", {"es_ES", "en_US"}},
           SystemCase{"POSIX, LANGUAGE ignored", {{"LC_ALL", "POSIX"}, {"LANGUAGE", "en"}}, debian, "es",
                      {"es_ES", "en_US"}},
           SystemCase{"nothing set", {}, debian, "es", {"es_ES", "en_US"}},
           SystemCase{"LC_MESSAGES before LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "es_ES.UTF-8"}}, debian,
                      "en", {"es_ES", "en_US"}},
           SystemCase{"LC_ALL before LC_MESSAGES", {{"LC_ALL", "es_ES.UTF-8"}, {"LC_MESSAGES", "en_US.UTF-8"}}, debian,
                      "es", {"es_ES", "en_US"}},
           SystemCase{"LANGUAGE's first language with a choice",
                      {{"LANGUAGE", "de_DE:en_GB:es"}, {"LANG", "de_DE.UTF-8"}}, debian, "en", {"es_ES", "en_US"}},
       }) {
    // Answers like getenv: nullptr for a variable the case does not set, otherwise a pointer into
    // the case's own string.
    const auto variable = [&](const char* name) -> const char* {
      const auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    const auto installed = [&](const std::string& name) { return c.installed.count(name) != 0; };
    const SystemSpelling spelling = system_spelling(variable, installed);
    EXPECT_EQ(spelling.choice, c.choice) << c.label;
    // The dictionaries found on the system feed the 'both' choice; for example, es_MX replaces
    // es_ES on a Mexican system.
    EXPECT_EQ(spelling_languages("both", spelling.dictionaries), c.both) << c.label;
  }
}

}  // namespace
}  // namespace plumeta::app
