import { describe, expect, it, vi } from "vitest";
import { render } from "@testing-library/react";
import { paintFrame, paintFrames, useManualFrames } from "../testing/manualFrames";
import { afterNextPaint, PAINT_WAIT_LIMIT_MS, useKeyAfterPaint } from "./afterNextPaint";

useManualFrames();

describe("afterNextPaint", () => {
  it("resolves once the next frame is on screen and the one after it drawn, never inside a frame", async () => {
    let done = false;
    void afterNextPaint().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(50);
    expect(done).toBe(false);
    paintFrame();
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(false);
    paintFrame();
    await Promise.resolve();
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });

  it("waits for a frame that is slow to come, then goes ahead if none comes", async () => {
    let done = false;
    void afterNextPaint().then(() => (done = true));
    // A busy machine can take a few hundred milliseconds for the opened
    // document's frame: work run before it would delay it further.
    await vi.advanceTimersByTimeAsync(400);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(PAINT_WAIT_LIMIT_MS - 401);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it("goes ahead at once in a hidden window, which paints no frames", async () => {
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    try {
      let done = false;
      void afterNextPaint().then(() => (done = true));
      await Promise.resolve();
      expect(done).toBe(true);
    } finally {
      visibility.mockRestore();
    }
  });
});

describe("useKeyAfterPaint", () => {
  function Shown({ id }: { id: string | null }) {
    return <output>{String(useKeyAfterPaint(id))}</output>;
  }

  it("has its first value at once", () => {
    const { container } = render(<Shown id="a" />);
    expect(container.textContent).toBe("a");
  });

  it("keeps the value before a change until the next frame is on screen", async () => {
    const { container, rerender } = render(<Shown id="a" />);
    rerender(<Shown id="b" />);
    expect(container.textContent).toBe("a");
    await paintFrames(1);
    expect(container.textContent).toBe("a");
    await paintFrames(1);
    expect(container.textContent).toBe("b");
  });

  it("takes only the latest of changes made before a frame", async () => {
    const { container, rerender } = render(<Shown id="a" />);
    rerender(<Shown id="b" />);
    rerender(<Shown id={null} />);
    await paintFrames(2);
    expect(container.textContent).toBe("null");
  });
});
