import { afterEach, describe, expect, it, vi } from "vitest";
import { renderStaticHtml } from "../markdown";
import { ArticleBlocks } from "../articleBlocks";
import { MISSING_CLASS, PreviewImages, REMOTE_FAILED_REASON, type ImagesHost } from "./previewImages";
import { followLink, type LinkActions } from "./followLinks";
import { NO_FOLDER_REASON, REMOTE_OFF_REASON } from "./addresses";

function fakeHost(problems: Record<string, string> = {}) {
  const watched = new Map<string, number>();
  let changed: ((path: string) => void) | null = null;
  const host: ImagesHost = {
    imageProblem: async (path) => problems[path] ?? null,
    watch: (path) => void watched.set(path, (watched.get(path) ?? 0) + 1),
    unwatch: (path) => void watched.delete(path),
    onChanged(callback) {
      changed = callback;
      return () => (changed = null);
    },
  };
  return { host, watched, change: (path: string) => changed?.(path) };
}

const previews: PreviewImages[] = [];
afterEach(() => {
  for (const preview of previews.splice(0)) preview.dispose();
  document.body.innerHTML = "";
});

function setUp(markdown: string, place: { docPath: string | null; root?: string | null; remoteImages?: boolean }, problems = {}) {
  const fake = fakeHost(problems);
  const article = document.createElement("article");
  document.body.append(article);
  const images = new PreviewImages(fake.host);
  previews.push(images);
  images.attach(article);
  images.place({ docPath: place.docPath, root: place.root ?? null, remoteImages: place.remoteImages ?? true });
  const blocks = new ArticleBlocks(article, { prepare: (parsed) => images.prepare(parsed) });
  blocks.show([renderStaticHtml(markdown)]);
  return { ...fake, article, images, blocks };
}

const boxes = (article: Element) =>
  Array.from(article.querySelectorAll(`.${MISSING_CLASS}`)).map((box) => [box.textContent, box.getAttribute("title")]);

describe("preview images", () => {
  it("points each image at what it names before it enters the page", () => {
    const { article, watched } = setUp(
      "![a](img/a.png) ![b](https://x.org/b.png) ![c](data:image/png;base64,AAAA) ![d](<../mi d.png>)",
      { docPath: "/w/notas/n.md" },
    );
    expect(Array.from(article.querySelectorAll("img")).map((img) => img.getAttribute("src"))).toEqual([
      "/@image?path=%2Fw%2Fnotas%2Fimg%2Fa.png",
      "https://x.org/b.png",
      "data:image/png;base64,AAAA",
      "/@image?path=%2Fw%2Fmi%20d.png",
    ]);
    expect([...watched.keys()]).toEqual(["/w/notas/img/a.png", "/w/mi d.png"]);
    expect(boxes(article)).toEqual([]);
  });

  it("shows the alternative text with the reason when an image may not load", () => {
    const remoteOff = setUp("![logo](https://x.org/b.png)", { docPath: "/w/n.md", remoteImages: false });
    expect(boxes(remoteOff.article)).toEqual([["logo", REMOTE_OFF_REASON]]);
    expect(remoteOff.article.querySelector("img")!.hasAttribute("src")).toBe(false);
    const untitled = setUp("![](a.png)", { docPath: "untitled://1-1" });
    expect(boxes(untitled.article)).toEqual([["Imagen", NO_FOLDER_REASON]]);
  });

  it("turning remote images on again shows the shown ones", () => {
    const { article, images } = setUp("![logo](https://x.org/b.png)", { docPath: "/w/n.md", remoteImages: false });
    images.place({ docPath: "/w/n.md", root: null, remoteImages: true });
    expect(boxes(article)).toEqual([]);
    expect(article.querySelector("img")!.getAttribute("src")).toBe("https://x.org/b.png");
    expect(article.querySelector("img")!.hidden).toBe(false);
  });

  it("a load failure shows the host's reason; a remote one a fixed text", async () => {
    const { article } = setUp("![foto](falta.png) ![web](https://x.org/b.png)", { docPath: "/w/n.md" }, {
      "/w/falta.png": "no se encontró la imagen /w/falta.png",
    });
    for (const img of Array.from(article.querySelectorAll("img"))) img.dispatchEvent(new Event("error"));
    await vi.waitFor(() => expect(boxes(article)).toHaveLength(2));
    expect(boxes(article)).toEqual([
      ["foto", "no se encontró la imagen /w/falta.png"],
      ["web", REMOTE_FAILED_REASON],
    ]);
  });

  it("a changed file loads again, and a box it left goes away", async () => {
    const { article, change } = setUp("![foto](a.png)", { docPath: "/w/n.md" }, { "/w/a.png": "no es" });
    const img = article.querySelector("img")!;
    img.dispatchEvent(new Event("error"));
    await vi.waitFor(() => expect(boxes(article)).toHaveLength(1));
    change("/w/a.png");
    expect(boxes(article)).toEqual([]);
    expect(img.getAttribute("src")).toBe("/@image?path=%2Fw%2Fa.png&v=1");
    expect(img.hidden).toBe(false);
  });

  it("a path no image names any more stops being watched", async () => {
    const { watched, blocks } = setUp("![](a.png)", { docPath: "/w/n.md" });
    blocks.show([renderStaticHtml("![](b.png)")]);
    await vi.waitFor(() => expect([...watched.keys()]).toEqual(["/w/b.png"]));
  });
});

describe("following links", () => {
  function click(markdown: string, docPath: string | null, root: string | null = null) {
    const article = document.createElement("article");
    article.innerHTML = renderStaticHtml(markdown);
    document.body.append(article);
    const actions = { openNote: vi.fn(), openFile: vi.fn(), status: vi.fn() } satisfies LinkActions;
    const taken = followLink(article, article.querySelector("a"), { docPath, root }, actions);
    return { taken, actions, article };
  }

  it.each([
    ["[otra](sub/otra.md#uso)", "openNote", ["/w/sub/otra.md", "uso"]],
    ["[pdf](informe.pdf)", "openFile", ["/w/informe.pdf"]],
    ["[x](otra.md)", "status", ["Guarda el documento o abre una carpeta para seguir este enlace"]],
  ] as const)("%s", (markdown, action, args) => {
    const docPath = action === "status" ? "untitled://1-1" : "/w/n.md";
    const { taken, actions } = click(markdown, docPath);
    expect(taken).toBe(true);
    expect(actions[action]).toHaveBeenCalledWith(...args);
  });

  it("web and mail links are left to the page", () => {
    expect(click("[w](https://x.org)", "/w/n.md").taken).toBe(false);
    expect(click("<ana@example.org>", "/w/n.md").taken).toBe(false);
  });

  it("a heading link scrolls to the heading of that slug", () => {
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.textContent ?? "");
    };
    const { taken } = click("[ir](#título-de-sección)\n\n# Otro\n\n## Título de sección", "/w/n.md");
    expect(taken).toBe(true);
    expect(scrolled).toEqual(["Título de sección"]);
  });
});
