import { describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import type { Document } from "../documents/store";
import { paintFrames, useManualFrames } from "../testing/manualFrames";
import { useDocumentCounts } from "./useShellView";

useManualFrames();

const doc = (id: string, contents: string): Document => ({
  id,
  path: `/notas/${id}.md`,
  name: `${id}.md`,
  contents,
  dirty: false,
  viewState: {},
});

describe("useDocumentCounts: the status bar's counts", () => {
  it("counts the document shown at start at once", () => {
    const { result } = renderHook(() => useDocumentCounts("a", "una dos\ntres"));
    expect([result.current.words, result.current.lines]).toEqual([3, 2]);
  });

  it.each([
    ["from no document", null, [0, 1]],
    ["from another document", doc("a", "uno\ndos\ntres\n"), [3, 4]],
  ])("counts a document just shown once its text is on screen (%s)", async (_name, before, beforeCounts) => {
    const { result, rerender } = renderHook(({ d }) => useDocumentCounts(d?.id ?? null, d?.contents ?? ""), {
      initialProps: { d: before as Document | null },
    });
    rerender({ d: doc("b", "cinco palabras en esta línea") });
    expect([result.current.words, result.current.lines]).toEqual(beforeCounts);
    await paintFrames(2);
    expect([result.current.words, result.current.lines]).toEqual([5, 1]);
  });

  it("renders a document just shown once before its first frame", async () => {
    let renders = 0;
    const { rerender } = renderHook(
      ({ d }) => {
        renders += 1;
        return useDocumentCounts(d?.id ?? null, d?.contents ?? "");
      },
      { initialProps: { d: doc("a", "uno") } },
    );
    renders = 0;
    // A second render before the frame (a deferred one for the new text) would delay it.
    rerender({ d: doc("b", "dos palabras") });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(renders).toBe(1);
  });

  it("counts the shown document's new text after an edit without waiting for a frame", async () => {
    const { result, rerender } = renderHook(({ d }) => useDocumentCounts(d?.id ?? null, d?.contents ?? ""), {
      initialProps: { d: doc("a", "uno") },
    });
    rerender({ d: doc("a", "uno dos") });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(result.current.words).toBe(2);
  });
});
