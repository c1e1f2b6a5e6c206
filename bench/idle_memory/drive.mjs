// Starts the program (empty session, settings of its own) and the bare web
// view by turns, and prints the medians of the PSS of each one's process tree
// once it has painted and gone quiet, with the split by process kind.

import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { cpuTicks, descendants } from "../../tests/e2e/lib/processes.mjs";
import { median } from "../lib/keyFrames.mjs";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const TICKS = 100;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** PSS in MiB by kind: "ui" (the started program), "web", "network", "other". */
function pssByKind(root, pids) {
  const got = { ui: 0, web: 0, network: 0, other: 0 };
  for (const pid of pids) {
    try {
      const m = /^Pss:\s+(\d+)/m.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"));
      if (!m) continue;
      const name = fs.readFileSync(`/proc/${pid}/comm`, "utf8").trim();
      const kind = pid === root ? "ui" : name.startsWith("WebKitWebProces") ? "web" : name.startsWith("WebKitNetworkPr") ? "network" : "other";
      got[kind] += Number(m[1]) / 1024;
    } catch {}
  }
  return got;
}

async function sample(binary, env) {
  const child = spawn(binary, [], { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "ignore"] });
  try {
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${binary} never reported its first paint`)), 120_000);
      let text = "";
      child.stdout.on("data", (chunk) => {
        text += chunk;
        if (text.includes("first-paint")) {
          clearTimeout(timer);
          resolve();
        }
      });
      child.on("exit", () => reject(new Error(`${binary} ended before its first paint`)));
    });
    // Quiet: two seconds in a row under a tenth of a core.
    let quiet = 0;
    let last = cpuTicks(descendants(child.pid));
    for (let waited = 0; quiet < 2 && waited < 120_000; waited += 1000) {
      await sleep(1000);
      const now = cpuTicks(descendants(child.pid));
      quiet = now - last <= TICKS / 10 ? quiet + 1 : 0;
      last = now;
    }
    return pssByKind(child.pid, descendants(child.pid));
  } finally {
    child.kill("SIGTERM");
    await new Promise((r) => (child.exitCode !== null ? r() : child.once("exit", r)));
  }
}

const got = { plumeta: [], bare: [] };
for (let round = 0; round < ROUNDS; round++) {
  for (const kind of round % 2 ? ["bare", "plumeta"] : ["plumeta", "bare"]) {
    let r;
    if (kind === "bare") r = await sample(process.env.BARE_BIN, {});
    else {
      const home = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-bench-memory-"));
      try {
        r = await sample(process.env.PLUMETA_BIN, {
          PLUMETA_BENCH_FIRST_PAINT: "1",
          XDG_CONFIG_HOME: `${home}/config`,
          XDG_DATA_HOME: `${home}/data`,
          XDG_CACHE_HOME: `${home}/cache`,
          XDG_STATE_HOME: `${home}/state`,
        });
      } finally {
        // The web process can still be writing there for a moment after the program ends.
        fs.rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
      }
    }
    got[kind].push(r);
    console.error(`${kind} ${round}: ${JSON.stringify(Object.fromEntries(Object.entries(r).map(([k, v]) => [k, Math.round(v)])))}`);
  }
}
const total = (r) => r.ui + r.web + r.network + r.other;
const load = fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
console.log(`PSS with no document, MiB, medians of ${ROUNDS} starts each (load average ${load})`);
console.log(`${"".padStart(10)}${"plumeta".padStart(10)}${"bare".padStart(10)}${"ratio".padStart(8)}`);
for (const [label, pick] of [
  ["all", total],
  ["ui", (r) => r.ui],
  ["web", (r) => r.web],
  ["network", (r) => r.network],
  ["other", (r) => r.other],
]) {
  const a = median(got.plumeta.map(pick));
  const b = median(got.bare.map(pick));
  console.log(`${label.padStart(10)}${a.toFixed(1).padStart(10)}${b.toFixed(1).padStart(10)}${(b > 0 ? a / b : 0).toFixed(2).padStart(8)}`);
}
const ratio = median(got.plumeta.map(total)) / median(got.bare.map(total));
console.log(`ratio ${ratio.toFixed(2)}x (target <= 1.20x) ${ratio <= 1.2 ? "OK" : "OVER"}`);
