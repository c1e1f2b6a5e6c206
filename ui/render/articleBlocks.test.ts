import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { ArticleBlocks, BLOCK_RUN_CLASS } from "./articleBlocks";
import { propertyBudget, timeoutFor } from "../testing/budget";

// Small runs so that a few dozen blocks exercise forming, cutting, emptying
// and dissolving runs.
const OPTIONS = { runSize: 3, runsFrom: 8, runsBelow: 4 };

let nextKey = 0;
/** A block with a key of its own; some blocks make two elements, some none. */
function block(shape: number): string {
  const key = nextKey++;
  if (shape === 0) return "";
  if (shape === 1) return `<h2 data-k="${key}">T${key}</h2>\n<p data-k="${key}b">after</p>\n`;
  return `<p data-k="${key}">P${key}</p>\n`;
}

/** The article's content as it would be without runs. */
function flattened(article: HTMLElement): string {
  const copy = article.cloneNode(true) as HTMLElement;
  for (const run of Array.from(copy.querySelectorAll(`:scope > .${BLOCK_RUN_CLASS}`))) {
    run.replaceWith(...Array.from(run.childNodes));
  }
  return copy.innerHTML;
}

/** Every keyed element in the article, by key. */
function keyed(article: HTMLElement): Map<string, Element> {
  return new Map(Array.from(article.querySelectorAll("[data-k]"), (el) => [el.getAttribute("data-k")!, el]));
}

