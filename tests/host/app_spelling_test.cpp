// The preference "Ortografía" and the dictionaries it stands for.

#include <gtest/gtest.h>

#include "app/spelling.h"

namespace plumeta::app {
namespace {

TEST(Spelling, ChoicesAndTheirDictionaries) {
  using List = std::vector<std::string>;
  EXPECT_EQ(spelling_languages("off"), List{});
  EXPECT_EQ(spelling_languages("es"), (List{"es_ES"}));
  EXPECT_EQ(spelling_languages("en"), (List{"en_US"}));
  EXPECT_EQ(spelling_languages("both"), (List{"es_ES", "en_US"}));
  for (const char* other : {"", "ES", "es_ES", "true", "fr"}) EXPECT_EQ(spelling_languages(other), std::nullopt) << other;
}

}  // namespace
}  // namespace plumeta::app
