// The document view (the editor, with CodeMirror) is a chunk of its own, kept
// out of the first paint. Loaded once the window has settled instead of at
// the first open, it spares that open its download and evaluation.

/** Wait after the page's load: past the start-up's own work (drafts, tree). */
export const WARM_UP_DELAY_MS = 1500;

/** Runs `load` once, some time after the page has loaded, when the page is idle. */
export function warmUpAfterLoad(load: () => Promise<unknown>, target: Window = window): void {
  const start = () => {
    setTimeout(() => {
      // A failure is left to the open that needs the chunk, which reports it.
      const run = () => void load().catch(() => undefined);
      if (typeof target.requestIdleCallback === "function") target.requestIdleCallback(run, { timeout: 2000 });
      else run();
    }, WARM_UP_DELAY_MS);
  };
  if (target.document.readyState === "complete") start();
  else target.addEventListener("load", start, { once: true });
}
