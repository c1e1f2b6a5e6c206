// Local images: what the image command serves and refuses, the address the
// page asks it under, and storing a pasted image beside a note.

#include "app/commands.h"
#include "app/image_address.h"
#include "files/images.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace files = plumeta::files;
using plumeta::test::TempDir;
using plumeta::test::write_bytes;

// Leading bytes for each format; the cases below expect read_image to name its type from these
// bytes alone. The lengths are passed explicitly because most constants hold NUL bytes that would
// otherwise end the string early.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
const std::string kGif = std::string("GIF89a\x01\0\x01\0", 10);
const std::string kWebp = std::string("RIFF\x1A\0\0\0WEBPVP8 ", 16);
const std::string kAvif = std::string("\0\0\0\x1C" "ftypavif\0\0\0\0avifmif1miaf", 28);
const std::string kBmp = std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14);
const std::string kSvg = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";

// "ok {type}" or the failure message.
std::string read_outcome(const std::string& path, std::uint64_t limit = files::kMaxImageBytes) {
  // read_image returns an optional failure message, and an empty result means the image was filled
  // in. read_outcome turns both outcomes into one string so that each case needs only one
  // comparison.
  files::ImageFile image;
  if (auto failure = files::read_image(path, image, limit)) return *failure;
  return "ok " + std::string(image.content_type);
}

TEST(Images, ReadImageServesImagesAndSaysWhyOthersAreRefused) {
  TempDir dir;
  const std::string d = dir.path();
  struct Case {
    const char* label;
    std::string name;
    std::optional<std::string> bytes;  // nothing: the file is not made
    std::string expected;              // "{path}" stands for the file's path
  };
  const std::vector<Case> cases = {
      {"PNG", "a.png", kPng, "ok image/png"},
      {"JPEG", "a.jpg", kJpeg, "ok image/jpeg"},
      {"GIF", "a.gif", kGif, "ok image/gif"},
      {"WebP", "a.webp", kWebp, "ok image/webp"},
      {"AVIF", "a.avif", kAvif, "ok image/avif"},
      {"BMP", "a.bmp", kBmp, "ok image/bmp"},
      {"SVG", "a.svg", kSvg, "ok image/svg+xml"},
      {"type from the bytes, not the name", "en-realidad-png.jpg", kPng, "ok image/png"},
      {"spaces and non-ASCII letters", "mi foto ñandú.png", kPng, "ok image/png"},
      {"missing", "no-está.png", std::nullopt, "no se encontró la imagen {path}"},
      {"text named as a picture", "notas.png", "# no soy una imagen\n", "{path} no es una imagen"},
      {"SVG name over other XML", "lista.svg", "<?xml version=\"1.0\"?><rss/>", "{path} no es una imagen"},
      {"SVG bytes under another name", "dibujo.txt", kSvg, "{path} no es una imagen"},
      {"empty file", "vacía.png", "", "{path} no es una imagen"},
  };
  // Every case writes its own file in the same directory, so the later checks below can rely on
  // a.png existing.
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    if (c.bytes) write_bytes(path, *c.bytes);
    std::string expected = c.expected;
    // Only the first "{path}" is replaced, and 6 is its length; each expected message holds at
    // most one.
    if (auto at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, path);
    EXPECT_EQ(read_outcome(path), expected) << c.label;
  }
  // A directory with an image name gets its own message rather than "not an image".
  plumeta::test::make_dir(dir / "carpeta.png");
  EXPECT_EQ(read_outcome(dir / "carpeta.png"), dir / "carpeta.png" + " es una carpeta, no una imagen");
  // a.png is a regular file made by the loop, so a path through it fails and is reported as
  // missing.
  EXPECT_EQ(read_outcome(dir / "a.png/dentro.png"), "no se encontró la imagen " + (dir / "a.png/dentro.png"));
}

TEST(Images, ReadImageRefusesFilesAboveTheLimit) {
  TempDir dir;
  const std::string path = dir / "grande.png";
  // 16 bytes of kPng plus 84 filler bytes make 100. A limit of 100 passes and 99 fails, so a file
  // exactly at the limit is accepted.
  write_bytes(path, kPng + std::string(84, 'x'));  // 100 bytes
  EXPECT_EQ(read_outcome(path, 100), "ok image/png");
  EXPECT_EQ(read_outcome(path, 99), "la imagen " + path + " ocupa más de 32 MB");
  EXPECT_EQ(files::kMaxImageBytes, 32u * 1024 * 1024);
}

TEST(Images, ReadImageFollowsLinks) {
#ifdef _WIN32
  GTEST_SKIP() << "the core follows no links on Windows";
#else
  TempDir dir;
  write_bytes(dir / "real.png", kPng);
  // symlink returns 0 on success. enlace.png resolves to real.png, while roto.png points at a file
  // that was never written.
  ASSERT_EQ(::symlink((dir / "real.png").c_str(), (dir / "enlace.png").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "ninguno.png").c_str(), (dir / "roto.png").c_str()), 0);
  EXPECT_EQ(read_outcome(dir / "enlace.png"), "ok image/png");
  // A link to a missing target reads as a missing image, not as a read error.
  EXPECT_EQ(read_outcome(dir / "roto.png"), "no se encontró la imagen " + (dir / "roto.png"));
#endif
}

