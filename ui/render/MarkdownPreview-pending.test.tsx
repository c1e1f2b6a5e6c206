// A long document's far blocks wait as placeholders and are made as they come
// near. The test DOM has no layout, so a small stand-in lays the article out:
// every made element is 100 px tall, a placeholder as tall as its style says,
// one after another, in a pane 1,000 px tall.
import { act, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { serveAssetsFromDisk } from "./test-wasm";
import { renderStaticHtml } from "./markdown";
import { completePreviews, MarkdownPreview, PENDING_CLASS } from "./MarkdownPreview";
import { ShownPreviewContext, type ShownPreview } from "./shownPreview";
import { BLOCK_RUN_CLASS } from "./articleBlocks";
import { StandInObserver } from "../testing/nearObserver";

const PANE_HEIGHT = 1000;
// Laying out hundreds of blocks in the test DOM, again at every step: slow on a busy machine.
const SLOW_DOM_MS = 90_000;
const WAIT = { timeout: 30_000 };
const MADE_HEIGHT = 100;

/** The HTML as the page's parser writes it back. */
function asParsed(html: string): string {
  const box = document.createElement("div");
  box.innerHTML = html;
  return box.innerHTML;
}

let pane: HTMLDivElement;

const heights = new WeakMap<Element, number>();
const heightOf = (element: Element): number => {
  let height = heights.get(element);
  if (height === undefined) {
    height = element.classList.contains(PENDING_CLASS) ? parseFloat((element as HTMLElement).style.height) : MADE_HEIGHT;
    heights.set(element, height);
  }
  return height;
};

/** The article's block elements with their tops in the pane's content. */
function layout(article: Element): Map<Element, { top: number; height: number }> {
  const boxes = new Map<Element, { top: number; height: number }>();
  let top = 0;
  const blocks = Array.from(article.children).flatMap((child) =>
    child.classList.contains(BLOCK_RUN_CLASS) ? Array.from(child.children) : [child],
  );
  for (const element of blocks) {
    const height = heightOf(element);
    boxes.set(element, { top, height });
    top += height;
  }
  return boxes;
}

beforeEach(() => {
  vi.stubGlobal("IntersectionObserver", StandInObserver);
  // Each test's globals are taken away after it.
  serveAssetsFromDisk();
  pane = document.createElement("div");
  pane.style.overflowY = "auto";
  document.body.append(pane);
  Object.defineProperty(pane, "clientHeight", { configurable: true, value: PANE_HEIGHT });
  const original = Element.prototype.getBoundingClientRect;
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    if (this === pane) return DOMRect.fromRect({ x: 0, y: 0, width: 800, height: PANE_HEIGHT });
    const article = pane.querySelector("article");
    const box = article === null ? undefined : layout(article).get(this);
    if (box === undefined) return original.call(this);
    return DOMRect.fromRect({ x: 0, y: box.top - pane.scrollTop, width: 800, height: box.height });
  });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  pane.remove();
});

// 600 blocks: a heading every tenth block, short paragraphs between.
const DOC = Array.from({ length: 600 }, (_, i) => (i % 10 === 0 ? `## Sección ${i}` : `Párrafo ${i} con *algo* de texto.`)).join("\n\n");

function open(markdown: string) {
  let shown: ShownPreview | null = null;
  const report = (preview: ShownPreview | null) => void (shown = preview);
  const view = render(
    <ShownPreviewContext.Provider value={report}>
      <MarkdownPreview markdown={markdown} theme="light" />
    </ShownPreviewContext.Provider>,
    { container: pane },
  );
  const article = pane.querySelector("article")!;
  return { view, article, shown: () => shown!, report };
}

/** How many placeholders stand above sight. */
const pendingAbove = (article: Element) =>
  [...layout(article)].filter(([element, box]) => element.classList.contains(PENDING_CLASS) && box.top + box.height <= pane.scrollTop).length;

/** The blocks wholly or partly in sight that still show a placeholder. */
function pendingInSight(article: Element): Element[] {
  const top = pane.scrollTop;
  return [...layout(article)].filter(
    ([element, box]) => element.classList.contains(PENDING_CLASS) && box.top < top + PANE_HEIGHT && box.top + box.height > top,
  ).map(([element]) => element);
}

