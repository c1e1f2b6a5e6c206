/*
 * Recognises images by their leading bytes, reads them under a size limit, and stores uploaded
 * ones for the bridge commands. image_type alone decides what counts as an image. read_image
 * applies it after stat and read_bytes, and save_image_command applies it to base64-decoded data.
 * store_image then writes a sanitised, numbered name into the folder's img subfolder without
 * replacing any existing file.
 */
#include "files/images.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/file_service.h"
#include "files/io_error.h"
#include "os/os.h"

namespace plumeta::files {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only the text is lowered, so the suffix must be given in lowercase: "a.SVG" matches ".svg".
bool ends_with_ci(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (lower(text[text.size() - suffix.size() + i]) != suffix[i]) return false;
  }
  return true;
}

// An SVG file: an <svg element before anything but the XML prologue could
// hold one (declarations, comments, a doctype). Looked for in the first bytes.
bool looks_like_svg(std::string_view head) {
  std::string_view start = head.substr(0, 4096);
  if (starts_with(start, "\xEF\xBB\xBF")) start.remove_prefix(3);
  std::size_t i = start.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos || start[i] != '<') return false;
  // The "<svg" tag may occur anywhere in the window, so a prologue, comments or a doctype before
  // it are accepted.
  return start.find("<svg") != std::string_view::npos;
}

// AVIF: an ISO media file whose "ftyp" box names an AVIF brand.
bool is_avif(std::string_view head) {
  if (head.size() < 16 || head.substr(4, 4) != "ftyp") return false;
  // The box length is the first four bytes, big-endian, clamped to the bytes at hand; a length of
  // 32 scans brands at offsets 8, 16, 20, 24 and 28.
  std::size_t box = (static_cast<unsigned char>(head[0]) << 24) | (static_cast<unsigned char>(head[1]) << 16) |
                    (static_cast<unsigned char>(head[2]) << 8) | static_cast<unsigned char>(head[3]);
  box = std::min(box, head.size());
  for (std::size_t at = 8; at + 4 <= box; at += 4) {
    if (at == 12) continue;  // the minor version, not a brand
    const auto brand = head.substr(at, 4);
    if (brand == "avif" || brand == "avis") return true;
  }
  return false;
}

std::string text(std::string_view view) { return std::string(view); }

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A name that stays inside the folder: its last component only, without
// characters that some systems refuse in names.
std::string safe_name(std::string_view name) {
  // Only the part after the last slash or backslash is kept, so "../a\b.png" becomes "b.png".
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x20 || std::strchr("<>:\"|?*", c) != nullptr ? '-' : c);
  }
  // Empty names, dot names and names with a leading dot get an "imagen" prefix: ".png" becomes
  // "imagen.png" and ".." becomes "imagen..".
  if (out.empty() || out == "." || out == ".." || out.front() == '.') out = "imagen" + out;
  return out;
}

}  // namespace

