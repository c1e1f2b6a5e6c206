// Office conversion with stand-in converters as the only programs on the
// search path: which converter is chosen, the checks before it runs, how it is
// started, how its outcome is read, and that no temporary export file is left
// behind. At the end, a round trip through the real pandoc when installed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>
#include <string>

#include "app/commands.h"
#include "office/office.h"
#include "support/temp_dir.h"

namespace plumeta::office {
namespace {

using test::TempDir;

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
 public:
  // The previous value is saved before overwriting, and std::optional tells an unset variable from
  // an empty one, so the destructor either restores it or removes it again. name_ keeps the
  // pointer rather than a copy, and every use here passes a string literal.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Each test gets a fresh folder with bin, tmp and salida. PATH is bin alone and TMPDIR is tmp, so
// only programs the test installs can be found, and temporary export files land where TearDown
// looks for them.
class OfficeConversion : public ::testing::Test {
 protected:
  // Members are initialised in declaration order: dir_ first, then the three path strings, then
  // path_ and tmpdir_, which read bin_ and tmp_. Moving the ScopedEnv fields above the strings
  // would set the variables from empty strings.
  OfficeConversion()
      : bin_(dir_ / "bin"),
        tmp_(dir_ / "tmp"),
        out_(dir_ / "salida"),
        path_("PATH", bin_),
        tmpdir_("TMPDIR", tmp_) {}

  // The constructor only computes the paths; the folders themselves are created here. PATH already
  // points at bin_ before anything is installed in it.
  void SetUp() override {
    test::make_dir(bin_);
    test::make_dir(tmp_);
    test::make_dir(out_);
  }

  // The stand-in "textutil" records its arguments, one per line, its
  // standard input and the mode of the file it is given, then runs `body`.
  void install_converter(const std::string& body) {
    // textutil is started with -convert, the format, -output, the target and the input, so "$4" is
    // the target and "$5" the temporary HTML. The script records that file's permission bits and a
    // copy of its contents before body runs.
    install_program("textutil", "stat -c %a \"$5\" > '" + dir_ / "mode" + "'\n"
                                "cp \"$5\" '" + dir_ / "input" + "'\n" + body);
  }

  // A stand-in program named `name` in the search path's only folder: it
  // records its name and arguments, one per line, and its standard input,
  // then runs `body` with the usual tools at hand.
  void install_program(const std::string& name, const std::string& body) {
    // The script resets PATH for its own tools, because the test's PATH holds only bin_. It
    // appends its name to "ran", so several runs accumulate. It overwrites "args" with one
    // argument per line and drains standard input into "stdin" before running body.
    const std::string script = "#!/bin/sh\n"
                               "PATH=/usr/bin:/bin\n"
                               "echo \"$(basename \"$0\")\" >> '" + dir_ / "ran" + "'\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir_ / "args" + "'\n"
                               "cat > '" + dir_ / "stdin" + "'\n" + body + "\n";
    test::write_bytes(bin_ + "/" + name, script);
    // Mode 0755 sets the execute bit; OfficeSearch shows that files without it are not found.
    test::set_mode(bin_ + "/" + name, 0755);
  }

  // Goes through app::run_command with the three fields a command request carries, the same route
  // the UI uses.
  static bridge::Reply convert(const std::string& html, const std::string& format, const std::string& target) {
    return app::run_command("convert_to_office", {{"html", html}, {"format", format}, {"target", target}});
  }

  // Runs after every test, parameterised ones included. Each test therefore also checks that the
  // temporary HTML and any working folder were removed from tmp_.
  void TearDown() override {
    EXPECT_EQ(test::list_names(tmp_), std::vector<std::string>{}) << "no temporary export file is left";
  }

  TempDir dir_;
  std::string bin_, tmp_, out_;
  // Declared after dir_, so they are destroyed first: PATH and TMPDIR are restored before dir_ is
  // removed.
  ScopedEnv path_, tmpdir_;
};

struct ConverterCase {
  const char* label;
  std::string body;     // shell commands run by the stand-in; "$4" is the target
  std::string message;  // expected failure; empty for success
};

class ConverterOutcome : public OfficeConversion, public ::testing::WithParamInterface<ConverterCase> {};

TEST_P(ConverterOutcome, IsReported) {
  install_converter(GetParam().body);
  const std::string target = out_ + "/informe.docx";
  // An empty message means success, and then the reply carries the target path as a JSON string.
  const auto reply = convert("<p>Hola</p>", "docx", target);
  if (GetParam().message.empty()) {
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, nlohmann::json(target).dump());
  } else {
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, nlohmann::json(GetParam().message).dump());
  }
}

