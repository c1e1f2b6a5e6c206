import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { renderDiagrams } from "./diagrams";
import { DIAGRAM_SELECTOR, diagramDone } from "./diagramState";
import { highlightRenderResult, type ResolvedTheme } from "./highlight";
import { ArticleBlocks } from "./articleBlocks";
import type { RenderedBlock } from "./incremental";
import { useSharedRenderer } from "./sharedRenderers";
import { ShownPreviewContext } from "./shownPreview";
import type { FrontMatterDisplay } from "./extensions";
import { followFragmentLink } from "./extensions/headingAnchors";
import { ShownExtras } from "./extensions/shown";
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
}

/** Highlighted HTML of code-bearing blocks, by their static HTML, in one theme. */
interface Highlights {
  theme: ResolvedTheme;
  byStatic: ReadonlyMap<string, string>;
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
}: MarkdownPreviewProps) {
  const articleRef = useRef<HTMLElement>(null);
  const renderer = useSharedRenderer(docId, frontMatter);
  const rendering = useMemo(() => renderer.update(markdown), [renderer, markdown]);
  const [highlights, setHighlights] = useState<Highlights | null>(null);

  // What each block shows: its highlighted form when one is ready for this
  // theme, otherwise its plain rendering.
  const shownHtml = useMemo(() => {
    const ready = highlights !== null && highlights.theme === theme ? highlights.byStatic : null;
    return rendering.blocks.map((block) =>
      ready !== null && block.fences.length > 0 ? (ready.get(block.html) ?? block.html) : block.html,
    );
  }, [rendering, highlights, theme]);

  const blocksRef = useRef<ArticleBlocks | null>(null);
  const extrasRef = useRef(new ShownExtras());
  // Diagram figures that may still need drawing: those inserted since the
  // last run, and those a run left unfinished.
  const waitingFiguresRef = useRef(new Set<Element>());
  const reportShown = useContext(ShownPreviewContext);
  // Before the report below, so that a new listener hears of this preview
  // after the old one has heard it go.
  useLayoutEffect(() => (reportShown === null ? undefined : () => reportShown(null)), [reportShown]);
  useLayoutEffect(() => {
    const article = articleRef.current;
    if (!article) return;
    const blocks = (blocksRef.current ??= new ArticleBlocks(article));
    collectFigures(blocks.show(shownHtml), waitingFiguresRef.current);
    extrasRef.current.update(article, rendering.blocks);
    reportShown?.({ rendering, article, blockElement: (index) => blocks.elementOf(index) });
    // `shownHtml` changes with every new rendering.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shownHtml, reportShown]);
  useEffect(() => () => blocksRef.current?.disconnect(), []);
  // Another font size or face may make a box overflow.
  useEffect(() => blocksRef.current?.recheckFarRuns(), [fontSize, className]);

  useEffect(() => {
    const ready = highlights !== null && highlights.theme === theme ? highlights.byStatic : null;
    const pending: RenderedBlock[] = rendering.blocks.filter(
      (block) => block.fences.length > 0 && !(ready?.has(block.html) ?? false),
    );
    if (pending.length === 0) return;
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
  }, [rendering, highlights, theme]);

  // Only new figures and unfinished ones are looked at after an edit, so a
  // keystroke in a long document does not search the whole article; a new
  // theme redraws every figure.
  const figureThemeRef = useRef<ResolvedTheme | null>(null);
  useEffect(() => {
    const article = articleRef.current;
    if (!article) return;
    const waiting = waitingFiguresRef.current;
    if (figureThemeRef.current !== theme) {
      figureThemeRef.current = theme;
      for (const figure of article.querySelectorAll(DIAGRAM_SELECTOR)) waiting.add(figure);
    }
    for (const figure of waiting) {
      if (!figure.isConnected || diagramDone(figure, theme)) waiting.delete(figure);
    }
    const run = new AbortController();
    const figures = [...waiting];
    renderDiagrams(article, { theme, signal: run.signal, figures }).then(
      // A drawing, or a failed one's source, may not fit its box.
      () => {
        if (!run.signal.aborted && figures.length > 0) blocksRef.current?.recheckFarRuns(figures);
      },
      () => undefined,
    );
    return () => run.abort();
  }, [shownHtml, theme]);

  const style: CSSProperties | undefined = fontSize !== undefined ? { fontSize: `${fontSize}px` } : undefined;
  return (
    <article
      ref={articleRef}
      className={className ? `plumeta-readable ${className}` : "plumeta-readable"}
      style={style}
      onClick={(event) => {
        if (articleRef.current && followFragmentLink(articleRef.current, event.target)) event.preventDefault();
      }}
    />
  );
}
