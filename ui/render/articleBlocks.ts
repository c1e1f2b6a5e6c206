// The preview article's content, kept in step with a list of rendered blocks.
// Only the blocks an edit changes get new nodes; every other block keeps its
// nodes, with their highlighted code and drawn diagrams.
//
// A long document's blocks are held in runs: plain `div`s of a few dozen
// consecutive blocks each. WebKit lays out every child of a block box whenever
// one of them changes, so with thousands of blocks straight under the article
// a keystroke costs tens of milliseconds of layout; with runs it lays out one
// run and the run list. A run has no box styles of its own, so margins
// collapse through it and the page looks exactly as without runs. Short
// documents keep their blocks straight under the article. Runs far out of
// sight are marked so that their boxes are laid out more cheaply (farRuns.ts).

import { FarRuns } from "./farRuns";

/** Class of a run of blocks inside a long document's article. */
export const BLOCK_RUN_CLASS = "plumeta-blocks";

/** One block as it stands in the article: its HTML and the nodes made from it. */
interface ShownBlock {
  html: string;
  nodes: ChildNode[];
}

export interface ArticleBlocksOptions {
  /** Blocks per run when runs are made. */
  runSize?: number;
  /** From this many blocks on, the blocks are held in runs. */
  runsFrom?: number;
  /** Below this many blocks, runs are taken apart again. */
  runsBelow?: number;
  /**
   * Adjusts freshly parsed blocks before their nodes enter the page (points
   * images at what they name), so nothing loads from the addresses as written.
   */
  prepare?: (parsed: HTMLElement) => void;
}

// Separates blocks parsed together. Rendered content never holds comments:
// raw HTML is disabled and the code placeholders are filled before insertion.
const BLOCK_SEPARATOR = "<!--plumeta:block-->";

/** Parses the blocks' HTML in one pass and imports the nodes of each block. */
function parseBlocks(
  doc: Document,
  blocks: readonly string[],
  prepare: ((parsed: HTMLElement) => void) | undefined,
): ShownBlock[] {
  // The body tag first: a comment or white space before any content would
  // otherwise land outside the body.
  const parsed = new DOMParser().parseFromString("<body>" + blocks.join(BLOCK_SEPARATOR), "text/html");
  prepare?.(parsed.body);
  const out: ShownBlock[] = blocks.map((html) => ({ html, nodes: [] }));
  let index = 0;
  for (const node of Array.from(parsed.body.childNodes)) {
    if (node.nodeType === Node.COMMENT_NODE && (node as Comment).data === "plumeta:block") {
      index++;
      continue;
    }
    out[index]!.nodes.push(doc.importNode(node, true) as ChildNode);
  }
  return out;
}

/** The first node of the blocks from `from` on, if any. */
function firstNode(blocks: readonly ShownBlock[], from: number): ChildNode | null {
  for (let i = from; i < blocks.length; i++) if (blocks[i]!.nodes.length > 0) return blocks[i]!.nodes[0]!;
  return null;
}

/** The last node of the blocks before `to`, if any. */
function lastNode(blocks: readonly ShownBlock[], to: number): ChildNode | null {
  for (let i = to - 1; i >= 0; i--) {
    const nodes = blocks[i]!.nodes;
    if (nodes.length > 0) return nodes[nodes.length - 1]!;
  }
  return null;
}

// Above this many new blocks the list is rebuilt rather than spliced: a call
// takes only so many arguments.
const MAX_SPLICE = 1024;

export class ArticleBlocks {
  private shown: ShownBlock[] = [];
  /** The blocks the last `show` inserted, with their nodes. */
  lastAdded: readonly { readonly html: string; readonly nodes: readonly ChildNode[] }[] = [];
  private inRuns = false;
  private readonly runSize: number;
  private readonly runsFrom: number;
  private readonly runsBelow: number;
  private readonly far: FarRuns;
  private readonly prepare: ((parsed: HTMLElement) => void) | undefined;

  constructor(
    private readonly article: HTMLElement,
    { runSize = 64, runsFrom = 512, runsBelow = 256, prepare }: ArticleBlocksOptions = {},
  ) {
    this.prepare = prepare;
    this.runSize = runSize;
    this.runsFrom = runsFrom;
    this.runsBelow = runsBelow;
    this.far = new FarRuns(article);
  }

  /**
   * Brings the article from the blocks it shows to `next`: the unchanged
   * blocks keep their nodes, the changed ones are replaced. With as many
   * blocks as before (pending blocks made, blocks made pending) each changed
   * stretch is replaced on its own; otherwise the unchanged blocks at both
   * ends are kept and the ones between replaced in one step. Returns the
   * nodes inserted.
   */
  show(next: readonly string[]): ChildNode[] {
    const shown = this.shown;
    const max = Math.min(shown.length, next.length);
    let head = 0;
    while (head < max && shown[head]!.html === next[head]) head++;
    let tail = 0;
    while (tail < max - head && shown[shown.length - 1 - tail]!.html === next[next.length - 1 - tail]) tail++;
    this.lastAdded = [];
    if (head === shown.length && head === next.length) return [];
    // Stretches of changed blocks, [from, to) in both lists.
    const stretches: [number, number][] = [];
    if (shown.length === next.length) {
      for (let i = head; i < next.length - tail; ) {
        if (shown[i]!.html === next[i]) {
          i++;
          continue;
        }
        const from = i;
        while (i < next.length - tail && shown[i]!.html !== next[i]) i++;
        stretches.push([from, i]);
      }
    }
    let inserted: ChildNode[];
    if (stretches.length > 1) {
      // From the last, so that the earlier stretches' places still hold.
      const added: ShownBlock[][] = [];
      const nodes: ChildNode[][] = [];
      for (let s = stretches.length - 1; s >= 0; s--) {
        const [from, to] = stretches[s]!;
        nodes.push(this.replace(from, to - from, next.slice(from, to)));
        added.push(this.lastStretch);
      }
      this.lastAdded = added.reverse().flat();
      inserted = nodes.reverse().flat();
    } else {
      inserted = this.replace(head, shown.length - tail - head, next.slice(head, next.length - tail));
      this.lastAdded = this.lastStretch;
    }
    if (!this.inRuns && next.length >= this.runsFrom) this.formRuns();
    else if (this.inRuns && next.length < this.runsBelow) this.dissolveRuns();
    return inserted;
  }

