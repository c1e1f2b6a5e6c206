// Work that can wait until what the user asked for is on screen.

import { useEffect, useState } from "react";

/**
 * A window that stops painting (hidden while waiting): past this, the work
 * goes ahead anyway. Long enough for a slow frame on a busy machine, since
 * work run before that frame delays it.
 */
export const PAINT_WAIT_LIMIT_MS = 1000;

/**
 * Resolves once the page's next frame is on screen, or after a short while
 * without frames. That frame is on screen when the one after it begins; the
 * work then runs once that following frame is drawn too, so that it delays
 * neither.
 */
export function afterNextPaint(): Promise<void> {
  if (typeof requestAnimationFrame !== "function") return Promise.resolve();
  // A hidden window paints no frames.
  if (document.visibilityState === "hidden") return Promise.resolve();
  return new Promise((resolve) => {
    const limit = setTimeout(resolve, PAINT_WAIT_LIMIT_MS);
    requestAnimationFrame(() =>
      requestAnimationFrame(() =>
        // A task queued from a frame's callbacks runs once that frame is drawn.
        setTimeout(() => {
          clearTimeout(limit);
          resolve();
        }, 0),
      ),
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
