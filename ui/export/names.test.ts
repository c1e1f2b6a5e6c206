import { describe, expect, it } from "vitest";
import { htmlExportName, markdownExportName, officeExportName, slugify } from "./names";

describe("default export file names", () => {
  it.each([
    // title, HTML and print, Word, OpenDocument, Markdown
    ["Sin título.md", "sin-titulo.html", "sin-titulo.docx", "sin-titulo.odt", "Sin título.md"],
    ["Mi Documento Ñandú.md", "mi-documento-nandu.html", "mi-documento-nandu.docx", "mi-documento-nandu.odt", "Mi Documento Ñandú.md"],
    ["notas.TXT", "notas.html", "notas.docx", "notas.odt", "notas.TXT"],
    ["LEEME", "leeme.html", "leeme.docx", "leeme.odt", "LEEME.md"],
    ["日本語.md", "documento.html", "documento.docx", "documento.odt", "日本語.md"],
    ["", "documento.html", "documento.docx", "documento.odt", "documento.md"],
    ["  notas.md \t", "notas.html", "notas.docx", "notas.odt", "notas.md"],
    [".MARKDOWN", "documento.html", "documento.docx", "documento.odt", ".MARKDOWN"],
    ["..", "documento.html", "documento.docx", "documento.odt", "documento.md"],
    [".", "documento.html", "documento.docx", "documento.odt", "documento.md"],
    ["a/b\\c.md", "a-b-c.html", "a-b-c.docx", "a-b-c.odt", "c.md"],
    ["carpeta/", "carpeta.html", "carpeta.docx", "carpeta.odt", "carpeta.md"],
    ["informe.mdown", "informe.html", "informe.docx", "informe.odt", "informe.mdown"],
    ["informe.md.bak", "informe-md-bak.html", "informe-md-bak.docx", "informe-md-bak.odt", "informe.md.bak.md"],
    ["--¡Hola, mundo!--.Md", "hola-mundo.html", "hola-mundo.docx", "hola-mundo.odt", "--¡Hola, mundo!--.Md"],
    ["html.html", "html-html.html", "html-html.docx", "html-html.odt", "html.html.md"],
  ])("%j", (title, html, docx, odt, markdown) => {
    expect(htmlExportName(title)).toBe(html);
    expect(officeExportName(title, "docx")).toBe(docx);
    expect(officeExportName(title, "odt")).toBe(odt);
    expect(markdownExportName(title)).toBe(markdown);
  });
});

describe("slugify", () => {
  it.each([
    ["Ça va déjà", "ca-va-deja"],
    ["İstanbul", "istanbul"],
    ["ß straße", "stra-e"],
    ["  --a__b--  ", "a-b"],
    ["ÅNGSTRÖM 2024", "angstrom-2024"],
    ["", ""],
  ])("%j → %j", (text, slug) => {
    expect(slugify(text)).toBe(slug);
  });
});
