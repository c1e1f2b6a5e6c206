/*
 * Answers web view requests from the compressed UI table. request_path reduces an address to a
 * decoded absolute path, and find_file binary-searches the path-sorted table. decompress inflates
 * one entry with Brotli, and content_type_for names its type from the extension. serve chains
 * these steps and falls back to the entry document for any path that is not stored.
 */
#include "app/embedded.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "app/percent.h"

namespace plumeta::app {

std::string request_path(std::string_view uri) {
  std::string_view rest = uri;
  if (auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
    auto slash = rest.find('/');
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  }
  // Query and fragment are cut before decoding, so an encoded "%3F" stays in the path as a literal
  // '?'.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path = percent_decode(rest);
  if (path.empty() || path == "/") return std::string(kEntryPath);
  // A bare "a.js" becomes "/a.js", matching the table's absolute paths.
  if (path.front() != '/') path.insert(path.begin(), '/');
  return path;
}

const EmbeddedFile* find_file(const EmbeddedTable& table, std::string_view path) {
  // lower_bound needs the files sorted by path in string_view order. A neighbouring path that only
  // shares a prefix is rejected by the equality check.
  auto it = std::lower_bound(table.files.begin(), table.files.end(), path,
                             [](const EmbeddedFile& f, std::string_view p) { return f.path < p; });
  if (it == table.files.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompress(const EmbeddedTable& table, const EmbeddedFile& file) {
  // The buffer is sized to raw_size up front, and the decoded length must equal it exactly. A
  // stream that decodes to fewer bytes counts as damaged.
  std::string out(file.raw_size, '\0');
  std::size_t decoded = out.size();
  auto* dest = reinterpret_cast<uint8_t*>(out.data());
  if (BrotliDecoderDecompress(file.size, table.blob + file.offset, &decoded, dest) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != file.raw_size) {
    return std::nullopt;
  }
  return out;
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain"},
  }};
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  // ".PNG" is lowered to ".png" and maps to image/png. "a.tar.gz" yields ".gz" and falls through
  // to octet-stream.
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [suffix, type] : kTypes) {
    if (ext == suffix) return type;
  }
  return "application/octet-stream";
}

std::optional<ServedFile> serve(const EmbeddedTable& table, std::string_view uri) {
  std::string path = request_path(uri);
  const EmbeddedFile* file = find_file(table, path);
  if (!file) {
    // Unknown paths are answered with the entry document, and its type comes from "/index.html"
    // because path is replaced.
    path = std::string(kEntryPath);
    file = find_file(table, path);
    if (!file) return std::nullopt;
  }
  auto bytes = decompress(table, *file);
  if (!bytes) return std::nullopt;
  // The type is a view into the static table, so it stays valid inside the returned ServedFile.
  auto type = content_type_for(path);
  return ServedFile{std::move(path), std::move(*bytes), type};
}

}  // namespace plumeta::app
