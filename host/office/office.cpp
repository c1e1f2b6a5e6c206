#include "office/office.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "files/file_service.h"
#include "files/io_error.h"
#include "workspace/tree.h"

extern char** environ;

namespace plumeta::office {
namespace {

constexpr std::string_view kConverter = "textutil";
constexpr int kNameAttempts = 100;

std::string temp_dir() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

// Writes `html` to a new export file in the temporary folder and sets `path`.
// The file is created exclusively, never through a link left there by
// someone else, and readable by the user alone.
files::IoStatus write_export_file(std::string_view html, std::string& path) {
  std::string dir = temp_dir();
  if (dir.back() != '/') dir += '/';
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    path = dir + export_file_name(static_cast<long>(getpid()), std::chrono::system_clock::now());
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return files::IoError::from_os(errno);
  }
  if (fd < 0) return files::IoError::from_os(EEXIST);
  std::size_t done = 0;
  while (done < html.size()) {
    const ssize_t n = write(fd, html.data() + done, html.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const auto error = n < 0 ? files::IoError::from_os(errno) : files::IoError::from_text(files::kWriteZeroText);
      close(fd);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) return files::IoError::from_os(errno);
  return std::nullopt;
}

struct Finished {
  int status = 0;  // as waitpid reports it
  std::string error_output;
};

// Runs the converter with exactly its five arguments, found through PATH and
// started directly (no shell), with empty standard input and both output
// streams captured. Answers the error text when it cannot be started.
std::optional<std::string> run_converter(const std::string& format, const std::string& target,
                                         const std::string& input, Finished& finished) {
  if (target.find('\0') != std::string::npos) return std::string(files::kNulInPathText);
  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  if (pipe2(out.data(), O_CLOEXEC) != 0) return files::os_error_text(errno);
  if (pipe2(err.data(), O_CLOEXEC) != 0) {
    const int code = errno;
    close(out[0]);
    close(out[1]);
    return files::os_error_text(code);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  // The converter starts with default signal handling whatever the host has set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &no_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string program(kConverter);
  std::string convert_flag = "-convert";
  std::string output_flag = "-output";
  std::string format_arg = format;
  std::string target_arg = target;
  std::string input_arg = input;
  char* argv[] = {program.data(),    convert_flag.data(), format_arg.data(), output_flag.data(),
                  target_arg.data(), input_arg.data(),    nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) {
    close(out[0]);
    close(err[0]);
    return files::os_error_text(spawned);
  }

  // Drain both streams together so that neither pipe fills up and stalls the converter.
  std::string ignored_output;
  std::array<pollfd, 2> streams{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks{&ignored_output, &finished.error_output};
  int open_streams = 2;
  char buffer[8192];
  while (open_streams > 0) {
    if (poll(streams.data(), streams.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      const ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      } else {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  for (const pollfd& stream : streams) {
    if (stream.fd >= 0) close(stream.fd);
  }
  while (waitpid(pid, &finished.status, 0) < 0) {
    if (errno != EINTR) {
      finished.status = -1;
      break;
    }
  }
  return std::nullopt;
}

bool non_empty_file(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// `line` without Unicode white space at either end.
std::string_view trim(std::string_view line) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
  const int32_t length = static_cast<int32_t>(line.size());
  int32_t begin = -1;
  int32_t end = 0;
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && u_isUWhiteSpace(c)) continue;
    if (begin < 0) begin = start;
    end = i;
  }
  if (begin < 0) return {};
  return line.substr(begin, end - begin);
}

}  // namespace

std::string export_file_name(long pid, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto nanos = duration_cast<nanoseconds>(now.time_since_epoch()).count();
  return "plumeta-export-" + std::to_string(pid) + "-" + std::to_string(nanos > 0 ? nanos : 0) + ".html";
}

std::string converter_detail(std::string_view error_output) {
  std::string_view rest = error_output;
  for (;;) {
    const auto newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (const std::string_view text = trim(line); !text.empty()) return workspace::valid_utf8(text);
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  return "textutil no dio detalles";
}

bridge::Outcome convert_to_office_command(const bridge::Args& args) {
  const std::string html(args["html"]);
  const std::string format(args["format"]);
  const std::string target(args["target"]);
  if (format != "doc" && format != "docx" && format != "odt") {
    return bridge::Outcome::failure("formato no soportado: " + format + " (usa doc, docx u odt)");
  }
  const auto parent = files::parent_directory(target);
  if (!parent || parent->empty()) return bridge::Outcome::failure(std::string(files::kNoParentText));

  std::string input;
  if (auto failure = write_export_file(html, input)) {
    return bridge::Outcome::failure("no se pudo preparar la conversión: " + failure->text());
  }
  Finished finished;
  const auto not_started = run_converter(format, target, input, finished);
  unlink(input.c_str());
  if (not_started) return bridge::Outcome::failure("no se pudo ejecutar textutil: " + *not_started);
  if (WIFEXITED(finished.status) && WEXITSTATUS(finished.status) == 0 && non_empty_file(target)) {
    return bridge::Outcome::success(target);
  }
  return bridge::Outcome::failure("no se pudo convertir a " + format + ": " +
                                  converter_detail(finished.error_output));
}

}  // namespace plumeta::office
