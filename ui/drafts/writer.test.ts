import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { untitledPath } from "../documents/paths";
import { createDocumentStore, type DocumentStore } from "../documents/store";
import { createEditorGroups, type EditorGroupsStore } from "../groups/editorGroups";
import { createFakeHost, type FakeHost } from "./fakeHost";
import { LAYOUT_ID } from "./records";
import { createDraftWriter, MAX_WAIT_MS, VIEW_WAIT_MS, type DraftWriter, type Timers } from "./writer";

let host: FakeHost;
let documents: DocumentStore;
let groups: EditorGroupsStore;
let writer: DraftWriter;

beforeEach(() => {
  vi.useFakeTimers();
  host = createFakeHost();
  documents = createDocumentStore();
  groups = createEditorGroups(documents, "split");
  writer = createDraftWriter({ host, documents, groups });
});

afterEach(() => {
  writer.dispose();
  groups.dispose();
  vi.useRealTimers();
});

const docDrafts = () =>
  [...host.drafts]
    .filter(([id]) => id !== LAYOUT_ID)
    .map(([, text]) => JSON.parse(text) as { path: string | null; contents: string });
const saves = () => host.calls.filter((c) => c.startsWith("save") && c !== `save ${LAYOUT_ID}`).length;

async function advance(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
  await writer.idle();
}

