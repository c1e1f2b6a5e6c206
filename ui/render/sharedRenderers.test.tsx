import { render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { sharedRenderer, sharedRendererCount } from "./sharedRenderers";
import { ShownPreviewContext, type ShownPreview } from "./shownPreview";

vi.mock("./highlight", () => ({ highlightRenderResult: () => new Promise<string>(() => undefined) }));
vi.mock("./diagrams", () => ({ renderDiagrams: async () => undefined }));

const { MarkdownPreview } = await import("./MarkdownPreview");

describe("renderers shared by the views of a document", () => {
  it("serves every preview of a document from one renderer while one is mounted", () => {
    const text = "# Uno\n\ntexto\n";
    const both = render(
      <>
        <MarkdownPreview docId="doc-1" markdown={text} />
        <MarkdownPreview docId="doc-1" markdown={text} />
        <MarkdownPreview docId="doc-2" markdown="otro" />
      </>,
    );
    expect(sharedRendererCount()).toBe(2);
    // The text is parsed once: the rendering held is the one both previews used.
    const rendering = sharedRenderer("doc-1").update(text);
    expect(sharedRenderer("doc-1").update(text)).toBe(rendering);
    both.unmount();
    expect(sharedRendererCount()).toBe(0);
  });

  it("reports which element shows each block, after every change", () => {
    const reports: Array<ShownPreview | null> = [];
    const view = (markdown: string) => (
      <ShownPreviewContext.Provider value={(shown) => reports.push(shown)}>
        <MarkdownPreview docId="doc-3" markdown={markdown} />
      </ShownPreviewContext.Provider>
    );
    const { rerender, unmount } = render(view("# A\n\npárrafo\n\n- b\n"));
    const tags = (shown: ShownPreview) =>
      shown.rendering.blocks.map((_, index) => shown.blockElement(index)?.tagName);
    expect(tags(reports.at(-1)!)).toEqual(["H1", "P", "UL"]);
    expect(reports.at(-1)!.rendering.lines.toArray()).toEqual([[0, 1], [2, 3], [4, 5]]);
    rerender(view("# A\n\nnuevo\n\notro\n\n- b\n"));
    const shown = reports.at(-1)!;
    expect(tags(shown)).toEqual(["H1", "P", "P", "UL"]);
    expect(shown.blockElement(2)?.textContent).toBe("otro");
    expect(shown.blockElement(9)).toBeNull();
    unmount();
    expect(reports.at(-1)).toBeNull();
  });
});