const keysOf = (blocks: readonly string[]) => blocks.flatMap((html) => Array.from(html.matchAll(/data-k="([^"]+)"/g), (m) => m[1]!));

/** Checks the article against `next` after an update from `previous`. */
function checkShown(article: HTMLElement, previous: readonly string[], next: readonly string[], before: Map<string, Element>, inserted: readonly ChildNode[]) {
  expect(flattened(article)).toBe(next.join(""));

  const runs = Array.from(article.children).filter((el) => el.classList.contains(BLOCK_RUN_CLASS));
  if (runs.length > 0) {
    // Either every child is a run or none is; no run is empty or overlong.
    expect(article.childNodes.length).toBe(runs.length);
    for (const run of runs) {
      expect(run.childNodes.length).toBeGreaterThan(0);
      expect(run.childElementCount).toBeLessThanOrEqual(2 * OPTIONS.runSize);
    }
  }
  if (next.length >= OPTIONS.runsFrom && article.hasChildNodes()) expect(runs.length).toBeGreaterThan(0);
  if (next.length < OPTIONS.runsBelow) expect(runs).toEqual([]);

  // Blocks unchanged at both ends keep their nodes; the others are new. With
  // as many blocks as before, every block unchanged in its place keeps them.
  let head = 0;
  while (head < Math.min(previous.length, next.length) && previous[head] === next[head]) head++;
  let tail = 0;
  while (tail < Math.min(previous.length, next.length) - head && previous[previous.length - 1 - tail] === next[next.length - 1 - tail]) tail++;
  const inPlace = previous.length === next.length;
  const kept = next.filter((html, i) => (inPlace ? previous[i] === html : i < head || i >= next.length - tail));
  const after = keyed(article);
  for (const key of keysOf(kept)) expect(after.get(key)).toBe(before.get(key));
  const added = keysOf(next.filter((html, i) => (inPlace ? previous[i] !== html : i >= head && i < next.length - tail)));
  const insertedKeys = inserted.flatMap((node) => (node instanceof Element ? [node.getAttribute("data-k")!] : []));
  expect(insertedKeys).toEqual(added);
  for (const key of added) expect(before.has(key)).toBe(false);
}

// [start, deleted, shapes of the inserted blocks]: one splice of the block list.
const splice = fc.tuple(fc.nat(40), fc.nat(12), fc.array(fc.nat(4), { maxLength: 14 }));
// [places, shape]: blocks replaced where they stand, as pending blocks are made.
const inPlace = fc.tuple(fc.array(fc.nat(60), { maxLength: 10 }), fc.nat(4));

const PROPERTY_MS = 15_000;
/** Building and checking some hundred thousand nodes in the test DOM: slow on a busy machine. */
const HEAVY_DOM_MS = 90_000;

describe("ArticleBlocks", () => {
  it("shows exactly the given blocks after any sequence of edits, keeping the nodes of unchanged blocks", () => {
    fc.assert(
      fc.property(fc.array(fc.oneof(splice, inPlace), { minLength: 1, maxLength: 25 }), (edits) => {
        const article = document.createElement("article");
        const blocks = new ArticleBlocks(article, OPTIONS);
        let shown: string[] = [];
        for (const edit of edits) {
          const next = shown.slice();
          if (edit.length === 3) {
            const [start, deleted, shapes] = edit;
            next.splice(Math.min(start, next.length), deleted, ...shapes.map(block));
          } else {
            for (const place of edit[0]) if (place < next.length) next[place] = block(edit[1]);
          }
          const before = keyed(article);
          const inserted = blocks.show(next);
          checkShown(article, shown, next, before, inserted);
          shown = next;
        }
      }),
      propertyBudget(150, PROPERTY_MS),
    );
  }, timeoutFor(PROPERTY_MS));

  it("holds a long document's blocks in runs and a short one's straight under the article", () => {
    const article = document.createElement("article");
    const blocks = new ArticleBlocks(article, OPTIONS);
    const long = Array.from({ length: 10 }, () => block(2));
    blocks.show(long);
    expect(Array.from(article.children, (el) => el.className)).toEqual(Array(4).fill(BLOCK_RUN_CLASS));
    expect(Array.from(article.children, (el) => el.childElementCount)).toEqual([3, 3, 3, 1]);

    // Typing in one block replaces its node inside its run and nothing else.
    const runs = Array.from(article.children);
    const typed = long.slice();
    typed[4] = block(2);
    expect(blocks.show(typed)).toHaveLength(2);
    expect(Array.from(article.children)).toEqual(runs);

    // Back under the lower bound the runs are taken apart, nodes and all.
    const kept = article.querySelector('[data-k]')!;
    const short = typed.slice(0, 3);
    blocks.show(short);
    expect(article.querySelector(`.${BLOCK_RUN_CLASS}`)).toBeNull();
    expect(article.firstElementChild).toBe(kept);
    expect(article.innerHTML).toBe(short.join(""));
  });

  it("takes a paste of more blocks than the list is spliced with, between kept ones", () => {
    const article = document.createElement("article");
    const blocks = new ArticleBlocks(article, OPTIONS);
    const first = Array.from({ length: 10 }, () => block(2));
    blocks.show(first);
    // The list is spliced in place for up to 1024 new blocks and rebuilt above that.
    const pasted = [...first.slice(0, 5), ...Array.from({ length: 1500 }, () => block(2)), ...first.slice(5)];
    const before = keyed(article);
    checkShown(article, first, pasted, before, blocks.show(pasted));
    // The list the next edit starts from holds the pasted blocks too.
    const typed = pasted.slice();
    typed[1200] = block(2);
    const beforeTyping = keyed(article);
    checkShown(article, pasted, typed, beforeTyping, blocks.show(typed));
  }, HEAVY_DOM_MS);

  it("inserts more nodes at once than a call takes arguments", () => {
    const article = document.createElement("article");
    const blocks = new ArticleBlocks(article);
    const many = Array.from({ length: 30 }, () => "<i></i>".repeat(5000));
    expect(blocks.show(many)).toHaveLength(150_000);
    expect(article.getElementsByTagName("i")).toHaveLength(150_000);
  }, HEAVY_DOM_MS);

  it("shows nothing again when the same blocks are given", () => {
    const article = document.createElement("article");
    const blocks = new ArticleBlocks(article, OPTIONS);
    const list = [block(2), block(1)];
    blocks.show(list);
    const nodes = Array.from(article.childNodes);
    expect(blocks.show([...list])).toEqual([]);
    expect(Array.from(article.childNodes)).toEqual(nodes);
  });
});
