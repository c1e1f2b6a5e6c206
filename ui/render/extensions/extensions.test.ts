import katex from "katex";
import { describe, expect, it } from "vitest";
import { renderStaticHtml } from "../markdown";
import { ALERT_TITLES } from "./alerts";
import { headingIds, withHeadingIds } from "./headingAnchors";

// KaTeX's own output for a formula, as the renderer must embed it.
const K = (tex: string, display = false) =>
  katex.renderToString(tex, { output: "htmlAndMathml", displayMode: display, trust: false, strict: "ignore" });
const ERR = (title: string, source: string) => `<span class="plumeta-math-error" title="${title}">${source}</span>`;

const REF = (n: number, id = `fnref-${n}`) =>
  `<sup><a href="#fn-${n}" id="${id}" data-footnote-ref aria-describedby="footnote-label">${n}</a></sup>`;
const BACK = (id: string, label: string, sup = "") =>
  ` <a href="#${id}" class="data-footnote-backref" data-footnote-backref aria-label="Volver a la referencia ${label}">↩${sup}</a>`;
const NOTES = (items: string) =>
  '<section class="footnotes" data-footnotes>\n<h2 id="footnote-label" class="plumeta-sr-only">Notas al pie</h2>\n' +
  `<ol>\n${items}</ol>\n</section>\n`;
const FM = (body: string) =>
  `<div class="plumeta-front-matter" role="region" aria-label="Metadatos del documento">${body}</div>\n`;
const ROW = (key: string, value: string) => `<tr><th scope="row">${key}</th><td>${value}</td></tr>`;
const ALERT = (kind: keyof typeof ALERT_TITLES, body: string) =>
  new RegExp(
    `^<div class="markdown-alert markdown-alert-${kind}">\\n<p class="markdown-alert-title"><svg [^>]*aria-hidden="true"><path d="[^"<>]+"></path></svg>` +
      `${ALERT_TITLES[kind]}</p>\\n${body.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}</div>\\n$`,
  );

// [case, markdown, exact static HTML]
const golden: Array<[string, string, string]> = [
  // Footnotes.
  [
    "a footnote: superscript link, notes at the end with a back link",
    "Texto[^a].\n\n[^a]: La *nota*.",
    `<p>Texto${REF(1)}.</p>\n` + NOTES(`<li id="fn-1">\n<p>La <em>nota</em>.${BACK("fnref-1", "1")}</p>\n</li>\n`),
  ],
  [
    "notes numbered by first reference; a repeated reference gets its own back link",
    "b[^z] a[^y] b[^z]\n\n[^y]: Y\n\n[^z]: Z",
    `<p>b${REF(1)} a${REF(2)} b${REF(1, "fnref-1-2")}</p>\n` +
      NOTES(
        `<li id="fn-1">\n<p>Z${BACK("fnref-1", "1")}${BACK("fnref-1-2", "1-2", "<sup>2</sup>")}</p>\n</li>\n` +
          `<li id="fn-2">\n<p>Y${BACK("fnref-2", "2")}</p>\n</li>\n`,
      ),
  ],
  [
    "not footnotes: no definition, unused definition, inline note, in code",
    "a[^nada] b^[inline] `[^c]`\n\n[^c]: usada solo en código\n\n[^d]: sin uso",
    "<p>a[^nada] b^[inline] <code>[^c]</code></p>\n",
  ],
  // Math.
  ["inline math", "Sea $x^2$ y $`a<b`$.", `<p>Sea ${K("x^2")} y ${K("a<b")}.</p>\n`],
  [
    "not math: prices, dollars against words, escaped and in code",
    "Cuesta $5 y $10. US$3 y 4$. \\$x\\$ `$y$` a$b$c",
    "<p>Cuesta $5 y $10. US$3 y 4$. $x$ <code>$y$</code> a$b$c</p>\n",
  ],
  ["display math in a paragraph", "Suma $$\\sum_i i$$ fin", `<p>Suma ${K("\\sum_i i", true)} fin</p>\n`],
  [
    "display math blocks with dollars and as a math fence",
    "$$\n\\frac{a}{b}\n$$\n\n```math\ne^{i\\pi}\n```",
    `<div class="plumeta-math">${K("\\frac{a}{b}", true)}</div>\n<div class="plumeta-math">${K("e^{i\\pi}", true)}</div>\n`,
  ],
  [
    "a formula with an error shows its source with the reason",
    "Mal $\\frac{1}{$ y <$\\foo$>",
    `<p>Mal ${ERR(
      "KaTeX parse error: Unexpected end of input in a macro argument, expected '}' at end of input: \\frac{1}{",
      "$\\frac{1}{$",
    )} y &lt;${ERR("KaTeX parse error: Undefined control sequence: \\foo at position 1: \\̲f̲o̲o̲", "$\\foo$")}&gt;</p>\n`,
  ],
  // Front matter.
  [
    "front matter: scalars, lists, dates and nested mappings, escaped",
    "---\ntitle: <b>Hola</b>\ntags: [a, b]\nfecha: 2024-05-01\nautor:\n  nombre: Ana\n---\n# Doc",
    FM(
      "<table><tbody>" +
        ROW("title", "&lt;b&gt;Hola&lt;/b&gt;") +
        ROW("tags", "a, b") +
        ROW("fecha", "2024-05-01") +
        ROW("autor", "<table><tbody>" + ROW("nombre", "Ana") + "</tbody></table>") +
        "</tbody></table>",
    ) + "<h1>Doc</h1>\n",
  ],
  [
    "front matter that is no mapping is shown as written",
    "---\n- a\n- b: [\n...\ntexto",
    FM('<pre class="plumeta-front-matter__source"><code>- a\n- b: [\n</code></pre>') + "<p>texto</p>\n",
  ],
  ["empty front matter shows nothing", "---\n---\ntexto", "<p>texto</p>\n"],
  ["not front matter: never closed", "---\na: 1\n\ntexto", "<hr>\n<p>a: 1</p>\n<p>texto</p>\n"],
  ["not front matter: not first", "texto\n\n---\nb: 2\n---", "<p>texto</p>\n<hr>\n<h2>b: 2</h2>\n"],
  ["not front matter: indented", " ---\nb: 2\n---", "<hr>\n<h2>b: 2</h2>\n"],
  ["not front matter: after a blank line", "\n---\na: 1\n---\n", "<hr>\n<h2>a: 1</h2>\n"],
];

