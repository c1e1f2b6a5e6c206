// Build step: packs every file of the UI build output into one blob of
// Brotli-compressed files plus a sorted index, for linking into the program.
//
//   embed_ui <dist dir> <output dir> <cache dir> [quality]
//
// Writes <output dir>/ui_blob.bin, ui_blob.S (which pulls the blob in with
// .incbin) and ui_index.cpp. Compressed files are cached by content so that
// a rebuild only compresses what changed.

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string path;  // "/index.html"
  fs::path source;
  std::string compressed;
  std::size_t raw_size = 0;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_all(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string cache_key(const std::string& data, int quality) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : data) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%016llx-%zu-q%d.br", static_cast<unsigned long long>(hash), data.size(), quality);
  return buf;
}

std::string compress(const std::string& data, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  if (size == 0) size = data.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string cpp_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: embed_ui <dist dir> <output dir> <cache dir> [quality]\n";
    return 2;
  }
  try {
    const fs::path dist = fs::absolute(argv[1]);
    const fs::path out_dir = fs::absolute(argv[2]);
    const fs::path cache_dir = fs::absolute(argv[3]);
    const int quality = argc > 4 ? std::stoi(argv[4]) : 11;
    fs::create_directories(out_dir);
    fs::create_directories(cache_dir);

    std::vector<Entry> entries;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
      if (!item.is_regular_file()) continue;
      Entry entry;
      entry.path = "/" + fs::relative(item.path(), dist).generic_string();
      entry.source = item.path();
      entries.push_back(std::move(entry));
    }
    if (std::none_of(entries.begin(), entries.end(), [](const Entry& e) { return e.path == "/index.html"; })) {
      throw std::runtime_error(dist.string() + " has no index.html; build the UI first");
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });

    // Largest first, so the long compressions start early on every core.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::uintmax_t> sizes(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) sizes[i] = fs::file_size(entries[i].source);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::string first_error;
    std::mutex error_mutex;
    auto work = [&] {
      for (std::size_t k; (k = next++) < order.size() && !failed;) {
        Entry& entry = entries[order[k]];
        try {
          const std::string data = read_all(entry.source);
          entry.raw_size = data.size();
          const fs::path cached = cache_dir / cache_key(data, quality);
          if (fs::exists(cached)) {
            entry.compressed = read_all(cached);
          } else {
            entry.compressed = compress(data, quality);
            const fs::path partial = cached.string() + ".part" + std::to_string(order[k]);
            write_all(partial, entry.compressed);
            fs::rename(partial, cached);
          }
        } catch (const std::exception& e) {
          std::lock_guard lock(error_mutex);
          if (!failed.exchange(true)) first_error = e.what();
        }
      }
    };
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    if (failed) throw std::runtime_error(first_error);

    std::string blob;
    std::ostringstream index;
    index << "// Generated by embed_ui from the UI build output. Do not edit.\n"
          << "#include \"app/embedded.h\"\n\n"
          << "extern \"C\" const unsigned char plumeta_ui_blob[];\n\n"
          << "namespace plumeta::app {\nnamespace {\n"
          << "constexpr EmbeddedFile kFiles[] = {\n";
    for (const auto& entry : entries) {
      index << "    {" << cpp_string(entry.path) << ", " << blob.size() << "u, " << entry.compressed.size() << "u, "
            << entry.raw_size << "u},\n";
      blob += entry.compressed;
      while (blob.size() % 16) blob.push_back('\0');
    }
    index << "};\n}  // namespace\n\n"
          << "const EmbeddedTable& embedded_ui() {\n"
          << "  static const EmbeddedTable table{kFiles, plumeta_ui_blob};\n"
          << "  return table;\n}\n\n}  // namespace plumeta::app\n";

    const fs::path blob_path = out_dir / "ui_blob.bin";
    write_all(blob_path, blob);
    write_all(out_dir / "ui_index.cpp", index.str());
    std::ostringstream as;
    as << "# Generated by embed_ui. Do not edit.\n"
       << "  .section .rodata.plumeta_ui,\"a\",@progbits\n"
       << "  .balign 16\n"
       << "  .globl plumeta_ui_blob\n"
       << "  .type plumeta_ui_blob, @object\n"
       << "plumeta_ui_blob:\n"
       << "  .incbin \"" << blob_path.string() << "\"\n"
       << "  .byte 0\n"
       << "  .size plumeta_ui_blob, . - plumeta_ui_blob\n"
       << "  .section .note.GNU-stack,\"\",@progbits\n";
    write_all(out_dir / "ui_blob.S", as.str());

    std::size_t raw_total = 0;
    for (const auto& entry : entries) raw_total += entry.raw_size;
    std::cout << "embed_ui: " << entries.size() << " files, " << raw_total << " bytes -> " << blob.size()
              << " bytes\n";
  } catch (const std::exception& e) {
    std::cerr << "embed_ui: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
