import { useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { renderDiagrams } from "./diagrams";
import { highlightRenderResult, type ResolvedTheme } from "./highlight";
import { fillPlainCode, renderMarkdown } from "./markdown";
import "./readable.css";

export interface MarkdownPreviewProps {
  markdown: string;
  theme?: ResolvedTheme;
  className?: string;
  fontSize?: number;
}

interface HighlightedResult {
  markdown: string;
  theme: ResolvedTheme;
  html: string;
}

/** Replaces the article's content with the parsed fragment in one step. */
function replaceContent(article: HTMLElement, html: string): void {
  const parsed = new DOMParser().parseFromString(html, "text/html");
  const doc = article.ownerDocument;
  const fragment = doc.createDocumentFragment();
  for (const node of Array.from(parsed.body.childNodes)) {
    fragment.append(doc.importNode(node, true));
  }
  article.replaceChildren(fragment);
}

/**
 * Live rendering of one document: a complete plain rendering before every
 * paint, then highlighted code and drawn diagrams as they become ready.
 */
export function MarkdownPreview({ markdown, theme = "dark", className, fontSize }: MarkdownPreviewProps) {
  const articleRef = useRef<HTMLElement>(null);
  // One parse per text serves both the plain and the highlighted rendering.
  const rendered = useMemo(() => renderMarkdown(markdown), [markdown]);
  const staticHtml = useMemo(() => fillPlainCode(rendered), [rendered]);
  const [highlighted, setHighlighted] = useState<HighlightedResult | null>(null);
  const shownHtml =
    highlighted !== null && highlighted.markdown === markdown && highlighted.theme === theme
      ? highlighted.html
      : staticHtml;

  useLayoutEffect(() => {
    const article = articleRef.current;
    if (article) replaceContent(article, shownHtml);
  }, [shownHtml]);

  useEffect(() => {
    let current = true;
    highlightRenderResult(rendered, theme).then(
      (html) => {
        if (current) setHighlighted({ markdown, theme, html });
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [markdown, rendered, theme]);

  useEffect(() => {
    const article = articleRef.current;
    if (!article) return;
    const run = new AbortController();
    renderDiagrams(article, { theme, signal: run.signal }).catch(() => undefined);
    return () => run.abort();
  }, [shownHtml, theme]);

  const style: CSSProperties | undefined = fontSize !== undefined ? { fontSize: `${fontSize}px` } : undefined;
  return (
    <article
      ref={articleRef}
      className={className ? `plumeta-readable ${className}` : "plumeta-readable"}
      style={style}
    />
  );
}
