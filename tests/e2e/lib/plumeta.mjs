// Starting the real program under WebKitWebDriver and talking to its host
// from the page, as the UI does.

import { fileURLToPath } from "node:url";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { Session, startDriver, waitFor } from "./webdriver.mjs";

// Each test file (node --test runs each in a process of its own) gets a home
// of its own: web storage, workspace.json and drafts never carry over from one
// file to the next. A file may still point these variables elsewhere itself.
const fileHome = mkdtempSync(path.join(tmpdir(), "plumeta-e2e-file-"));
process.env.XDG_CONFIG_HOME = path.join(fileHome, "config");
process.env.XDG_DATA_HOME = path.join(fileHome, "data");
process.env.XDG_CACHE_HOME = path.join(fileHome, "cache");
const sharedStateHome = path.join(fileHome, "state");
process.env.XDG_STATE_HOME = sharedStateHome;
process.on("exit", () => rmSync(fileHome, { recursive: true, force: true }));

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

/** The program under test: $PLUMETA_BIN or build-test/plumeta. */
export const programPath = path.resolve(repoRoot, process.env.PLUMETA_BIN ?? "build-test/plumeta");

export const TITLE = "Plumeta — Markdown Studio";
export const UI_URL = "plumeta://localhost/index.html";

/**
 * Starts the program and waits until its entry document has loaded.
 * Returns { session, invoke, openerLog, stop }.
 */
export async function startPlumeta({ binary = programPath, args = [], cwd } = {}) {
  // Unless the file chose its own, every start has drafts of its own: a
  // program stopped with unsaved text must not restore it into the next test.
  const ownDrafts = process.env.XDG_STATE_HOME === sharedStateHome;
  if (ownDrafts) process.env.XDG_STATE_HOME = mkdtempSync(path.join(fileHome, "state-"));
  let driver;
  try {
    driver = await startDriver({ cwd });
  } finally {
    if (ownDrafts) process.env.XDG_STATE_HOME = sharedStateHome;
  }
  let session;
  try {
    session = await Session.create(driver.url, { binary, args });
    await waitFor(async () => (await session.execute("return document.readyState")) === "complete", {
      what: "the UI to load",
    });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  const app = {
    session,
    /** Sends one bridge request from the page: { ok: true, value } or { ok: false, error }. */
    invoke: (cmd, args = {}) =>
      session.executeAsync(
        `const [cmd, args, done] = arguments;
         window.webkit.messageHandlers.plumeta.postMessage({ cmd, args }).then(
           (reply) => done({ ok: true, value: JSON.parse(reply) }),
           (error) => {
             // The host rejects with the JSON text of its message.
             const raw = typeof error === "string" ? error : error && error.message;
             let text = raw;
             try { if (typeof JSON.parse(raw) === "string") text = JSON.parse(raw); } catch {}
             done({ ok: false, error: text });
           },
         );`,
        [cmd, args],
      ),
    /** What the opener was asked to do since the last call. */
    async openerLog() {
      const reply = await app.invoke("test:opener_log", { clear: true });
      if (!reply.ok) throw new Error(reply.error);
      return reply.value;
    },
    async stop() {
      await session.close();
      await driver.stop();
    },
  };
  return app;
}
