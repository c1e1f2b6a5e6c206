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

const TABLE_OPEN =
  '<div class="plumeta-table" role="region" tabindex="0" aria-label="Tabla desplazable"><table>\n';
const UNCHECKED = '<input class="task-list-item-checkbox" disabled="" type="checkbox">';
const CHECKED = '<input class="task-list-item-checkbox" checked="" disabled="" type="checkbox">';
const EXT = 'target="_blank" rel="noopener noreferrer"';

const diagram = (escapedSource: string) =>
  '<figure class="plumeta-diagram" data-plumeta-diagram>' +
  '<div class="plumeta-diagram__panel" data-plumeta-diagram-panel>' +
  '<span class="plumeta-diagram__pending">Generando diagrama…</span></div>' +
  '<figcaption class="plumeta-diagram__caption" data-plumeta-diagram-caption>Mermaid</figcaption>' +
  '<pre class="plumeta-diagram__source" data-plumeta-diagram-source hidden>' +
  `<code class="language-mermaid">${escapedSource}</code></pre></figure>`;

const code = (label: string | null, cls: string | null, escapedCode: string) =>
  '<figure class="plumeta-code">' +
  (label === null ? "" : `<figcaption class="plumeta-lang">${label}</figcaption>`) +
  `<pre class="plumeta-pre"><code${cls === null ? "" : ` class="${cls}"`}>${escapedCode}</code></pre></figure>`;