// From the cases, the detail is the first line of standard error that is not blank, trimmed of
// ASCII and Unicode white space, including carriage returns. A failing status or a signal wins
// over a written target, and a zero exit with a missing or zero-byte target is still a failure.
// Standard output is ignored. A megabyte on each stream is read through, and the million spaces
// before "último" are trimmed away.
INSTANTIATE_TEST_SUITE_P(
    OfficeConversion, ConverterOutcome,
    ::testing::Values(
        ConverterCase{"success", "cp \"$5\" \"$4\"", ""},
        ConverterCase{"blank lines then an indented line",
                      "printf '\\n\\n\\n    el HTML no es válido  \\nsegunda\\n' >&2; exit 1",
                      "no se pudo convertir a docx: el HTML no es válido"},
        ConverterCase{"nothing said", "exit 1", "no se pudo convertir a docx: textutil no dio detalles"},
        ConverterCase{"exit 0 with a zero-byte target", ": > \"$4\"",
                      "no se pudo convertir a docx: textutil no dio detalles"},
        ConverterCase{"exit 0 without a target", "echo 'sin salida' >&2",
                      "no se pudo convertir a docx: sin salida"},
        ConverterCase{"a non-empty target but a failing status", "cp \"$5\" \"$4\"; echo fallo >&2; exit 3",
                      "no se pudo convertir a docx: fallo"},
        ConverterCase{"killed by a signal", "cp \"$5\" \"$4\"; kill -9 $$",
                      "no se pudo convertir a docx: textutil no dio detalles"},
        ConverterCase{"carriage returns and Unicode white space",
                      "printf '\\r\\n \\342\\200\\203\\r\\n\\302\\240\\343\\200\\200detalle\\342\\200\\203\\r\\n' >&2; exit 1",
                      "no se pudo convertir a docx: detalle"},
        ConverterCase{"bytes that are not UTF-8", "printf '  \\377mal\\n' >&2; exit 1",
                      "no se pudo convertir a docx: \uFFFDmal"},
        ConverterCase{"only standard output", "echo 'en la salida'; exit 1",
                      "no se pudo convertir a docx: textutil no dio detalles"},
        ConverterCase{"lots of output on both streams",
                      "head -c 1000000 /dev/zero | tr '\\0' 'x'; head -c 1000000 /dev/zero | tr '\\0' ' ' >&2; "
                      "echo ' último' >&2; exit 1",
                      "no se pudo convertir a docx: último"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The target holds shell syntax, a space and quotes, and must still arrive as one argument.
// Neither touch command runs, which shows no shell expanded it.
TEST_F(OfficeConversion, StartsTheConverterWithExactlyItsArguments) {
  install_converter("cp \"$5\" \"$4\"");
  // Shell syntax in the target stays one plain argument.
  const std::string target = out_ + "/$(touch pwned); informe 'x'.odt";
  const std::string html = "<h1>Título</h1>\n<p>ñ</p>";
  const auto reply = convert(html, "odt", target);
  ASSERT_TRUE(reply.ok) << reply.json;
  EXPECT_EQ(nlohmann::json::parse(reply.json), target);

  const std::string args = test::read_bytes(dir_ / "args");
  // The input path is the last argument. rfind starts at size()-2 to step over the final newline,
  // so the substring is that argument plus its newline.
  const std::string input = args.substr(args.rfind('\n', args.size() - 2) + 1);
  EXPECT_EQ(args, "-convert\nodt\n-output\n" + target + "\n" + input);
  // The temporary input is named plumeta-export-<pid>-... inside TMPDIR and ends in ".html".
  EXPECT_TRUE(input.starts_with(tmp_ + "/plumeta-export-" + std::to_string(getpid()) + "-")) << input;
  EXPECT_TRUE(input.ends_with(".html\n")) << input;
  EXPECT_EQ(test::read_bytes(dir_ / "input"), html);
  // The converter gets nothing on standard input; the HTML reaches it only as the file in "$5".
  EXPECT_EQ(test::read_bytes(dir_ / "stdin"), "");
  // "600" means the temporary HTML is readable and writable by its owner only.
  EXPECT_EQ(test::read_bytes(dir_ / "mode"), "600\n");
  EXPECT_EQ(test::read_bytes(target), html);
  EXPECT_FALSE(test::exists(out_ + "/pwned"));
  EXPECT_FALSE(test::exists(dir_ / "pwned"));
}

// The format must equal doc, docx or odt exactly, so case and a trailing space count, and it is
// echoed verbatim in the message. The target must have a parent folder, so a bare name, "/" and ""
// are refused.
TEST_F(OfficeConversion, ChecksBeforeRunning) {
  install_converter("cp \"$5\" \"$4\"");
  struct Case {
    std::string format, target, message;
  };
  const Case cases[] = {
      {"DOCX", out_ + "/a.docx", "formato no soportado: DOCX (usa doc, docx u odt)"},
      {"pdf", out_ + "/a.pdf", "formato no soportado: pdf (usa doc, docx u odt)"},
      {"", out_ + "/a", "formato no soportado:  (usa doc, docx u odt)"},
      {"docx ", out_ + "/a", "formato no soportado: docx  (usa doc, docx u odt)"},
      {"docx", "informe.docx", "la ruta no tiene directorio padre"},
      {"odt", "/", "la ruta no tiene directorio padre"},
      {"doc", "", "la ruta no tiene directorio padre"},
  };
  for (const Case& c : cases) {
    const auto reply = convert("<p>x</p>", c.format, c.target);
    EXPECT_EQ(reply.json, nlohmann::json(c.message).dump()) << c.format << " " << c.target;
  }
  // The checks all run before the converter would start, so no args file exists and nothing is
  // written to out_.
  EXPECT_FALSE(test::exists(dir_ / "args")) << "the converter never ran";
  EXPECT_EQ(test::list_names(out_), std::vector<std::string>{});
}

// Only executable regular files count as converters. The message depends on the format: doc names
// LibreOffice alone, while docx and odt name pandoc or LibreOffice, matching ConverterOrder where
// pandoc is never used for doc.
TEST_F(OfficeConversion, NoConverterNamesWhatToInstall) {
  // A file that is not executable and a folder do not count as converters.
  test::write_bytes(bin_ + "/pandoc", "#!/bin/sh\n");
  test::make_dir(bin_ + "/soffice");
  const std::pair<const char*, const char*> cases[] = {
      {"doc", "no se encontró ningún programa para convertir a doc: instala LibreOffice"},
      {"docx", "no se encontró ningún programa para convertir a docx: instala pandoc o LibreOffice"},
      {"odt", "no se encontró ningún programa para convertir a odt: instala pandoc o LibreOffice"},
  };
  for (const auto& [format, message] : cases) {
    const auto reply = convert("<p>x</p>", format, out_ + "/a." + format);
    EXPECT_EQ(reply.json, nlohmann::json(message).dump()) << format;
  }
  EXPECT_EQ(test::list_names(out_), std::vector<std::string>{});
}

// What each stand-in does to succeed, given the arguments it is started with.
const std::map<std::string, std::string> kSucceeds = {
    {"textutil", "cp \"$5\" \"$4\""},
    {"pandoc", "cp \"$4\" \"${3#--output=}\""},
    {"soffice", "cp \"${10}\" \"$9/$(basename \"${10}\" .html).${7%%:*}\""},
    {"libreoffice", "cp \"${10}\" \"$9/$(basename \"${10}\" .html).${7%%:*}\""},
};

struct OrderCase {
  std::vector<std::string> installed;
  std::string format;
  std::string used;  // the converter that must run; empty when none
};

class ConverterOrder : public OfficeConversion, public ::testing::WithParamInterface<OrderCase> {};

// "ran" must hold exactly one line. It names the first program that handles the format, in the
// order textutil, pandoc, soffice, libreoffice.
TEST_P(ConverterOrder, TakesTheFirstInstalled) {
  // kSucceeds.at throws for a name missing from the map, which fails the test instead of
  // installing an empty body.
  for (const std::string& name : GetParam().installed) install_program(name, kSucceeds.at(name));
  const std::string target = out_ + "/informe." + GetParam().format;
  const auto reply = convert("<p>Hola</p>", GetParam().format, target);
  if (GetParam().used.empty()) {
    EXPECT_FALSE(reply.ok) << reply.json;
    // A missing "ran" file proves no program was started.
    EXPECT_FALSE(test::exists(dir_ / "ran"));
    return;
  }
  EXPECT_TRUE(reply.ok) << reply.json;
  EXPECT_EQ(test::read_bytes(dir_ / "ran"), GetParam().used + "\n");
  EXPECT_EQ(test::read_bytes(target), "<p>Hola</p>");
}

// pandoc is skipped for doc. With pandoc and libreoffice installed, libreoffice runs; with pandoc
// alone, nothing runs and the reply fails.
INSTANTIATE_TEST_SUITE_P(
    OfficeConversion, ConverterOrder,
    ::testing::Values(OrderCase{{"textutil", "pandoc", "soffice", "libreoffice"}, "docx", "textutil"},
                      OrderCase{{"pandoc", "soffice", "libreoffice"}, "docx", "pandoc"},
                      OrderCase{{"pandoc", "soffice"}, "odt", "pandoc"},
                      OrderCase{{"soffice", "libreoffice"}, "odt", "soffice"},
                      OrderCase{{"libreoffice"}, "docx", "libreoffice"},
                      OrderCase{{"pandoc", "libreoffice"}, "doc", "libreoffice"},
                      OrderCase{{"textutil", "pandoc"}, "doc", "textutil"},
                      OrderCase{{"pandoc"}, "doc", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// pandoc gets --from=html, --to=<format>, --output=<target> and then the input. The target stays
// one argument even with a space and shell syntax in it.
TEST_F(OfficeConversion, StartsPandocWithHtmlInAndTheFormatOut) {
  install_program("pandoc", kSucceeds.at("pandoc"));
  const std::string target = out_ + "/$(touch pwned) informe.odt";
  ASSERT_TRUE(convert("<p>x</p>", "odt", target).ok);
  const std::string args = test::read_bytes(dir_ / "args");
  const std::string input = args.substr(args.rfind('\n', args.size() - 2) + 1);
  EXPECT_EQ(args, "--from=html\n--to=odt\n--output=" + target + "\n" + input);
  EXPECT_TRUE(input.starts_with(tmp_ + "/plumeta-export-")) << input;
  EXPECT_EQ(test::read_bytes(dir_ / "stdin"), "");
  EXPECT_FALSE(test::exists(out_ + "/pwned"));
}

// The same HTML goes to pandoc and to soffice. Both receive disabled checkboxes replaced by U+2610
// for unchecked and U+2612 for checked, and only pandoc's copy loses the <title>. Each script
// copies its input to the target, so the target shows what the converter received.
TEST_F(OfficeConversion, PandocAndLibreOfficeSeeTaskMarksAndPandocNoTitle) {
  const std::string head = "<!doctype html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n";
  const std::string tasks =
      R"(<li class="task-list-item"><input class="task-list-item-checkbox" disabled="" type="checkbox"> a</li>)"
      R"(<li class="task-list-item"><input class="task-list-item-checkbox" checked="" disabled="" type="checkbox"> b</li>)";
  const std::string marked = "<li class=\"task-list-item\">\u2610 a</li><li class=\"task-list-item\">\u2612 b</li>";
  const std::string html = head + "<title>informe.md</title>\n</head>\n<body>\n" + tasks + "\n</body>\n</html>\n";
  const std::pair<const char*, std::string> cases[] = {
      {"pandoc", head + "</head>\n<body>\n" + marked + "\n</body>\n</html>\n"},
      {"soffice", head + "<title>informe.md</title>\n</head>\n<body>\n" + marked + "\n</body>\n</html>\n"},
  };
  for (const auto& [name, expected] : cases) {
    install_program(name, kSucceeds.at(name));
    ASSERT_TRUE(convert(html, "docx", out_ + "/t.docx").ok) << name;
    EXPECT_EQ(test::read_bytes(out_ + "/t.docx"), expected) << name;
    // The program is removed before the next round, so pandoc, which is preferred for docx, is not
    // chosen when soffice is meant.
    std::remove((bin_ + "/" + name).c_str());
  }
}

// Only a <title> that opens and closes inside the head is removed, and one of the two newlines
// around it goes with it. A title in the body, an empty input, and a title whose closing tag comes
// after </head> leave the text unchanged.
TEST(OfficeTitle, OnlyTheHeadsTitleGoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"<head>\n<title>a.md</title>\n</head>\n<body>\n<p>x</p>", "<head>\n</head>\n<body>\n<p>x</p>"},
      {"<head><title>a &lt;b&gt;.md</title></head><body></body>", "<head></head><body></body>"},
      {"<head><title></title></head>", "<head></head>"},
      {"<head></head><body><p>no title</p></body>", "<head></head><body><p>no title</p></body>"},
      {"<head></head><body><title>x</title></body>", "<head></head><body><title>x</title></body>"},
      {"<head><title>unfinished</head><body></title></body>", "<head><title>unfinished</head><body></title></body>"},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(without_title(html), expected) << html;
}

// A whole <input> tag of class task-list-item-checkbox and type checkbox becomes U+2612 when it
// has checked, and U+2610 otherwise. Other input types, an unclosed tag and escaped text stay as
// they are, and the text around the tag is kept.
TEST(OfficeTaskMarks, OnlyTheRenderersCheckboxesChange) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"<p>sin tareas</p>", "<p>sin tareas</p>"},
      {R"(<input class="task-list-item-checkbox" checked="" disabled="" type="checkbox">)", "\u2612"},
      {R"(x<input class="task-list-item-checkbox" disabled="" type="checkbox">y)", "x\u2610y"},
      {R"(<input class="task-list-item-checkbox" type="text">)", R"(<input class="task-list-item-checkbox" type="text">)"},
      {R"(<input class="task-list-item-checkbox")", R"(<input class="task-list-item-checkbox")"},
      {"&lt;input class=&quot;task-list-item-checkbox&quot;&gt;", "&lt;input class=&quot;task-list-item-checkbox&quot;&gt;"},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(with_task_marks(html), expected) << html;
}

// soffice gets ten arguments: three flags, then a UserInstallation profile under a fresh
// plumeta-office- folder in TMPDIR. Then come the HTML import filter, --convert-to with the format
// and filter, --outdir naming that same folder, and the input. The script lists the folder after
// converting.
TEST_F(OfficeConversion, StartsLibreOfficeHeadlessInAPrivateFolder) {
  install_program("soffice", kSucceeds.at("soffice") + "\nls -a \"$9\" > '" + dir_ / "work" + "'");
  const std::string target = out_ + "/informe final.docx";
  const auto reply = convert("<p>x</p>", "docx", target);
  ASSERT_TRUE(reply.ok) << reply.json;
  EXPECT_EQ(test::read_bytes(target), "<p>x</p>");

  const std::string args = test::read_bytes(dir_ / "args");
  std::vector<std::string> lines;
  // Splits args on newlines. Each argument ends with one, so no empty last piece is produced.
  for (std::size_t start = 0, end; (end = args.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(args.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 10u) << args;
  // lines[8] is the value after --outdir, the working folder that the profile in lines[3] also
  // lives under.
  const std::string work = lines[8];
  EXPECT_TRUE(work.starts_with(tmp_ + "/plumeta-office-")) << work;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"--headless", "--norestore", "--nolockcheck"}));
  EXPECT_EQ(lines[3], "-env:UserInstallation=file://" + work + "/profile");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 8),
            (std::vector<std::string>{"--infilter=HTML (StarWriter)", "--convert-to", "docx:MS Word 2007 XML",
                                      "--outdir"}));
  EXPECT_TRUE(lines[9].starts_with(tmp_ + "/plumeta-export-")) << lines[9];
  // The private folder held nothing but the result, and is gone (TearDown).
  const std::string produced = lines[9].substr(lines[9].rfind('/') + 1, lines[9].size() - lines[9].rfind('/') - 6);
  // The converted file takes the input's stem plus the format part of argument 7, taken before the
  // colon, so it is "<stem>.docx".
  EXPECT_EQ(test::read_bytes(dir_ / "work"), ".\n..\n" + produced + ".docx\n");
}

