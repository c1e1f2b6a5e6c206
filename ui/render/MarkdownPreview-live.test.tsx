// The preview with the real renderer and highlighter; only Mermaid is a
// stand-in (it cannot lay out text without a real browser engine).
import { render, waitFor } from "@testing-library/react";
import { beforeAll, expect, it, vi } from "vitest";
import { serveAssetsFromDisk } from "./test-wasm";
import mermaid from "mermaid";
import { MarkdownPreview } from "./MarkdownPreview";

vi.mock("mermaid", () => ({
  default: {
    initialize: vi.fn(),
    render: vi.fn(async (id: string, text: string) => {
      if (!text.startsWith("graph")) throw new Error("Parse error");
      return { svg: `<svg id="${id}"><text>${text.trim()}</text></svg>` };
    }),
  },
}));

beforeAll(() => {
  serveAssetsFromDisk();
});

const DOC = [
  "# Muestra",
  "",
  "```ts",
  "const total: number = 1;",
  "```",
  "",
  "```mermaid",
  "graph TD",
  "A-->B",
  "```",
  "",
  "```mermaid",
  "esto no es un diagrama",
  "```",
].join("\n");

it.each([
  ["dark", "catppuccin-mocha", "#CBA6F7"],
  ["light", "catppuccin-latte", "#8839EF"],
] as const)("upgrades a document to highlighted code and drawn diagrams in the %s theme", async (theme, name, keyword) => {
  const { container } = render(<MarkdownPreview markdown={DOC} theme={theme} />);
  const article = container.querySelector("article")!;
  await waitFor(() => expect(article.querySelector(`pre.plumeta-pre.shiki.${name}`)).not.toBeNull(), { timeout: 5000 });
  const keywords = Array.from(article.querySelectorAll("pre span"))
    .filter((span) => span.getAttribute("style") === `color:${keyword}`)
    .map((span) => span.textContent);
  expect(keywords).toContain("const");
  await waitFor(() => {
    const states = Array.from(article.querySelectorAll("[data-plumeta-diagram]"), (figure) =>
      figure.getAttribute("data-plumeta-diagram-state"),
    );
    expect(states).toEqual(["ready", "error"]);
  });
  const [drawn, failed] = Array.from(article.querySelectorAll("[data-plumeta-diagram]"));
  expect(drawn!.querySelector("svg")?.textContent).toBe("graph TD\nA-->B");
  expect(failed!.querySelector("figcaption")?.textContent).toBe("Mermaid · no se pudo renderizar");
  expect(failed!.querySelector("pre")?.hasAttribute("hidden")).toBe(false);
  expect(failed!.querySelector("pre")?.textContent).toBe("esto no es un diagrama\n");
});

const EDITED = [
  "Un párrafo.",
  "",
  "```ts",
  "const total: number = 1;",
  "```",
  "",
  "```mermaid",
  "graph TD",
  "A-->B",
  "```",
  "",
  "Otro párrafo.",
  "",
  "```mermaid",
  "graph LR",
  "C-->D",
  "```",
].join("\n");

it("keeps highlighted code and drawn diagrams of unchanged blocks, and redraws only an edited diagram", async () => {
  const { container, rerender } = render(<MarkdownPreview markdown={EDITED} theme="dark" />);
  const article = container.querySelector("article")!;
  const settled = () =>
    article.querySelector("pre.shiki") !== null &&
    Array.from(article.querySelectorAll("[data-plumeta-diagram]")).every(
      (figure) => figure.getAttribute("data-plumeta-diagram-state") === "ready",
    );
  await waitFor(() => expect(settled()).toBe(true), { timeout: 5000 });
  const figures = () => Array.from(article.querySelectorAll("figure"));
  const [code, first, second] = figures();
  const drawnSecond = second!.querySelector("svg");
  const draws = vi.mocked(mermaid.render);
  draws.mockClear();

  rerender(<MarkdownPreview markdown={EDITED.replace("Otro párrafo.", "Otro párrafo, editado.")} theme="dark" />);
  expect(article.querySelectorAll("p")[1]!.textContent).toBe("Otro párrafo, editado.");
  expect(figures().map((figure, i) => figure === [code, first, second][i])).toEqual([true, true, true]);
  expect(code!.querySelector("pre.shiki")).not.toBeNull();
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(draws).not.toHaveBeenCalled();

  rerender(
    <MarkdownPreview
      markdown={EDITED.replace("Otro párrafo.", "Otro párrafo, editado.").replace("A-->B", "A-->Z")}
      theme="dark"
    />,
  );
  const [codeAfter, firstAfter, secondAfter] = figures();
  expect(codeAfter).toBe(code);
  expect(firstAfter).not.toBe(first);
  expect(secondAfter).toBe(second);
  await waitFor(() => expect(firstAfter!.getAttribute("data-plumeta-diagram-state")).toBe("ready"));
  expect(draws.mock.calls.map(([, source]) => source)).toEqual(["graph TD\nA-->Z\n"]);
  expect(firstAfter!.querySelector("svg")?.textContent).toBe("graph TD\nA-->Z");
  expect(second!.querySelector("svg")).toBe(drawnSecond);
});

it("still draws the diagrams whose drawing an edit elsewhere interrupted", async () => {
  let release = () => {};
  const draws = vi.mocked(mermaid.render);
  draws.mockClear();
  draws.mockImplementationOnce(
    (id: string, text: string) =>
      new Promise((resolve) => {
        release = () => resolve({ svg: `<svg id="${id}"><text>${text.trim()}</text></svg>`, diagramType: "flowchart" });
      }),
  );
  const { container, rerender } = render(<MarkdownPreview markdown={EDITED} theme="dark" />);
  const article = container.querySelector("article")!;
  await waitFor(() => expect(draws).toHaveBeenCalledTimes(1));

  // The edit touches neither diagram; the run drawing the first one is aborted.
  rerender(<MarkdownPreview markdown={EDITED.replace("Otro párrafo.", "Otro párrafo, editado.")} theme="dark" />);
  release();
  await waitFor(
    () =>
      expect(
        Array.from(article.querySelectorAll("[data-plumeta-diagram]"), (figure) => [
          figure.getAttribute("data-plumeta-diagram-state"),
          figure.querySelector("svg")?.textContent,
        ]),
      ).toEqual([
        ["ready", "graph TD\nA-->B"],
        ["ready", "graph LR\nC-->D"],
      ]),
    { timeout: 5000 },
  );
});
