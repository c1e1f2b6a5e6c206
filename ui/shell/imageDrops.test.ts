import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorView } from "@codemirror/view";
import { documentStore, openDocument } from "../documents/documentStore";
import { setTransport, type HostMessage } from "../host";
import { markdownAddress, pictureMarkdown, pictureName, SAVE_FIRST_TEXT, takeDrop } from "./imageDrops";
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

describe("taking a drop", () => {
  afterEach(() => setTransport(null));

  function setUp(path: string) {
    const id = openDocument(path, "texto");
    const view = new EditorView({ doc: "texto", parent: document.body });
    const sent: HostMessage[] = [];
    setTransport(async (message) => {
      sent.push(message);
      return JSON.stringify(message.cmd === "save_image" ? "img/foto.png" : null);
    });
    const workflow = { openPath: vi.fn(async () => undefined), handleSave: vi.fn(async () => undefined), setStatus: vi.fn() };
    const drop = (images: File[], notes: string[] = []) => takeDrop({ docId: id, images, notes, at: 0, view }, workflow);
    return { sent, view, workflow, drop, id };
  }
  const picture = () => new File([new Uint8Array([0x47, 0x49, 0x46])], "foto.png", { type: "image/png" });

  it("stores the picture beside the note and puts its Markdown at the cursor", async () => {
    const { sent, view, workflow, drop } = setUp("/w/notas/n.md");
    await drop([picture()]);
    expect(sent).toEqual([{ cmd: "save_image", args: { folder: "/w/notas/", name: "foto.png", data: "R0lG" } }]);
    expect(view.state.doc.toString()).toBe("![foto](img/foto.png)texto");
    expect(workflow.setStatus).toHaveBeenLastCalledWith("Imagen guardada en /w/notas/img/");
  });

  it("an untitled note is saved first; kept untitled, nothing is stored", async () => {
    const { sent, view, workflow, drop } = setUp("untitled://1-1");
    await drop([picture()]);
    expect(workflow.handleSave).toHaveBeenCalledTimes(1);
    expect(workflow.setStatus).toHaveBeenLastCalledWith(SAVE_FIRST_TEXT);
    expect(sent).toEqual([]);
    expect(view.state.doc.toString()).toBe("texto");
  });

  it("pictures dropped with a note go into this note before the other opens", async () => {
    const { view, workflow, drop } = setUp("/w/n.md");
    let textWhenOpened = "";
    workflow.openPath.mockImplementation(async () => void (textWhenOpened = view.state.doc.toString()));
    await drop([picture()], ["/w/otra.md"]);
    expect(workflow.openPath).toHaveBeenCalledWith("/w/otra.md");
    expect(textWhenOpened).toBe("![foto](img/foto.png)texto");
  });

  it.each([
    ["LF", "uno\ndos", 4, "uno\n![foto](img/foto.png)\n![foto](img/foto.png)dos"],
    ["CRLF, the place between CR and LF", "uno\r\ndos", 4, "uno\r\n![foto](img/foto.png)\r\n![foto](img/foto.png)dos"],
  ])("pictures stored after the note's editor closed go into its text (%s)", async (_, text, at, expected) => {
    const id = openDocument(`/w/cerrada-${_}.md`, text);
    const view = new EditorView({ doc: text, parent: document.body });
    setTransport(async () => JSON.stringify("img/foto.png"));
    const workflow = { openPath: vi.fn(async () => undefined), handleSave: vi.fn(async () => undefined), setStatus: vi.fn() };
    const taking = takeDrop({ docId: id, images: [picture(), picture()], notes: [], at, view }, workflow);
    view.destroy();
    await taking;
    expect(documentStore.snapshot().docs.find((doc) => doc.id === id)?.contents).toBe(expected);
  });

  it("a dropped note opens", async () => {
    const { workflow, drop, sent } = setUp("/w/n.md");
    await drop([], ["/w/otra.md"]);
    expect(workflow.openPath).toHaveBeenCalledWith("/w/otra.md");
    expect(sent).toEqual([]);
  });
});