// Each round removes all three programs and installs one, so the message names the program that
// ran. A converter that says nothing falls back to "<program> no dio detalles". soffice exiting 0
// without writing a file still fails.
TEST_F(OfficeConversion, FailuresNameTheConverterUsed) {
  struct Case {
    std::string program, body, format, message;
  };
  const Case cases[] = {
      {"pandoc", "exit 1", "docx", "no se pudo convertir a docx: pandoc no dio detalles"},
      {"pandoc", "echo '  pandoc: no pude leer' >&2; exit 64", "odt", "no se pudo convertir a odt: pandoc: no pude leer"},
      {"soffice", "true", "odt", "no se pudo convertir a odt: soffice no dio detalles"},
      {"soffice", "echo 'Error: source file could not be loaded' >&2", "docx",
       "no se pudo convertir a docx: Error: source file could not be loaded"},
      {"libreoffice", "exit 81", "doc", "no se pudo convertir a doc: libreoffice no dio detalles"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"pandoc", "soffice", "libreoffice"}) std::remove((bin_ + "/" + name).c_str());
    install_program(c.program, c.body);
    const auto reply = convert("<p>x</p>", c.format, out_ + "/a." + c.format);
    EXPECT_EQ(reply.json, nlohmann::json(c.message).dump()) << c.program << " " << c.body;
    EXPECT_EQ(test::list_names(tmp_), std::vector<std::string>{});
  }
}

