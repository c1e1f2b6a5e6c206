import { describe, expect, it } from "vitest";
import MarkdownIt from "markdown-it";
import {
  createMarkdownParser,
  escapeHtml,
  fillCodePlaceholders,
  MAY_HOLD_LINK,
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

describe("link detection gate", () => {
  // A parser whose link detector runs linkify-it's own tests on every text.
  function ungatedParser() {
    const md = createMarkdownParser([]);
    const linkify = md.linkify as unknown as Record<string, unknown>;
    delete linkify.pretest;
    delete linkify.test;
    return md;
  }

  it("lets through every text in which linkify-it can find a link", () => {
    const detector = new MarkdownIt({ linkify: true }).linkify;
    // Characters linkify-it's expressions turn on, near misses, and
    // characters that fold to ASCII letters under some case rules.
    const alphabet = [
      "a", "c", "o", "m", "w", "l", "h", "s", "t", "z", "A", "C", "O", "M", "W", "р", "ф", "Р", "Ф",
      "0", "1", "9", ".", ":", "/", "@", " ", ">", "<", "-", "_", "(", "!", "\u00a0", "é", "\uff5c",
      "\u212a", "\u017f", "\n", ".1", "www", "com", "localhos", "t", "http", "https", "HTTP", "s", "ftp", "mailto", "org", "12",
    ];
    // mulberry32: a small seeded generator, so that a failure repeats.
    let seed = 12345;
    const next = () => {
      seed = (seed + 0x6d2b79f5) | 0;
      let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return (t ^ (t >>> 14)) >>> 0;
    };
    let rejected = 0;
    for (let n = 0; n < 40000; n++) {
      let text = "";
      const parts = 1 + (next() % 10);
      for (let k = 0; k < parts; k++) text += alphabet[next() % alphabet.length];
      if (MAY_HOLD_LINK.test(text)) continue;
      rejected++;
      if (detector.pretest(text) || detector.test(text)) throw new Error(`gate drops a link in ${JSON.stringify(text)}`);
    }
    expect(rejected).toBeGreaterThan(10000);
  });

  const linkTexts = [
    "Servidor en localhost:3000 y LOCALHOST.",
    "Ver WWW.EJEMPLO.COM. y www. sin más",
    "Dominio sitio.рф, SITIO.РФ y archivo.md.",
    "Correo a ana@example.com o a @alguien.",
    "Enlaces www.uno.com y https://dos.org con correo luis@tres.net y www.cuatro.es",
    "Rutas //example.com/x y a/b, hora 10:30.",
    "Direcciones 1.2.3.4 y v1.2.",
    "Esquemas http://a.b/c, HTTPS://A.B, ftp://x.org y mailto:ana@example.com",
    "Frases. Sin enlaces, e.g. nada: ¿seguro?",
    "<http://autolink.com> y [texto](https://example.com) y **www.negrita.com**",
  ];

  it.each([
    ...golden.map(([name, markdown]) => [name, markdown ?? ""] as const),
    ["document exercising everything", EVERYTHING_DOC] as const,
    ...linkTexts.map((text) => [text, text] as const),
    ["all of the above in lists and tables", linkTexts.map((t) => `- ${t}\n\n| ${t} |\n|--|\n| ${t} |\n`).join("\n")] as const,
  ])("renders exactly as without the gate: %s", (_name, markdown) => {
    expect(createMarkdownParser([]).render(markdown)).toBe(ungatedParser().render(markdown));
  });
});