describe("draft scheduling", () => {
  it.each([
    // A pause longer than the quiet wait writes; typing without pauses does not.
    // Typing without pauses writes once per longest wait.
    { name: "steady typing", interval: 50, keys: 60, maxSaves: Math.ceil(3000 / MAX_WAIT_MS) + 1 },
    { name: "fast typing", interval: 10, keys: 200, maxSaves: Math.ceil(2000 / MAX_WAIT_MS) + 1 },
    { name: "slow typing", interval: 400, keys: 10, maxSaves: 10 },
    { name: "bursts", interval: 0, keys: 30, maxSaves: 3 },
  ])("$name: at most $maxSaves writes, never more than a second behind", async ({ interval, keys, maxSaves }) => {
    const id = documents.openDocument("/notas/a.md", "");
    let text = "";
    const typedAt: Array<{ at: number; text: string }> = [];
    for (let k = 0; k < keys; k += 1) {
      text += String.fromCharCode(97 + (k % 26));
      documents.updateContents(id, text);
      typedAt.push({ at: Date.now(), text });
      await advance(interval === 0 ? (k % 10 === 9 ? 500 : 1) : interval);
      // Everything typed a second ago or earlier is on disk.
      const old = typedAt.filter((t) => t.at <= Date.now() - 1000).pop();
      if (old !== undefined) expect(docDrafts()[0]?.contents.startsWith(old.text)).toBe(true);
    }
    await advance(1000);
    expect(docDrafts()).toEqual([expect.objectContaining({ path: "/notas/a.md", contents: text })]);
    expect(saves()).toBeLessThanOrEqual(maxSaves);
  });

  // A page busy with typing runs its timers late; a slow disk answers late.
  // Neither may let the draft fall behind while typing goes on.
  it.each([
    { name: "timers late by more than the time between keys", lateMs: 700, saveMs: 0, interval: 100, behind: 1000 },
    { name: "timers late, keys far apart", lateMs: 900, saveMs: 0, interval: 350, behind: 1000 },
    { name: "writes slower than the longest wait", lateMs: 0, saveMs: 500, interval: 50, behind: MAX_WAIT_MS + 2 * 500 + 50 },
    { name: "both", lateMs: 300, saveMs: 300, interval: 60, behind: 1000 + 300 },
  ])("$name: never more than $behind ms behind", async ({ lateMs, saveMs, interval, behind }) => {
    writer.dispose();
    const late: Timers = {
      setTimeout: (callback, ms) => setTimeout(callback, ms + lateMs),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    };
    writer = createDraftWriter({ host, documents, groups, timers: late });
    host.saveDelayMs = saveMs;
    const id = documents.openDocument(untitledPath(), "");
    let text = "";
    const typedAt: Array<{ at: number; text: string }> = [];
    let worst = 0;
    for (let k = 0; Date.now() - (typedAt[0]?.at ?? Date.now()) < 10000; k += 1) {
      text += String.fromCharCode(97 + (k % 26));
      documents.updateContents(id, text);
      typedAt.push({ at: Date.now(), text });
      await vi.advanceTimersByTimeAsync(interval);
      const onDisk = docDrafts()[0]?.contents ?? "";
      const oldest = typedAt.find((t) => !onDisk.startsWith(t.text));
      if (oldest !== undefined) worst = Math.max(worst, Date.now() - oldest.at);
    }
    expect(worst).toBeLessThanOrEqual(behind);
    await vi.advanceTimersByTimeAsync(2000 + lateMs + 2 * saveMs);
    expect(docDrafts()).toEqual([expect.objectContaining({ contents: text })]);
  });

  it("writes nothing for clean documents, saved or untitled", async () => {
    documents.openDocument("/notas/a.md", "hola");
    documents.openDocument(untitledPath(), "");
    await advance(VIEW_WAIT_MS * 2);
    expect(host.calls).toEqual([]);
  });

  it.each([
    { name: "saved", end: (d: DocumentStore, id: string) => d.markClean(id) },
    { name: "closed without saving", end: (d: DocumentStore, id: string) => d.closeDocument(id) },
  ])("removes the draft and the layout when the document is $name", async ({ end }) => {
    const id = documents.openDocument("/notas/a.md", "");
    documents.updateContents(id, "cambio");
    await advance(1000);
    expect(host.drafts.size).toBe(2);
    end(documents, id);
    await writer.idle();
    expect(host.drafts.size).toBe(0);
    // Later typing in another document starts again from nothing.
    const other = documents.openDocument(untitledPath(), "");
    documents.updateContents(other, "x");
    await advance(1000);
    expect(docDrafts()).toEqual([expect.objectContaining({ path: null, contents: "x" })]);
  });

  it("a removal never overtakes the write it follows", async () => {
    const id = documents.openDocument("/notas/a.md", "");
    documents.updateContents(id, "uno");
    const flushing = writer.flush(); // the write is on its way
    documents.markClean(id);
    await flushing;
    await writer.idle();
    expect(host.drafts.size).toBe(0);
    expect(host.calls.indexOf(`delete ${writer.draftIdOf(id)}`)).toBeGreaterThan(host.calls.findIndex((c) => c.startsWith("save")));
  });

  it("keeps a moved cursor with the draft after the longer wait", async () => {
    const id = documents.openDocument("/notas/a.md", "");
    documents.updateContents(id, "abc");
    await advance(1000);
    const before = saves();
    documents.setViewState(id, { cursor: 2 });
    await advance(1000);
    expect(saves()).toBe(before);
    await advance(VIEW_WAIT_MS);
    expect(saves()).toBe(before + 1);
    expect(JSON.parse(host.drafts.get(writer.draftIdOf(id)!)!).viewState).toEqual({ cursor: 2 });
  });

  it("writes a change of tabs or groups as soon as an edit, without waiting as for a moved cursor", async () => {
    const a = documents.openDocument("/notas/a.md", "A");
    const u = documents.openDocument(untitledPath(), "");
    documents.updateContents(u, "nuevo");
    await advance(1000);
    const groupsOnDisk = () =>
      (JSON.parse(host.drafts.get(LAYOUT_ID)!) as { groups: Array<{ tabs: unknown[] }> }).groups.map((g) => g.tabs.length);
    expect(groupsOnDisk()).toEqual([2]);

    groups.dispatch({ type: "SPLIT" });
    groups.dispatch({ type: "OPEN_DOC", docId: u });
    await advance(MAX_WAIT_MS);
    expect(groupsOnDisk()).toEqual([2, 1]);

    groups.dispatch({ type: "OPEN_DOC", docId: a });
    await advance(MAX_WAIT_MS);
    expect(groupsOnDisk()).toEqual([2, 2]);

    // Where the user is in a saved document alone waits longer.
    const before = host.calls.length;
    documents.setViewState(a, { cursor: 1 });
    await advance(MAX_WAIT_MS);
    expect(host.calls.length).toBe(before);
    await advance(VIEW_WAIT_MS);
    expect(host.calls.slice(before)).toEqual([`save ${LAYOUT_ID}`]);
  });

  it("records tabs, groups and view modes in the layout", async () => {
    const a = documents.openDocument("/notas/a.md", "A");
    const u = documents.openDocument(untitledPath(), "");
    documents.updateContents(u, "nuevo");
    groups.dispatch({ type: "SPLIT" });
    documents.activateDocument(a);
    groups.dispatch({ type: "SET_MODE", mode: "preview" });
    await advance(1000);
    expect(JSON.parse(host.drafts.get(LAYOUT_ID)!)).toEqual({
      kind: "layout",
      focused: "2",
      groups: [
        { id: "1", mode: "split", tabs: [{ path: "/notas/a.md", viewState: {} }, { draft: writer.draftIdOf(u) }], active: 1 },
        { id: "2", mode: "preview", tabs: [{ path: "/notas/a.md", viewState: {} }], active: 0 },
      ],
    });
  });

  it("records a file's encoding other than UTF-8 in its draft and its saved tab", async () => {
    const dirty = documents.openDocument("/notas/latin.md", "año", "windows-1252");
    documents.updateContents(dirty, "años");
    documents.openDocument("/notas/limpio.md", "ñu", "windows-1252");
    await advance(1000);
    expect(JSON.parse(host.drafts.get(writer.draftIdOf(dirty)!)!)).toMatchObject({ path: "/notas/latin.md", encoding: "windows-1252" });
    const layout = JSON.parse(host.drafts.get(LAYOUT_ID)!) as { groups: Array<{ tabs: unknown[] }> };
    expect(layout.groups[0]!.tabs).toContainEqual({ path: "/notas/limpio.md", viewState: {}, encoding: "windows-1252" });
  });

  it("reports a refused draft and keeps trying with later edits", async () => {
    const errors: string[] = [];
    writer.dispose();
    writer = createDraftWriter({ host, documents, groups, onError: (m) => errors.push(m) });
    const id = documents.openDocument(untitledPath(), "");
    host.failSaves = "no se pudo guardar el borrador x: No space left on device (os error 28)";
    documents.updateContents(id, "a");
    await advance(1000);
    expect(errors[0]).toBe(host.failSaves);
    host.failSaves = null;
    documents.updateContents(id, "ab");
    await advance(1000);
    expect(docDrafts()).toEqual([expect.objectContaining({ contents: "ab" })]);
  });
});
