// See run.sh. The program's search path is a folder of links to every program
// of the machine's but pandoc, behind a folder holding only a link to pandoc:
// removing that link between the phases makes the program fall back to
// LibreOffice without a second start.

import { execFileSync } from "node:child_process";
import {
  copyFileSync, existsSync, writeFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, symlinkSync, unlinkSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { repoRoot, startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { pasteIntoEditor } from "../../tests/e2e/lib/ui.mjs";
import { waitFor } from "../../tests/e2e/lib/webdriver.mjs";

const RUNS = Number(process.env.RUNS ?? 3);
const KEEP = process.env.KEEP;
const fixtures = path.join(repoRoot, "tests/host/fixtures");
const MARKDOWN = readFileSync(path.join(fixtures, "office_roundtrip.md"), "utf8");
const HTML = readFileSync(path.join(fixtures, "office_roundtrip.html"), "utf8");

function which(name) {
  for (const dir of (process.env.PATH ?? "").split(":")) {
    const file = path.join(dir, name);
    try {
      if (statSync(file).isFile()) return file;
    } catch {}
  }
  return null;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const dir = mkdtempSync(path.join(tmpdir(), "plumeta-bench-office-"));
const first = path.join(dir, "first");
const rest = path.join(dir, "rest");
for (const sub of ["first", "rest", "out", "tmp", "direct"]) mkdirSync(path.join(dir, sub));
const pandoc = which("pandoc");
const soffice = which("soffice") ?? which("libreoffice");
if (!pandoc) throw new Error("pandoc is not installed (scripts/deps.sh installs it)");
symlinkSync(pandoc, path.join(first, "pandoc"));
for (const bin of new Set(process.env.PATH.split(":"))) {
  if (!existsSync(bin)) continue;
  for (const name of readdirSync(bin)) {
    const link = path.join(rest, name);
    if (name === "pandoc" || existsSync(link)) continue;
    try {
      symlinkSync(path.join(bin, name), link);
    } catch {}
  }
}
const env = { PATH: process.env.PATH, TMPDIR: process.env.TMPDIR };
process.env.PATH = `${first}:${rest}`;
process.env.TMPDIR = path.join(dir, "tmp");

let app;
try {
  app = await startPlumeta();
  const session = app.session;
  process.env.PATH = env.PATH;

  // The sample document typed into a new document, exported through the menu.
  await session.click(await waitFor(() => session.find(".tab-row__new").catch(() => null), { what: "the new-document button" }));
  await waitFor(() => session.execute(`return !!document.querySelector(".cm-content")`), { what: "the editor", timeoutMs: 20000 });
  await pasteIntoEditor(session, MARKDOWN);
  const status = () => session.execute(`return document.querySelector('[role="status"]').textContent;`);
  async function exportAs(entry, target) {
    const before = await status();
    await app.invoke("test:dialog_script", { answers: [target] });
    await session.click(await session.find(".export-menu__trigger"));
    await session.click(await waitFor(() => session.find(`[data-entry="${entry}"]`).catch(() => null), { what: `the ${entry} entry` }));
    const text = await waitFor(async () => {
      const now = await status();
      return now !== before && (now.startsWith("Exportado") || now.startsWith("Error")) ? now : null;
    }, { what: `the ${entry} export`, timeoutMs: 120000 });
    if (!text.startsWith("Exportado")) throw new Error(`${entry}: ${text}`);
    if (KEEP) {
      mkdirSync(KEEP, { recursive: true });
      copyFileSync(target, path.join(KEEP, path.basename(target)));
    }
  }

  async function viaProgram(format, target) {
    const start = performance.now();
    const reply = await app.invoke("convert_to_office", { html: HTML, format, target });
    const ms = performance.now() - start;
    if (!reply.ok) throw new Error(`${format}: ${reply.error}`);
    return ms;
  }
  const input = path.join(dir, "direct", "documento.html");
  writeFileSync(input, HTML);
  const direct = {
    pandoc: (format) => {
      const start = performance.now();
      execFileSync(pandoc, ["--from=html", `--to=${format}`, `--output=${path.join(dir, "direct", `p.${format}`)}`, input]);
      return performance.now() - start;
    },
    LibreOffice: (format) => {
      const work = mkdtempSync(path.join(dir, "direct", "lo-"));
      const filter = format === "docx" ? "docx:MS Word 2007 XML" : "odt:writer8";
      const start = performance.now();
      execFileSync(soffice, ["--headless", "--norestore", "--nolockcheck", `-env:UserInstallation=file://${work}/profile`,
        "--infilter=HTML (StarWriter)", "--convert-to", filter, "--outdir", work, input], { stdio: "ignore" });
      const ms = performance.now() - start;
      rmSync(work, { recursive: true, force: true });
      return ms;
    },
  };

  const phases = [["pandoc", "pandoc"]];
  if (soffice) phases.push(["LibreOffice", "libreoffice"]);
  else console.log("LibreOffice is not installed: pandoc only");
  console.log(`Office conversion of the sample document (${HTML.length} bytes of HTML), median of ${RUNS}, ms`);
  console.log(`${"converter".padEnd(12)} ${"format".padEnd(6)} ${"direct".padStart(8)} ${"program".padStart(8)} ${"program/direct".padStart(15)}`);
  for (const [label, suffix] of phases) {
    if (label === "LibreOffice") unlinkSync(path.join(first, "pandoc"));
    for (const format of ["docx", "odt"]) {
      await exportAs(format, path.join(dir, "out", `informe-${suffix}.${format}`));
      const program = [];
      const baseline = [];
      for (let i = 0; i < RUNS; i++) {
        baseline.push(direct[label](format));
        program.push(await viaProgram(format, path.join(dir, "out", `t.${format}`)));
      }
      const p = median(program);
      const d = median(baseline);
      console.log(`${label.padEnd(12)} ${format.padEnd(6)} ${d.toFixed(0).padStart(8)} ${p.toFixed(0).padStart(8)} ${(p / d).toFixed(2).padStart(14)}x`);
    }
  }
  await exportAs("html", path.join(dir, "out", "informe.html"));
  const left = readdirSync(path.join(dir, "tmp"));
  if (left.length) throw new Error(`temporary files left behind: ${left.join(", ")}`);
  if (KEEP) console.log(`exported files kept in ${KEEP}`);
} finally {
  await app?.stop();
  process.env.PATH = env.PATH;
  rmSync(dir, { recursive: true, force: true });
}