it("makes the blocks in sight and a few screens around, keeps one element per block, and makes the rest on demand", async () => {
  const { article, shown } = open(DOC);
  const pending = () => article.querySelectorAll(`.${PENDING_CLASS}`).length;
  // Every block has an element, made or pending, so block numbers hold.
  expect(layout(article).size).toBe(600);
  expect(pendingInSight(article)).toEqual([]);
  expect(pending()).toBeGreaterThan(200);

  // Scrolling far down makes what comes into sight before anything paints,
  // and the screens below it soon after, leaving the far end pending.
  act(() => {
    pane.scrollTop = 42_000;
    pane.dispatchEvent(new Event("scroll"));
  });
  expect(pendingInSight(article)).toEqual([]);
  expect(pendingAbove(article)).toBeGreaterThan(10);
  const last = [...layout(article)].filter(([, box]) => box.top < pane.scrollTop + PANE_HEIGHT).at(-1)![0];
  const lastIndex = Array.from(layout(article).keys()).indexOf(last);
  await waitFor(() => expect(shown().blockElement(lastIndex + 15)!.classList.contains(PENDING_CLASS)).toBe(false), WAIT);
  expect(shown().blockElement(599)!.classList.contains(PENDING_CLASS)).toBe(true);

  // A jump to a far heading makes its block.
  act(() => shown().reveal!(590));
  expect(shown().blockElement(590)!.tagName).toBe("H2");
  expect(shown().blockElement(590)!.textContent).toBe("Sección 590");

  // Asked for the whole document: exactly the full rendering.
  act(() => completePreviews());
  expect(pending()).toBe(0);
  expect(article.innerHTML.replace(/<div class="plumeta-blocks">|<\/div>/g, "")).toBe(asParsed(renderStaticHtml(DOC)));
}, SLOW_DOM_MS);

it("keeps what is in sight in place while blocks above it are made", async () => {
  const { article, shown } = open(DOC);
  act(() => {
    pane.scrollTop = 42_000;
    pane.dispatchEvent(new Event("scroll"));
  });
  const [first] = [...layout(article)].find(([, box]) => box.top + box.height > pane.scrollTop)!;
  // Blocks above sight are still placeholders.
  expect(pendingAbove(article)).toBeGreaterThan(10);
  const index = Array.from(layout(article).keys()).indexOf(first);
  const top = first.getBoundingClientRect().top;
  // The screens above are made in slices; the first block in sight stays where it was.
  await waitFor(() => expect(shown().blockElement(index - 15)!.classList.contains(PENDING_CLASS)).toBe(false), WAIT);
  await new Promise((resolve) => setTimeout(resolve, 100));
  expect(shown().blockElement(index)).toBe(first);
  expect(first.getBoundingClientRect().top).toBe(top);
}, SLOW_DOM_MS);

it("shows an edit in sight at once, and the full rendering of the new text once complete", () => {
  const { article, view, report } = open(DOC);
  act(() => {
    pane.scrollTop = 40_000;
    pane.dispatchEvent(new Event("scroll"));
  });
  // One edit in sight and one far above it, as a replace-all would make.
  const inSight = [...layout(article)].find(([element, box]) => box.top > pane.scrollTop && element.tagName === "P")![0];
  const number = /Párrafo (\d+) /.exec(inSight.textContent!)![1];
  const edited = DOC.replace(`Párrafo ${number} `, "Párrafo cambiado ").replace("Párrafo 3 ", "Párrafo tres ");
  view.rerender(
    <ShownPreviewContext.Provider value={report}>
      <MarkdownPreview markdown={edited} theme="light" />
    </ShownPreviewContext.Provider>,
  );
  expect(article.textContent).toContain("Párrafo cambiado");
  expect(pendingInSight(article)).toEqual([]);
  act(() => completePreviews());
  expect(article.innerHTML.replace(/<div class="plumeta-blocks">|<\/div>/g, "")).toBe(asParsed(renderStaticHtml(edited)));
}, SLOW_DOM_MS);

it("highlights the code of the few blocks a scroll made in sight", async () => {
  const doc = Array.from({ length: 600 }, (_, i) => (i % 3 === 0 ? "```ts\nconst n" + i + " = " + i + ";\n```" : `Párrafo ${i}.`)).join("\n\n");
  const { article } = open(doc);
  const scrollTo = (top: number) =>
    act(() => {
      pane.scrollTop = top;
      pane.dispatchEvent(new Event("scroll"));
    });
  // Where the made blocks end, with a few placeholders past them in sight:
  // those are measured at once rather than left to the observer.
  const blocks = [...layout(article)];
  const firstPending = blocks.findIndex(([element]) => element.classList.contains(PENDING_CLASS));
  scrollTo(blocks[firstPending]![1].top + 150 - PANE_HEIGHT);
  // The code among the blocks made by the scroll.
  const made = () =>
    [...layout(article).keys()].slice(firstPending, firstPending + 6).filter((element) => element.matches("figure.plumeta-code"));
  expect(made().length).toBeGreaterThan(0);
  await waitFor(() => expect(made().every((figure) => figure.querySelector("pre.shiki") !== null)).toBe(true), WAIT);
}, SLOW_DOM_MS);
