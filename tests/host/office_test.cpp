// Office conversion with a stand-in "textutil" first on the program search
// path: the checks before it runs, how it is started, how its outcome is read,
// and that no temporary export file is left behind.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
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

class OfficeConversion : public ::testing::Test {
 protected:
  OfficeConversion()
      : bin_(dir_ / "bin"),
        tmp_(dir_ / "tmp"),
        out_(dir_ / "salida"),
        path_("PATH", bin_ + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")),
        tmpdir_("TMPDIR", tmp_) {}

  void SetUp() override {
    test::make_dir(bin_);
    test::make_dir(tmp_);
    test::make_dir(out_);
  }

  // The stand-in records its arguments, one per line, its standard input and
  // the mode of the file it is given, then runs `body`.
  void install_converter(const std::string& body) {
    const std::string script = "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir_ / "args" + "'\n"
                               "cat > '" + dir_ / "stdin" + "'\n"
                               "stat -c %a \"$5\" > '" + dir_ / "mode" + "'\n"
                               "cp \"$5\" '" + dir_ / "input" + "'\n" + body + "\n";
    test::write_bytes(bin_ + "/textutil", script);
    test::set_mode(bin_ + "/textutil", 0755);
  }

  static bridge::Reply convert(const std::string& html, const std::string& format, const std::string& target) {
    return app::run_command("convert_to_office", {{"html", html}, {"format", format}, {"target", target}});
  }

  void TearDown() override {
    EXPECT_EQ(test::list_names(tmp_), std::vector<std::string>{}) << "no temporary export file is left";
  }

  TempDir dir_;
  std::string bin_, tmp_, out_;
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
  const auto reply = convert("<p>Hola</p>", "docx", target);
  if (GetParam().message.empty()) {
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, nlohmann::json(target).dump());
  } else {
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, nlohmann::json(GetParam().message).dump());
  }
}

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

TEST_F(OfficeConversion, StartsTheConverterWithExactlyItsArguments) {
  install_converter("cp \"$5\" \"$4\"");
  // Shell syntax in the target stays one plain argument.
  const std::string target = out_ + "/$(touch pwned); informe 'x'.odt";
  const std::string html = "<h1>Título</h1>\n<p>ñ</p>";
  const auto reply = convert(html, "odt", target);
  ASSERT_TRUE(reply.ok) << reply.json;
  EXPECT_EQ(nlohmann::json::parse(reply.json), target);

  const std::string args = test::read_bytes(dir_ / "args");
  const std::string input = args.substr(args.rfind('\n', args.size() - 2) + 1);
  EXPECT_EQ(args, "-convert\nodt\n-output\n" + target + "\n" + input);
  EXPECT_TRUE(input.starts_with(tmp_ + "/plumeta-export-" + std::to_string(getpid()) + "-")) << input;
  EXPECT_TRUE(input.ends_with(".html\n")) << input;
  EXPECT_EQ(test::read_bytes(dir_ / "input"), html);
  EXPECT_EQ(test::read_bytes(dir_ / "stdin"), "");
  EXPECT_EQ(test::read_bytes(dir_ / "mode"), "600\n");
  EXPECT_EQ(test::read_bytes(target), html);
  EXPECT_FALSE(test::exists(out_ + "/pwned"));
  EXPECT_FALSE(test::exists(dir_ / "pwned"));
}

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
  EXPECT_FALSE(test::exists(dir_ / "args")) << "the converter never ran";
  EXPECT_EQ(test::list_names(out_), std::vector<std::string>{});
}

TEST_F(OfficeConversion, MissingConverter) {
  ScopedEnv path("PATH", dir_ / "vacio");
  for (const char* format : {"doc", "docx", "odt"}) {
    const auto reply = convert("<p>x</p>", format, out_ + "/a." + format);
    EXPECT_EQ(reply.json, nlohmann::json("no se pudo ejecutar textutil: No such file or directory (os error 2)").dump());
  }
}

TEST_F(OfficeConversion, TemporaryFileCannotBeWritten) {
  install_converter("cp \"$5\" \"$4\"");
  ScopedEnv tmpdir("TMPDIR", dir_ / "no-existe");
  const auto reply = convert("<p>x</p>", "docx", out_ + "/a.docx");
  EXPECT_EQ(reply.json,
            nlohmann::json("no se pudo preparar la conversión: No such file or directory (os error 2)").dump());
  EXPECT_FALSE(test::exists(dir_ / "args"));
}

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

}  // namespace
}  // namespace plumeta::office
