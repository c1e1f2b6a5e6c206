// Helpers for the editing area in a DOM test environment without layout.

/** jsdom has no ResizeObserver; the resizable panels need one to mount. */
export function installResizeObserverShim(): void {
  if (typeof globalThis.ResizeObserver !== "undefined") return;
  class NoResizeObserver {
    observe(): void {}
    unobserve(): void {}
    disconnect(): void {}
  }
  globalThis.ResizeObserver = NoResizeObserver as unknown as typeof ResizeObserver;
}
