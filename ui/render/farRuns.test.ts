import fc from "fast-check";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ArticleBlocks, BLOCK_RUN_CLASS } from "./articleBlocks";
import { FAR_RUN_CLASS, FarRuns } from "./farRuns";
import { propertyBudget, timeoutFor } from "../testing/budget";

/** Time for generating cases of the heavy property below. */
const PROPERTY_MS = 15_000;

// Stand-ins for the browser's observers: the test says where runs stand and
// when the article changes width.
class FakeIntersections {
  static last: FakeIntersections | null = null;
  readonly observed = new Set<Element>();
  constructor(
    readonly report: (entries: Partial<IntersectionObserverEntry>[]) => void,
    readonly options: IntersectionObserverInit,
  ) {
    FakeIntersections.last = this;
  }
  observe(el: Element) {
    this.observed.add(el);
  }
  unobserve(el: Element) {
    this.observed.delete(el);
  }
  disconnect() {
    this.observed.clear();
  }
  /** Reports each run in sight or not. */
  stand(runs: [Element, boolean][]) {
    this.report(runs.map(([target, isIntersecting]) => ({ target, isIntersecting })));
  }
}

class FakeResizes {
  static last: FakeResizes | null = null;
  constructor(readonly report: (entries: { contentRect: { width: number } }[]) => void) {
    FakeResizes.last = this;
  }
  observe() {}
  disconnect() {}
  width(width: number) {
    this.report([{ contentRect: { width } }]);
  }
}

/** A run with a table and a code block; `wide` makes the code overflow its box. */
function makeRun(article: HTMLElement, wide = false): HTMLElement {
  const run = document.createElement("div");
  run.className = BLOCK_RUN_CLASS;
  run.innerHTML = '<p>a</p><div class="plumeta-table"><table></table></div><figure class="plumeta-code"><pre class="plumeta-pre"><code>x</code></pre></figure>';
  article.append(run);
  if (wide) setWidths(run.querySelector("pre")!, 900, 400);
  return run;
}

function setWidths(box: Element, scrollWidth: number, clientWidth: number) {
  Object.defineProperty(box, "scrollWidth", { configurable: true, value: scrollWidth });
  Object.defineProperty(box, "clientWidth", { configurable: true, value: clientWidth });
}

const isFar = (run: Element) => run.classList.contains(FAR_RUN_CLASS);

