// Hostile Markdown aimed at each extension: whatever it holds, the rendering
// has no script, no handler, no element that loads anything and no link out
// of the document (a relative link is the core dialect's own), and stays
// bounded in work.
import { describe, expect, it } from "vitest";
import { renderStaticHtml } from "../markdown";
import { withHeadingIds } from "./headingAnchors";

const ESCAPE = '"><script>alert(1)</script><img src=x onerror=alert(1)>';

const HOSTILE: Array<[string, string]> = [
  // Footnotes.
  ["footnote label", `Texto[^${ESCAPE}]\n\n[^${ESCAPE}]: nota`],
  ["footnote label with quotes", 'a[^a"onmouseover="alert(1)]\n\n[^a"onmouseover="alert(1)]: x'],
  ["footnote body", "a[^1]\n\n[^1]: <script>alert(1)</script> [x](javascript:alert(1))"],
  ["inline note", `a ^[${ESCAPE}]`],
  // Math.
  ["\\href and \\url", "$\\href{javascript:alert(1)}{x}$ $\\url{https://x.invalid/}$"],
  ["\\includegraphics", "$\\includegraphics[height=1em]{https://x.invalid/a.png}$"],
  ["html extensions", "$\\htmlData{onclick=alert(1)}{x}$ $\\htmlStyle{background:url(https://x.invalid/)}{x}$ $\\htmlId{a}{x}$ $\\htmlClass{a}{x}$"],
  ["colours with markup", '$\\color{red;background:url(https://x.invalid/)}{x}$ $\\textcolor{#f00" onload="alert(1)}{y}$'],
  ["markup in a formula", `$${ESCAPE}$ $$${ESCAPE}$$`],
  ["markup in a display block", `$$\n</div>${ESCAPE}\n$$\n\n\`\`\`math\n${ESCAPE}\n\`\`\``],
  ["a formula's error", `$\\frac{${ESCAPE}$`],
  ["expansion bomb", "$\\def\\a{\\a\\a}\\a$ $\\def\\b#1{#1#1#1#1}\\b{\\b{\\b{\\b{\\b{\\b{\\b{\\b{x}}}}}}}}$"],
  ["huge sizes", "$\\rule{100000em}{100000em}$ $\\kern{99999em}$ $\\Huge\\Huge x$"],
  // Front matter.
  ["front matter values and keys", `---\ntitle: '${ESCAPE}'\n'${ESCAPE}': x\nlist: ['${ESCAPE}']\n---\n`],
  ["front matter tags", "---\nf: !!js/function 'function(){alert(1)}'\nr: !!js/regexp /x/\nu: !!js/undefined ''\n---\n"],
  [
    "front matter alias bomb",
    "---\na: &a [x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a]\n" +
      "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c]\n" +
      "e: &e [*d, *d, *d, *d, *d, *d, *d, *d, *d]\nf: [*e, *e, *e, *e, *e, *e, *e, *e, *e]\n---\n",
  ],
  ["front matter nesting", "---\n" + "a: ".repeat(1) + "[".repeat(500) + "]".repeat(500) + "\n---\n"],
  ["front matter that is no mapping", `---\n${ESCAPE}\n---\n`],
  // Alerts.
  ["alert marker line", `> [!NOTE]${ESCAPE}\n> x`],
  ["alert body", `> [!WARNING]\n> ${ESCAPE}\n> [a](javascript:alert(1))`],
  ["alert kind", `> [!NOTE"><script>alert(1)</script>]\n> x`],
  // Headings.
  ["heading text", `# ${ESCAPE}\n\n## "quoted" & <b>\n\n# ${ESCAPE}`],
];

// Elements that run, load or embed anything.
const ACTIVE = "script, iframe, frame, object, embed, link, style, meta, base, form, img, video, audio, source, image, use, foreignObject";

function faults(html: string): string[] {
  const doc = new DOMParser().parseFromString(`<body>${html}`, "text/html");
  const found: string[] = [];
  for (const element of Array.from(doc.body.querySelectorAll("*"))) {
    if (element.matches(ACTIVE)) found.push(`<${element.localName}>`);
    for (const attr of Array.from(element.attributes)) {
      const name = attr.name.toLowerCase();
      if (name.startsWith("on")) found.push(`${name} on <${element.localName}>`);
      if (["src", "srcset", "action", "formaction", "xlink:href", "poster", "background"].includes(name)) {
        found.push(`${name} on <${element.localName}>`);
      }
      // A link with a scheme, or to another host, leaves the document.
      if (name === "href" && /^(?:[a-z][a-z0-9+.-]*:|\/\/)/i.test(attr.value.trim())) found.push(`href ${attr.value}`);
      if (name === "style" && /url\(|expression|@import/i.test(attr.value)) found.push(`style ${attr.value}`);
    }
  }
  return found;
}

describe("hostile Markdown against the extensions", () => {
  it.each(HOSTILE)("%s", (_name, markdown) => {
    const html = renderStaticHtml(markdown);
    expect(faults(html)).toEqual([]);
    expect(faults(withHeadingIds(html))).toEqual([]);
    expect(html.length).toBeLessThan(200_000);
  });

  it("the checker finds what it looks for", () => {
    expect(faults('<p onclick="x"><img src="a"><a href="https://x">y</a><span style="background:url(a)"></span></p>')).toEqual([
      "onclick on <p>",
      "<img>",
      "src on <img>",
      "href https://x",
      "style background:url(a)",
    ]);
  });
});
