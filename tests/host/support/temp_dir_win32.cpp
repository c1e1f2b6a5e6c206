// The test helpers on Windows: wide-character paths through the standard
// library; modes, FIFOs and the creation mask do not exist there.
#ifdef _WIN32
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace plumeta::test {
namespace {

namespace fs = std::filesystem;

// Reads the bytes as UTF-8 so fs::path converts them to UTF-16 rather than through the active code
// page; "ñandú" keeps its letters.
fs::path wide(const std::string& path) {
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

// generic_u8string yields forward slashes, matching the "/" that operator/ and the tests join
// with.
std::string narrow(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

[[noreturn]] void fail(const std::string& what, const std::string& path, const std::error_code& ec = {}) {
  throw std::runtime_error(what + " " + path + (ec ? ": " + ec.message() : std::string()));
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) fail("temp_directory_path", "", ec);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Names such as "plumeta-test-123456789", up to nine random digits; create_directory returns
    // false for a name that already exists, which leads to another attempt.
    const fs::path candidate = base / (std::string(prefix) + "-" + std::to_string(random() % 1000000000u));
    if (fs::create_directory(candidate, ec)) {
      path_ = narrow(candidate);
      return;
    }
  }
  // Reached after 100 taken or failed names; ec holds the last attempt's error, if it had one.
  fail("create_directory", narrow(base), ec);
}

TempDir::~TempDir() {
  std::error_code ec;
  // No permission bits need reopening here, so the tree is removed directly, ignoring errors.
  fs::remove_all(wide(path_), ec);
}

std::string TempDir::operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(wide(path), std::ios::binary | std::ios::trunc);
  if (!out) fail("open", path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("write", path);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(wide(path), std::ios::binary);
  if (!in) fail("open", path);
  // Binary mode keeps "\r\n" as written; the iterators read to end of file.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The requested mode is ignored.
void make_dir(const std::string& path, mode_t) {
  std::error_code ec;
  if (!fs::create_directory(wide(path), ec)) fail("create_directory", path, ec);
}

// Always throws, so a test needing a FIFO must not reach this on Windows.
void make_fifo(const std::string& path) { fail("no FIFOs on Windows:", path); }
// Modes do not exist here: setting does nothing and reading always gives 0.
void set_mode(const std::string&, mode_t) {}
mode_t mode_of(const std::string&) { return 0; }

bool exists(const std::string& path) {
  std::error_code ec;
  // On error symlink_status reports no usable type, so a failure reads as false.
  return fs::exists(fs::symlink_status(wide(path), ec));
}

bool is_regular_file(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(wide(path), ec));
}

std::vector<std::string> list_names(const std::string& dir) {
  std::error_code ec;
  std::vector<std::string> names;
  // directory_iterator never yields "." or ".."; an open error leaves ec set and the loop empty.
  for (const auto& entry : fs::directory_iterator(wide(dir), ec)) names.push_back(narrow(entry.path().filename()));
  if (ec) fail("directory_iterator", dir, ec);
  std::sort(names.begin(), names.end());
  return names;
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  std::error_code ec;
  previous_ = narrow(fs::current_path(ec));
  fs::current_path(wide(dir), ec);
  if (ec) fail("current_path", dir, ec);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ec;
  fs::current_path(wide(previous_), ec);
}

// The mask is only remembered; nothing is changed or restored.
ScopedUmask::ScopedUmask(mode_t mask) : previous_(mask) {}
ScopedUmask::~ScopedUmask() = default;

// There is no root here, so callers always take the current-user path, and the ids are all 0.
bool running_as_root() { return false; }
uid_t unprivileged_uid() { return 0; }
gid_t unprivileged_gid() { return 0; }
void give_to_unprivileged(const std::string&) {}

// Runs the step in this process as the current user; only std::exception becomes problem, anything
// else propagates to the test.
StepRun run_unprivileged(const std::function<std::string()>& step) {
  StepRun run;
  try {
    run.output = step();
    run.ran = true;
  } catch (const std::exception& error) {
    run.problem = error.what();
  }
  return run;
}

}  // namespace plumeta::test
#endif