// [case, markdown, exact static HTML]
const golden: Array<[string, string | null | undefined, string]> = [
  ["empty text", "", ""],
  ["null text", null, ""],
  ["undefined text", undefined, ""],
  [
    "raw HTML is literal text",
    "a <br> b <!-- c -->",
    "<p>a &lt;br&gt; b &lt;!-- c --&gt;</p>\n",
  ],
  [
    "a typed placeholder stays literal",
    "<!--plumeta:code:0-->\n\n```js\nx\n```",
    "<p>&lt;!--plumeta:code:0--&gt;</p>\n" + code("JS", "language-js", "x\n"),
  ],
  [
    "mermaid in any case with further words is a diagram",
    "```MerMaid extra words\ngraph TD\nA-->B\n```",
    diagram("graph TD\nA--&gt;B\n"),
  ],
  ["mmd is ordinary code", "```mmd\nx\n```", code("MMD", "language-mmd", "x\n")],
  [
    "only the first word of the info string, leading spaces ignored",
    '```   js {1,3} title="a.js"\nlet a = 1;\n```',
    code("JS", "language-js", "let a = 1;\n"),
  ],
  ["upper-case info is lower-cased", "```Python\nx\n```", code("PYTHON", "language-python", "x\n")],
  ["indented code has no label or class", "    indented\n", code(null, null, "indented\n")],
  ["fence without info string", "```\nno info\n```", code(null, null, "no info\n")],
  [
    "symbol language word is used unchanged and escaped",
    "```c&<>\"'\nx\n```",
    code("C&amp;&lt;&gt;&quot;'", "language-c&amp;&lt;&gt;&quot;'", "x\n"),
  ],
  [
    "info string is not unescaped",
    "```a\\*b&amp;\nx\n```",
    code("A\\*B&amp;AMP;", "language-a\\*b&amp;amp;", "x\n"),
  ],
  ["code is escaped", "```\n</code> & \"q\" 'a'\n```", code(null, null, "&lt;/code&gt; &amp; &quot;q&quot; 'a'\n")],
  ["empty fence keeps its label", "```sh\n```", code("SH", "language-sh", "")],
  [
    "task items, bare brackets, upper-case X",
    "- [ ]\n- [X] done\n- [ ] open\n- [x] ok",
    '<ul class="contains-task-list">\n<li>[ ]</li>\n' +
      `<li class="task-list-item">${CHECKED} done</li>\n` +
      `<li class="task-list-item">${UNCHECKED} open</li>\n` +
      `<li class="task-list-item">${CHECKED} ok</li>\n</ul>\n`,
  ],
  [
    "ordered task list",
    "1. [ ] a\n2. b",
    `<ol class="contains-task-list">\n<li class="task-list-item">${UNCHECKED} a</li>\n<li>b</li>\n</ol>\n`,
  ],
  ["brackets without the space are not a task", "- [x]done", "<ul>\n<li>[x]done</li>\n</ul>\n"],
  [
    "soft and hard breaks",
    "a\nb\n\nc  \nd\\\ne",
    "<p>a\nb</p>\n<p>c<br>\nd<br>\ne</p>\n",
  ],
  ["no typographer", "\"quotes\" -- 'single' ...", "<p>&quot;quotes&quot; -- 'single' ...</p>\n"],
  [
    "front matter is not recognised",
    "---\ntitle: x\n---\nbody",
    "<hr>\n<h2>title: x</h2>\n<p>body</p>\n",
  ],
  [
    "linkify, e-mail, script scheme",
    "see www.example.com, me@example.com and [x](javascript:alert(1))",
    `<p>see <a href="http://www.example.com" ${EXT}>www.example.com</a>, ` +
      '<a href="mailto:me@example.com">me@example.com</a> and [x](javascript:alert(1))</p>\n',
  ],
  [
    "file and data schemes are not links, image data is",
    "[f](file:///etc/passwd) [d](data:text/html;base64,AAAA) ![i](data:image/png;base64,AAAA)",
    '<p>[f](file:///etc/passwd) [d](data:text/html;base64,AAAA) <img src="data:image/png;base64,AAAA" alt="i"></p>\n',
  ],
  [
    "external, relative and upper-case scheme links",
    '[ext](https://x.org "t") [rel](./a.md) [up](HTTP://X.ORG) [m](mailto:a@b.c)',
    `<p><a href="https://x.org" title="t" ${EXT}>ext</a> <a href="./a.md">rel</a> ` +
      `<a href="HTTP://X.ORG" ${EXT}>up</a> <a href="mailto:a@b.c">m</a></p>\n`,
  ],
  ["bare https URL", "https://x.org/a?b=1", `<p><a href="https://x.org/a?b=1" ${EXT}>https://x.org/a?b=1</a></p>\n`],
  ["relative image path unchanged", "![pic](../img/a.png)", '<p><img src="../img/a.png" alt="pic"></p>\n'],
  ["strikethrough", "~~gone~~", "<p><del>gone</del></p>\n"],
  [
    "table with alignment",
    "| a | b |\n|---|--:|\n| 1 | 2 |",
    TABLE_OPEN +
      "<thead>\n<tr>\n<th>a</th>\n<th style=\"text-align:right\">b</th>\n</tr>\n</thead>\n" +
      "<tbody>\n<tr>\n<td>1</td>\n<td style=\"text-align:right\">2</td>\n</tr>\n</tbody>\n</table></div>\n",
  ],
  ["headings have no ids", "# One\n\nTwo\n===", "<h1>One</h1>\n<h1>Two</h1>\n"],
  ["no footnotes, emoji or math", "a[^1] :smile: $x$\n\nTerm\n: def", "<p>a[^1] :smile: $x$</p>\n<p>Term\n: def</p>\n"],
];

describe("renderStaticHtml golden output", () => {
  it.each(golden)("%s", (_name, markdown, expected) => {
    expect(renderStaticHtml(markdown)).toBe(expected);
  });

  it("renders a document exercising everything", () => {
    const doc = [
      "# Título",
      "",
      "Texto con **negrita**, *cursiva*, `código`, ~~tachado~~ y www.ejemplo.com.",
      "",
      "> Cita",
      "",
      "- [x] hecho",
      "- [ ] pendiente",
      "",
      "| A | B |",
      "|:-:|---|",
      "| 1 | 2 |",
      "",
      "```ts title",
      "const a = 1 < 2;",
      "```",
      "",
      "```mermaid",
      "graph LR",
      "A-->B",
      "```",
      "",
      "    plano",
      "",
      "***",
      "",
      "![logo](img/logo.png \"Logo\")",
    ].join("\n");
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
