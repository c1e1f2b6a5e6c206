import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { serveAssetsFromDisk } from "../render/test-wasm";
import { highlightFence, renderDiagramFigure } from "../render";
import { buildExportStyles } from ".";
import { buildOfficeHtml, buildStandaloneHtml, escapeTitle, stripDiagramPending } from "./documents";

// Mermaid cannot draw without layout: here every diagram fails to draw, so
// the documents show its source (drawn diagrams: diagrams.test.ts).
vi.mock("mermaid", () => ({
  default: { initialize: () => undefined, render: () => Promise.reject(new Error("sin disposición")) },
}));

beforeAll(async () => {
  serveAssetsFromDisk();
  // Load the engine and the grammar first: on a busy machine the first pass
  // may overrun the tokenising time limit and leave a line uncoloured.
  await Promise.all([highlightFence({ lang: "js", code: "let a = 1;\n" }, "dark"), highlightFence({ lang: "js", code: "let a = 1;\n" }, "light")]);
}, 60_000);

const fixture = (name: string) => readFileSync(resolve(__dirname, "fixtures", name), "utf8");
const STYLES = { dark: fixture("export-styles-dark-A4.css"), light: fixture("export-styles-light-A4.css") };
const stylesFor = (theme: "dark" | "light", size: "A4" | "letter") =>
  size === "A4" ? STYLES[theme] : STYLES[theme].replace("    size: A4;\n", "    size: letter;\n");

describe("buildExportStyles", () => {
  it.each([
    ["dark", undefined, "A4"],
    ["dark", "A4", "A4"],
    ["dark", "letter", "letter"],
    ["light", "A4", "A4"],
    ["light", "letter", "letter"],
    ["light", "Letter", "A4"],
    ["light", "legal", "A4"],
  ] as const)("%s theme, page size %s, is the stylesheet text with size %s", (theme, given, size) => {
    expect(buildExportStyles(theme, given)).toBe(stylesFor(theme, size));
  });

  it("ends with the print section's closing brace, no line feed", () => {
    const text = buildExportStyles("dark");
    expect(text.endsWith("  }\n}")).toBe(true);
    expect(text.lastIndexOf("@media print {")).toBeGreaterThan(text.lastIndexOf(":is(s, del)"));
  });
});

const MARKDOWN = [
  "# Notas & <ideas>",
  "",
  "Texto con **negrita** y `código`.",
  "",
  "```js",
  "let a = 1;",
  "```",
  "",
  "```mermaid",
  "graph TD",
  "  A-->B",
  "```",
  "",
].join("\n");

const TITLE = `Mis "notas" & <cosas>'s.md`;

const CODE = {
  dark:
    '<pre class="plumeta-pre shiki catppuccin-mocha" style="color:#cdd6f4" tabindex="0"><code><span class="line">' +
    '<span style="color:#CBA6F7">let</span><span style="color:#CDD6F4"> a </span><span style="color:#94E2D5">=</span>' +
    '<span style="color:#FAB387"> 1</span><span style="color:#9399B2">;</span></span>\n<span class="line"></span></code></pre>',
  light:
    '<pre class="plumeta-pre shiki catppuccin-latte" style="color:#4c4f69" tabindex="0"><code><span class="line">' +
    '<span style="color:#8839EF">let</span><span style="color:#4C4F69"> a </span><span style="color:#179299">=</span>' +
    '<span style="color:#FE640B"> 1</span><span style="color:#7C7F93">;</span></span>\n<span class="line"></span></code></pre>',
};

const DIAGRAM =
  '<figure class="plumeta-diagram" data-plumeta-diagram><div class="plumeta-diagram__panel" data-plumeta-diagram-panel></div>' +
  '<figcaption class="plumeta-diagram__caption" data-plumeta-diagram-caption>Mermaid</figcaption>' +
  '<pre class="plumeta-diagram__source" data-plumeta-diagram-source><code class="language-mermaid">graph TD\n  A--&gt;B\n</code></pre></figure>';

const expectedDocument = (theme: "dark" | "light", size: "A4" | "letter", body: string, title = TITLE) =>
  `<!doctype html>
<html lang="es">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="${theme}">
<title>${title === TITLE ? "Mis &quot;notas&quot; &amp; &lt;cosas&gt;&#39;s.md" : title}</title>
<style>
${stylesFor(theme, size)}
</style>
</head>
<body>
<article class="plumeta-readable">
${body}
</article>
</body>
</html>
`;

