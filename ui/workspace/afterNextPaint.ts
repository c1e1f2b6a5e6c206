// Work that can wait until what the user asked for is on screen.

import { useEffect, useState } from "react";

/** A hidden window paints no frames: past this, the work goes ahead anyway. */
export const PAINT_WAIT_LIMIT_MS = 100;

/** Resolves once the page has painted its next frame, or after a short while without frames. */
export function afterNextPaint(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return Promise.resolve();
  return new Promise((resolve) => {
    const limit = setTimeout(resolve, PAINT_WAIT_LIMIT_MS);
    // A task queued from a frame's callbacks runs once that frame is drawn.
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(limit);
        resolve();
      }, 0),
    );
  });
}

/**
 * `key` as it was when the page last painted: after a change, the value
 * before it until the next frame is on screen. The first value is at once.
 */
export function useKeyAfterPaint<K>(key: K): K {
  const [painted, setPainted] = useState(key);
  useEffect(() => {
    if (Object.is(painted, key)) return;
    let live = true;
    void afterNextPaint().then(() => {
      if (live) setPainted(key);
    });
    return () => {
      live = false;
    };
  }, [key, painted]);
  return painted;
}