TEST(Images, ReadImageUnreadableAsUnprivilegedUser) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits and user ids are POSIX only";
#else
  TempDir dir;
  const std::string path = dir / "secreta.png";
  write_bytes(path, kPng);
  // Mode 0000 only stops non-root users, because root ignores permission bits. For that reason the
  // read runs through run_unprivileged.
  plumeta::test::set_mode(path, 0000);
  const auto run = plumeta::test::run_unprivileged([&] { return read_outcome(path); });
  ASSERT_TRUE(run.ran) << run.problem;
  EXPECT_EQ(run.output, "no se pudo leer " + path + ": Permission denied (os error 13)");
#endif
}

TEST(Images, ImageInfoCommandAnswersTypeAndSize) {
  TempDir dir;
  write_bytes(dir / "a.gif", kGif);
  // The size 10 in the reply is the length of kGif as written.
  auto reply = plumeta::app::run_command("image_info", {{"path", dir / "a.gif"}});
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json, R"({"type":"image/gif","size":10})");
  reply = plumeta::app::run_command("image_info", {{"path", dir / "b.gif"}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.json, "\"no se encontró la imagen " + (dir / "b.gif") + "\"");
}

// image_request_file percent-decodes the path parameter, whatever its position among other
// parameters. It drops a trailing fragment and keeps '+' literally. It answers nothing for an
// empty or NUL-bearing path, a missing parameter, or any other route, host or scheme.
TEST(Images, RequestAddressNamesTheFile) {
  struct Case {
    const char* uri;
    std::optional<std::string> file;
  };
  const Case cases[] = {
      {"plumeta://localhost/@image?path=%2Fdocs%2Fimg%2Fa.png", "/docs/img/a.png"},
      {"plumeta://localhost/@image?path=%2Fdocs%2Fmi%20foto%20%C3%B1.png&v=3", "/docs/mi foto ñ.png"},
      {"plumeta://localhost/@image?v=2&path=%2Fa%23b%3F.png", "/a#b?.png"},
      {"plumeta://localhost/@image?path=/a+b.png#x", "/a+b.png"},
      {"plumeta://localhost/@image?path=", std::nullopt},
      {"plumeta://localhost/@image?path=%2Fa%00.png", std::nullopt},
      {"plumeta://localhost/@image", std::nullopt},
      {"plumeta://localhost/@images?path=%2Fa.png", std::nullopt},
      {"plumeta://otro/@image?path=%2Fa.png", std::nullopt},
      {"https://localhost/@image?path=%2Fa.png", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plumeta::app::image_request_file(c.uri), c.file) << c.uri;
}

// store_image writes into an img subfolder of the given folder and never overwrites. A taken name
// gets -1, -2 and so on before the extension. Directory parts of the requested name are dropped,
// so "../../fuera/foto.png" ends up as foto-2.png inside img.
TEST(Images, StoredImagesNeverReplaceAFile) {
  TempDir dir;
  std::string stored;
  ASSERT_EQ(files::store_image(dir.path(), "foto.png", kPng, stored), std::nullopt);
  EXPECT_EQ(stored, "foto.png");
  ASSERT_EQ(files::store_image(dir.path(), "foto.png", kPng + "2", stored), std::nullopt);
  EXPECT_EQ(stored, "foto-1.png");
  ASSERT_EQ(files::store_image(dir.path(), "../../fuera/foto.png", kPng + "3", stored), std::nullopt);
  EXPECT_EQ(stored, "foto-2.png");
  EXPECT_EQ(plumeta::test::read_bytes(dir / "img/foto.png"), kPng);
  EXPECT_EQ(plumeta::test::read_bytes(dir / "img/foto-1.png"), kPng + "2");
  // The expected order is byte order, since '-' sorts before '.'. The list shows that nothing was
  // written outside img.
  EXPECT_EQ(plumeta::test::list_names(dir / "img"), (std::vector<std::string>{"foto-1.png", "foto-2.png", "foto.png"}));
  // numbered_name inserts the number before the last dot, or appends it when there is no dot.
  EXPECT_EQ(files::numbered_name("sin-punto", 2), "sin-punto-2");
  EXPECT_EQ(files::numbered_name("a.b.png", 1), "a.b-1.png");

  // Through the command, from base64; what is no image is refused.
  auto reply = plumeta::app::run_command(
      "save_image", {{"folder", dir.path()}, {"name", "pegada.gif"}, {"data", "R0lGODlhAQABAA=="}});
  EXPECT_TRUE(reply.ok);
  // The command answers with the path relative to the folder, while store_image reports only the
  // file name.
  EXPECT_EQ(reply.json, "\"img/pegada.gif\"");
  EXPECT_EQ(plumeta::test::read_bytes(dir / "img/pegada.gif"), kGif);
  // This data is valid base64, but the decoded bytes are not an image, so the name is refused.
  reply = plumeta::app::run_command("save_image", {{"folder", dir.path()}, {"name", "x.png"}, {"data", "aG9sYQ=="}});
  EXPECT_EQ(reply.json, "\"no se pudo guardar x.png: no es una imagen\"");
  reply = plumeta::app::run_command("save_image", {{"folder", dir.path()}, {"name", "x.png"}, {"data", "#!"}});
  EXPECT_EQ(reply.json, "\"no se pudo guardar la imagen: los datos no son base64\"");
  // decode_base64 accepts embedded newlines and missing padding, as this expectation shows.
  EXPECT_EQ(files::decode_base64("aG9s\nYQ"), "hola");
}

}  // namespace
