// Animation frames that come only when a test says so, with fake timers.
import { act } from "@testing-library/react";
import { afterEach, beforeEach, vi } from "vitest";

let frames: Array<() => void> = [];

/** Installs the manual frames (and fake timeouts) around every test of the file. */
export function useManualFrames(): void {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    vi.stubGlobal("requestAnimationFrame", (callback: () => void) => {
      frames.push(callback);
      return frames.length;
    });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
    frames = [];
  });
}

/** Runs the callbacks of the frame now due, outside React. */
export function paintFrame(): void {
  const due = frames;
  frames = [];
  for (const callback of due) callback();
}

/** Draws `count` frames, each inside React's act, with the timeouts they start. */
export async function paintFrames(count: number): Promise<void> {
  for (let i = 0; i < count; i += 1) {
    await act(async () => {
      paintFrame();
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}
