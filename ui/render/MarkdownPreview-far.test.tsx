// A big document in the preview: the first screen is inserted at once and the
// rest in slices; code and diagrams out of sight stay plain until they come
// near, and then look exactly as in a full rendering. The page's observer is a
// stand-in the test moves; the highlighter is the real one.
import { act, render, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, expect, it, vi } from "vitest";
import mermaid from "mermaid";
import { serveAssetsFromDisk } from "./test-wasm";
import { renderHighlightedHtml } from "./highlight";
import { renderStaticHtml } from "./markdown";
import { completePreviews, MarkdownPreview } from "./MarkdownPreview";
import { near, observed, StandInObserver } from "../testing/nearObserver";

vi.mock("mermaid", () => ({
  default: {
    initialize: vi.fn(),
    render: vi.fn(async (id: string, text: string) => ({ svg: `<svg id="${id}"><text>${text.trim()}</text></svg>` })),
  },
}));


beforeAll(() => {
  serveAssetsFromDisk();
});
beforeEach(() => {
  vi.stubGlobal("IntersectionObserver", StandInObserver);
  observed.clear();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

/** The HTML as the page's parser writes it back. */
function asParsed(html: string): string {
  const box = document.createElement("div");
  box.innerHTML = html;
  return box.innerHTML;
}

const PROSE = "Un párrafo con **negrita** y `código`, lo bastante largo para ocupar sitio. ".repeat(40);
/** About 3 KB per section; every section has a code block whose text needs escaping. */
const section = (n: number) =>
  [`## Sección ${n}`, "", PROSE, "", "```ts", `const a${n} = "<b>" && x < ${n}; // &amp;`, "```", ""].join("\n");

it("keeps far code plain until it comes near, then highlights it as the full rendering does", async () => {
  const doc = section(1) + "```mermaid\ngraph TD\nA-->B\n```\n\n" + section(2) + section(3);
  const { container } = render(<MarkdownPreview markdown={doc} theme="dark" />);
  const article = container.querySelector("article")!;
  // Nothing is near yet: exactly the static rendering, correctly escaped.
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(article.innerHTML).toBe(asParsed(renderStaticHtml(doc)));
  expect(vi.mocked(mermaid.render)).not.toHaveBeenCalled();

  const codes = () => Array.from(article.querySelectorAll("figure.plumeta-code"));
  await near([codes()[1]!]);
  await waitFor(() => expect(codes()[1]!.querySelector("pre.shiki")).not.toBeNull(), { timeout: 5000 });
  expect(codes().map((figure) => figure.querySelector("pre.shiki") !== null)).toEqual([false, true, false]);
  expect(codes()[0]!.querySelector("code")!.textContent).toBe('const a1 = "<b>" && x < 1; // &amp;\n');

  // The diagram is drawn once it comes near.
  await near(Array.from(article.querySelectorAll("[data-plumeta-diagram]")));
  await waitFor(() => expect(article.querySelector("[data-plumeta-diagram] svg")).not.toBeNull());

  // Everything near: exactly the full highlighted rendering, around the drawn diagram.
  await near(codes());
  await waitFor(() => expect(article.querySelectorAll("pre.shiki").length).toBe(3), { timeout: 5000 });
  const full = document.createElement("div");
  full.innerHTML = await renderHighlightedHtml(doc, { theme: "dark" });
  const withoutDiagrams = (root: Element) => {
    const copy = root.cloneNode(true) as Element;
    copy.querySelectorAll("[data-plumeta-diagram]").forEach((figure) => figure.remove());
    return copy.innerHTML;
  };
  expect(withoutDiagrams(article)).toBe(withoutDiagrams(full));
}, 30_000);

it("shows the first screen at once and the rest in slices, ending with the whole rendering", async () => {
  // About 90 KB of HTML: more than the first screen's share.
  const doc = Array.from({ length: 30 }, (_, i) => section(i)).join("\n");
  const { container } = render(<MarkdownPreview markdown={doc} theme="light" />);
  const article = container.querySelector("article")!;
  const first = article.querySelectorAll("h2").length;
  expect(first).toBeGreaterThan(0);
  expect(first).toBeLessThan(30);
  await waitFor(() => expect(article.querySelectorAll("h2").length).toBe(30), { timeout: 10_000 });
  expect(article.innerHTML).toBe(asParsed(renderStaticHtml(doc)));
}, 30_000);

it("inserts the rest at once when asked for the whole document", async () => {
  const doc = Array.from({ length: 30 }, (_, i) => section(i)).join("\n");
  const { container, rerender } = render(<MarkdownPreview markdown={doc} theme="light" />);
  const article = container.querySelector("article")!;
  // A newer text cancels the slices of the older one; completing shows the newer one whole.
  const newer = doc.replace("Sección 0", "Sección cero");
  rerender(<MarkdownPreview markdown={newer} theme="light" />);
  act(() => completePreviews());
  expect(article.innerHTML).toBe(asParsed(renderStaticHtml(newer)));
  // And every code block is now near: all of them get highlighted.
  await waitFor(() => expect(article.querySelectorAll("pre.shiki").length).toBe(30), { timeout: 20_000 });
}, 30_000);
