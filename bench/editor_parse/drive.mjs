// See run.sh. One program start per sample; the mode comes from the settings.

import fs from "node:fs";
import { startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { waitFor } from "../../tests/e2e/lib/webdriver.mjs";
import { median } from "../lib/keyFrames.mjs";

const { generateDocument } = await import(process.env.GENERATE_MODULE);
const ROUNDS = Number(process.env.ROUNDS ?? 3);
const SIZE = 1024 * 1024;
const LONG = 50;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const file = `${fs.mkdtempSync("/tmp/plumeta-bench-parse-")}/grande.md`;
fs.writeFileSync(file, generateDocument(SIZE, Math.max(2, Math.round(SIZE / 150_000))));

// A chain of zero-delay tasks: the time between two of them is what the main
// thread spent on other tasks (and rendering) in between. On a loaded machine
// that includes time the process waited for a core, so the timer and idle
// callbacks (where CodeMirror parses in the background) are also timed one by
// one: their length is the editor's own.
const PROBE = `
  window.__long = []; window.__where = !!${process.env.WHERE ? 1 : 0};
  // A requestIdleCallback of the page's own runs its callbacks from a timer.
  for (const name of ["setTimeout", "requestIdleCallback"]) {
    const original = window[name];
    if (typeof original !== "function" || !String(original).includes("[native code]")) continue;
    window[name] = function (callback, ...rest) {
      if (typeof callback !== "function") return original.call(this, callback, ...rest);
      return original.call(this, function (...args) {
        const t0 = performance.now();
        try { return callback.apply(this, args); } finally {
          const took = performance.now() - t0;
          if (took > ${LONG}) window.__long.push(Math.round(took) + (window.__where ? " " + String(callback).slice(0, 90) : ""));
        }
      }, ...rest);
    };
  }
  window.__gaps = [];
  window.__probe = true;
  let last = performance.now();
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    const now = performance.now();
    if (now - last > ${LONG}) window.__gaps.push(Math.round(now - last));
    last = now;
    if (window.__probe) channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);`;

async function sample(binary) {
  {
    const app = await startPlumeta({ binary });
    await app.session.execute(
      `localStorage.setItem("plumeta-settings", JSON.stringify({ ...JSON.parse(localStorage.getItem("plumeta-settings") || "{}"), defaultView: "editor" }));`,
    );
    await app.stop();
  }
  const app = await startPlumeta({ binary, args: [file] });
  const s = app.session;
  try {
    await waitFor(() => s.execute(`return (document.querySelector(".cm-content")?.textContent ?? "").includes("Sección")`), {
      what: "the text in the editor",
      timeoutMs: 300_000,
      intervalMs: 50,
    });
    await s.execute(PROBE);
    await sleep(5000);
    const settling = await s.execute(`const g = window.__gaps; window.__gaps = []; return g;`);
    const settlingLong = await s.execute(`const g = window.__long; window.__long = []; return g;`);
    // To the end, a screen at a time: each scroll asks for the tree down to the new viewport.
    await s.execute(`
      const scroller = document.querySelector(".cm-scroller");
      window.__scrolled = false;
      const step = () => {
        scroller.scrollTop += scroller.clientHeight * 20;
        if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) window.__scrolled = true;
        else setTimeout(step, 100);
      };
      step();`);
    await waitFor(() => s.execute(`return window.__scrolled`), { what: "the end of the text", timeoutMs: 300_000 });
    await sleep(5000);
    const scrolling = await s.execute(`window.__probe = false; return window.__gaps;`);
    const scrollingLong = await s.execute(`return window.__long;`);
    return { settling, scrolling, settlingLong, scrollingLong };
  } finally {
    await app.stop();
  }
}

const builds = [["this build", process.env.PLUMETA_BIN]];
if (process.env.BEFORE) builds.unshift(["before", process.env.BEFORE]);
const got = Object.fromEntries(builds.map(([name]) => [name, []]));
for (let round = 0; round < ROUNDS; round++) {
  for (const [name, binary] of round % 2 ? [...builds].reverse() : builds) {
    const r = await sample(binary);
    got[name].push(r);
    console.error(`${name} ${round}: ${JSON.stringify(r)}`);
  }
}
const load = fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(`1 MB in the mode editor: stretches over ${LONG} ms without a task turn, medians of ${ROUNDS} starts (load average ${load})`);
console.log("  gaps: stretches between two turns of a probe task; callbacks: timer and idle callbacks over the limit");
console.log(`${"".padStart(12)}${"gaps settle".padStart(12)}${"longest".padStart(9)}${"scroll".padStart(8)}${"longest".padStart(9)}${"callbacks settle".padStart(18)}${"longest".padStart(9)}${"scroll".padStart(8)}${"longest".padStart(9)}`);
for (const [name] of builds) {
  const rows = got[name];
  const n = (k) => median(rows.map((r) => r[k].length));
  const longest = (k) => median(rows.map((r) => Math.max(0, ...r[k])));
  const cells = ["settling", "scrolling", "settlingLong", "scrollingLong"].map((k) => [n(k), longest(k)]).flat();
  const widths = [12, 9, 8, 9, 18, 9, 8, 9];
  console.log(name.padStart(12) + cells.map((v, i) => String(v).padStart(widths[i])).join(""));
}
fs.rmSync(file.slice(0, file.lastIndexOf("/")), { recursive: true, force: true });
