import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createDocumentStore, type DocumentStore } from "../documents/store";
import { createDiskTracker, sameContent, type DiskTracker } from "./disk";
import { createFakeHost, type FakeHost } from "./fakeHost";

let host: FakeHost;
let documents: DocumentStore;
let tracker: DiskTracker;
let statuses: string[];
let answers: boolean[];
let asked: string[];

beforeEach(() => {
  host = createFakeHost();
  documents = createDocumentStore();
  statuses = [];
  answers = [];
  asked = [];
  tracker = createDiskTracker({
    host,
    documents,
    setStatus: (text) => statuses.push(text),
    askOverwrite: async (doc) => {
      asked.push(doc.path);
      return answers.shift() ?? false;
    },
    settleMs: 5,
  });
});
afterEach(() => tracker.dispose());

const PATH = "/n/a.md";

async function open(dirty: boolean) {
  host.files.set(PATH, "original");
  const id = documents.openDocument(PATH, "original");
  if (dirty) documents.updateContents(id, "mío");
  await tracker.idle();
  return id;
}

async function settle() {
  await new Promise((resolve) => setTimeout(resolve, 20));
  await tracker.idle();
}

describe("changes made outside the program", () => {
  it("watches each open file once and stops when its document closes", async () => {
    const id = await open(false);
    documents.openDocument(PATH, "again");
    expect(host.calls.filter((c) => c.startsWith("watch"))).toEqual([`watch ${PATH}`]);
    documents.closeDocument(id);
    await tracker.idle();
    expect(host.calls).toContain(`unwatch ${PATH}`);
  });

  it.each([
    {
      name: "clean, changed: reloaded in place",
      dirty: false,
      outside: (h: FakeHost) => h.files.set(PATH, "de otro"),
      event: "changed" as const,
      contents: "de otro",
      stillDirty: false,
      mark: undefined,
      status: `Recargado desde el disco: ${PATH}`,
    },
    {
      name: "dirty, changed: the user's text stays, marked",
      dirty: true,
      outside: (h: FakeHost) => h.files.set(PATH, "de otro"),
      event: "changed" as const,
      contents: "mío",
      stillDirty: true,
      mark: { kind: "changed" },
      status: `Cambió en el disco: ${PATH}; tus cambios siguen sin guardar`,
    },
    {
      name: "clean, deleted: marked, text kept",
      dirty: false,
      outside: (h: FakeHost) => h.files.delete(PATH),
      event: "deleted" as const,
      contents: "original",
      stillDirty: false,
      mark: { kind: "deleted" },
      status: `Eliminado en el disco: ${PATH}`,
    },
    {
      name: "dirty, renamed: marked with the new path",
      dirty: true,
      outside: (h: FakeHost) => h.files.delete(PATH),
      event: "renamed" as const,
      contents: "mío",
      stillDirty: true,
      mark: { kind: "renamed", newPath: "/n/b.md" },
      status: `Movido en el disco: ${PATH} → /n/b.md`,
    },
    {
      name: "our own save: nothing happens",
      dirty: false,
      outside: () => undefined,
      event: "changed" as const,
      contents: "original",
      stillDirty: false,
      mark: undefined,
      status: undefined,
    },
  ])("$name", async ({ dirty, outside, event, contents, stillDirty, mark, status }) => {
    const id = await open(dirty);
    outside(host);
    host.emit({ path: PATH, kind: event, newPath: event === "renamed" ? "/n/b.md" : null });
    host.emit({ path: PATH, kind: "changed", newPath: null }); // a second notice for the same change
    await settle();
    const doc = documents.snapshot().docs.find((d) => d.id === id)!;
    expect(doc.contents).toBe(contents);
    expect(doc.dirty).toBe(stillDirty);
    expect(tracker.markOf(id)).toEqual(mark);
    expect(statuses.at(-1)).toBe(status);
  });

  it("a clean Windows-1252 document changed outside is reloaded in its encoding", async () => {
    host.files.set(PATH, "año");
    host.windows1252.add(PATH);
    const id = documents.openDocument(PATH, "año", "windows-1252");
    await tracker.idle();
    host.files.set(PATH, "años después");
    host.emit({ path: PATH, kind: "changed", newPath: null });
    await settle();
    const doc = documents.snapshot().docs.find((d) => d.id === id)!;
    expect([doc.contents, doc.dirty, doc.encoding]).toEqual(["años después", false, "windows-1252"]);
    expect(statuses.at(-1)).toBe(`Recargado desde el disco: ${PATH}`);
  });

  it("a file that comes back as it was clears its mark", async () => {
    const id = await open(true);
    host.files.delete(PATH);
    host.emit({ path: PATH, kind: "deleted", newPath: null });
    await settle();
    expect(tracker.markOf(id)).toEqual({ kind: "deleted" });
    host.files.set(PATH, "original");
    host.emit({ path: PATH, kind: "changed", newPath: null });
    await settle();
    expect(tracker.markOf(id)).toBeUndefined();
  });
});

describe("saving over a file", () => {
  it.each([
    { name: "unchanged on disk: saves without asking", outside: null, answer: false, go: true, asks: 0 },
    { name: "deleted on disk: saves without asking", outside: "<deleted>", answer: false, go: true, asks: 0 },
    { name: "changed on disk, overwrite", outside: "de otro", answer: true, go: true, asks: 1 },
    { name: "changed on disk, cancel: both versions kept", outside: "de otro", answer: false, go: false, asks: 1 },
  ])("$name", async ({ outside, answer, go, asks }) => {
    const id = await open(true);
    if (outside === "<deleted>") host.files.delete(PATH);
    else if (outside !== null) host.files.set(PATH, outside);
    answers.push(answer);
    expect(await tracker.confirmSave(id)).toBe(go);
    expect(asked.length).toBe(asks);
    if (!go) {
      expect(host.files.get(PATH)).toBe(outside);
      expect(documents.snapshot().docs[0]!.contents).toBe("mío");
      expect(statuses.at(-1)).toBe("No se guardó a.md: el archivo cambió en el disco");
    }
  });

  it("after a save, the saved version is the one held", async () => {
    const id = await open(true);
    host.files.set(PATH, "mío"); // what the save wrote
    documents.markClean(id);
    await tracker.idle();
    expect(sameContent(tracker.versionOf(id), await host.fileVersion(PATH))).toBe(true);
    expect(await tracker.confirmSave(id)).toBe(true);
    expect(asked).toEqual([]);
  });
});

describe("version texts", () => {
  it.each([
    ["4:1:00000000000000aa", "4:9:00000000000000aa", true],
    ["4:1:00000000000000aa", "4:1:00000000000000bb", false],
    ["4:1:00000000000000aa", "5:1:00000000000000aa", false],
    [null, null, true],
    ["4:1:00000000000000aa", null, false],
  ])("%s against %s", (a, b, same) => {
    expect(sameContent(a, b)).toBe(same);
  });
});