std::optional<std::string_view> image_type(std::string_view path, std::string_view head) {
  if (starts_with(head, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (starts_with(head, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return "image/gif";
  if (head.size() >= 12 && starts_with(head, "RIFF") && head.substr(8, 4) == "WEBP") return "image/webp";
  if (is_avif(head)) return "image/avif";
  if (head.size() >= 14 && starts_with(head, "BM")) return "image/bmp";
  // SVG is text with no fixed signature, so it needs both the .svg extension and markup that looks
  // like an svg document.
  if (ends_with_ci(path, ".svg") && looks_like_svg(head)) return "image/svg+xml";
  return std::nullopt;
}

std::optional<std::string> read_image(std::string_view path, ImageFile& out, std::uint64_t limit) {
  // Clearing out first leaves it empty on every failure path.
  out = {};
  const std::string p(path);
  os::Info info;
  if (path.empty() || path.find('\0') != std::string_view::npos) return "no se encontró la imagen " + p;
  // A missing path or a path through a non-folder reports not found; other errors carry the
  // system's text.
  if (os::info(p, info, true) != 0) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR) return "no se encontró la imagen " + p;
    return "no se pudo leer " + p + ": " + os_error_text(code);
  }
  if (info.kind == os::Kind::kFolder) return p + " es una carpeta, no una imagen";
  if (info.kind != os::Kind::kFile) return p + " no es una imagen";
  // The size is checked from metadata before reading so an oversized file is never loaded, and
  // again after reading because the file can grow in between.
  if (info.size > limit) return "la imagen " + p + " ocupa más de " + text(kMaxImageText);
  std::string bytes;
  if (auto failure = read_bytes(path, bytes)) return "no se pudo leer " + p + ": " + failure->text();
  if (bytes.size() > limit) return "la imagen " + p + " ocupa más de " + text(kMaxImageText);
  const auto type = image_type(path, bytes);
  if (!type) return p + " no es una imagen";
  out.bytes = std::move(bytes);
  out.content_type = *type;
  return std::nullopt;
}

bridge::Outcome image_info_command(bridge::Context&, const bridge::Args& args) {
  ImageFile image;
  if (auto failure = read_image(args["path"], image)) return bridge::Outcome::failure(std::move(*failure));
  nlohmann::ordered_json value = nlohmann::ordered_json::object();
  value["type"] = std::string(image.content_type);
  value["size"] = image.bytes.size();
  return bridge::Outcome::success(std::move(value));
}

// Whitespace is skipped and any base64 character after '=' fails. Each character adds six bits and
// a byte is emitted once eight are pending, so "TWE=" gives 19, 22, 4 and the bytes "Ma".
std::optional<std::string> decode_base64(std::string_view in) {
  std::string out;
  out.reserve(in.size() / 4 * 3);
  unsigned buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : in) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    const int value = base64_value(c);
    if (value < 0 || padding) return std::nullopt;
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// Number 0 keeps the name; otherwise "-N" goes before the last dot, or at the end when there is
// none or it leads: ("foto.png", 2) gives "foto-2.png".
std::string numbered_name(std::string_view name, int number) {
  if (number == 0) return std::string(name);
  auto dot = name.rfind('.');
  if (dot == 0 || dot == std::string_view::npos) dot = name.size();
  return std::string(name.substr(0, dot)) + "-" + std::to_string(number) + std::string(name.substr(dot));
}

std::optional<std::string> store_image(std::string_view folder, std::string_view name, std::string_view bytes,
                                       std::string& stored) {
  if (folder.empty()) return "no se pudo guardar la imagen: " + text(kNoParentText);
  std::string dir(folder);
  while (dir.size() > 1 && os::is_separator(dir.back())) dir.pop_back();
  dir += "/img";
  if (os::make_folder(dir, 0755) != 0 && errno != EEXIST) {
    return "no se pudo guardar la imagen en " + dir + ": " + os_error_text(errno);
  }
  const std::string base = safe_name(name);
  for (int number = 0; number < 10000; ++number) {
    const std::string candidate = numbered_name(base, number);
    const std::string path = dir + "/" + candidate;
    // Exclusive creation fails with EEXIST when the name is taken, so no existing file is
    // overwritten and the loop moves to the next number.
    os::File file = os::open(path, os::Open::kCreateExclusive, 0644);
    if (file == os::kNoFile) {
      if (errno == EEXIST) continue;
      return "no se pudo guardar la imagen " + path + ": " + os_error_text(errno);
    }
    std::size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
      const auto wrote = os::write(file, bytes.data() + done, bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      // A zero-byte write counts as EIO so the loop cannot spin forever.
      if (wrote <= 0) {
        failure = wrote < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(wrote);
    }
    // The flush runs only after a full write and close runs always; the first error is kept and
    // the partial file is removed.
    if (failure == 0 && os::flush(file) != 0) failure = errno;
    if (os::close(file) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
      os::remove_file(path);
      return "no se pudo guardar la imagen " + path + ": " + os_error_text(failure);
    }
    // The name is relative to the img folder; save_image_command adds the "img/" prefix.
    stored = candidate;
    return std::nullopt;
  }
  return "no se pudo guardar la imagen en " + dir + ": " + os_error_text(EEXIST);
}

bridge::Outcome save_image_command(bridge::Context&, const bridge::Args& args) {
  const auto bytes = decode_base64(args["data"]);
  if (!bytes) return bridge::Outcome::failure("no se pudo guardar la imagen: los datos no son base64");
  // Size and type are checked before store_image creates the folder or any file; the name is
  // passed so an SVG can be recognised by extension.
  if (bytes->size() > kMaxImageBytes) {
    return bridge::Outcome::failure("no se pudo guardar la imagen: ocupa más de " + text(kMaxImageText));
  }
  if (!image_type(args["name"], *bytes)) {
    return bridge::Outcome::failure("no se pudo guardar " + text(args["name"]) + ": no es una imagen");
  }
  std::string stored;
  if (auto failure = store_image(args["folder"], args["name"], *bytes, stored)) {
    return bridge::Outcome::failure(std::move(*failure));
  }
  return bridge::Outcome::success("img/" + stored);
}

}  // namespace plumeta::files
