// WebKitGTK has no requestIdleCallback. Without it, CodeMirror parses a long
// document in background slices of 100 ms, each holding the page that long;
// with it, a slice lasts what the idle time left in a frame allows (25 ms at
// least). This stand-in runs the callback once the next frame is drawn, with
// the rest of that frame as its idle time. It must be installed before
// CodeMirror's language package is evaluated, which reads the global once.

/** A frame's length at 60 Hz, in milliseconds. */
const FRAME_MS = 1000 / 60;

type IdleCallback = (deadline: IdleDeadline) => void;

export function installIdleCallback(target: typeof globalThis = globalThis): void {
  if (typeof target.requestIdleCallback === "function" || typeof target.requestAnimationFrame !== "function") return;
  let next = 1;
  const pending = new Map<number, () => void>();
  target.requestIdleCallback = (callback: IdleCallback, options?: IdleRequestOptions): number => {
    const id = next++;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let limit: ReturnType<typeof setTimeout> | undefined;
    const run = (didTimeout: boolean, frameStart: number) => {
      if (!pending.delete(id)) return;
      if (timer !== undefined) clearTimeout(timer);
      if (limit !== undefined) clearTimeout(limit);
      target.cancelAnimationFrame(frame);
      const end = frameStart + FRAME_MS;
      callback({ didTimeout, timeRemaining: () => Math.max(0, end - performance.now()) });
    };
    // A task queued from a frame's callbacks runs once that frame is drawn.
    const frame = target.requestAnimationFrame((start) => {
      timer = setTimeout(() => run(false, start), 0);
    });
    if (options?.timeout !== undefined && options.timeout > 0) {
      limit = setTimeout(() => run(true, performance.now()), options.timeout);
    }
    pending.set(id, () => {
      target.cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
      if (limit !== undefined) clearTimeout(limit);
    });
    return id;
  };
  target.cancelIdleCallback = (id: number) => {
    pending.get(id)?.();
    pending.delete(id);
  };
}
