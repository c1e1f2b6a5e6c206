// Runs of blocks far out of sight, marked so that their scroll boxes (tables,
// code, diagrams) are laid out as plain boxes.
//
// WebKit does work for every scroll box and every size container in the page
// on every layout, wherever the change is: in a long document with thousands
// of code blocks and tables that is most of a keystroke's layout. A box whose
// content fits shows exactly the same as a plain box, so a run that is more
// than a screen away from the visible part of the preview, and whose boxes all
// fit, gets the far class; the stylesheet then makes its boxes plain. A run
// with a box that overflows keeps its scroll boxes, whose scroll bars take
// room. A run is checked again when it comes near, when new blocks enter it,
// and when the article's width or the boxes' content may have changed.

/** Class of a run far out of sight whose boxes all fit their content. */
export const FAR_RUN_CLASS = "plumeta-blocks--far";

/** The boxes that scroll when their content overflows. */
const SCROLL_BOX_SELECTOR = ".plumeta-table, .plumeta-pre, .plumeta-diagram, .plumeta-diagram__source";

/** Whether some scroll box inside `run` has more content than room. */
function hasOverflow(run: Element): boolean {
  for (const box of run.querySelectorAll(SCROLL_BOX_SELECTOR)) {
    if (box.scrollWidth > box.clientWidth || box.scrollHeight > box.clientHeight) return true;
  }
  return false;
}

/** The nearest ancestor of `element` that scrolls vertically, if any. */
export function scrollParent(element: Element): Element | null {
  for (let el = element.parentElement; el !== null; el = el.parentElement) {
    const overflow = getComputedStyle(el).overflowY;
    if (overflow === "auto" || overflow === "scroll") return el;
  }
  return null;
}

export class FarRuns {
  private observer: IntersectionObserver | null = null;
  private resizes: ResizeObserver | null = null;
  private readonly runs = new Set<HTMLElement>();
  private width = -1;

  constructor(private readonly article: HTMLElement) {}

  /** Follows a new run, or a run whose blocks changed: it is near until seen again. */
  watch(run: HTMLElement): void {
    const observer = this.intersections();
    if (observer === null) return;
    if (this.runs.has(run) && !run.classList.contains(FAR_RUN_CLASS)) return;
    run.classList.remove(FAR_RUN_CLASS);
    // Observing again brings a fresh report on where the run stands.
    observer.unobserve(run);
    observer.observe(run);
    this.runs.add(run);
  }

  /** Stops following a run taken out of the article. */
  forget(run: HTMLElement): void {
    if (!this.runs.delete(run)) return;
    this.observer?.unobserve(run);
    run.classList.remove(FAR_RUN_CLASS);
  }

  /** Brings near every far run whose boxes no longer all fit, or those among `runs`. */
  recheck(runs: Iterable<HTMLElement> = this.runs): void {
    for (const run of runs) {
      if (this.runs.has(run) && run.classList.contains(FAR_RUN_CLASS) && hasOverflow(run)) this.watch(run);
    }
  }

  private readonly recheckLater = () => this.recheck();

  /** Stops following every run; the next run watched starts again. */
  disconnect(): void {
    this.observer?.disconnect();
    this.resizes?.disconnect();
    this.article.ownerDocument.fonts?.removeEventListener("loadingdone", this.recheckLater);
    this.observer = null;
    this.resizes = null;
    this.width = -1;
    for (const run of this.runs) run.classList.remove(FAR_RUN_CLASS);
    this.runs.clear();
  }

  // Made with the first run: the article is in its scrolling pane by then.
  // Without the observers (a test DOM) no run is ever far.
  private intersections(): IntersectionObserver | null {
    if (typeof IntersectionObserver === "undefined" || typeof ResizeObserver === "undefined") return null;
    if (this.resizes === null) {
      // A new width may make a box overflow; the first report is the width it starts with.
      this.resizes = new ResizeObserver((entries) => {
        const width = entries[entries.length - 1]!.contentRect.width;
        if (width === this.width) return;
        const first = this.width < 0;
        this.width = width;
        if (!first) this.recheck();
      });
      this.resizes.observe(this.article);
      // So may a font that arrives late.
      this.article.ownerDocument.fonts?.addEventListener("loadingdone", this.recheckLater);
    }
    this.observer ??= new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          const run = entry.target as HTMLElement;
          if (!this.runs.has(run)) continue;
          run.classList.toggle(FAR_RUN_CLASS, !entry.isIntersecting && !hasOverflow(run));
        }
      },
      // Near: in sight, or within one screen of it.
      { root: scrollParent(this.article), rootMargin: "100% 0px" },
    );
    return this.observer;
  }
}
