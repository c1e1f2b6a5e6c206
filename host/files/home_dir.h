#pragma once

#include <optional>
#include <string>

namespace plumeta::files {

// The user's home folder: $HOME when set, else the password database.
std::optional<std::string> home_dir();

}  // namespace plumeta::files
