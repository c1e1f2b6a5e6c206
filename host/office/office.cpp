/*
 * Converts the UI's HTML to doc, docx or odt with an external program. convert_to_office checks
 * the format and the target's folder, picks a converter with choose_converter, and adapts the HTML
 * for pandoc or LibreOffice. It writes the HTML to an exclusively created file in the temporary
 * folder, runs the converter and then removes that file. LibreOffice works in its own temporary
 * folder, and its output is moved to the target. Success needs a clean exit and a non-empty
 * target; otherwise the converter's first non-blank error line becomes the message.
 */
#include "office/office.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cctype>
#include <optional>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "files/file_service.h"
#include "files/io_error.h"
#include "os/os.h"
#include "workspace/tree.h"

namespace plumeta::office {
namespace {

// How many fresh names write_export_file tries before giving up with EEXIST.
constexpr int kNameAttempts = 100;

// Writes `html` to a new export file in the temporary folder and sets `path`.
// The file is created exclusively, never through a link left there by
// someone else, and readable by the user alone.
files::IoStatus write_export_file(std::string_view html, std::string& path) {
  std::string dir = os::temp_folder();
  // Appends a separator unless the temporary folder already ends in one.
  if (!os::is_separator(dir.back())) dir += '/';
  os::File fd = os::kNoFile;
  // Each attempt takes a new name from the process id and the current time in nanoseconds; a taken
  // name (EEXIST) retries, and any other open error returns at once.
  for (int attempt = 0; attempt < kNameAttempts && fd == os::kNoFile; ++attempt) {
    path = dir + export_file_name(os::process_id(), std::chrono::system_clock::now());
    fd = os::open(path, os::Open::kCreateExclusive, 0600);
    if (fd == os::kNoFile && errno != EEXIST) return files::IoError::from_os(errno);
  }
  if (fd == os::kNoFile) return files::IoError::from_os(EEXIST);
  std::size_t done = 0;
  // Partial writes continue from `done`, and an interrupted write retries; a write that returns 0
  // fails with kWriteZeroText. Any failure closes and removes the file, so no partial export is
  // left behind.
  while (done < html.size()) {
    const std::ptrdiff_t n = os::write(fd, html.data() + done, html.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const auto error = n < 0 ? files::IoError::from_os(errno) : files::IoError::from_text(files::kWriteZeroText);
      os::close(fd);
      os::remove_file(path);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  // A failing close also counts as a failure and removes the file.
  if (os::close(fd) != 0) {
    const auto error = files::IoError::from_os(errno);
    os::remove_file(path);
    return error;
  }
  return std::nullopt;
}

using Finished = os::Finished;

// Runs `program` with `argv` (argv[0] included), started directly (no
// shell), with empty standard input and its error output captured.
// Answers the error text when it cannot be started.
std::optional<std::string> run_converter(const std::string& program, const std::vector<std::string>& argv,
                                         Finished& finished) {
  // An argument with a NUL byte could not pass intact as a C string, so it is refused with
  // kNulInPathText before anything starts.
  for (const std::string& arg : argv) {
    if (arg.find('\0') != std::string::npos) return std::string(files::kNulInPathText);
  }
  return os::run(program, argv, finished);
}

bool non_empty_file(const std::string& path) {
  os::Info info;
  // Follows links; a failed lookup, a folder or an empty file all count as false.
  return os::info(path, info, /*follow=*/true) == 0 && info.kind == os::Kind::kFile && info.size > 0;
}

// `line` without Unicode white space at either end.
std::string_view trim(std::string_view line) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
  const int32_t length = static_cast<int32_t>(line.size());
  int32_t begin = -1;
  int32_t end = 0;
  // Walks whole code points: `begin` marks where the first non-white-space one starts and `end`
  // where the last one finishes. A malformed sequence decodes to a negative value and is kept as
  // text. For "\t ok " this gives begin 2, end 4, so "ok".
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && u_isUWhiteSpace(c)) continue;
    if (begin < 0) begin = start;
    end = i;
  }
  // A line that is empty or all white space gives an empty view.
  if (begin < 0) return {};
  return line.substr(begin, end - begin);
}

}  // namespace

std::string export_file_name(long pid, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto nanos = duration_cast<nanoseconds>(now.time_since_epoch()).count();
  // A time before the epoch gives 0 instead of a negative number; pid 4321 gives
  // "plumeta-export-4321-{nanos}.html".
  return "plumeta-export-" + std::to_string(pid) + "-" + std::to_string(nanos > 0 ? nanos : 0) + ".html";
}

