import { describe, expect, it } from "vitest";
import { markdownAddress, pictureMarkdown, pictureName } from "./imageDrops";
import { pathsOfUriList } from "../editor/imagePaste";

describe("pasted and dropped pictures", () => {
  const when = new Date(2026, 11, 14, 9, 5, 7);
  it.each([
    [{ name: "foto.jpg", type: "image/jpeg" }, "foto.jpg"],
    [{ name: "image.png", type: "image/png" }, "pegada-20261214-090507.png"],
    [{ name: "", type: "image/webp" }, "pegada-20261214-090507.webp"],
    [{ name: "", type: "image/x-unknown" }, "pegada-20261214-090507.png"],
  ])("%j is stored as %s", (file, name) => {
    expect(pictureName(file, when)).toBe(name);
  });

  it.each([
    ["img/foto.png", "![foto](img/foto.png)"],
    ["img/mi foto (1).png", "![mi foto (1)](img/mi%20foto%20%281%29.png)"],
    ["img/ñandú#2.png", "![ñandú#2](img/ñandú%232.png)"],
    ["img/[raro].png", "![raro](img/%5Braro%5D.png)"],
  ])("%s goes in as %s", (address, markdown) => {
    expect(pictureMarkdown(address)).toBe(markdown);
  });

  it("an address the renderer reads back as the same file name", () => {
    expect(decodeURIComponent(markdownAddress("img/a b%c.png"))).toBe("img/a b%c.png");
  });

  it("reads local paths from a dropped list of addresses", () => {
    expect(
      pathsOfUriList("# comentario\r\nfile:///home/ana/notas/mi%20nota.md\r\nhttps://x.org/a.md\r\nfile://otra/a.md\r\nfile:///C:/n.md\n"),
    ).toEqual(["/home/ana/notas/mi nota.md", "C:/n.md"]);
  });
});
