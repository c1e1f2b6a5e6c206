#include "app/opener_policy.h"

#include <filesystem>
#include <system_error>

#include "app/navigation.h"

namespace plumeta::app {

namespace fs = std::filesystem;

std::optional<std::string> url_open_refusal(std::string_view url) {
  if (is_external_url(url)) return std::nullopt;
  return "Not allowed to open url " + std::string(url);
}

std::optional<std::string> path_open_refusal(std::string_view path, std::string_view temp_dir) {
  auto refusal = "Not allowed to open path " + std::string(path);
  fs::path file{std::string(path)};
  const std::string name = file.filename().string();
  if (!file.is_absolute() || name.size() <= 5 || !name.ends_with(".html")) return refusal;
  std::error_code ec;
  auto status = fs::symlink_status(file, ec);
  if (ec || status.type() != fs::file_type::regular) return refusal;
  auto parent = fs::canonical(file.parent_path(), ec);
  if (ec) return refusal;
  auto temp = fs::canonical(fs::path{std::string(temp_dir)}, ec);
  if (ec || parent != temp) return refusal;
  return std::nullopt;
}

std::string temp_dir() {
  std::error_code ec;
  auto dir = fs::temp_directory_path(ec);
  if (ec) return "/tmp";
  return dir.string();
}

std::string join_paths(const std::vector<std::string>& pieces) {
  fs::path joined;
  for (const auto& piece : pieces) joined /= piece;
  return joined.string();
}

}  // namespace plumeta::app
