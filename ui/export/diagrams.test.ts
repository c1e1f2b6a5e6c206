import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderStaticHtml } from "../render/markdown";

// Stand-in for Mermaid: a diagram whose text says "mal" cannot be drawn.
const fake = vi.hoisted(() => ({ initialize: vi.fn(), render: vi.fn() }));
vi.mock("mermaid", () => ({ default: { initialize: fake.initialize, render: fake.render } }));

const { drawDiagramsForExport } = await import("./documents");

beforeEach(() => {
  fake.render.mockReset();
  fake.render.mockImplementation(async (id: string, text: string) => {
    if (text.includes("mal")) throw new Error("Parse error");
    return {
      svg:
        `<svg id="${id}" xmlns="http://www.w3.org/2000/svg" onload="alert(1)"><script>alert(2)</script>` +
        `<a href="javascript:alert(3)"><text onclick="alert(4)">${text.trim()}</text></a></svg>`,
    };
  });
});

const fence = (source: string) => "```mermaid\n" + source + "\n```\n";

describe("diagrams in the exported body", () => {
  it("are drawn inline as SVG, without their source and without anything that runs", async () => {
    const body = renderStaticHtml("Antes\n\n" + fence("graph TD\nA-->B") + "\nDespués\n");
    const html = await drawDiagramsForExport(body, "dark");
    expect(fake.render).toHaveBeenCalledTimes(1);
    const page = new DOMParser().parseFromString(html, "text/html");
    const figure = page.querySelector("figure[data-plumeta-diagram]")!;
    expect(figure.querySelector("[data-plumeta-diagram-panel] svg text")?.textContent).toBe("graph TD\nA-->B");
    expect(figure.querySelector("[data-plumeta-diagram-source]")).toBeNull();
    expect(figure.querySelector("figcaption")?.textContent).toBe("Mermaid");
    expect(html).not.toMatch(/<script|onload|onclick|javascript:|Generando diagrama|data-plumeta-diagram-state/);
    // Its ids are numbered within the document, so each export is the same file.
    expect(figure.querySelector("svg")?.id).toBe("plumeta-diagram-1");
    expect(html).not.toContain("plumeta-mermaid-");
    // What surrounds the figures is kept as it was.
    expect(html.startsWith("<p>Antes</p>\n")).toBe(true);
    expect(html.endsWith("<p>Después</p>\n")).toBe(true);
  });

  it("keep only their source when drawing fails, and the others are still drawn", async () => {
    const body = renderStaticHtml(fence("mal") + fence("graph LR\nX-->Y"));
    const html = await drawDiagramsForExport(body, "light");
    expect(html.startsWith(renderStaticHtml(fence("mal")).trim())).toBe(true);
    const page = new DOMParser().parseFromString(html, "text/html");
    const [failed, drawn] = [...page.querySelectorAll("figure[data-plumeta-diagram]")];
    expect(failed!.querySelector("svg")).toBeNull();
    expect(drawn!.querySelector("svg")).not.toBeNull();
  });

  it("leave a body without diagrams untouched and never load the library", async () => {
    const body = renderStaticHtml("# Hola\n\n```js\nlet a;\n```\n");
    expect(await drawDiagramsForExport(body, "dark")).toBe(body);
    expect(fake.render).not.toHaveBeenCalled();
  });
});
