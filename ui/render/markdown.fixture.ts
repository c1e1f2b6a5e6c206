// Golden cases of the renderer: Markdown and its exact static HTML.

export const TABLE_OPEN =
  '<div class="plumeta-table" role="region" tabindex="0" aria-label="Tabla desplazable"><table>\n';
export const UNCHECKED = '<input class="task-list-item-checkbox" disabled="" type="checkbox">';
export const CHECKED = '<input class="task-list-item-checkbox" checked="" disabled="" type="checkbox">';
export const EXT = 'target="_blank" rel="noopener noreferrer"';

export const diagram = (escapedSource: string) =>
  '<figure class="plumeta-diagram" data-plumeta-diagram>' +
  '<div class="plumeta-diagram__panel" data-plumeta-diagram-panel>' +
  '<span class="plumeta-diagram__pending">Generando diagrama…</span></div>' +
  '<figcaption class="plumeta-diagram__caption" data-plumeta-diagram-caption>Mermaid</figcaption>' +
  '<pre class="plumeta-diagram__source" data-plumeta-diagram-source hidden>' +
  `<code class="language-mermaid">${escapedSource}</code></pre></figure>`;

export const code = (label: string | null, cls: string | null, escapedCode: string) =>
  '<figure class="plumeta-code">' +
  (label === null ? "" : `<figcaption class="plumeta-lang">${label}</figcaption>`) +
  `<pre class="plumeta-pre"><code${cls === null ? "" : ` class="${cls}"`}>${escapedCode}</code></pre></figure>`;

// [case, markdown, exact static HTML]
export const golden: Array<[string, string | null | undefined, string]> = [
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
    "front matter is shown as a table",
    "---\ntitle: x\n---\nbody",
    '<div class="plumeta-front-matter" role="region" aria-label="Metadatos del documento"><table><tbody>' +
      '<tr><th scope="row">title</th><td>x</td></tr></tbody></table></div>\n<p>body</p>\n',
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
    "an image may name a local file by a file URL; links and script images stay text",
    "![i](file:///srv/a%20b.png) [f](file:///srv/a.png) ![s](javascript:alert(1))",
    '<p><img src="file:///srv/a%20b.png" alt="i"> [f](file:///srv/a.png) ![s](javascript:alert(1))</p>\n',
  ],
  [
    "a file URL by reference serves images too, never links",
    "![i][r] [f][r] ![s][j]\n\n[r]: file:///srv/a%20b.png 'T'\n[j]: javascript:alert(1)",
    '<p><img src="file:///srv/a%20b.png" alt="i" title="T"> [f][r] ![s][j]</p>\n<p>[j]: javascript:alert(1)</p>\n',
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
  [
    "no emoji or definition lists; a footnote without definition and a lone dollar stay text",
    "a[^1] :smile: $x\n\nTerm\n: def",
    "<p>a[^1] :smile: $x</p>\n<p>Term\n: def</p>\n",
  ],
];

/** A document exercising every construct of the dialect. */
export const EVERYTHING_DOC = [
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
