import { act, render } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderMarkdown, renderStaticHtml } from "./markdown";

// Highlighting and diagrams are replaced by controllable stand-ins, so each
// test decides when background results arrive.
const stand = vi.hoisted(() => ({
  highlights: [] as Array<{
    html: string;
    theme: string;
    resolve: (html: string) => void;
    reject: (error: unknown) => void;
  }>,
  diagramRuns: [] as Array<{ theme: string; signal: AbortSignal; html: string }>,
}));

vi.mock("./highlight", () => ({
  highlightRenderResult: ({ html }: { html: string }, theme: string) =>
    new Promise<string>((resolve, reject) => stand.highlights.push({ html, theme, resolve, reject })),
}));

vi.mock("./diagrams", () => ({
  renderDiagrams: async (container: Element, { theme, signal }: { theme: string; signal: AbortSignal }) => {
    stand.diagramRuns.push({ theme, signal, html: container.innerHTML });
  },
}));

const { MarkdownPreview } = await import("./MarkdownPreview");

beforeEach(() => {
  stand.highlights.length = 0;
  stand.diagramRuns.length = 0;
});

const CODE_DOC = "# T\n\n```js\nlet a\n```\n";
const DIAGRAM_DOC = "# D\n\n```mermaid\ngraph TD\n```\n";

function article(container: HTMLElement): HTMLElement {
  return container.querySelector("article")!;
}

async function finishHighlight(index: number, html: string) {
  await act(async () => {
    stand.highlights[index]!.resolve(html);
  });
}

describe("MarkdownPreview", () => {
  it("renders an empty document as an empty article with its classes and font size", () => {
    const { container } = render(<MarkdownPreview markdown="" className="plumeta-serif" fontSize={15} />);
    const el = article(container);
    expect(el.className).toBe("plumeta-readable plumeta-serif");
    expect(el.style.fontSize).toBe("15px");
    expect(el.childNodes).toHaveLength(0);
    expect(stand.highlights[0]).toMatchObject({ html: "", theme: "dark" });
  });

  it("leaves out the font size and extra class when not given", () => {
    const { container } = render(<MarkdownPreview markdown="x" theme="light" />);
    expect(article(container).className).toBe("plumeta-readable");
    expect(article(container).getAttribute("style")).toBeNull();
  });

  it("shows the static rendering at once and the highlighted one when ready", async () => {
    const { container } = render(<MarkdownPreview markdown={CODE_DOC} theme="dark" />);
    expect(article(container).innerHTML).toBe(renderStaticHtml(CODE_DOC));
    await finishHighlight(0, "<p>highlighted</p>");
    expect(article(container).innerHTML).toBe("<p>highlighted</p>");
    expect(stand.diagramRuns.map((run) => run.html)).toEqual([renderStaticHtml(CODE_DOC), "<p>highlighted</p>"]);
    expect(stand.diagramRuns[0]!.signal.aborted).toBe(true);
  });

  it("drops late results for older text and ends with the latest", async () => {
    const { container, rerender } = render(<MarkdownPreview markdown={"```js\n1\n```"} />);
    rerender(<MarkdownPreview markdown={"```js\n12\n```"} />);
    rerender(<MarkdownPreview markdown={"```js\n123\n```"} />);
    expect(article(container).innerHTML).toBe(renderStaticHtml("```js\n123\n```"));
    await finishHighlight(2, "<p>latest</p>");
    await finishHighlight(0, "<p>first</p>");
    await finishHighlight(1, "<p>second</p>");
    expect(article(container).innerHTML).toBe("<p>latest</p>");
  });

  it("keeps the static rendering when highlighting fails", async () => {
    const { container } = render(<MarkdownPreview markdown={CODE_DOC} />);
    await act(async () => {
      stand.highlights[0]!.reject(new Error("boom"));
    });
    expect(article(container).innerHTML).toBe(renderStaticHtml(CODE_DOC));
  });

  it("shows the static rendering again on a theme change, then the new theme's", async () => {
    const { container, rerender } = render(<MarkdownPreview markdown={CODE_DOC} theme="dark" />);
    await finishHighlight(0, "<p>dark</p>");
    rerender(<MarkdownPreview markdown={CODE_DOC} theme="light" />);
    expect(article(container).innerHTML).toBe(renderStaticHtml(CODE_DOC));
    expect(stand.highlights[1]).toMatchObject({ html: renderMarkdown(CODE_DOC).html, theme: "light" });
    await finishHighlight(1, "<p>light</p>");
    expect(article(container).innerHTML).toBe("<p>light</p>");
  });

  it("inserts a diagram-only document once and redraws its diagrams on a theme change", async () => {
    const staticHtml = renderStaticHtml(DIAGRAM_DOC);
    const { container, rerender } = render(<MarkdownPreview markdown={DIAGRAM_DOC} theme="dark" />);
    const firstNodes = Array.from(article(container).childNodes);
    await finishHighlight(0, staticHtml);
    expect(Array.from(article(container).childNodes)).toEqual(firstNodes);
    expect(stand.diagramRuns).toHaveLength(1);

    rerender(<MarkdownPreview markdown={DIAGRAM_DOC} theme="light" />);
    expect(Array.from(article(container).childNodes)).toEqual(firstNodes);
    expect(stand.diagramRuns.map((run) => [run.theme, run.signal.aborted])).toEqual([
      ["dark", true],
      ["light", false],
    ]);
    await finishHighlight(1, staticHtml);
    expect(Array.from(article(container).childNodes)).toEqual(firstNodes);
    expect(stand.diagramRuns).toHaveLength(2);
  });

  it("aborts the diagram run and drops late results when it goes away", async () => {
    const { unmount } = render(<MarkdownPreview markdown={DIAGRAM_DOC} />);
    unmount();
    expect(stand.diagramRuns[0]!.signal.aborted).toBe(true);
    await act(async () => {
      stand.highlights[0]!.resolve("<p>late</p>");
    });
  });

  it("inserts exactly the renderer's fragment, with no user markup", () => {
    const doc = "<img src=x onerror=alert(1)> <script>alert(1)</script>";
    const { container } = render(<MarkdownPreview markdown={doc} />);
    expect(article(container).querySelector("img, script")).toBeNull();
    expect(article(container).textContent).toBe(`${doc}\n`);
  });
});
