import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installIdleCallback } from "./idleCallback";

/** A window whose frames come when the test says. */
function fakeWindow() {
  let frames = new Map<number, FrameRequestCallback>();
  let next = 1;
  const target = {
    requestAnimationFrame: (cb: FrameRequestCallback) => {
      frames.set(next, cb);
      return next++;
    },
    cancelAnimationFrame: (id: number) => void frames.delete(id),
  } as unknown as typeof globalThis;
  const frame = () => {
    const now = performance.now();
    const due = frames;
    frames = new Map();
    for (const cb of due.values()) cb(now);
  };
  return { target, frame };
}

describe("installIdleCallback", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    { why: "runs once the next frame is drawn, with at most a frame left", frames: 1, wait: 0, timeout: undefined, ran: true, didTimeout: false },
    { why: "waits for a frame", frames: 0, wait: 1000, timeout: undefined, ran: false, didTimeout: false },
    { why: "runs on its time-out when no frame comes", frames: 0, wait: 400, timeout: 400, ran: true, didTimeout: true },
    { why: "not before its time-out", frames: 0, wait: 399, timeout: 400, ran: false, didTimeout: false },
  ])("$why", ({ frames, wait, timeout, ran, didTimeout }) => {
    const { target, frame } = fakeWindow();
    installIdleCallback(target);
    const seen: IdleDeadline[] = [];
    target.requestIdleCallback((deadline) => seen.push(deadline), timeout === undefined ? undefined : { timeout });
    for (let i = 0; i < frames; i += 1) frame();
    vi.advanceTimersByTime(wait);
    expect(seen.length).toBe(ran ? 1 : 0);
    if (ran) {
      expect(seen[0]!.didTimeout).toBe(didTimeout);
      expect(seen[0]!.timeRemaining()).toBeGreaterThanOrEqual(0);
      expect(seen[0]!.timeRemaining()).toBeLessThanOrEqual(17);
    }
    // Exactly once in the end, whatever comes after.
    frame();
    vi.advanceTimersByTime(1000);
    expect(seen.length).toBe(1);
  });

  it.each([
    ["before the frame", false],
    ["between the frame and its task", true],
  ])("a cancelled callback never runs (%s)", (_when, afterFrame) => {
    const { target, frame } = fakeWindow();
    installIdleCallback(target);
    const callback = vi.fn();
    const id = target.requestIdleCallback(callback, { timeout: 400 });
    if (afterFrame) frame();
    target.cancelIdleCallback(id);
    frame();
    vi.advanceTimersByTime(1000);
    expect(callback).not.toHaveBeenCalled();
  });

  it("leaves a window's own requestIdleCallback alone", () => {
    const own = vi.fn();
    const { target } = fakeWindow();
    target.requestIdleCallback = own;
    installIdleCallback(target);
    expect(target.requestIdleCallback).toBe(own);
  });
});
