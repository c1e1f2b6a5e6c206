// Draws the diagram figures of a live container with Mermaid. The library is
// loaded on first need; each figure records the token, theme and state of its
// latest attempt so that stale results are dropped and finished figures are
// left alone until the theme changes.
import type { Mermaid } from "mermaid";
import type { ResolvedTheme } from "./highlight";
import { DIAGRAM_SELECTOR, diagramDone } from "./diagramState";

export type DiagramState = "rendering" | "ready" | "error";

export interface DiagramRunOptions {
  theme: ResolvedTheme;
  signal: AbortSignal;
}

const PENDING_CLASS = "plumeta-diagram__pending";
const PENDING_TEXT = "Generando diagrama…";
const CAPTION_READY = "Mermaid";
const CAPTION_ERROR = "Mermaid · no se pudo renderizar";

let libraryLoad: Promise<Mermaid> | null = null;
let initialisedTheme: ResolvedTheme | null = null;
let renderCounter = 0;

/** Mermaid, loaded once and initialised for `theme`. */
export async function loadDiagramLibrary(theme: ResolvedTheme): Promise<Mermaid> {
  if (!libraryLoad) {
    libraryLoad = import("mermaid").then((module) => module.default);
    libraryLoad.catch(() => undefined);
  }
  const mermaid = await libraryLoad;
  if (initialisedTheme !== theme) {
    mermaid.initialize({
      startOnLoad: false,
      securityLevel: "strict",
      theme: theme === "dark" ? "dark" : "default",
    });
    initialisedTheme = theme;
  }
  return mermaid;
}

const panelOf = (figure: Element) => figure.querySelector<HTMLElement>("[data-plumeta-diagram-panel]");
const sourceOf = (figure: Element) => figure.querySelector<HTMLElement>("[data-plumeta-diagram-source]");
const captionOf = (figure: Element) => figure.querySelector<HTMLElement>("[data-plumeta-diagram-caption]");

function showPending(figure: Element): void {
  const panel = panelOf(figure);
  if (!panel) return;
  panel.hidden = false;
  if (panel.querySelector("svg")) panel.replaceChildren();
  if (!panel.querySelector(`.${PENDING_CLASS}`)) {
    const note = figure.ownerDocument.createElement("span");
    note.className = PENDING_CLASS;
    note.textContent = PENDING_TEXT;
    panel.append(note);
  }
}

function showError(figure: Element): void {
  figure.setAttribute("data-plumeta-diagram-state", "error");
  const panel = panelOf(figure);
  if (panel) panel.hidden = true;
  sourceOf(figure)?.removeAttribute("hidden");
  const caption = captionOf(figure);
  if (caption) caption.textContent = CAPTION_ERROR;
}

/** Removes what Mermaid may leave in the page after a failed render. */
function removeLeftovers(doc: Document, elementId: string): void {
  doc.getElementById(elementId)?.remove();
  doc.getElementById(`d${elementId}`)?.remove();
}

/** Draws one figure, or puts it in its error state. Never throws. */
export async function renderDiagram(
  figure: Element,
  source: string,
  { theme, signal }: DiagramRunOptions,
): Promise<void> {
  renderCounter += 1;
  const token = String(renderCounter);
  figure.setAttribute("data-plumeta-diagram-token", token);
  figure.setAttribute("data-plumeta-diagram-theme", theme);
  figure.setAttribute("data-plumeta-diagram-state", "rendering");
  showPending(figure);

  if (source.trim() === "") {
    showError(figure);
    return;
  }

  const doc = figure.ownerDocument;
  const elementId = `plumeta-mermaid-${token}`;
  const isCurrent = () =>
    !signal.aborted && figure.getAttribute("data-plumeta-diagram-token") === token;

  let result: Awaited<ReturnType<Mermaid["render"]>>;
  try {
    const mermaid = await loadDiagramLibrary(theme);
    result = await mermaid.render(elementId, source);
  } catch {
    // An abandoned attempt still must not leave Mermaid's scratch elements
    // in the page; only the figure itself is left to the newer attempt.
    removeLeftovers(doc, elementId);
    if (isCurrent()) showError(figure);
    return;
  }

  const panel = panelOf(figure);
  if (!isCurrent() || !panel) return;
  const parsed = new DOMParser().parseFromString(result.svg, "text/html");
  const svg = parsed.body.querySelector("svg");
  if (!svg) {
    showError(figure);
    return;
  }
  const drawn = doc.importNode(svg, true);
  panel.replaceChildren(drawn);
  try {
    result.bindFunctions?.(drawn);
  } catch {
    // Interactive behaviour is optional; the drawing stands without it.
  }
  figure.setAttribute("data-plumeta-diagram-state", "ready");
  sourceOf(figure)?.setAttribute("hidden", "");
  const caption = captionOf(figure);
  if (caption) caption.textContent = CAPTION_READY;
}

function diagramSource(figure: Element): string {
  const source = sourceOf(figure);
  if (!source) return "";
  const code = source.querySelector("code");
  return (code ?? source).textContent ?? "";
}

export interface DiagramBatchOptions extends DiagramRunOptions {
  /** The figures to look at, when not every figure of the container. */
  figures?: Iterable<Element>;
}

/** Draws, one after another, every figure of `container` (or of `figures`) that needs it. */
export async function renderDiagrams(container: Element, options: DiagramBatchOptions): Promise<void> {
  const figures = Array.from(options.figures ?? container.querySelectorAll(DIAGRAM_SELECTOR));
  for (const figure of figures) {
    if (options.signal.aborted) return;
    if (diagramDone(figure, options.theme)) continue;
    try {
      await renderDiagram(figure, diagramSource(figure), options);
    } catch {
      // A figure that cannot be drawn never stops the others.
    }
  }
}