std::string converter_detail(std::string_view error_output, std::string_view converter) {
  std::string_view rest = error_output;
  // Splits on '\n' and drops a trailing '\r', so CRLF output works too; for "\n  \r\nError: bad\n"
  // the answer is "Error: bad", passed through workspace::valid_utf8.
  for (;;) {
    const auto newline = rest.find('\n');
    std::string_view line = rest.substr(0, newline);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (const std::string_view text = trim(line); !text.empty()) return workspace::valid_utf8(text);
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  return std::string(converter) + " no dio detalles";
}

std::optional<std::string> find_program(std::string_view name) { return os::find_program(name); }

std::optional<ConverterChoice> choose_converter(std::string_view format) {
  struct Candidate {
    std::string_view name;
    ConverterKind kind;
  };
  static constexpr Candidate kCandidates[] = {
      {"textutil", ConverterKind::textutil},
      {"pandoc", ConverterKind::pandoc},
      {"soffice", ConverterKind::libreoffice},
      {"libreoffice", ConverterKind::libreoffice},
  };
  // The first candidate found wins, in the order listed, so "soffice" is tried before
  // "libreoffice".
  for (const Candidate& candidate : kCandidates) {
    // pandoc writes docx and odt, not the old binary Word format.
    if (candidate.kind == ConverterKind::pandoc && format == "doc") continue;
    if (auto path = find_program(candidate.name)) {
      return ConverterChoice{candidate.kind, std::string(candidate.name), std::move(*path)};
    }
  }
  return std::nullopt;
}

std::string no_converter_message(std::string_view format) {
  // For "doc" only LibreOffice is suggested, because pandoc is skipped for that format.
  return "no se encontró ningún programa para convertir a " + std::string(format) +
         (format == "doc" ? ": instala LibreOffice" : ": instala pandoc o LibreOffice");
}

namespace {

// "file://" URL of an absolute path, every byte outside the unreserved set
// and "/" percent-encoded.
std::string file_url(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string_view libreoffice_filter(std::string_view format) {
  if (format == "doc") return "doc:MS Word 97";
  if (format == "docx") return "docx:MS Word 2007 XML";
  // Any format other than "doc" or "docx" gets the odt filter.
  return "odt:writer8";
}

// Moves LibreOffice's result to the target: a rename, or a copy across file systems.
std::optional<std::string> move_result(const std::string& from, const std::string& to) {
  // A failure answers the system text of errno.
  if (os::move(from, to) != 0) return files::os_error_text(errno);
  return std::nullopt;
}

// Runs LibreOffice headless in a private folder (its own user profile, so it
// never hands the work to a running office suite) and moves its output to
// the target. The folder is removed afterwards.
std::optional<std::string> run_libreoffice(const ConverterChoice& converter, const std::string& format,
                                           const std::string& target, const std::string& input,
                                           Finished& finished) {
  // A fresh folder for each run keeps the profile and the output apart from other runs; failing to
  // create it answers the errno text.
  const auto made = os::make_temp_folder(os::temp_folder(), "plumeta-office-");
  if (!made) return files::os_error_text(errno);
  const std::string& work = *made;
  auto not_started = run_converter(converter.path,
                                   {converter.name, "--headless", "--norestore", "--nolockcheck",
                                    "-env:UserInstallation=" + file_url(work + "/profile"),
                                    "--infilter=HTML (StarWriter)", "--convert-to",
                                    std::string(libreoffice_filter(format)), "--outdir", work, input},
                                   finished);
  // The output is looked for only after a clean exit with status 0.
  if (!not_started && finished.exited && finished.exit_code == 0) {
    // The stem is the input's name between its last '/' and last '.': for
    // "/tmp/plumeta-export-12-345.html" the code expects "{work}/plumeta-export-12-345.docx" when
    // converting to docx.
    const std::string stem = input.substr(input.rfind('/') + 1, input.rfind('.') - input.rfind('/') - 1);
    const std::string produced = work + "/" + stem + "." + format;
    if (non_empty_file(produced)) {
      // A failed move puts its text before the error output, so converter_detail reports it first;
      // the target is then missing and convert_to_office fails.
      if (auto failed = move_result(produced, target)) finished.error_output = *failed + "\n" + finished.error_output;
    }
  }
  // The work folder, with the profile, is removed whether the run succeeded or not.
  os::remove_tree(work);
  return not_started;
}

}  // namespace

std::string with_task_marks(std::string_view html) {
  // The two checkboxes the renderer writes for task items; raw HTML typed in
  // a document is escaped, so nothing else can look like them.
  static constexpr std::string_view kChecked =
      R"(<input class="task-list-item-checkbox" checked="" disabled="" type="checkbox">)";
  static constexpr std::string_view kUnchecked =
      R"(<input class="task-list-item-checkbox" disabled="" type="checkbox">)";
  std::string out;
  out.reserve(html.size());
  while (!html.empty()) {
    // Copies everything before the next checkbox start, or the whole rest when none is left.
    const auto at = html.find("<input class=\"task-list-item-checkbox\"");
    out.append(html.substr(0, at));
    if (at == std::string_view::npos) break;
    html.remove_prefix(at);
    if (html.starts_with(kChecked)) {
      out += "\u2612";
      html.remove_prefix(kChecked.size());
    } else if (html.starts_with(kUnchecked)) {
      out += "\u2610";
      html.remove_prefix(kUnchecked.size());
    } else {
      // Something that shares only the start of a checkbox is copied one character at a time, so
      // the search moves on without looping.
      out += html.front();
      html.remove_prefix(1);
    }
  }
  return out;
}

std::string without_title(std::string_view html) {
  const auto body = html.find("<body");
  const auto start = html.find("<title>");
  // Only a <title> before "<body" is removed; with no "<body" at all, any <title> found is
  // removed, since npos is larger than every position.
  if (start == std::string_view::npos || start > body) return std::string(html);
  auto end = html.find("</title>", start);
  if (end == std::string_view::npos || end > body) return std::string(html);
  end += std::string_view("</title>").size();
  // A single newline right after "</title>" goes too, so no blank line is left in the head.
  if (end < html.size() && html[end] == '\n') ++end;
  std::string out(html.substr(0, start));
  out.append(html.substr(end));
  return out;
}

bridge::Outcome convert_to_office(const std::string& html, const std::string& format, const std::string& target) {
  if (format != "doc" && format != "docx" && format != "odt") {
    return bridge::Outcome::failure("formato no soportado: " + format + " (usa doc, docx u odt)");
  }
  const auto parent = files::parent_directory(target);
  // A target with no parent folder, or an empty one, fails before any converter is looked for.
  if (!parent || parent->empty()) return bridge::Outcome::failure(std::string(files::kNoParentText));
  const auto converter = choose_converter(format);
  if (!converter) return bridge::Outcome::failure(no_converter_message(format));

  std::string input;
  // The HTML readers of pandoc and LibreOffice drop disabled form controls,
  // and with them whether a task is done.
  std::string adapted;
  // pandoc gets task marks and no title, LibreOffice gets task marks with the title kept, and
  // textutil gets the HTML unchanged.
  if (converter->kind == ConverterKind::pandoc) adapted = without_title(with_task_marks(html));
  if (converter->kind == ConverterKind::libreoffice) adapted = with_task_marks(html);
  if (auto failure = write_export_file(converter->kind == ConverterKind::textutil ? html : adapted, input)) {
    return bridge::Outcome::failure("no se pudo preparar la conversión: " + failure->text());
  }
  Finished finished;
  std::optional<std::string> not_started;
  switch (converter->kind) {
    case ConverterKind::textutil:
      not_started = run_converter(converter->path, {converter->name, "-convert", format, "-output", target, input},
                                  finished);
      break;
    case ConverterKind::pandoc:
      not_started = run_converter(converter->path,
                                  {converter->name, "--from=html", "--to=" + format, "--output=" + target, input},
                                  finished);
      break;
    case ConverterKind::libreoffice:
      not_started = run_libreoffice(*converter, format, target, input, finished);
      break;
  }
  // The temporary input is removed whether or not the converter started or succeeded.
  os::remove_file(input);
  if (not_started) return bridge::Outcome::failure("no se pudo ejecutar " + converter->name + ": " + *not_started);
  // Exit status 0 alone is not enough: the target must also exist as a non-empty regular file.
  if (finished.exited && finished.exit_code == 0 && non_empty_file(target)) {
    return bridge::Outcome::success(target);
  }
  return bridge::Outcome::failure("no se pudo convertir a " + format + ": " +
                                  converter_detail(finished.error_output, converter->name));
}

bridge::Outcome convert_to_office_command(bridge::Context&, const bridge::Args& args) {
  // Reads the three arguments by name and passes them on unchanged.
  return convert_to_office(std::string(args["html"]), std::string(args["format"]), std::string(args["target"]));
}

}  // namespace plumeta::office
