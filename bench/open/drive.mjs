// Drives the real program: starts it on a 1 MB mixed document (prose, lists,
// tables, code blocks, diagrams) in the mode "split", and, by turns, in the
// mode "editor" (the text in CodeMirror alone, no preview), and prints the
// medians and their ratios:
//   first screen  ms from the start until the editor holds the text and the
//                 preview's first screen is fully drawn (code in sight
//                 highlighted, diagrams in sight drawn);
//   key → frame   ms from a key press just after that to the painted frame;
//   busy          CPU-seconds of the program's processes until they are idle;
//   idle at       ms from the start until then;
//   PSS           MiB of all the program's processes once idle.
// One program start per sample; every start has its own settings and drafts.

import fs from "node:fs";
import { startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { waitFor } from "../../tests/e2e/lib/webdriver.mjs";
import { cpuTicks, descendants, programPid } from "../../tests/e2e/lib/processes.mjs";
import { median } from "../lib/keyFrames.mjs";

const { generateDocument } = await import(process.env.GENERATE_MODULE);
const ROUNDS = Number(process.env.ROUNDS ?? 5);
const SIZE = Number(process.env.SIZE_KB ?? 1024) * 1024;
const MARK = "PLUMETA_BENCH_OPEN";
const TICKS = 100;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const file = `${fs.mkdtempSync("/tmp/plumeta-bench-open-")}/grande.md`;
fs.writeFileSync(file, generateDocument(SIZE, Math.max(2, Math.round(SIZE / 150_000))));

function pssMiB(pids) {
  let kb = 0;
  for (const pid of pids) {
    try {
      const m = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (m) kb += Number(m[1]);
    } catch {}
  }
  return kb / 1024;
}

// In the page: the first screen is drawn when the editor holds the text and,
// in split, the preview fills its pane with every code block and diagram in
// sight finished.
const FIRST_SCREEN = `
  const mode = arguments[0];
  const content = document.querySelector(".cm-content");
  if (!content || !content.textContent.includes("Sección")) return false;
  if (mode === "editor") return true;
  const pane = document.querySelector(".preview-pane");
  const article = pane && pane.querySelector("article");
  if (!article || article.childElementCount === 0) return false;
  const box = pane.getBoundingClientRect();
  if (article.getBoundingClientRect().bottom < box.bottom) return false;
  const inSight = (el) => { const r = el.getBoundingClientRect(); return r.bottom > box.top && r.top < box.bottom; };
  // Only the runs of blocks in sight are looked into: asking where an element
  // of a run out of sight stands would lay that run out, which the page
  // itself never does.
  const runs = [...article.querySelectorAll(":scope > .plumeta-blocks")];
  const parts = runs.length > 0 ? runs.filter(inSight) : [article];
  const all = (selector) => parts.flatMap((part) => [...part.querySelectorAll(selector)]);
  // A far block still waiting as a placeholder is not drawn.
  for (const pending of all(".plumeta-pending")) if (inSight(pending)) return false;
  for (const figure of all("[data-plumeta-diagram]")) {
    if (inSight(figure) && !["ready", "error"].includes(figure.dataset.plumetaDiagramState)) return false;
  }
  for (const pre of all("pre.plumeta-pre")) {
    if (pre.closest("[data-plumeta-diagram]")) continue;
    if (inSight(pre) && !pre.classList.contains("shiki")) return false;
  }
  return true;`;

async function sample(mode, round) {
  process.env[MARK] = `${process.pid}-${mode}-${round}`;
  // The mode comes from the settings, kept by the web view between starts.
  {
    const app = await startPlumeta();
    await app.session.execute(
      `localStorage.setItem("plumeta-settings", JSON.stringify({ ...JSON.parse(localStorage.getItem("plumeta-settings") || "{}"), defaultView: arguments[0] }));`,
      [mode],
    );
    await app.stop();
  }
  const started = Date.now();
  const app = await startPlumeta({ args: [file] });
  const s = app.session;
  try {
    const pid = programPid(MARK, process.env[MARK]);
    await s.execute(`
      window.__bench = { samples: [], armed: false };
      window.addEventListener("keydown", () => {
        if (!window.__bench.armed) return;
        const t0 = performance.now();
        requestAnimationFrame(() => setTimeout(() => { window.__bench.samples.push(performance.now() - t0); }, 0));
      }, true);`);
    await waitFor(() => s.execute(FIRST_SCREEN, [mode]), { what: "the first screen", timeoutMs: 600_000, intervalMs: 50 });
    const firstScreen = Date.now() - started;
    await s.execute(`document.querySelector(".cm-content").focus(); window.__bench.armed = true;`);
    await s.request("POST", "/actions", { actions: [{ type: "key", id: "kb", actions: [{ type: "keyDown", value: "x" }, { type: "keyUp", value: "x" }] }] });
    const keyFrame = await waitFor(() => s.execute(`return window.__bench.samples[0];`), { what: "the frame", timeoutMs: 600_000 });
    // Idle: two seconds in a row under a tenth of a core (a blinking cursor
    // still repaints now and then).
    let quiet = 0;
    let last = cpuTicks(descendants(pid));
    let idleAt = Date.now();
    let busyTicks = last;
    for (let waited = 0; quiet < 2 && waited < 600_000; waited += 1000) {
      await sleep(1000);
      const now = cpuTicks(descendants(pid));
      if (now - last <= TICKS / 10) quiet++;
      else {
        quiet = 0;
        idleAt = Date.now();
        busyTicks = now;
      }
      last = now;
    }
    const pids = descendants(pid);
    return { firstScreen, keyFrame, busy: busyTicks / TICKS, idleAt: idleAt - started, pss: pssMiB(pids) };
  } finally {
    await app.stop();
  }
}

const got = { split: [], editor: [] };
for (let round = 0; round < ROUNDS; round++) {
  for (const mode of round % 2 ? ["editor", "split"] : ["split", "editor"]) {
    const r = await sample(mode, round);
    got[mode].push(r);
    console.error(`${mode} ${round}: ${JSON.stringify(r)}`);
  }
}
const fields = [
  ["first screen ms", "firstScreen"],
  ["key → frame ms", "keyFrame"],
  ["busy CPU-s", "busy"],
  ["idle at ms", "idleAt"],
  ["PSS MiB", "pss"],
];
console.log(`Opening ${(SIZE / 1024).toFixed(0)} KB, medians of ${ROUNDS} starts per mode (load average ${fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")})`);
console.log(`${"".padStart(16)}${"split".padStart(10)}${"editor".padStart(10)}${"ratio".padStart(8)}`);
for (const [label, key] of fields) {
  const a = median(got.split.map((r) => r[key]));
  const b = median(got.editor.map((r) => r[key]));
  console.log(`${label.padStart(16)}${a.toFixed(1).padStart(10)}${b.toFixed(1).padStart(10)}${(a / b).toFixed(2).padStart(8)}`);
}
fs.rmSync(file.slice(0, file.lastIndexOf("/")), { recursive: true, force: true });
