import { describe, expect, it } from "vitest";
import {
  escapeHtml,
  fillCodePlaceholders,
  renderDiagramFigure,
  renderMarkdown,
  renderPlainCode,
  renderStaticHtml,
  wrapCodeFigure,
} from "./markdown";
import { CHECKED, EVERYTHING_DOC, EXT, TABLE_OPEN, UNCHECKED, code, diagram, golden } from "./markdown.fixture";

describe("renderStaticHtml golden output", () => {
  it.each(golden)("%s", (_name, markdown, expected) => {
    expect(renderStaticHtml(markdown)).toBe(expected);
  });

  it("renders a document exercising everything", () => {
    const doc = EVERYTHING_DOC;
    expect(renderStaticHtml(doc)).toBe(
      "<h1>Título</h1>\n" +
        "<p>Texto con <strong>negrita</strong>, <em>cursiva</em>, <code>código</code>, <del>tachado</del> y " +
        `<a href="http://www.ejemplo.com" ${EXT}>www.ejemplo.com</a>.</p>\n` +
        "<blockquote>\n<p>Cita</p>\n</blockquote>\n" +
        `<ul class="contains-task-list">\n<li class="task-list-item">${CHECKED} hecho</li>\n` +
        `<li class="task-list-item">${UNCHECKED} pendiente</li>\n</ul>\n` +
        TABLE_OPEN +
        '<thead>\n<tr>\n<th style="text-align:center">A</th>\n<th>B</th>\n</tr>\n</thead>\n' +
        '<tbody>\n<tr>\n<td style="text-align:center">1</td>\n<td>2</td>\n</tr>\n</tbody>\n</table></div>\n' +
        code("TS", "language-ts", "const a = 1 &lt; 2;\n") +
        diagram("graph LR\nA--&gt;B\n") +
        code(null, null, "plano\n") +
        "<hr>\n" +
        '<p><img src="img/logo.png" alt="logo" title="Logo"></p>\n',
    );
  });
});

describe("renderMarkdown", () => {
  it("returns placeholders and fence records in document order", () => {
    const result = renderMarkdown("```Go x\na\n\n```\n\n```mermaid\ng\n```\n\n    b\n\n```\nc");
    expect(result.html).toBe(
      "<!--plumeta:code:0-->" + diagram("g\n") + "<!--plumeta:code:1--><!--plumeta:code:2-->",
    );
    expect(result.fences).toEqual([
      { lang: "go", code: "a\n\n" },
      { lang: "", code: "b\n" },
      { lang: "", code: "c" },
    ]);
  });

  it.each([[""], [null], [undefined]])("renders %j as nothing", (text) => {
    expect(renderMarkdown(text)).toEqual({ html: "", fences: [] });
  });

  it("builds a fresh parser every call", () => {
    renderMarkdown("```a\n1\n```");
    expect(renderMarkdown("```b\n2\n```").fences).toEqual([{ lang: "b", code: "2\n" }]);
  });
});

describe("code and diagram helpers", () => {
  it("escapes the four characters and leaves the apostrophe", () => {
    expect(escapeHtml(`<a href="x">&'</a>`)).toBe("&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;");
  });

  it("wraps a pre with and without a label", () => {
    expect(wrapCodeFigure({ lang: "c#", code: "" }, "<pre>P</pre>")).toBe(
      '<figure class="plumeta-code"><figcaption class="plumeta-lang">C#</figcaption><pre>P</pre></figure>',
    );
    expect(wrapCodeFigure({ lang: "", code: "" }, "<pre>P</pre>")).toBe(
      '<figure class="plumeta-code"><pre>P</pre></figure>',
    );
  });

  it("renders plain code", () => {
    expect(renderPlainCode({ lang: "js", code: "a<b\n" })).toBe(code("JS", "language-js", "a&lt;b\n"));
  });

  it("escapes diagram sources", () => {
    expect(renderDiagramFigure('a<"&>')).toBe(diagram("a&lt;&quot;&amp;&gt;"));
  });

  it("fills placeholders, an index without a figure becoming empty", () => {
    expect(fillCodePlaceholders("a<!--plumeta:code:0-->b<!--plumeta:code:7-->c", ["X"])).toBe("aXbc");
  });
});
