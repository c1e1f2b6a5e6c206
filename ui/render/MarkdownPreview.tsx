import { useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { renderDiagrams } from "./diagrams";
import { DIAGRAM_SELECTOR, diagramDone } from "./diagramState";
import { highlightRenderResult, type ResolvedTheme } from "./highlight";
import { ArticleBlocks } from "./articleBlocks";
import type { BlockLines, BlockRendering, RenderedBlock } from "./incremental";
import { useSharedRenderer } from "./sharedRenderers";
import { ShownPreviewContext } from "./shownPreview";
import type { FrontMatterDisplay } from "./extensions";
import { ShownExtras } from "./extensions/shown";
import { hasPendingMath, typesetFormulas } from "./extensions/math";
import { scrollParent } from "./farRuns";
import { NearWatch } from "./nearness";
import { SliceJob, viewportOrder } from "./slices";
import { followLink, type LinkActions } from "./links/followLinks";
import { takePendingAnchor } from "./links/pendingAnchor";
import { scrollToAnchor } from "./extensions/headingAnchors";
import { PreviewImages } from "./links/previewImages";
import "./readable.css";
import "./extensions/extensions.css";

export interface MarkdownPreviewProps {
  markdown: string;
  theme?: ResolvedTheme;
  className?: string;
  fontSize?: number;
  /** How the document's front matter shows: as a table (the default) or not at all. */
  frontMatter?: FrontMatterDisplay;
  /** The document shown: its previews and outline share one renderer. */
  docId?: string;
  /** The document's path, which its images and links start from ("untitled://…" without a file). */
  docPath?: string | null;
  /** The workspace root: where an untitled document's images and links start from. */
  workspaceRoot?: string | null;
  /** Whether images from the web load (the default). */
  remoteImages?: boolean;
  /** What a click on a link to another note or file does. */
  links?: LinkActions;
}

/** Highlighted HTML of code-bearing blocks, by their static HTML, in one theme. */
interface Highlights {
  theme: ResolvedTheme;
  byStatic: ReadonlyMap<string, string>;
}

// When a document first shows, the blocks up to about this much HTML are
// inserted at once, enough for the first screen; the rest follows in slices of
// about `SLICE_CHARS` each, from the top down.
const FIRST_CHARS = 48 * 1024;
// A document whose far blocks wait as placeholders makes about this much at once.
const FIRST_MADE_CHARS = 16 * 1024;
const SLICE_CHARS = 16 * 1024;
// Code blocks highlighted per pass; the next pass follows after a frame.
const HIGHLIGHT_BATCH = 8;
// Up to this many new blocks, whether they are near is asked of the layout at
// once (an edit), rather than told later by the observer (an open, a paste).
const MEASURED_AT_ONCE = 8;

// A document of this many blocks shows the blocks far from sight as
// placeholders of about their height: making every block's nodes on open
// costs seconds and memory for pages nobody may read. Blocks are made when
// they come within `NEAR_SCREENS` screens of sight, those in sight before the
// page paints, the others in slices outwards from them.
const PENDING_FROM = 512;
const NEAR_SCREENS = 2;
const MADE_PER_TASK = 12;
/** Class of a far block's placeholder. */
export const PENDING_CLASS = "plumeta-pending";

/** About how tall a block shows, in pixels at the default size, from its HTML and its source lines. */
function estimatedHeight(html: string, lines: number): number {
  if (/^<h[1-6][ >]/.test(html)) return 56;
  if (html.includes("data-plumeta-diagram")) return 320;
  if (html.startsWith("<pre") || html.startsWith('<div class="plumeta-pre')) return 40 + 22 * lines;
  if (html.includes("<table")) return 24 + 38 * Math.max(1, lines - 1);
  // Prose wraps at about 90 characters of markup.
  return 18 + 27 * Math.max(lines, Math.ceil(html.length / 90));
}

const placeholders = new WeakMap<RenderedBlock, string>();
/** The placeholder shown for a block not made yet. */
function placeholderOf(block: RenderedBlock, lines: BlockLines, index: number): string {
  let html = placeholders.get(block);
  if (html === undefined) {
    const height = estimatedHeight(block.html, Math.max(1, lines.end(index) - lines.start(index)));
    html = `<div class="${PENDING_CLASS}" style="height:${height}px"></div>`;
    placeholders.set(block, html);
  }
  return html;
}

/** The numbers from `first` to `last`. */
function* range(first: number, last: number): Generator<number> {
  for (let index = first; index <= last; index++) yield index;
}

/** Adds the diagram figures among or inside `nodes` to `into`. */
function collectFigures(nodes: readonly ChildNode[], into: Set<Element>): void {
  for (const node of nodes) {
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    const element = node as Element;
    if (element.matches(DIAGRAM_SELECTOR)) into.add(element);
    for (const figure of element.querySelectorAll(DIAGRAM_SELECTOR)) into.add(figure);
  }
}

// Every live preview's way to show its whole document at once.
const livePreviews = new Set<() => void>();

/**
 * Makes every live preview show its whole document now: the blocks still to
 * be inserted are inserted, every formula is typeset (shown from the
 * preview's next render on), and every code block and diagram counts as
 * near, so highlighting and drawing go on for all of them. For whatever
 * reads the preview's page as a whole (searching it).
 */
export function completePreviews(): void {
  for (const complete of livePreviews) complete();
}

/**
 * Whether an element is in sight or within `screens` screens of it, asked of
 * the layout now; null when the article is not in a scrolling pane.
 */
function nearNow(article: HTMLElement, screens = 1): ((element: Element) => boolean) | null {
  if (typeof IntersectionObserver === "undefined") return null;
  const pane = scrollParent(article);
  if (pane === null) return null;
  const box = pane.getBoundingClientRect();
  const margin = screens * box.height;
  return (element) => {
    const rect = element.getBoundingClientRect();
    return rect.bottom >= box.top - margin && rect.top <= box.bottom + margin;
  };
}

/**
 * Live rendering of one document: a complete plain rendering before every
 * paint, then highlighted code and drawn diagrams as they become ready. Only
 * the blocks an edit changes are rendered and inserted again; the others keep
 * their nodes, with their highlighted code and drawn diagrams.
 */
export function MarkdownPreview({
  markdown,
  theme = "dark",
  className,
  fontSize,
  frontMatter = "table",
  docId,
  docPath = null,
  workspaceRoot = null,
  remoteImages = true,
  links,
}: MarkdownPreviewProps) {
  const articleRef = useRef<HTMLElement>(null);
  const renderer = useSharedRenderer(docId, frontMatter);
  const rendering = useMemo(() => renderer.update(markdown), [renderer, markdown]);
  const [highlights, setHighlights] = useState<Highlights | null>(null);
  // Bumped when code blocks or diagrams come near the visible part of the pane.
  const [nearCount, setNearCount] = useState(0);
  const bumpNear = useCallback(() => setNearCount((count) => count + 1), []);
  // Blocks (by static HTML) whose formulas show typeset, and a count bumped
  // when more do. A block's formulas stay pending, as their source, until
  // the block comes near; typesetting them all up front takes seconds in a
  // document with hundreds.
  const typesetRef = useRef(new Set<string>());
  const [typesetCount, setTypesetCount] = useState(0);
  const bumpTypeset = useCallback(() => setTypesetCount((count) => count + 1), []);
  const mathBlocksRef = useRef(new WeakMap<RenderedBlock, boolean>());

  // What each block shows: its highlighted form when one is ready for this
  // theme, otherwise its plain rendering, with its formulas typeset once it
  // came near. Blocks with code or formulas are known by their static HTML
  // whichever form they show.
  const { shownHtml, keyOf } = useMemo(() => {
    const ready = highlights !== null && highlights.theme === theme ? highlights.byStatic : null;
    const typeset = typesetRef.current;
    const mathBlocks = mathBlocksRef.current;
    const blocks = rendering.blocks;
    // The few blocks an edit changed are where the user is: their formulas
    // are typeset at once rather than shown pending for a moment.
    const change = rendering.change;
    const edited = change !== null && change.end - change.from <= MEASURED_AT_ONCE ? change : null;
    // Edits leave keys of blocks that are gone.
    if (typeset.size > blocks.length + 64) {
      const current = new Set(blocks.map((block) => block.html));
      for (const key of typeset) if (!current.has(key)) typeset.delete(key);
    }
    const keys = new Map<string, string>();
    const shown = blocks.map((block, index) => {
      let math = mathBlocks.get(block);
      if (math === undefined) {
        math = hasPendingMath(block.html);
        mathBlocks.set(block, math);
      }
      if (block.fences.length === 0 && !math) return block.html;
      let html = block.fences.length === 0 ? block.html : (ready?.get(block.html) ?? block.html);
      if (math) {
        if (edited !== null && index >= edited.from && index < edited.end) typeset.add(block.html);
        if (typeset.has(block.html)) html = typesetFormulas(html);
      }
      keys.set(html, block.html);
      return html;
    });
    return { shownHtml: shown, keyOf: keys };
    // `typesetCount` tells of new blocks in `typesetRef`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [rendering, highlights, theme, typesetCount]);

  const blocksRef = useRef<ArticleBlocks | null>(null);
  const extrasRef = useRef(new ShownExtras());
  const nearWatchRef = useRef<NearWatch | null>(null);
  // Code blocks (by static HTML) and diagram figures that came near; only
  // those are highlighted and drawn.
  const nearCodeRef = useRef(new Set<string>());
  const nearFiguresRef = useRef(new Set<Element>());
  const imagesRef = useRef<PreviewImages | null>(null);
  // Images follow the document's place and the remote-images preference,
  // those already shown included; set before new blocks are shown.
  useLayoutEffect(() => {
    const article = articleRef.current;
    if (!article) return;
    imagesRef.current ??= new PreviewImages();
    imagesRef.current.attach(article);
    imagesRef.current.place({ docPath, root: workspaceRoot, remoteImages });
  }, [docPath, workspaceRoot, remoteImages]);
  useEffect(
    () => () => {
      imagesRef.current?.dispose();
      imagesRef.current = null;
    },
    [],
  );
  // Diagram figures that may still need drawing: those inserted since the
  // last run, and those a run left unfinished.
  const waitingFiguresRef = useRef(new Set<Element>());
  const reportShown = useContext(ShownPreviewContext);
  // Before the report below, so that a new listener hears of this preview
  // after the old one has heard it go.
  useLayoutEffect(() => (reportShown === null ? undefined : () => reportShown(null)), [reportShown]);
  // How many blocks, from the top, the article shows while a big document is
  // still being inserted; Infinity once it shows them all.
  const limitRef = useRef(Infinity);
  const insertingRef = useRef<SliceJob | null>(null);

  // Far blocks: the blocks made (by static HTML), whether all are, how many
  // the article shows as placeholders, and the job making those near.
  const madeRef = useRef(new Set<string>());
  const allMadeRef = useRef(false);
  const pendingRef = useRef(0);
  const nearJobRef = useRef<{ job: SliceJob; first: number; last: number } | null>(null);
  const currentRef = useRef<{ shown: readonly string[]; keys: ReadonlyMap<string, string>; rendering: BlockRendering } | null>(null);

  // Blocks (by static HTML) that came near with their formulas pending, and
  // the jobs typesetting them in slices, so that scrolling into a page of
  // formulas never holds the main thread for long.
  const nearMathRef = useRef<string[]>([]);
  const mathJobsRef = useRef(new Set<SliceJob>());
  const typesetLater = (key: string) => {
    const queue = nearMathRef.current;
    queue.push(key);
    // The observer reports every block that came near in one call.
    if (queue.length > 1) return;
    queueMicrotask(() => {
      const keys = queue.splice(0);
      if (keys.length === 0) return;
      const typeset = typesetRef.current;
      const job = new SliceJob(
        keys.map((key) => () => {
          if (typeset.has(key)) return;
          // Typesets into the formulas' cache; the next render shows them.
          typesetFormulas(key);
          typeset.add(key);
          bumpTypeset();
        }),
      );
      mathJobsRef.current.add(job);
      void job.done.then(() => mathJobsRef.current.delete(job));
    });
  };
  /** Typesets at once the formulas that came near and wait for a slice. */
  const typesetWaiting = () => {
    for (const job of mathJobsRef.current) job.finish();
    const typeset = typesetRef.current;
    for (const key of nearMathRef.current.splice(0)) typeset.add(key);
    bumpTypeset();
  };

  /** Shows the first `count` blocks of `shown` and watches what they bring. */
  const showBlocks = (shown: readonly string[], keys: ReadonlyMap<string, string>, count: number) => {
    const article = articleRef.current!;
    const blocks = (blocksRef.current ??= new ArticleBlocks(article, {
      prepare: (parsed) => imagesRef.current?.prepare(parsed),
    }));
    const watch = (nearWatchRef.current ??= new NearWatch(article));
    const inserted = blocks.show(count >= shown.length ? shown : shown.slice(0, count));
    const added = blocks.lastAdded;
    const nearCode = nearCodeRef.current;
    const nearFigures = nearFiguresRef.current;
    // Asked of the layout only when a new block has code or a diagram: a
    // keystroke in prose then forces no layout before the frame's own.
    let near: ((element: Element) => boolean) | null | undefined = added.length <= MEASURED_AT_ONCE ? undefined : null;
    const isNear = (element: Element) => (near === undefined ? (near = nearNow(article)) : near)?.(element) ?? false;
    const figures = new Set<Element>();
    collectFigures(inserted, figures);
    for (const figure of figures) {
      waitingFiguresRef.current.add(figure);
      if (isNear(figure) || watch.watch(figure, () => (nearFigures.add(figure), bumpNear()))) nearFigures.add(figure);
    }
    for (const block of added) {
      const key = keys.get(block.html);
      if (key === undefined || nearCode.has(key)) continue;
      for (const node of block.nodes) {
        if (node.nodeType !== Node.ELEMENT_NODE) continue;
        const element = node as Element;
        if (isNear(element) || watch.watch(element, () => (nearCode.add(key), bumpNear()))) nearCode.add(key);
      }
    }
    // Formulas in sight are typeset before the page paints; the others when
    // they come near. Up to a few new blocks (an edit) count as near within
    // a screen of sight, as code does.
    const typeset = typesetRef.current;
    let inSight: ((element: Element) => boolean) | null | undefined;
    let typesetNow = false;
    for (const block of added) {
      const key = keys.get(block.html);
      if (key === undefined || typeset.has(key) || !hasPendingMath(block.html)) continue;
      inSight ??= nearNow(article, added.length <= MEASURED_AT_ONCE ? 1 : 0);
      for (const node of block.nodes) {
        if (node.nodeType !== Node.ELEMENT_NODE) continue;
        const element = node as Element;
        if (inSight?.(element) || watch.watch(element, () => typesetLater(key))) {
          typeset.add(key);
          typesetNow = true;
          break;
        }
      }
    }
    if (typesetNow) bumpTypeset();
    if (added.length > 0) watch.sweep();
    extrasRef.current.update(article, added);
    // While a big document is still going in, the blocks past the inserted
    // ones have no element yet; a far block's element is its placeholder.
    reportShown?.({ rendering, article, blockElement: (index) => blocks.elementOf(index), reveal });
    // A place in a far block is reached once every block is made.
    takePendingAnchor(docPath, (id) => scrollToAnchor(article, id) || (pendingRef.current > 0 && (makeAll(), scrollToAnchor(article, id))));
  };

  /** The pane the article scrolls in, when it is laid out. */
  const laidOutPane = (): Element | null => {
    const article = articleRef.current;
    const pane = article === null ? null : scrollParent(article);
    return pane !== null && pane.clientHeight > 0 ? pane : null;
  };

  // Whether the pane was seen laid out: asked once, so that a keystroke
  // forces no layout before the frame's own.
  const laidOutRef = useRef(false);
  /** `shown` with the blocks not made yet as placeholders; counts them. */
  const withPending = (shown: readonly string[], rendering: BlockRendering): readonly string[] => {
    const blocks = rendering.blocks;
    if (blocks.length >= PENDING_FROM && !laidOutRef.current) laidOutRef.current = laidOutPane() !== null;
    if (allMadeRef.current || blocks.length < PENDING_FROM || !laidOutRef.current) {
      pendingRef.current = 0;
      return shown;
    }
    const made = madeRef.current;
    let pending = 0;
    const list = shown.map((html, index) => {
      const block = blocks[index]!;
      if (made.has(block.html)) return html;
      pending++;
      return placeholderOf(block, rendering.lines, index);
    });
    pendingRef.current = pending;
    return list;
  };

  /**
   * Makes the blocks at `indices` (of the current rendering), keeping in
   * place the first block in sight when `keepPlace`. Returns whether any was
   * pending.
   */
  const makeBlocks = (indices: Iterable<number>, keepPlace: boolean): boolean => {
    const current = currentRef.current;
    const blocks = blocksRef.current;
    if (current === null || blocks === null) return false;
    const made = madeRef.current;
    let any = false;
    for (const index of indices) {
      const block = current.rendering.blocks[index];
      if (block !== undefined && !made.has(block.html)) {
        made.add(block.html);
        any = true;
      }
    }
    if (!any) return false;
    const pane = keepPlace ? laidOutPane() : null;
    let anchor = -1;
    let before = 0;
    if (pane !== null) {
      const box = pane.getBoundingClientRect();
      anchor = blocks.inSight(box.top, box.bottom)[0];
      before = blocks.elementOf(anchor)?.getBoundingClientRect().top ?? 0;
    }
    showBlocks(withPending(current.shown, current.rendering), current.keys, Infinity);
    // Outside a render (a scroll, a slice): code and diagrams found near now
    // are highlighted and drawn by the effects a new count runs.
    bumpNear();
    // WebKit keeps no scroll anchor: blocks made above sight, taller or
    // shorter than their placeholders, would move what the user reads.
    if (pane !== null) {
      const after = blocks.elementOf(anchor)?.getBoundingClientRect().top;
      if (after !== undefined && Math.abs(after - before) >= 0.5) pane.scrollTop += after - before;
    }
    return true;
  };

  /** Makes every block now. */
  const makeAll = () => {
    nearJobRef.current?.job.cancel();
    nearJobRef.current = null;
    if (allMadeRef.current) return;
    allMadeRef.current = true;
    const current = currentRef.current;
    if (current !== null && pendingRef.current > 0) showBlocks(current.shown, current.keys, Infinity);
  };

  /**
   * Makes the blocks in sight now and, unless a job is already at it, those
   * within a few screens in slices, outwards from sight.
   */
  const makeNear = (restart: boolean) => {
    const blocks = blocksRef.current;
    const pane = laidOutPane();
    if (pendingRef.current === 0 || blocks === null || pane === null) return;
    const box = pane.getBoundingClientRect();
    // Made blocks may be shorter than their placeholders and bring more into sight.
    let sight = blocks.inSight(box.top, box.bottom);
    for (let round = 0; round < 8 && sight[0] <= sight[1]; round++) {
      if (!makeBlocks(range(sight[0], sight[1]), false)) break;
      sight = blocks.inSight(box.top, box.bottom);
    }
    const running = nearJobRef.current;
    if (!restart && running !== null && running.job.pending && running.first <= sight[0] && sight[1] <= running.last) return;
    running?.job.cancel();
    nearJobRef.current = null;
    if (pendingRef.current === 0) return;
    const margin = NEAR_SCREENS * box.height;
    const [first, last] = blocks.inSight(box.top - margin, box.bottom + margin);
    if (last < first) return;
    const order: number[] = [];
    for (let below = sight[1] + 1, above = Math.min(sight[0], last + 1) - 1; below <= last || above >= first; ) {
      if (below <= last) order.push(below++);
      if (above >= first) order.push(above--);
    }
    const tasks: (() => void)[] = [];
    for (let at = 0; at < order.length; at += MADE_PER_TASK) {
      const indices = order.slice(at, at + MADE_PER_TASK);
      tasks.push(() => void makeBlocks(indices, true));
    }
    nearJobRef.current = { job: new SliceJob(tasks), first, last };
  };

  /** Makes a block and those around it at once, so that a jump there lands on what it shows. */
  const reveal = (block: number) => {
    if (pendingRef.current > 0) makeBlocks(range(Math.max(0, block - 4), block + 40), false);
  };

  useLayoutEffect(() => {
    const article = articleRef.current;
    if (!article) return;
    currentRef.current = { shown: shownHtml, keys: keyOf, rendering };
    const blocks = rendering.blocks;
    const made = madeRef.current;
    const opening = (blocksRef.current?.length ?? 0) === 0;
    // The first screen of a document that opens is made at once; so are the
    // few blocks an edit changed, where the user is.
    if (opening) {
      for (let index = 0, chars = 0; index < blocks.length && chars < FIRST_MADE_CHARS; index++) {
        made.add(blocks[index]!.html);
        chars += shownHtml[index]!.length;
      }
    }
    const change = rendering.change;
    if (change !== null && change.end - change.from <= MEASURED_AT_ONCE) {
      for (let index = change.from; index < change.end; index++) made.add(blocks[index]!.html);
    }
    // Edits leave keys of blocks that are gone.
    if (made.size > 2 * blocks.length + 64) {
      const current = new Set(blocks.map((block) => block.html));
      for (const key of made) if (!current.has(key)) made.delete(key);
    }
    const list = withPending(shownHtml, rendering);
    // A document showing for the first time (an open, a paste into an empty
    // one) shows its first screen now and the rest in slices, unless its far
    // blocks wait as placeholders.
    if (opening) {
      let count = 0;
      for (let chars = 0; count < list.length && chars < FIRST_CHARS; count++) chars += list[count]!.length;
      limitRef.current = count >= list.length || pendingRef.current > 0 ? Infinity : count;
    }
    showBlocks(list, keyOf, limitRef.current);
    // A small edit's blocks are made; what it moves into sight is made when
    // the article's new size is reported, before paint.
    if (opening || change === null || change.end - change.from > MEASURED_AT_ONCE) makeNear(true);
    // `shownHtml` changes with every new rendering.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shownHtml, reportShown]);

  // The rest of a big document, in slices between frames; a new text or
  // theme starts again from where the article stands.
  useEffect(() => {
    if (limitRef.current >= shownHtml.length) {
      limitRef.current = Infinity;
      return;
    }
    const tasks: (() => void)[] = [];
    for (let at = limitRef.current; at < shownHtml.length; ) {
      let end = at;
      for (let chars = 0; end < shownHtml.length && chars < SLICE_CHARS; end++) chars += shownHtml[end]!.length;
      const count = end >= shownHtml.length ? Infinity : end;
      tasks.push(() => {
        limitRef.current = count;
        showBlocks(shownHtml, keyOf, count);
      });
      at = end;
    }
    const job = new SliceJob(tasks);
    insertingRef.current = job;
    return () => job.cancel();
  }, [shownHtml]);

  useEffect(() => {
    const complete = () => {
      makeAll();
      insertingRef.current?.finish();
      nearWatchRef.current?.all();
      typesetWaiting();
    };
    livePreviews.add(complete);
    return () => void livePreviews.delete(complete);
  }, []);
  // Scrolling, a taller pane, or an edit that moves blocks brings far blocks near.
  useEffect(() => {
    const article = articleRef.current;
    const pane = article === null ? null : scrollParent(article);
    if (pane === null) return;
    const onScroll = () => makeNear(false);
    pane.addEventListener("scroll", onScroll, { passive: true });
    const resizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(onScroll);
    resizes?.observe(pane);
    if (article !== null) resizes?.observe(article);
    return () => {
      pane.removeEventListener("scroll", onScroll);
      resizes?.disconnect();
      nearJobRef.current?.job.cancel();
    };
    // The handlers read only refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useEffect(
    () => () => {
      blocksRef.current?.disconnect();
      nearWatchRef.current?.disconnect();
      for (const job of mathJobsRef.current) job.cancel();
    },
    [],
  );
  // Another font size or face may make a box overflow.
  useEffect(() => blocksRef.current?.recheckFarRuns(), [fontSize, className]);

  useEffect(() => {
    const ready = highlights !== null && highlights.theme === theme ? highlights.byStatic : null;
    const near = nearCodeRef.current;
    const blocks = rendering.blocks;
    const needs = (block: RenderedBlock) =>
      block.fences.length > 0 && near.has(block.html) && !(ready?.has(block.html) ?? false);
    let pending: RenderedBlock[] = blocks.filter(needs);
    // Edits leave keys of blocks that are gone.
    if (near.size > 2 * pending.length + 64) {
      const current = new Set(blocks.map((block) => block.html));
      for (const key of near) if (!current.has(key)) near.delete(key);
    }
    if (pending.length === 0) return;
    if (pending.length > HIGHLIGHT_BATCH) {
      // The blocks in sight first, then outwards from them.
      const pane = articleRef.current ? scrollParent(articleRef.current) : null;
      const box = pane?.getBoundingClientRect();
      const [first, last] = box && blocksRef.current ? blocksRef.current.inSight(box.top, box.bottom) : [0, -1];
      pending = [];
      for (const index of viewportOrder(blocks.length, first, last)) {
        if (needs(blocks[index]!)) pending.push(blocks[index]!);
        if (pending.length === HIGHLIGHT_BATCH) break;
      }
    }
    let current = true;
    Promise.all(
      pending.map((block) =>
        highlightRenderResult({ html: block.raw, fences: [...block.fences] }, theme).then(
          (html): [string, string] => [block.html, html],
          // A failure leaves the block plain; it is not tried again until
          // it changes.
          (): [string, string] => [block.html, block.html],
        ),
      ),
    ).then((results) => {
      // A result for an older text or theme is dropped.
      if (!current) return;
      setHighlights((previous) => {
        const byStatic = new Map<string, string>();
        const known = previous !== null && previous.theme === theme ? previous.byStatic : null;
        const found = new Map(results);
        // Keep only what the current blocks can use.
        for (const block of rendering.blocks) {
          if (block.fences.length === 0) continue;
          const html = found.get(block.html) ?? known?.get(block.html);
          if (html !== undefined) byStatic.set(block.html, html);
        }
        return { theme, byStatic };
      });
    });
    return () => {
      current = false;
    };
  }, [rendering, highlights, theme, nearCount]);

  // Only new figures and unfinished ones are looked at after an edit, so a
  // keystroke in a long document does not search the whole article; a new
  // theme redraws every figure. Figures are drawn once they come near; those
  // a run is drawing are left to it when more come near.
  const figureThemeRef = useRef<ResolvedTheme | null>(null);
  const diagramRunRef = useRef<{ signal: AbortSignal; drawing: Set<Element> } | null>(null);
  useEffect(() => {
    const run = new AbortController();
    diagramRunRef.current = { signal: run.signal, drawing: new Set() };
    return () => run.abort();
  }, [shownHtml, theme]);
  useEffect(() => {
    const article = articleRef.current;
    const run = diagramRunRef.current;
    if (!article || !run) return;
    const waiting = waitingFiguresRef.current;
    const near = nearFiguresRef.current;
    if (figureThemeRef.current !== theme) {
      figureThemeRef.current = theme;
      for (const figure of article.querySelectorAll(DIAGRAM_SELECTOR)) waiting.add(figure);
    }
    for (const figure of near) if (!figure.isConnected) near.delete(figure);
    const figures: Element[] = [];
    for (const figure of waiting) {
      if (!figure.isConnected || diagramDone(figure, theme)) waiting.delete(figure);
      else if (near.has(figure) && !run.drawing.has(figure)) figures.push(figure);
    }
    for (const figure of figures) run.drawing.add(figure);
    renderDiagrams(article, { theme, signal: run.signal, figures }).then(
      // A drawing, or a failed one's source, may not fit its box.
      () => {
        for (const figure of figures) run.drawing.delete(figure);
        if (!run.signal.aborted && figures.length > 0) blocksRef.current?.recheckFarRuns(figures);
      },
      () => undefined,
    );
  }, [shownHtml, theme, nearCount]);

  const style: CSSProperties | undefined = fontSize !== undefined ? { fontSize: `${fontSize}px` } : undefined;
  return (
    <article
      ref={articleRef}
      className={className ? `plumeta-readable ${className}` : "plumeta-readable"}
      style={style}
      onClick={(event) => {
        if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
        const article = articleRef.current;
        // A link to a place in the document may lead to a far block.
        if (pendingRef.current > 0 && (event.target as Element | null)?.closest?.('a[href*="#"]')) makeAll();
        if (article && followLink(article, event.target, { docPath, root: workspaceRoot }, links)) {
          event.preventDefault();
        }
      }}
    />
  );
}