// The file is executable and so is found, but the shebang names a missing interpreter. Starting it
// fails, and the reply gives the OS error text with the program's name.
TEST_F(OfficeConversion, ConverterThatCannotStart) {
  test::write_bytes(bin_ + "/pandoc", "#!/no/such/interpreter\n");
  test::set_mode(bin_ + "/pandoc", 0755);
  const auto reply = convert("<p>x</p>", "docx", out_ + "/a.docx");
  EXPECT_EQ(reply.json, nlohmann::json("no se pudo ejecutar pandoc: No such file or directory (os error 2)").dump());
}

// PATH entries are tried in order, and the first entry where the name is an executable file wins.
// A trailing slash on an entry is not doubled, so "c/" gives "c/conv".
TEST(OfficeSearch, FindsExecutableFilesInPathOrder) {
  TempDir dir;
  for (const char* sub : {"a", "b", "c"}) test::make_dir(dir / sub);
  test::write_bytes(dir / "a/conv", "x");  // not executable
  test::write_bytes(dir / "b/conv", "x");
  test::set_mode(dir / "b/conv", 0755);
  test::write_bytes(dir / "c/conv", "x");
  test::set_mode(dir / "c/conv", 0755);
  // The working folder c holds an executable conv, so the cases with empty entries would find it
  // if an empty entry meant the current folder.
  test::ScopedCwd cwd(dir / "c");
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {dir / "a:" + dir / "b:" + dir / "c", dir / "b/conv"},
      {dir / "c/:" + dir / "b", dir / "c/conv"},
      {dir / "a", std::nullopt},
      {"::" + dir / "a:", std::nullopt},  // empty entries never mean the current folder
      {"", std::nullopt},
  };
  for (const auto& [search, found] : cases) {
    ScopedEnv path("PATH", search);
    EXPECT_EQ(find_program("conv"), found) << search;
  }
}

