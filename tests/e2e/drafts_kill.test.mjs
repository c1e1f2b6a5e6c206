// Fault trials: the program is killed with SIGKILL at random moments while
// text is typed into a document, then started again. Every time, the
// restored text must hold everything typed more than a second before the
// kill. Prints the figures (trials, bytes lost) at the end.
//
// PLUMETA_KILL_TRIALS sets the number of trials (50 by default).

import { after, describe, it } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta } from "./lib/plumeta.mjs";
import { programPid } from "./lib/processes.mjs";
import { editorDocument, pressChords } from "./lib/ui.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const TRIALS = Number(process.env.PLUMETA_KILL_TRIALS ?? 50);
const CONTROL = "\uE009";
const END = "\uE010";
const MARK = "PLUMETA_FAULT_RUN";

const stateHome = fs.mkdtempSync(path.join(os.tmpdir(), "plumeta-kill-state-"));
process.env.XDG_STATE_HOME = stateHome;
process.env[MARK] = `${process.pid}-${Date.now()}`;

// A seeded generator, so that a failing run can be repeated.
let seed = Number(process.env.PLUMETA_KILL_SEED ?? Date.now() % 100000);
const firstSeed = seed;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}

describe("drafts survive a killed program", () => {
  after(() => fs.rmSync(stateHome, { recursive: true, force: true }));

  it(`keeps everything typed more than a second before SIGKILL (${TRIALS} trials)`, { timeout: (TRIALS + 1) * 60000 }, async () => {
    let sent = ""; // every character sent to the editor and maybe typed
    let safe = ""; // typed more than a second before the last kill
    let lostTotal = 0;
    let lostMax = 0;
    let typedTotal = 0;
    const started = Date.now();
    for (let trial = 0; trial <= TRIALS; trial += 1) {
      const app = await startPlumeta();
      try {
        const session = app.session;
        const editorText = () => editorDocument(session);
        await waitFor(() => session.execute(`return document.documentElement.dataset.drafts === "ready"`), {
          what: "the drafts session",
          timeoutMs: 30000,
        });
        // Killed before its first draft, the document has nothing to come back from.
        const restoredDocs = Number(await session.execute(`return document.documentElement.dataset.draftsRestored`));
        if (restoredDocs === 0) await session.click(await session.find(".tab-row__new"));
        await waitFor(() => session.execute(`return !!document.querySelector(".cm-content")`), {
          what: "the editor",
          timeoutMs: 10000,
        });
        const restored = await editorText();
        assert.ok(restored.startsWith(safe), `trial ${trial}: restored ${JSON.stringify(restored.slice(-40))} lacks ${JSON.stringify(safe.slice(-40))}`);
        assert.ok(sent.startsWith(restored), `trial ${trial}: restored text that was never typed`);
        const lost = sent.length - restored.length;
        if (trial > 0) {
          lostTotal += lost;
          lostMax = Math.max(lostMax, lost);
        }
        if (trial === TRIALS) break;
        sent = restored;
        safe = restored;

        await waitFor(() => session.execute(`const c = document.querySelector(".cm-content"); c?.focus(); return document.activeElement === c`), {
          what: "the editor's focus",
          timeoutMs: 10000,
        });
        const keys = (...chords) => pressChords(session, ...chords);
        await keys(CONTROL + END);

        const pid = programPid(MARK, process.env[MARK]);
        assert.ok(pid, "the program's process");
        const typedAt = [];
        let killedAt = null;
        const killAfter = 300 + random() * 2700;
        const killer = sleep(killAfter).then(() => {
          killedAt = Date.now();
          process.kill(pid, "SIGKILL");
        });
        while (killedAt === null) {
          const word = `${"abcdefghij".slice(0, 2 + Math.floor(random() * 6))} `;
          sent += word;
          try {
            // Typed into the focused editor as the input method would: one insertion per word.
            await session.execute(`document.execCommand("insertText", false, arguments[0])`, [word]);
          } catch {
            break;
          }
          if (killedAt !== null) break; // the reply may have come from a dying program
          typedAt.push({ at: Date.now(), text: sent });
          typedTotal += word.length;
        }
        await killer;
        for (const t of typedAt) if (t.at <= killedAt - 1000) safe = t.text;
      } finally {
        await app.stop();
      }
    }
    console.log(
      `kill trials: ${TRIALS}, characters typed: ${typedTotal}, lost (typed within the last second): total ${lostTotal}, at most ${lostMax} in one trial; ${Math.round((Date.now() - started) / 1000)} s; seed ${firstSeed}`,
    );
  });
});
