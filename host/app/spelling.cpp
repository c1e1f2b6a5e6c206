#include "app/spelling.h"

namespace plumeta::app {

std::optional<std::vector<std::string>> spelling_languages(std::string_view choice) {
  if (choice == "off") return std::vector<std::string>{};
  if (choice == "es") return std::vector<std::string>{"es_ES"};
  if (choice == "en") return std::vector<std::string>{"en_US"};
  if (choice == "both") return std::vector<std::string>{"es_ES", "en_US"};
  return std::nullopt;
}

}  // namespace plumeta::app