// A TMPDIR that does not exist makes writing the temporary HTML fail before any converter starts.
// This ScopedEnv ends with the test body, so TearDown checks tmp_ again.
TEST_F(OfficeConversion, TemporaryFileCannotBeWritten) {
  install_converter("cp \"$5\" \"$4\"");
  ScopedEnv tmpdir("TMPDIR", dir_ / "no-existe");
  const auto reply = convert("<p>x</p>", "docx", out_ + "/a.docx");
  EXPECT_EQ(reply.json,
            nlohmann::json("no se pudo preparar la conversión: No such file or directory (os error 2)").dump());
  EXPECT_FALSE(test::exists(dir_ / "args"));
}

// Returns the first line that is not blank after trimming ASCII and Unicode white space at both
// ends, keeping the spaces inside. With no such line it falls back to "textutil no dio detalles".
// A byte that is not UTF-8 becomes U+FFFD and does not count as white space.
TEST(OfficeDetail, FirstNonBlankLineTrimmed) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "textutil no dio detalles"},
      {"\n \t\n\r\n", "textutil no dio detalles"},
      {"uno\ndos", "uno"},
      {"\n\n\n   indentado\n", "indentado"},
      {"sin salto", "sin salto"},
      {"\r\n\xE2\x80\x83 en medio  hay espacio \xE3\x80\x80\r\n", "en medio  hay espacio"},
      {"\x85\n", "\uFFFD"},  // a lone continuation byte is not white space
  };
  for (const auto& [output, detail] : cases) EXPECT_EQ(converter_detail(output), detail) << output;
}

