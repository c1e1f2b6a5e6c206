import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

vi.mock("../highlight", () => ({ highlightRenderResult: ({ html }: { html: string }) => Promise.resolve(html) }));
vi.mock("../diagrams", () => ({ renderDiagrams: async () => undefined }));

const { MarkdownPreview } = await import("../MarkdownPreview");

const DOC = [
  "---",
  "autor: Ana",
  "---",
  "# Informe anual",
  "",
  "Ver [el final](#el-final), la nota[^1] y $E=mc^2$.",
  "",
  "> [!TIP]",
  "> Un consejo.",
  "",
  "## El final",
  "",
  "[^1]: Fuente.",
].join("\n");

describe("the preview with the extensions", () => {
  it("shows them, loads KaTeX's styles once a formula shows, and follows links to headings and notes", async () => {
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this);
    };
    const { container, rerender } = render(<MarkdownPreview markdown="# Sin fórmulas" />);
    await act(async () => undefined);
    expect(document.head.querySelector("style[data-plumeta-math]")).toBeNull();

    rerender(<MarkdownPreview markdown={DOC} />);
    const article = container.querySelector("article")!;
    expect(article.querySelector(".plumeta-front-matter td")?.textContent).toBe("Ana");
    expect(article.querySelector(".markdown-alert-title")?.textContent).toBe("Consejo");
    expect(article.querySelector(".katex")).not.toBeNull();
    await waitFor(() => expect(document.head.querySelectorAll("style[data-plumeta-math]")).toHaveLength(1));
    const faces = document.head.querySelector("style[data-plumeta-math]")!.textContent!;
    expect(faces).toContain("font-family:KaTeX_Main");
    expect(faces).not.toMatch(/\.woff\)|\.ttf\)/);

    const click = (selector: string) => {
      const link = article.querySelector(selector)!;
      // Not handled: the page itself would navigate.
      expect(fireEvent.click(link)).toBe(false);
    };
    click('a[href="#el-final"]');
    expect(scrolled.at(-1)?.textContent).toBe("El final");
    click("[data-footnote-ref]");
    expect(scrolled.at(-1)?.id).toBe("fn-1");
    click("[data-footnote-backref]");
    expect(scrolled.at(-1)?.id).toBe("fnref-1");
    // The headings themselves are as rendered.
    expect(article.querySelector("h2")!.hasAttribute("id")).toBe(false);
  });

  it("hides the front matter when asked", () => {
    const { container } = render(<MarkdownPreview markdown={DOC} frontMatter="hidden" />);
    expect(container.querySelector(".plumeta-front-matter")).toBeNull();
    expect(container.querySelector("h1")?.textContent).toBe("Informe anual");
  });
});
