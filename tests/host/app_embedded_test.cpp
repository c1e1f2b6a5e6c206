/*
 * Checks serve() on a set of files Brotli-compressed into one blob with an entry per file. A
 * stored path comes back decompressed with a content type, any other path gets /index.html, and
 * bytes that fail to decompress are refused. request_path() and content_type_for() are tested on
 * their own.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/embedded.h"

namespace plumeta::app {
namespace {

// A small stored set built the way the generator builds it.
class EmbeddedFiles : public ::testing::Test {
 protected:
  // The table is built last, since each append may reallocate blob_ and move its data.
  void SetUp() override {
    add("/assets/app-1.js", "console.log('á')");
    // The length argument keeps the zero bytes that the C-string constructor would stop at.
    add("/assets/fonts/inter.woff2", std::string("wOF2\0\1", 6));
    add("/index.html", "<!doctype html><title>Plumeta — Markdown Studio</title>");
    table_ = EmbeddedTable{files_, reinterpret_cast<const unsigned char*>(blob_.data())};
  }

  void add(std::string_view path, const std::string& data) {
    // This is the encoder's worst-case bound plus spare room; the encoder then sets size to the
    // real compressed length.
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
    std::string out(size, '\0');
    ASSERT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                      reinterpret_cast<const uint8_t*>(data.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    // The offset is read before the append, so the first file starts at 0 and each later file
    // starts right after the previous one's compressed bytes.
    files_.push_back({path, blob_.size(), size, data.size()});
    blob_.append(out, 0, size);
  }

  std::string blob_;
  std::vector<EmbeddedFile> files_;
  EmbeddedTable table_{};
};

TEST_F(EmbeddedFiles, ServesStoredFilesDecompressedWithTheirType) {
  auto js = serve(table_, "plumeta://localhost/assets/app-1.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->path, "/assets/app-1.js");
  EXPECT_EQ(js->bytes, "console.log('á')");
  EXPECT_EQ(js->content_type, "text/javascript");

  // The query string is dropped before lookup.
  auto font = serve(table_, "plumeta://localhost/assets/fonts/inter.woff2?v=1");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->bytes, std::string("wOF2\0\1", 6));
  EXPECT_EQ(font->content_type, "font/woff2");
}

// A missing asset, a page path, the bare host with or without a slash, and a path climbing with
// '..' all get the entry document.
TEST_F(EmbeddedFiles, AnyOtherPathGetsTheEntryDocument) {
  for (const char* uri : {"plumeta://localhost/", "plumeta://localhost", "plumeta://localhost/settings",
                          "plumeta://localhost/assets/missing.js", "plumeta://localhost/../index.html"}) {
    auto served = serve(table_, uri);
    ASSERT_TRUE(served) << uri;
    EXPECT_EQ(served->path, "/index.html") << uri;
    EXPECT_EQ(served->content_type, "text/html") << uri;
    EXPECT_EQ(served->bytes, "<!doctype html><title>Plumeta — Markdown Studio</title>") << uri;
  }
}

TEST_F(EmbeddedFiles, DamagedDataIsNotServed) {
  // The bytes change in place without resizing, so blob_.data() is still the buffer given to
  // table_.
  blob_[files_[0].offset] ^= 0x5a;
  blob_[files_[0].offset + 1] ^= 0x5a;
  EXPECT_FALSE(serve(table_, "plumeta://localhost/assets/app-1.js"));
}

TEST(EmbeddedWithoutEntry, NothingToServe) {
  // With no entries there is no entry document to fall back on, so even /index.html finds nothing.
  EmbeddedTable empty{{}, nullptr};
  EXPECT_FALSE(serve(empty, "plumeta://localhost/index.html"));
}

TEST(RequestPath, FromRequestAddress) {
  // Query and fragment are cut, %20 is decoded, and an escape that is not two hex digits, such as
  // %zz or a trailing %4, is left as written.
  const std::pair<const char*, const char*> cases[] = {
      {"plumeta://localhost/", "/index.html"},
      {"plumeta://localhost", "/index.html"},
      {"plumeta://localhost/index.html#top", "/index.html"},
      {"plumeta://localhost/assets/a.js?x=1#y", "/assets/a.js"},
      {"plumeta://localhost/assets/a%20b.css", "/assets/a b.css"},
      {"plumeta://localhost/assets/%zz.css", "/assets/%zz.css"},
      {"plumeta://localhost/assets/%4", "/assets/%4"},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(request_path(uri), path) << uri;
}

TEST(ContentType, ByExtension) {
  // Case is ignored, only the last extension counts (a.js.map is JSON), and a dot in a directory
  // name is no extension.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html"},        {"/a.js", "text/javascript"},  {"/a.mjs", "text/javascript"},
      {"/a.css", "text/css"},              {"/a.json", "application/json"}, {"/a.wasm", "application/wasm"},
      {"/a.svg", "image/svg+xml"},         {"/a.png", "image/png"},       {"/favicon.ico", "image/x-icon"},
      {"/f.woff2", "font/woff2"},          {"/f.woff", "font/woff"},      {"/a.txt", "text/plain"},
      {"/a.js.map", "application/json"},  {"/A.PNG", "image/png"},       {"/LICENSE", "application/octet-stream"},
      {"/a.unknown", "application/octet-stream"}, {"/dir.d/file", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace plumeta::app