const bodyIn = (theme: "dark" | "light") =>
  "<h1>Notas &amp; &lt;ideas&gt;</h1>\n<p>Texto con <strong>negrita</strong> y <code>código</code>.</p>\n" +
  `<figure class="plumeta-code"><figcaption class="plumeta-lang">JS</figcaption>${CODE[theme]}</figure>${DIAGRAM}`;

describe("buildStandaloneHtml", () => {
  it.each([
    ["dark", "A4", undefined],
    ["dark", "letter", "letter"],
    ["light", "A4", "A4"],
    ["light", "letter", "letter"],
  ] as const)("is the whole document in the %s theme on %s paper", async (theme, size, given) => {
    const html = await buildStandaloneHtml(MARKDOWN, { theme, title: TITLE, pageSize: given });
    expect(html).toBe(expectedDocument(theme, size, bodyIn(theme)));
  });

  it.each([null, undefined, ""])("gives the full template with an empty article for %j", async (markdown) => {
    const html = await buildStandaloneHtml(markdown, { theme: "light", title: "" });
    expect(html).toBe(expectedDocument("light", "A4", "", ""));
  });

  it("leaves no pending note, script or external resource", async () => {
    const html = await buildStandaloneHtml(MARKDOWN + "\n![img](foto.png)\n", { theme: "dark", title: "x" });
    expect(html).not.toContain("Generando diagrama");
    expect(html).not.toMatch(/<script|<link|@import|url\(/i);
    expect(html).toContain('<img src="foto.png" alt="img">');
  });
});

describe("buildOfficeHtml", () => {
  it("is the bare document with plain, labelled code and the visible diagram source", () => {
    expect(buildOfficeHtml(MARKDOWN, TITLE)).toBe(`<!doctype html>
<html lang="es">
<head>
<meta charset="utf-8">
<title>Mis &quot;notas&quot; &amp; &lt;cosas&gt;&#39;s.md</title>
</head>
<body>
<h1>Notas &amp; &lt;ideas&gt;</h1>
<p>Texto con <strong>negrita</strong> y <code>código</code>.</p>
<figure class="plumeta-code"><figcaption class="plumeta-lang">JS</figcaption><pre class="plumeta-pre"><code class="language-js">let a = 1;
</code></pre></figure>${DIAGRAM}
</body>
</html>
`);
  });

  it("is what the host's round trip through a real converter starts from", () => {
    // The host tests convert this fixture; it must stay the document the UI sends.
    const fixtures = resolve(__dirname, "../../tests/host/fixtures");
    const markdown = readFileSync(resolve(fixtures, "office_roundtrip.md"), "utf8");
    expect(buildOfficeHtml(markdown, "Informe de prueba.md")).toBe(
      readFileSync(resolve(fixtures, "office_roundtrip.html"), "utf8"),
    );
  });

  it("gives the bare template for a missing text", () => {
    expect(buildOfficeHtml(null, "t")).toBe(
      '<!doctype html>\n<html lang="es">\n<head>\n<meta charset="utf-8">\n<title>t</title>\n</head>\n<body>\n\n</body>\n</html>\n',
    );
  });
});

describe("stripDiagramPending", () => {
  it.each([
    ["a diagram figure", renderDiagramFigure("a<b"), DIAGRAM.replace("graph TD\n  A--&gt;B\n", "a&lt;b")],
    [
      "several figures",
      renderDiagramFigure("x") + "<p>t</p>" + renderDiagramFigure("y"),
      DIAGRAM.replace("graph TD\n  A--&gt;B\n", "x") + "<p>t</p>" + DIAGRAM.replace("graph TD\n  A--&gt;B\n", "y"),
    ],
    [
      "hidden in another place of the tag",
      '<pre class="plumeta-diagram__source" hidden data-x>s</pre>',
      '<pre class="plumeta-diagram__source" data-x>s</pre>',
    ],
    ["other hidden elements", '<pre class="other" hidden>s</pre><div hidden></div>', '<pre class="other" hidden>s</pre><div hidden></div>'],
    [
      "a pending note text typed by the author (escaped)",
      "<p>&lt;span class=&quot;plumeta-diagram__pending&quot;&gt;Generando diagrama…&lt;/span&gt;</p>",
      "<p>&lt;span class=&quot;plumeta-diagram__pending&quot;&gt;Generando diagrama…&lt;/span&gt;</p>",
    ],
    ["nothing to strip", "<p>hola</p>", "<p>hola</p>"],
    [
      "a source block without hidden before one with it",
      '<pre class="plumeta-diagram__source">a</pre><pre class="plumeta-diagram__source"\thidden>b</pre>',
      '<pre class="plumeta-diagram__source">a</pre><pre class="plumeta-diagram__source">b</pre>',
    ],
    [
      "hidden only after the tag ended",
      '<pre class="plumeta-diagram__source">a hidden</pre>',
      '<pre class="plumeta-diagram__source">a hidden</pre>',
    ],
    [
      "hidden twice in one tag, and as the start of a longer word",
      '<pre class="plumeta-diagram__source" hidden hidden-x>s</pre>',
      '<pre class="plumeta-diagram__source" hidden-x>s</pre>',
    ],
    ["hidden without white space before it", '<pre class="plumeta-diagram__source"hidden>s</pre>', '<pre class="plumeta-diagram__source"hidden>s</pre>'],
    [
      "a start tag cut short at the end",
      '<p>x</p><pre class="plumeta-diagram__source" hidden',
      '<p>x</p><pre class="plumeta-diagram__source"',
    ],
  ])("handles %s", (_name, input, expected) => {
    expect(stripDiagramPending(input)).toBe(expected);
  });
});

describe("escapeTitle", () => {
  it.each([
    ["Sin título.md", "Sin título.md"],
    [`a&b<c>d"e'f`, "a&amp;b&lt;c&gt;d&quot;e&#39;f"],
    ["&amp;", "&amp;amp;"],
    ["", ""],
  ])("%j → %j", (title, expected) => {
    expect(escapeTitle(title)).toBe(expected);
  });
});

describe("extensions in the exported documents", () => {
  const DOC = "---\nautor: Ana\n---\n# Informe\n\nVer [el inicio](#informe) y $x^2$[^1].\n\n> [!NOTE]\n> Ojo\n\n[^1]: Fuente.";

  it("carries the extensions' rendering, their styles and only the font faces the formulas use", async () => {
    const html = await buildStandaloneHtml(DOC, { theme: "dark", title: "x" });
    for (const part of [
      '<div class="plumeta-front-matter"',
      '<h1 id="informe">Informe</h1>',
      '<div class="markdown-alert markdown-alert-note">',
      '<section class="footnotes" data-footnotes>',
      '<span class="katex">',
      ".plumeta-readable .markdown-alert {",
      "--plumeta-alert-note: #4493f8;",
    ]) {
      expect(html).toContain(part);
    }
    const faces = [...html.matchAll(/@font-face\{[^}]*?font-family:(\w+);font-style:(\w+)/g)].map((m) => `${m[1]} ${m[2]}`);
    expect(faces.sort()).toEqual(["KaTeX_Main normal", "KaTeX_Math italic"]);
    const urls = [...html.matchAll(/url\(([^)]*)\)/g)].map((m) => m[1]!.slice(0, 24));
    expect(new Set(urls)).toEqual(new Set(["data:font/woff2;base64,d"]));
    expect(html).not.toMatch(/<script|<link|@import/i);
  });

  it("hides the front matter when asked, and adds no styles for a document without extensions", async () => {
    const html = await buildStandaloneHtml("---\nautor: Ana\n---\n# T", { theme: "light", title: "x", frontMatter: "hidden" });
    expect(html).not.toContain("plumeta-front-matter");
    expect(html.match(/<style>/g)).toHaveLength(1);
  });

  it("gives the converter formulas as MathML, which pandoc reads as equations", () => {
    const html = buildOfficeHtml("Sea $x^2$.\n\n$$\n\\frac{1}{2}\n$$", "t");
    expect(html).toContain('<p>Sea <span class="katex"><math xmlns="http://www.w3.org/1998/Math/MathML"><semantics>');
    expect(html).toContain('<math xmlns="http://www.w3.org/1998/Math/MathML" display="block">');
    expect(html).not.toContain("katex-html");
  });
});