describe("extension golden output", () => {
  it.each(golden)("%s", (_name, markdown, expected) => {
    expect(renderStaticHtml(markdown)).toBe(expected);
  });

  it("hides the front matter when asked, leaving the rest", () => {
    expect(renderStaticHtml("---\ntitle: x\n---\n\n---\n", { frontMatter: "hidden" })).toBe("<hr>\n");
  });

  it("writes formulas as MathML alone for a document converter", () => {
    const M = (tex: string, display = false) => katex.renderToString(tex, { output: "mathml", displayMode: display });
    expect(renderStaticHtml("$a<b$\n\n$$\nx\n$$\n\n```math\ny\n```", { math: "mathml" })).toBe(
      `<p>${M("a<b")}</p>\n<div class="plumeta-math">${M("x", true)}</div>\n<div class="plumeta-math">${M("y", true)}</div>\n`,
    );
  });
});

describe("alerts", () => {
  it.each(Object.keys(ALERT_TITLES) as Array<keyof typeof ALERT_TITLES>)("%s", (kind) => {
    expect(renderStaticHtml(`> [!${kind.toUpperCase()}]\n> Uno\n>\n> Dos`)).toMatch(
      ALERT(kind, "<p>Uno</p>\n<p>Dos</p>\n"),
    );
  });

  it.each([
    ["a marker in lower case, the text on the next line", "> [!tip]  \n> Hola", ALERT("tip", "<p>Hola</p>\n")],
    ["the marker as a paragraph of its own", "> [!NOTE]\n>\n> - a", ALERT("note", "<ul>\n<li>a</li>\n</ul>\n")],
  ])("%s", (_name, markdown, expected) => {
    expect(renderStaticHtml(markdown)).toMatch(expected);
  });

  it.each([
    ["the marker alone", "> [!NOTE]", "<blockquote>\n<p>[!NOTE]</p>\n</blockquote>\n"],
    ["text on the marker's line", "> [!NOTE] Hola", "<blockquote>\n<p>[!NOTE] Hola</p>\n</blockquote>\n"],
    ["an unknown kind", "> [!INFO]\n> x", "<blockquote>\n<p>[!INFO]\nx</p>\n</blockquote>\n"],
    ["inside a list", "- > [!NOTE]\n  > x", "<ul>\n<li>\n<blockquote>\n<p>[!NOTE]\nx</p>\n</blockquote>\n</li>\n</ul>\n"],
    [
      "inside a quote",
      "> > [!NOTE]\n> > x",
      "<blockquote>\n<blockquote>\n<p>[!NOTE]\nx</p>\n</blockquote>\n</blockquote>\n",
    ],
  ])("is no alert: %s", (_name, markdown, expected) => {
    expect(renderStaticHtml(markdown)).toBe(expected);
  });
});

describe("heading anchors", () => {
  const shown = (markdown: string) => {
    const article = document.createElement("article");
    article.innerHTML = renderStaticHtml(markdown);
    return article;
  };

  it("gives headings GitHub's ids: lower case, punctuation dropped, repeats numbered", () => {
    const article = shown(
      "# Hola, Mundo!\n\n## Hola, mundo\n\n### Título con `código` y *énfasis*\n\n- # En lista\n\n> ## hola-mundo\n\nTexto[^1]\n\n" +
        "## Fórmula $E=mc^2$\n\n[^1]: n",
    );
    expect(headingIds(article).map(([, id]) => id)).toEqual([
      "hola-mundo",
      "hola-mundo-1",
      "título-con-código-y-énfasis",
      "en-lista",
      "hola-mundo-2",
      "fórmula-emc2",
    ]);
  });

  it("writes the ids into the headings' tags of a document that links to itself, leaving everything else", () => {
    const html = renderStaticHtml("# A\n\n# A\n\nx[^1]\n\n[^1]: n\n\n```\n<h1>no</h1>\n```");
    const out = withHeadingIds(html);
    expect(out).toBe(html.replace("<h1>A</h1>", '<h1 id="a">A</h1>').replace("<h1>A</h1>", '<h1 id="a-1">A</h1>'));
    // Without links to places in the document, nothing changes.
    const unlinked = renderStaticHtml("# A\n\n[a](https://x.org/#a)");
    expect(withHeadingIds(unlinked)).toBe(unlinked);
  });
});
