#pragma once
// Pictures that notes show: reading a local image for the preview (served to
// the web view over the program's own scheme, never as a file: address) and
// storing a pasted or dropped image beside a note.
//
// Only real images are served: the type comes from the file's first bytes
// (PNG, JPEG, GIF, WebP, AVIF, BMP) or, for SVG, from its name and an <svg>
// element near the start. Anything else is refused, so the page cannot read
// arbitrary files through the image address.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/command.h"

namespace plumeta::files {

// Larger images are refused: reading them would hold the window.
inline constexpr std::uint64_t kMaxImageBytes = 32ull * 1024 * 1024;
inline constexpr std::string_view kMaxImageText = "32 MB";

struct ImageFile {
  std::string bytes;
  std::string_view content_type;  // "image/png", "image/svg+xml", ...
};

// The content type of an image file from its first bytes (and, for SVG, its
// name); nullopt when the bytes are no image of a known kind.
std::optional<std::string_view> image_type(std::string_view path, std::string_view head);

// Reads the image at `path` (links followed). On failure answers one of:
//   "no se encontró la imagen {path}"
//   "{path} es una carpeta, no una imagen"
//   "la imagen {path} ocupa más de 32 MB"
//   "{path} no es una imagen"
//   "no se pudo leer {path}: {error}"
std::optional<std::string> read_image(std::string_view path, ImageFile& out,
                                      std::uint64_t limit = kMaxImageBytes);

// `image_info`(path): {"type": content type, "size": bytes}, or the failure
// of read_image. The page asks it why an image could not be shown.
bridge::Outcome image_info_command(bridge::Context& context, const bridge::Args& args);

// Decodes standard base64 (padding optional, white space ignored); nullopt
// for any other character.
std::optional<std::string> decode_base64(std::string_view text);

// `{name}` when `exists` says it is free, else `{stem}-1{ext}`, `{stem}-2{ext}`...
// (the extension is what follows the last dot of the name).
std::string numbered_name(std::string_view name, int number);

// Stores `bytes` in the folder "img" of `folder` (created when missing) under
// `name`, or the first free numbered_name of it: an existing file is never
// replaced. Answers the stored name ("foto-1.png"), or the failure message
// "no se pudo guardar la imagen {path}: {error}".
std::optional<std::string> store_image(std::string_view folder, std::string_view name, std::string_view bytes,
                                       std::string& stored);

// `save_image`(folder, name, data): data is the image in base64. Answers the
// address to write in the note, "img/{stored name}".
bridge::Outcome save_image_command(bridge::Context& context, const bridge::Args& args);

}  // namespace plumeta::files
