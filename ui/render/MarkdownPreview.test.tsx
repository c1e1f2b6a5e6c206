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

/** The HTML as the page's parser writes it back (boolean attributes get ""). */
function asParsed(html: string): string {
  const box = document.createElement("div");
  box.innerHTML = html;
  return box.innerHTML;
}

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
    // Nothing to highlight.
    expect(stand.highlights).toHaveLength(0);
  });

  it("leaves out the font size and extra class when not given", () => {
    const { container } = render(<MarkdownPreview markdown="x" theme="light" />);
    expect(article(container).className).toBe("plumeta-readable");
    expect(article(container).getAttribute("style")).toBeNull();
  });

  it("shows the static rendering at once and the highlighted one when ready", async () => {
    const { container } = render(<MarkdownPreview markdown={CODE_DOC} theme="dark" />);
    expect(article(container).innerHTML).toBe(renderStaticHtml(CODE_DOC));
    // Only the block holding code is highlighted, with its own placeholders.
    expect(stand.highlights.map(({ html, theme }) => ({ html, theme }))).toEqual([
      { html: "<!--plumeta:code:0-->", theme: "dark" },
    ]);
    await finishHighlight(0, "<p>highlighted</p>");
    expect(article(container).innerHTML).toBe("<h1>T</h1>\n<p>highlighted</p>");
    expect(stand.diagramRuns.map((run) => run.html)).toEqual([
      renderStaticHtml(CODE_DOC),
      "<h1>T</h1>\n<p>highlighted</p>",
    ]);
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
    expect(stand.highlights).toHaveLength(1);
  });

  it("shows the static rendering again on a theme change, then the new theme's", async () => {
    const { container, rerender } = render(<MarkdownPreview markdown={CODE_DOC} theme="dark" />);
    await finishHighlight(0, "<p>dark</p>");
    rerender(<MarkdownPreview markdown={CODE_DOC} theme="light" />);
    expect(article(container).innerHTML).toBe(renderStaticHtml(CODE_DOC));
    expect(stand.highlights[1]).toMatchObject({ html: renderMarkdown("```js\nlet a\n```\n").html, theme: "light" });
    await finishHighlight(1, "<p>light</p>");
    expect(article(container).innerHTML).toBe("<h1>T</h1>\n<p>light</p>");
  });

  it("inserts a diagram-only document once and redraws its diagrams on a theme change", async () => {
    const { container, rerender } = render(<MarkdownPreview markdown={DIAGRAM_DOC} theme="dark" />);
    const firstNodes = Array.from(article(container).childNodes);
    expect(article(container).innerHTML).toBe(asParsed(renderStaticHtml(DIAGRAM_DOC)));
    expect(stand.highlights).toHaveLength(0);
    expect(stand.diagramRuns).toHaveLength(1);

    rerender(<MarkdownPreview markdown={DIAGRAM_DOC} theme="light" />);
    expect(Array.from(article(container).childNodes)).toEqual(firstNodes);
    expect(stand.diagramRuns.map((run) => [run.theme, run.signal.aborted])).toEqual([
      ["dark", true],
      ["light", false],
    ]);
    expect(stand.highlights).toHaveLength(0);
  });

  it("aborts the diagram run and drops late results when it goes away", async () => {
    const { unmount } = render(<MarkdownPreview markdown={`${CODE_DOC}\n${DIAGRAM_DOC}`} />);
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

describe("MarkdownPreview after edits", () => {
  const DOC = [
    "# Título",
    "",
    "Primer párrafo.",
    "",
    "```ts",
    "const a = 1;",
    "```",
    "",
    "Segundo párrafo.",
    "",
    "```mermaid",
    "graph TD",
    "```",
    "",
    "- uno",
    "- dos",
    "",
  ].join("\n");

  // [case, edit] — each keeps the rest of the document as it was.
  const edits: Array<[string, (text: string) => string]> = [
    ["typing in a paragraph", (t) => t.replace("Segundo párrafo.", "Segundo párrafo con más.")],
    ["splitting a paragraph", (t) => t.replace("Segundo párrafo.", "Segundo\n\npárrafo.")],
    ["removing a paragraph", (t) => t.replace("Segundo párrafo.\n\n", "")],
    ["editing the list", (t) => t.replace("- dos", "- dos\n- tres")],
    ["opening a fence that swallows the rest", (t) => t.replace("Segundo párrafo.", "```\nSegundo párrafo.")],
  ];

  it.each(edits)("%s shows exactly the new static rendering", (_name, edit) => {
    const { container, rerender } = render(<MarkdownPreview markdown={DOC} />);
    const text = edit(DOC);
    rerender(<MarkdownPreview markdown={text} />);
    expect(article(container).innerHTML).toBe(asParsed(renderStaticHtml(text)));
    rerender(<MarkdownPreview markdown={DOC} />);
    expect(article(container).innerHTML).toBe(asParsed(renderStaticHtml(DOC)));
  });

  it("keeps the nodes of unchanged blocks, highlighted code included, and replaces only the edited one", async () => {
    const { container, rerender } = render(<MarkdownPreview markdown={DOC} />);
    await finishHighlight(0, '<figure class="plumeta-code"><pre class="plumeta-pre shiki">lit</pre></figure>');
    const before = Array.from(article(container).children);
    const edited = DOC.replace("Primer párrafo.", "Primer párrafo, cambiado.");
    rerender(<MarkdownPreview markdown={edited} />);
    const after = Array.from(article(container).children);
    expect(after).toHaveLength(before.length);
    expect(after.map((node, i) => node === before[i])).toEqual([true, false, true, true, true, true]);
    expect(after[1]!.textContent).toBe("Primer párrafo, cambiado.");
    expect(after[2]!.querySelector("pre.shiki")?.textContent).toBe("lit");
    // The unchanged code block is not highlighted again.
    expect(stand.highlights).toHaveLength(1);
    // Each change restarts the diagram run, aborting the previous one.
    expect(stand.diagramRuns.map((run) => run.signal.aborted)).toEqual([true, true, false]);
  });
});
