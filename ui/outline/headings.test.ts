import { describe, expect, it } from "vitest";
import { IncrementalRenderer } from "../render/incremental";
import { documentHeadings, headingAt, sameTree } from "./headings";

const outline = (text: string) =>
  documentHeadings(new IncrementalRenderer().update(text)).map(({ level, text: title, line, depth }) => [
    level,
    title,
    line,
    depth,
  ]);

describe("the outline's headings", () => {
  // [case, source, [level, text, line, depth] per heading]
  const cases: Array<[string, string, Array<[number, string, number, number]>]> = [
    ["ATX headings of every level", "# Uno\n## Dos\n### Tres\n#### Cuatro\n##### Cinco\n###### Seis\n", [
      [1, "Uno", 0, 0], [2, "Dos", 1, 1], [3, "Tres", 2, 2], [4, "Cuatro", 3, 3], [5, "Cinco", 4, 4], [6, "Seis", 5, 5],
    ]],
    ["setext headings, over two lines", "Título\n======\n\ntexto\n\nParte\n-----\n", [[1, "Título", 0, 0], [2, "Parte", 5, 1]]],
    ["a setext heading of two lines", "Uno\ndos\n===\n", [[1, "Uno dos", 0, 0]]],
    ["closing hashes and inline marks dropped", "## **Negrita** y `código` ##\n", [[2, "Negrita y código", 0, 0]]],
    ["links, images and formulas by their text", "# [Enlace](http://x.org) ![foto](a.png) $x^2$\n", [[1, "Enlace foto x^2", 0, 0]]],
    ["headings in fenced and indented code are no headings", "```\n# no\n```\n\n    # tampoco\n\n~~~md\nTítulo\n===\n~~~\n# Sí\n", [
      [1, "Sí", 10, 0],
    ]],
    ["an unclosed fence hides the rest", "# A\n\n```\n# B\n", [[1, "A", 0, 0]]],
    ["duplicate titles stay apart, each at its line", "# Notas\n\n## Notas\n\n## Notas\n", [
      [1, "Notas", 0, 0], [2, "Notas", 2, 1], [2, "Notas", 4, 1],
    ]],
    ["a skipped level hangs under the nearest larger heading", "### Tres\n# Uno\n### Tres bis\n## Dos\n", [
      [3, "Tres", 0, 0], [1, "Uno", 1, 0], [3, "Tres bis", 2, 1], [2, "Dos", 3, 1],
    ]],
    ["headings inside a quote and a list", "> # Citado\n\n- ## En lista\n", [[1, "Citado", 0, 0], [2, "En lista", 2, 1]]],
    ["an empty heading, and a hash without a space", "#\n\n#no\n", [[1, "", 0, 0]]],
    ["lines counted below front matter", "---\ntitle: x\n---\n# Doc\n", [[1, "Doc", 3, 0]]],
    ["lines of a text with CR LF line ends", "a\r\n\r\n# B\r\n", [[1, "B", 2, 0]]],
    ["a text without headings", "solo texto\n\n- lista\n", []],
  ];

  it.each(cases)("%s", (_name, source, expected) => {
    expect(outline(source)).toEqual(expected);
  });

  it("follows edits: lines move with the text above, titles with their own", () => {
    const renderer = new IncrementalRenderer();
    const text = Array.from({ length: 40 }, (_, n) => `## Sección ${n}\n\nPárrafo ${n}.\n\n`).join("");
    const before = documentHeadings(renderer.update(text));
    const moved = documentHeadings(renderer.update("Nueva línea\n\n" + text));
    expect(sameTree(before, moved)).toBe(true);
    expect(moved.map((h) => h.line)).toEqual(before.map((h) => h.line + 2));
    const renamed = documentHeadings(renderer.update(text.replace("Sección 20", "Sección veinte")));
    expect(sameTree(before, renamed)).toBe(false);
    expect(renamed[20]!.text).toBe("Sección veinte");
  });

  it("finds the heading whose section holds a line", () => {
    const headings = documentHeadings(new IncrementalRenderer().update("intro\n\n# A\n\ntexto\n\n## B\n"));
    expect([0, 1, 2, 3, 5, 6, 99].map((line) => headingAt(headings, line))).toEqual([-1, -1, 0, 0, 0, 1, 1]);
    expect(headingAt([], 3)).toBe(-1);
  });
});
