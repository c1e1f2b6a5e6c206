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

  it("goes ahead after a short while when no frame comes (a hidden window)", async () => {
    let done = false;
    void afterNextPaint().then(() => (done = true));
    await vi.advanceTimersByTimeAsync(PAINT_WAIT_LIMIT_MS - 1);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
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