  private lastStretch: ShownBlock[] = [];

  /** Puts the blocks `added` in place of the `count` shown blocks from `head` on. */
  private replace(head: number, count: number, added: readonly string[]): ChildNode[] {
    const shown = this.shown;
    const removed = shown.slice(head, head + count);
    const emptied = new Set<HTMLElement>();
    for (const block of removed) {
      for (const node of block.nodes) {
        const parent = node.parentElement;
        node.remove();
        if (parent !== null && parent !== this.article && parent.firstChild === null) emptied.add(parent);
      }
    }
    for (const run of emptied) {
      this.far.forget(run);
      run.remove();
    }

    const fresh = added.length > 0 ? parseBlocks(this.article.ownerDocument, added, this.prepare) : [];
    this.lastStretch = fresh;
    const inserted = fresh.flatMap((block) => block.nodes);
    const fragment = this.article.ownerDocument.createDocumentFragment();
    // One by one: a long document has more nodes than a call takes arguments.
    for (const node of inserted) fragment.appendChild(node);
    const anchor = firstNode(shown, head + count);
    if (!this.inRuns) {
      this.article.insertBefore(fragment, anchor);
    } else if (inserted.length > 0) {
      // New blocks join the run of their neighbours; a run grown too long
      // (a paste, a fence closed) is cut into runs of the usual size.
      let run = (anchor ?? lastNode(shown, head))?.parentElement ?? null;
      if (run === null) {
        run = this.makeRun();
        this.article.append(run);
      }
      run.insertBefore(fragment, anchor);
      if (run.childElementCount > 2 * this.runSize) this.cutRun(run);
      else this.far.watch(run);
    }
    // Thousands of blocks: change the list in place rather than copy it.
    if (fresh.length <= MAX_SPLICE) shown.splice(head, count, ...fresh);
    else this.shown = shown.slice(0, head).concat(fresh, shown.slice(head + count));
    return inserted;
  }

  /** The first element of the block at `index` as shown, or null when it has none. */
  elementOf(index: number): Element | null {
    for (const node of this.shown[index]?.nodes ?? []) {
      if (node.nodeType === Node.ELEMENT_NODE) return node as Element;
    }
    return null;
  }

  /** How many blocks the article shows. */
  get length(): number {
    return this.shown.length;
  }

  /**
   * The first and last shown blocks that reach into [top, bottom) (client
   * coordinates); [0, -1] when none does.
   */
  inSight(top: number, bottom: number): [number, number] {
    const shown = this.shown;
    const edge = (i: number, which: "top" | "bottom"): number | null =>
      this.elementOf(i)?.getBoundingClientRect()[which] ?? null;
    // Blocks with elements only; a block of bare text is passed over.
    const firstEnding = (limit: number, which: "top" | "bottom"): number => {
      let lo = 0;
      let hi = shown.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        let at = mid;
        let value = edge(at, which);
        while (value === null && at + 1 < hi) value = edge(++at, which);
        if (value === null || value > limit) hi = mid;
        else lo = at + 1;
      }
      return lo;
    };
    const first = firstEnding(top, "bottom");
    const last = firstEnding(bottom, "top") - 1;
    return last < first ? [0, -1] : [first, last];
  }

  /**
   * Brings near the far runs whose boxes no longer all fit: every run, or
   * only those holding `changed` (elements whose content changed).
   */
  recheckFarRuns(changed?: readonly Element[]): void {
    if (changed === undefined) return this.far.recheck();
    const runs = new Set<HTMLElement>();
    for (const element of changed) {
      const run = element.parentElement?.closest<HTMLElement>(`.${BLOCK_RUN_CLASS}`);
      if (run) runs.add(run);
    }
    this.far.recheck(runs);
  }

  /** Stops watching where the runs stand; the article keeps its content. */
  disconnect(): void {
    this.far.disconnect();
  }

  private makeRun(): HTMLElement {
    const run = this.article.ownerDocument.createElement("div");
    run.className = BLOCK_RUN_CLASS;
    this.far.watch(run);
    return run;
  }

  /** Moves `nodes` into new runs of `runSize` elements each, inserted before `before`. */
  private fillRuns(nodes: readonly ChildNode[], before: ChildNode | null): void {
    let run: HTMLElement | null = null;
    let count = 0;
    for (const node of nodes) {
      if (run === null || (node.nodeType === Node.ELEMENT_NODE && count === this.runSize)) {
        run = this.makeRun();
        this.article.insertBefore(run, before);
        count = 0;
      }
      if (node.nodeType === Node.ELEMENT_NODE) count++;
      run.append(node);
    }
  }

  private cutRun(run: HTMLElement): void {
    this.fillRuns(Array.from(run.childNodes), run.nextSibling);
    this.far.forget(run);
    run.remove();
  }

  private formRuns(): void {
    this.fillRuns(Array.from(this.article.childNodes), null);
    this.inRuns = true;
  }

  private dissolveRuns(): void {
    for (const run of Array.from(this.article.children)) {
      this.far.forget(run as HTMLElement);
      run.replaceWith(...Array.from(run.childNodes));
    }
    this.inRuns = false;
  }
}
