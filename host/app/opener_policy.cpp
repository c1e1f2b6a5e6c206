/*
 * Decides what the opener may open, returning nullopt to allow or a refusal message. URLs are
 * allowed only for the external schemes. Paths are allowed only for an absolute regular ".html"
 * file directly inside the temp folder, compared after resolving real paths.
 */
#include "app/opener_policy.h"

#include <filesystem>

#include "app/navigation.h"
#include "os/os.h"

namespace plumeta::app {

namespace fs = std::filesystem;

std::optional<std::string> url_open_refusal(std::string_view url) {
  if (is_external_url(url)) return std::nullopt;
  return "Not allowed to open url " + std::string(url);
}

std::optional<std::string> path_open_refusal(std::string_view path, std::string_view temp_dir) {
  auto refusal = "Not allowed to open path " + std::string(path);
  const std::string file(path);
  const std::size_t slash = file.find_last_of(os::kSeparators);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  // The name must be longer than ".html", so "x.html" passes and ".html" alone is refused. The
  // test is case-sensitive, so "a.HTML" is refused.
  if (!os::is_absolute(file) || name.size() <= 5 || !name.ends_with(".html")) return refusal;
  os::Info info;
  // The entry is examined with follow set to false. Anything not reported as a regular file is
  // refused.
  if (os::info(file, info, /*follow=*/false) != 0 || info.kind != os::Kind::kFile) return refusal;
  // For "/x.html" the slash is at 0 and the parent is "/". Both sides are resolved before
  // comparing, and failing to resolve either one refuses.
  const auto parent = os::real_path(file.substr(0, slash == 0 ? 1 : slash));
  const auto temp = os::real_path(std::string(temp_dir));
  if (!parent || !temp || *parent != *temp) return refusal;
  return std::nullopt;
}

std::string temp_dir() { return os::temp_folder(); }

std::string join_paths(const std::vector<std::string>& pieces) {
  fs::path joined;
  // std::filesystem's `/=` replaces everything so far when a piece is absolute, so {"a", "/b"}
  // joins to "/b".
  for (const auto& piece : pieces) joined /= piece;
  return joined.string();
}

}  // namespace plumeta::app
