#pragma once
// The UI build output stored inside the program, Brotli-compressed, and the
// rules for answering the web view's requests from it.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plumeta::app {

// One stored file: its absolute path inside the UI ("/index.html",
// "/assets/…") and where its compressed bytes lie in the blob.
struct EmbeddedFile {
  std::string_view path;
  std::size_t offset;
  std::size_t size;
  std::size_t raw_size;
};

// The stored files, sorted by path, over one blob of compressed bytes.
struct EmbeddedTable {
  std::span<const EmbeddedFile> files;
  const unsigned char* blob;
};

// The files compiled into this program (defined by the generated index).
const EmbeddedTable& embedded_ui();

inline constexpr std::string_view kEntryPath = "/index.html";

// The path part of a request address ("plumeta://localhost/a/b.js?x#y" →
// "/a/b.js"), percent-decoded; "/" stands for the entry document.
std::string request_path(std::string_view uri);

const EmbeddedFile* find_file(const EmbeddedTable& table, std::string_view path);
std::optional<std::string> decompress(const EmbeddedTable& table, const EmbeddedFile& file);

// Content type chosen from the file name's extension.
std::string_view content_type_for(std::string_view path);

struct ServedFile {
  std::string path;  // the stored file that answers
  std::string bytes;
  std::string_view content_type;
};

// Answers a request address: the stored file at its path, or the entry
// document for any path that is not stored. nullopt only when the table has
// no entry document or its data is damaged.
std::optional<ServedFile> serve(const EmbeddedTable& table, std::string_view uri);

}  // namespace plumeta::app
