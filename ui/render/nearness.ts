// Tells when elements of the preview come near the visible part of its pane:
// in sight, or within one screen of it. Code is highlighted and diagrams are
// drawn only then, so a big document costs little more than its plain
// rendering until it is read.

import { scrollParent } from "./farRuns";

export class NearWatch {
  private observer: IntersectionObserver | null = null;
  private readonly waiting = new Map<Element, () => void>();

  constructor(private readonly article: HTMLElement) {}

  /**
   * Calls `onNear` once, when `element` first comes near; an element watched
   * for several reasons (code and formulas) calls each. Returns true, and
   * calls nothing, when that cannot be told (no observers in the page): then
   * everything counts as near.
   */
  watch(element: Element, onNear: () => void): boolean {
    const observer = this.intersections();
    if (observer === null) return true;
    const before = this.waiting.get(element);
    if (before === undefined) observer.observe(element);
    this.waiting.set(element, before === undefined ? onNear : () => (before(), onNear()));
    return false;
  }

  /** Stops waiting for the elements taken out of the page. */
  sweep(): void {
    for (const element of this.waiting.keys()) {
      if (!element.isConnected) {
        this.observer?.unobserve(element);
        this.waiting.delete(element);
      }
    }
  }

  /** Calls at once every callback still waiting. */
  all(): void {
    const callbacks = [...this.waiting.values()];
    this.observer?.disconnect();
    this.waiting.clear();
    for (const callback of callbacks) callback();
  }

  disconnect(): void {
    this.observer?.disconnect();
    this.observer = null;
    this.waiting.clear();
  }

  private intersections(): IntersectionObserver | null {
    if (typeof IntersectionObserver === "undefined") return null;
    this.observer ??= new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          const callback = this.waiting.get(entry.target);
          if (callback === undefined) continue;
          this.waiting.delete(entry.target);
          this.observer?.unobserve(entry.target);
          callback();
        }
      },
      { root: scrollParent(this.article), rootMargin: "100% 0px" },
    );
    return this.observer;
  }
}
