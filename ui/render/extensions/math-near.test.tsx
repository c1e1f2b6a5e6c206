// Formulas in the preview: a block's formulas show as their source until the
// block comes near, then exactly as a full rendering typesets them. The
// page's observer is a stand-in the test moves.
import { act, render, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderStaticHtml } from "../markdown";
import { completePreviews, MarkdownPreview } from "../MarkdownPreview";
import { showMathStyles } from "./mathStyles";
import { near, observed, StandInObserver } from "../../testing/nearObserver";

vi.mock("../highlight", () => ({ highlightRenderResult: ({ html }: { html: string }) => Promise.resolve(html) }));
vi.mock("../diagrams", () => ({ renderDiagrams: async () => undefined }));
vi.mock("./mathStyles", () => ({ showMathStyles: vi.fn(async () => undefined) }));


beforeEach(() => {
  vi.stubGlobal("IntersectionObserver", StandInObserver);
  observed.clear();
  vi.mocked(showMathStyles).mockClear();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

// [case, markdown of one block, the sources it shows while pending]
const cases: Array<[string, string, string[]]> = [
  ["inline formulas, one needing escapes", "Sea $x^2+1$ y $`a<b & c`$ fin.", ["x^2+1", "a<b & c"]],
  ["display formula", "$$\n\\frac{a}{b}\n$$", ["\\frac{a}{b}"]],
  ["display formula in a paragraph", "Suma $$\\sum_i i$$ fin", ["\\sum_i i"]],
  ["math fence", "```math\ne^{i\\pi}\n```", ["e^{i\\pi}"]],
  ["formula with an error", "Mal: $\\frac{1}{$ y bien $y$.", ["\\frac{1}{", "y"]],
];
// A heading before each case's block, so the blocks stand apart.
const DOC = cases.map(([, markdown], i) => `## Caso ${i}\n\n${markdown}\n`).join("\n");

/** The full rendering, as the page's parser writes it back. */
function fullRendering(): HTMLElement {
  const box = document.createElement("div");
  box.innerHTML = renderStaticHtml(DOC);
  return box;
}

const caseBlock = (root: Element, i: number) => root.children[2 * i + 1]!;
const pendingSources = (element: Element) =>
  Array.from(element.querySelectorAll(".plumeta-math-pending"), (span) => span.textContent);

describe("formulas in the preview", () => {
  it.each(cases.map(([name], i) => [name, i] as const))("%s: source until near, then as the full rendering", async (_name, i) => {
    const { container } = render(<MarkdownPreview markdown={DOC} />);
    const article = container.querySelector("article")!;
    const full = fullRendering();
    // Nothing near yet: every formula shows its source, nothing is typeset
    // and KaTeX's styles are not loaded.
    cases.forEach(([, , sources], k) => expect(pendingSources(caseBlock(article, k))).toEqual(sources));
    expect(article.querySelector(".katex, .plumeta-math-error")).toBeNull();
    expect(showMathStyles).not.toHaveBeenCalled();

    await near([caseBlock(article, i)]);
    await waitFor(() => expect(caseBlock(article, i).outerHTML).toBe(caseBlock(full, i).outerHTML));
    expect(showMathStyles).toHaveBeenCalled();
    // The others are still pending.
    cases.forEach(([, , sources], k) => {
      if (k !== i) expect(pendingSources(caseBlock(article, k))).toEqual(sources);
    });
  });

  it("shows at once every formula of a block an edit changed", () => {
    const { container, rerender } = render(<MarkdownPreview markdown={DOC} />);
    const article = container.querySelector("article")!;
    const edited = DOC.replace("Sea", "Sean");
    rerender(<MarkdownPreview markdown={edited} />);
    const box = document.createElement("div");
    box.innerHTML = renderStaticHtml(edited);
    expect(caseBlock(article, 0).outerHTML).toBe(caseBlock(box, 0).outerHTML);
    expect(pendingSources(caseBlock(article, 1))).toEqual(cases[1]![2]);
    expect(showMathStyles).toHaveBeenCalled();
  });

  it("typesets every formula when asked for the whole document", async () => {
    const { container } = render(<MarkdownPreview markdown={DOC} />);
    const article = container.querySelector("article")!;
    // One block came near and waits for its slice; the rest are far.
    await near([caseBlock(article, 2)]);
    act(() => completePreviews());
    expect(article.innerHTML).toBe(fullRendering().innerHTML);
  });
});
