import { describe, expect, it } from "vitest";
import { createDocumentStore } from "../documents/store";
import { createWindowCloseGuard, windowCloseDescription } from "./windowClose";

function setUp(dirtyDocs: number, cleanDocs: number, confirmClose: boolean, discardDrafts?: () => Promise<void>) {
  const documents = createDocumentStore();
  for (let i = 0; i < dirtyDocs; i += 1) documents.updateContents(documents.openDocument(`/w/d${i}.md`, ""), "x");
  for (let i = 0; i < cleanDocs; i += 1) documents.openDocument(`/w/c${i}.md`, "");
  const answers: boolean[] = [];
  let request: (() => void) | null = null;
  const guard = createWindowCloseGuard({
    documents,
    confirmClose: () => confirmClose,
    discardDrafts,
    host: {
      answer: async (close) => {
        answers.push(close);
      },
      listen: async (onRequest) => {
        request = onRequest;
        return async () => {
          request = null;
        };
      },
    },
  });
  return { guard, answers, documents, request: () => request?.() };
}

describe("the window close request", () => {
  it.each([
    { dirty: 0, clean: 0, confirmClose: true, answer: true, asks: null },
    { dirty: 0, clean: 2, confirmClose: true, answer: true, asks: null },
    { dirty: 2, clean: 1, confirmClose: false, answer: true, asks: null },
    { dirty: 1, clean: 1, confirmClose: true, answer: false, asks: 1 },
    { dirty: 3, clean: 0, confirmClose: true, answer: false, asks: 3 },
  ])(
    "$dirty dirty and $clean clean documents, confirmClose $confirmClose: answers close=$answer",
    async ({ dirty, clean, confirmClose, answer, asks }) => {
      const t = setUp(dirty, clean, confirmClose);
      await t.guard.start();
      t.request();
      expect(t.answers).toEqual([answer]);
      expect(t.guard.getPending()).toEqual(asks === null ? null : { unsaved: asks });
    },
  );

  it("closing without saving answers close; cancelling keeps the window and answers nothing more", async () => {
    const t = setUp(1, 0, true);
    await t.guard.start();
    t.request();
    t.guard.cancel();
    expect(t.guard.getPending()).toBeNull();
    expect(t.answers).toEqual([false]);
    t.request();
    t.guard.confirm();
    expect(t.answers).toEqual([false, false, true]);
    expect(t.guard.getPending()).toBeNull();
  });

  it("closing without saving removes the drafts before the window closes", async () => {
    const steps: string[] = [];
    let finish: () => void = () => undefined;
    const t = setUp(1, 0, true, () => {
      steps.push("discard");
      return new Promise<void>((resolve) => (finish = resolve));
    });
    await t.guard.start();
    t.request();
    t.guard.confirm();
    expect(steps).toEqual(["discard"]);
    expect(t.answers).toEqual([false]);
    finish();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(t.answers).toEqual([false, true]);
  });

  it("a document saved while the question is open is counted at the next request", async () => {
    const t = setUp(2, 0, true);
    await t.guard.start();
    t.request();
    t.documents.markClean(t.documents.snapshot().docs[0]!.id);
    t.request();
    expect(t.guard.getPending()).toEqual({ unsaved: 1 });
    t.documents.markClean(t.documents.snapshot().docs[1]!.id);
    t.request();
    expect(t.guard.getPending()).toBeNull();
    expect(t.answers).toEqual([false, false, true]);
  });

  it("confirming with nothing pending sends nothing", () => {
    const t = setUp(1, 0, true);
    t.guard.confirm();
    expect(t.answers).toEqual([]);
  });

  it.each([
    [1, "Hay 1 documento con cambios sin guardar. Si cierras la ventana ahora, esos cambios se pierden."],
    [4, "Hay 4 documentos con cambios sin guardar. Si cierras la ventana ahora, esos cambios se pierden."],
  ])("names how many documents are unsaved (%i)", (count, text) => {
    expect(windowCloseDescription(count)).toBe(text);
  });
});

describe("the window close question's «Guardar»", () => {
  it.each([
    { saved: true, answers: [false, true], why: "every document saved: the window closes" },
    { saved: false, answers: [false], why: "a save cancelled or failed: the window stays" },
  ])("$why", async ({ saved, answers }) => {
    const t = setUp(2, 0, true);
    let calls = 0;
    const guard = createWindowCloseGuard({
      documents: t.documents,
      confirmClose: () => true,
      saveAll: async () => {
        calls += 1;
        if (saved) for (const doc of t.documents.snapshot().docs) t.documents.markClean(doc.id);
        return saved;
      },
      host: { answer: async (close) => void t.answers.push(close), listen: async () => async () => undefined },
    });
    guard.handleCloseRequested();
    expect(guard.getPending()).toEqual({ unsaved: 2 });
    await guard.save();
    expect(calls).toBe(1);
    expect(guard.getPending()).toBeNull();
    expect(t.answers).toEqual(answers);
  });

  it("with nothing pending does nothing", async () => {
    const t = setUp(1, 0, true);
    let calls = 0;
    const guard = createWindowCloseGuard({
      documents: t.documents,
      confirmClose: () => true,
      saveAll: async () => {
        calls += 1;
        return true;
      },
      host: { answer: async (close) => void t.answers.push(close), listen: async () => async () => undefined },
    });
    await guard.save();
    expect(calls).toBe(0);
    expect(t.answers).toEqual([]);
  });
});