describe("FarRuns", () => {
  let article: HTMLElement;
  beforeEach(() => {
    FakeIntersections.last = null;
    vi.stubGlobal("IntersectionObserver", FakeIntersections);
    vi.stubGlobal("ResizeObserver", FakeResizes);
    const pane = document.createElement("div");
    pane.style.overflowY = "auto";
    article = document.createElement("article");
    pane.append(article);
    document.body.append(pane);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    document.body.replaceChildren();
  });

  it("marks a run far only when it is out of sight and all its boxes fit", () => {
    const far = new FarRuns(article);
    const fits = makeRun(article);
    const wide = makeRun(article, true);
    const seen = makeRun(article);
    for (const run of [fits, wide, seen]) far.watch(run);
    const io = FakeIntersections.last!;
    // Near means within a screen of the scrolling pane.
    expect(io.options.root).toBe(article.parentElement);
    expect(io.options.rootMargin).toBe("100% 0px");

    io.stand([[fits, false], [wide, false], [seen, true]]);
    expect([fits, wide, seen].map(isFar)).toEqual([true, false, false]);

    io.stand([[fits, true], [seen, false]]);
    expect([fits, wide, seen].map(isFar)).toEqual([false, false, true]);
  });

  it("brings a far run near when new blocks enter it, until it is seen again", () => {
    const far = new FarRuns(article);
    const run = makeRun(article);
    far.watch(run);
    const io = FakeIntersections.last!;
    io.stand([[run, false]]);
    expect(isFar(run)).toBe(true);

    io.unobserve(run);
    far.watch(run);
    expect(isFar(run)).toBe(false);
    // Observed again, for a fresh report.
    expect(io.observed.has(run)).toBe(true);
    io.stand([[run, false]]);
    expect(isFar(run)).toBe(true);
  });

  it("brings near the far runs whose boxes no longer fit once the width changes", () => {
    const far = new FarRuns(article);
    const [a, b] = [makeRun(article), makeRun(article)];
    far.watch(a);
    far.watch(b);
    const resizes = FakeResizes.last!;
    resizes.width(700);
    FakeIntersections.last!.stand([[a, false], [b, false]]);
    expect([a, b].map(isFar)).toEqual([true, true]);

    // The same width again, or the first report, checks nothing.
    setWidths(a.querySelector(".plumeta-table")!, 500, 300);
    resizes.width(700);
    expect(isFar(a)).toBe(true);

    resizes.width(300);
    expect([a, b].map(isFar)).toEqual([false, true]);
  });

  it("clears a run it forgets, and every run when disconnected", () => {
    const far = new FarRuns(article);
    const [a, b] = [makeRun(article), makeRun(article)];
    far.watch(a);
    far.watch(b);
    const io = FakeIntersections.last!;
    io.stand([[a, false], [b, false]]);
    far.forget(a);
    expect(isFar(a)).toBe(false);
    expect(io.observed.has(a)).toBe(false);
    // A late report about a forgotten run changes nothing.
    io.stand([[a, false]]);
    expect(isFar(a)).toBe(false);

    far.disconnect();
    expect(isFar(b)).toBe(false);
    expect(io.observed.size).toBe(0);
  });

  it("marks nothing where the page has no observers", () => {
    vi.unstubAllGlobals();
    vi.stubGlobal("IntersectionObserver", undefined);
    const far = new FarRuns(article);
    const run = makeRun(article);
    far.watch(run);
    far.recheck();
    expect(isFar(run)).toBe(false);
  });

  it("rechecks the runs holding changed elements, or every run", () => {
    const shown = new ArticleBlocks(article, { runSize: 2, runsFrom: 4, runsBelow: 2 });
    shown.show(["a", "b", "c", "d", "e", "f"].map((k) => `<figure class="plumeta-diagram" data-k="${k}"></figure>\n`));
    const runs = Array.from(article.children);
    expect(runs).toHaveLength(3);
    FakeIntersections.last!.stand(runs.map((run) => [run, false]));
    const figure = (k: string) => article.querySelector(`[data-k="${k}"]`)!;
    setWidths(figure("a"), 900, 400);
    setWidths(figure("e"), 900, 400);

    shown.recheckFarRuns([figure("e")]);
    expect(runs.map(isFar)).toEqual([true, true, false]);
    shown.recheckFarRuns();
    expect(runs.map(isFar)).toEqual([false, true, false]);
  });

  it("follows exactly the article's runs as blocks are edited", () => {
    const blocks = fc.array(fc.constantFrom("<p>a</p>\n", "<p>b</p>\n", '<figure class="plumeta-code"><pre class="plumeta-pre"><code>x</code></pre></figure>\n', ""), {
      maxLength: 40,
    });
    fc.assert(
      fc.property(fc.array(blocks, { minLength: 1, maxLength: 8 }), (steps) => {
        article.replaceChildren();
        const shown = new ArticleBlocks(article, { runSize: 3, runsFrom: 8, runsBelow: 4 });
        // Distinct strings per step, so every step replaces the blocks it changes.
        steps.forEach((step, n) => {
          shown.show(step.map((html, i) => html.replace(">", ` data-s="${n}.${i}">`)));
          const runs = Array.from(article.querySelectorAll(`:scope > .${BLOCK_RUN_CLASS}`));
          const io = FakeIntersections.last;
          expect(new Set(runs)).toEqual(io?.observed ?? new Set());
          // Every run is out of sight: all become far, as their boxes fit.
          io?.stand(runs.map((run) => [run, false]));
          expect(runs.every(isFar)).toBe(true);
        });
        shown.disconnect();
        expect(article.querySelector(`.${FAR_RUN_CLASS}`)).toBeNull();
      }),
      propertyBudget(60, PROPERTY_MS),
    );
  }, timeoutFor(PROPERTY_MS));
});