// The export document of tests/host/fixtures/office_roundtrip.md (the UI's
// tests keep the two in step) through the real pandoc, read back by pandoc.
class PandocRoundTrip : public ::testing::TestWithParam<std::string> {};

// Runs a shell command and returns its standard output. A failed popen yields an empty string, so
// the later searches fail instead of the test crashing. The exit status from pclose is not
// checked.
std::string run_reader(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  return text;
}

// PATH holds only a link to the installed pandoc, so pandoc converts the fixture for both formats.
// The result is read back as HTML by the same pandoc, and each expected fragment must occur in it.
TEST_P(PandocRoundTrip, KeepsEveryElement) {
  const auto pandoc = find_program("pandoc");
  ASSERT_TRUE(pandoc) << "pandoc is not installed (scripts/deps.sh installs it)";
  TempDir dir;
  test::make_dir(dir / "bin");
  // A symlink rather than a copy, so pandoc runs from its installed file while bin holds nothing
  // else.
  ASSERT_EQ(symlink(pandoc->c_str(), (dir / "bin/pandoc").c_str()), 0);
  const std::string format = GetParam();
  const std::string target = dir / ("informe." + format);
  {
    ScopedEnv path("PATH", dir / "bin");
    const auto reply = app::run_command(
        "convert_to_office",
        {{"html", test::read_bytes(PLUMETA_TEST_FIXTURES "/office_roundtrip.html")}, {"format", format},
         {"target", target}});
    ASSERT_TRUE(reply.ok) << reply.json;
  }
  // Paragraphs inside list items and line breaks differ between the readers.
  std::string html;
  // --wrap=none and dropping the newlines put each element on one run of text, so fragments such
  // as the code block match as one string.
  for (const char c : run_reader(*pandoc + " -f " + format + " -t html --wrap=none '" + target + "'")) {
    if (c != '\n') html += c;
  }
  for (const std::string tag : {"<p>", "</p>"}) {
    // The search resumes at the erase point, so tags that were adjacent are also removed.
    for (auto at = html.find(tag); at != std::string::npos; at = html.find(tag, at)) html.erase(at, tag.size());
  }
  std::vector<std::string> expected = {
      "<h1", "Informe de prueba</h1>", "<h2", "Sección dos</h2>", "<em>énfasis</em>", "<strong>negrita</strong>",
      "<a href=\"https://example.com/ruta\">enlace</a>",
      // nested three levels deep
      "<ul><li>uno<ul><li>uno punto uno<ul><li>tres niveles</li>",
      "<ol", "primero", "segundo", "<input type=\"checkbox\" disabled=\"\" />tarea pendiente",
      "<input type=\"checkbox\" disabled=\"\" checked=\"\" />tarea hecha", "<table",
      "celda uno</td>", "celda dos</td>", "PYTHON", "def saluda():    return ", "hola", "Mermaid",
      "graph TD", "Inicio--&gt;Fin"};
  // The docx reader keeps the table header and the code block, so those are checked in the HTML
  // read back.
  if (format == "docx") {
    expected.insert(expected.end(), {"Columna A", "Columna B", "<pre><code>def saluda():    return"});
  } else {
    // pandoc's OpenDocument reader drops table header rows and reads code
    // lines as paragraphs; the header is checked in the file's own XML.
    EXPECT_NE(run_reader("unzip -p '" + target + "' content.xml").find("Columna A"), std::string::npos);
  }
  for (const std::string& piece : expected) EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html;
}

INSTANTIATE_TEST_SUITE_P(OfficeConversion, PandocRoundTrip, ::testing::Values("docx", "odt"));

}  // namespace
}  // namespace plumeta::office
