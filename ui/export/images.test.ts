import { describe, expect, it, vi } from "vitest";
import { renderStaticHtml } from "../render/markdown";
import { embedLocalImages, missingImagesNote } from "./images";

const PNG = "data:image/png;base64,iVBORw0KGgo=";

describe("local images inside an export", () => {
  it("replaces each local image by its data URI, reads a file once, and leaves web images alone", async () => {
    const read = vi.fn(async (path: string) => (path === "/w/img/a.png" ? PNG : null));
    const html = renderStaticHtml(
      "![a](img/a.png) ![otra vez](./img/a.png) ![web](https://x.org/b.png) ![falta](no.png) ![dato](data:image/gif;base64,R0lG)",
    );
    const { html: out, missing } = await embedLocalImages(html, "/w/", read);
    expect(out).toBe(
      `<p><img src="${PNG}" alt="a"> <img src="${PNG}" alt="otra vez"> <img src="https://x.org/b.png" alt="web"> <img src="no.png" alt="falta"> <img src="data:image/gif;base64,R0lG" alt="dato"></p>\n`,
    );
    expect(missing).toBe(1);
    expect(read.mock.calls.map(([path]) => path).sort()).toEqual(["/w/img/a.png", "/w/no.png"]);
  });

  it("escaped addresses are read as the file names they stand for", async () => {
    const read = vi.fn(async () => PNG);
    await embedLocalImages(renderStaticHtml("![x](<mi foto & yo.png>)"), "/w", read);
    expect(read).toHaveBeenCalledWith("/w/mi foto & yo.png");
  });

  it("without a folder, relative images count as missing and nothing is read", async () => {
    const read = vi.fn(async () => PNG);
    const html = renderStaticHtml("![x](a.png) ![y](/abs/b.png)");
    const { html: out, missing } = await embedLocalImages(html, null, read);
    expect(missing).toBe(1);
    expect(read).toHaveBeenCalledTimes(1);
    expect(out).toContain('<img src="a.png"');
  });

  it.each([
    [0, ""],
    [1, " (1 imagen no encontrada)"],
    [3, " (3 imágenes no encontradas)"],
  ])("%i missing → %j", (count, note) => {
    expect(missingImagesNote(count)).toBe(note);
  });
});
