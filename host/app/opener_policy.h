#pragma once
// Which addresses and paths the opener service accepts from the page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plumeta::app {

// nullopt when the opener may open `url`, otherwise the failure message.
std::optional<std::string> url_open_refusal(std::string_view url);

// The only paths the page may open with their default application are the
// print files it writes itself: a regular file (not a link) whose name ends
// in ".html", lying directly inside the temporary directory `temp_dir`.
// nullopt when `path` is such a file, otherwise the failure message.
std::optional<std::string> path_open_refusal(std::string_view path, std::string_view temp_dir);

// The system's temporary directory.
std::string temp_dir();

// Joins path pieces as the path service does for the page.
std::string join_paths(const std::vector<std::string>& pieces);

}  // namespace plumeta::app
