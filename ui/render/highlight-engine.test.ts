// The engine's WebAssembly cannot be fetched: every block stays plain for the
// rest of the run, and nothing else breaks. Kept in its own file because the
// shared highlighter lives for the whole module lifetime.
import { describe, expect, it, vi } from "vitest";
import { getHighlighter, highlightFence, renderHighlightedHtml } from "./highlight";
import { renderPlainCode, renderStaticHtml } from "./markdown";

describe("highlighter whose engine asset is missing", () => {
  it("does not touch the highlighter for blocks without a language", async () => {
    const fetchMock = vi.fn(async () => new Response(null, { status: 404 }));
    vi.stubGlobal("fetch", fetchMock);
    const doc = "    indented\n\n```\nbare\n```\n\n```mermaid\ngraph TD\n```";
    expect(await renderHighlightedHtml(doc, { theme: "dark" })).toBe(renderStaticHtml(doc));
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("falls back to plain code and stays plain for the run", async () => {
    const fetchMock = vi.fn(async () => new Response("missing", { status: 404 }));
    vi.stubGlobal("fetch", fetchMock);
    const fence = { lang: "js", code: "let a = 1;\n" };
    expect(await highlightFence(fence, "dark")).toBe(renderPlainCode(fence));
    await expect(getHighlighter()).rejects.toThrow();

    // Even once the asset would be reachable, the failed creation is kept.
    const { serveAssetsFromDisk } = await import("./test-wasm");
    serveAssetsFromDisk();
    const doc = "```py\nx = 1\n```\n\n```text\nt\n```";
    expect(await renderHighlightedHtml(doc, { theme: "light" })).toBe(renderStaticHtml(doc));
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});
