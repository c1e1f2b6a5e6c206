import { describe, expect, it } from "vitest";
import GithubSlugger from "github-slugger";
import {
  baseFolder,
  classifyLink,
  imageSource,
  localImageAddress,
  NO_FOLDER_REASON,
  REMOTE_OFF_REASON,
  resolveLocal,
} from "./addresses";
import { headingIds } from "../extensions/headingAnchors";

const DOC = "/w/notas/diario.md";

describe("resolving relative addresses", () => {
  it.each([
    ["img/a.png", DOC, null, "/w/notas/img/a.png"],
    ["./a.png", DOC, null, "/w/notas/a.png"],
    ["../a.png", DOC, null, "/w/a.png"],
    ["../../../../a.png", DOC, null, "/a.png"],
    ["img/mi%20foto.png", DOC, null, "/w/notas/img/mi foto.png"],
    ["%C3%B1and%C3%BA.png", DOC, null, "/w/notas/ñandú.png"],
    ["100%.png", DOC, null, "/w/notas/100%.png"],
    ["a%23b%3F.png", DOC, null, "/w/notas/a#b?.png"],
    ["a.png?v=2", DOC, null, "/w/notas/a.png"],
    ["a.png#trozo", DOC, null, "/w/notas/a.png"],
    ["img\\a.png", DOC, null, "/w/notas/img/a.png"],
    ["img/a.png", "C:\\w\\notas\\diario.md", null, "C:/w/notas/img/a.png"],
    ["img/a.png", "untitled://1-1", "/w", "/w/img/a.png"],
    ["a.png", "/diario.md", null, "/a.png"],
    ["/srv/fotos/a.png", DOC, null, "/srv/fotos/a.png"],
    ["C:\\fotos\\a.png", DOC, null, "C:/fotos/a.png"],
    ["file:///srv/fotos/mi%20a.png", DOC, null, "/srv/fotos/mi a.png"],
    ["file://localhost/srv/a.png", DOC, null, "/srv/a.png"],
    ["file:///C:/fotos/a.png", DOC, null, "C:/fotos/a.png"],
  ])("%s in %s (root %s) is %s", (address, doc, root, expected) => {
    expect(resolveLocal(address, baseFolder(doc, root))?.path).toBe(expected);
  });

  it.each([
    ["an untitled document without a root", "img/a.png", baseFolder("untitled://1-1", null)],
    ["another scheme", "https://x.org/a.png", "/w/"],
    ["another machine's file", "file://servidor/a.png", "/w/"],
    ["nothing but a fragment", "#x", "/w/"],
  ])("%s resolves to nothing", (_label, address, base) => {
    expect(resolveLocal(address, base)).toBeNull();
  });
});

describe("image sources", () => {
  it.each([
    ["img/a.png", true, { kind: "local", path: "/w/notas/img/a.png" }],
    ["https://x.org/a.png", true, { kind: "remote" }],
    ["HTTP://x.org/a.png", false, { kind: "refused", reason: REMOTE_OFF_REASON }],
    ["data:image/png;base64,AAAA", false, { kind: "data" }],
    ["javascript:alert(1)", true, { kind: "refused", reason: "Dirección de imagen no admitida" }],
  ])("%s (remote images %s)", (src, remote, expected) => {
    expect(imageSource(src, baseFolder(DOC, null), remote)).toEqual(expected);
  });

  it("a relative image of an untitled document without a root says why it does not show", () => {
    expect(imageSource("a.png", baseFolder("untitled://1-1", null), true)).toEqual({
      kind: "refused",
      reason: NO_FOLDER_REASON,
    });
  });

  it("the image address carries the whole path, escaped, and the version once the file changed", () => {
    expect(localImageAddress("/w/a b#?&.png")).toBe("/@image?path=%2Fw%2Fa%20b%23%3F%26.png");
    expect(localImageAddress("/w/a.png", 3)).toBe("/@image?path=%2Fw%2Fa.png&v=3");
  });
});

describe("link classification", () => {
  it.each([
    ["#título-de-sección", { kind: "heading", id: "título-de-sección" }],
    ["#t%C3%ADtulo", { kind: "heading", id: "título" }],
    ["diario.md#hoy", { kind: "heading", id: "hoy" }],
    ["sub/otra.md", { kind: "note", path: "/w/notas/sub/otra.md", fragment: null }],
    ["../LEEME.markdown#uso", { kind: "note", path: "/w/LEEME.markdown", fragment: "uso" }],
    ["lista.TXT", { kind: "note", path: "/w/notas/lista.TXT", fragment: null }],
    ["mi%20nota.md", { kind: "note", path: "/w/notas/mi nota.md", fragment: null }],
    ["informe.pdf", { kind: "file", path: "/w/notas/informe.pdf" }],
    ["file:///srv/plano.png", { kind: "file", path: "/srv/plano.png" }],
    ["https://example.org/a.md", { kind: "web", url: "https://example.org/a.md" }],
    ["http://example.org", { kind: "web", url: "http://example.org" }],
    ["mailto:ana@example.org", { kind: "mail", url: "mailto:ana@example.org" }],
    ["ftp://example.org/a", { kind: "other" }],
  ])("%s", (href, expected) => {
    expect(classifyLink(href, DOC, null)).toEqual(expected);
  });

  it("a relative link of an untitled document goes from the workspace root, or nowhere without one", () => {
    expect(classifyLink("otra.md", "untitled://1-1", "/w")).toEqual({ kind: "note", path: "/w/otra.md", fragment: null });
    expect(classifyLink("otra.md", "untitled://1-1", null)).toEqual({ kind: "unresolved" });
  });
});

describe("heading slugs", () => {
  it.each([
    ["Título de sección", "título-de-sección"],
    ["¿Qué es Plumeta?", "qué-es-plumeta"],
    ["Ñandú y pingüino", "ñandú-y-pingüino"],
    ["C++ & Rust: 2 lenguajes", "c--rust-2-lenguajes"],
    ["Espacios  dobles", "espacios--dobles"],
    ["MAYÚSCULAS", "mayúsculas"],
  ])("%s → %s", (text, slug) => {
    expect(new GithubSlugger().slug(text)).toBe(slug);
  });

  it("repeated headings get -1, -2 in document order", () => {
    const root = document.createElement("div");
    root.innerHTML = "<h1>Notas</h1><h2>Uso</h2><h2>Uso</h2><h3>uso</h3><h2>Uso-1</h2>";
    expect(headingIds(root).map(([, id]) => id)).toEqual(["notas", "uso", "uso-1", "uso-2", "uso-1-1"]);
  });
});
