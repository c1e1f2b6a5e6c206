import { describe, expect, it } from "vitest";
import { IncrementalRenderer } from "../render/incremental";
import { documentHeadings, headingAt, OutlineIndex, sameTree } from "./headings";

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

describe("the outline kept up to date from edit to edit", () => {
  const START = Array.from({ length: 30 }, (_, n) => `## Parte ${n}\n\nTexto ${n}.\n\n`).join("") + "Fin.\n";
  // [case, edit, whether the tree (titles, levels, depths) changes]
  const edits: Array<[string, (text: string) => string, boolean]> = [
    ["typing in a paragraph", (t) => t.replace("Texto 12.", "Texto 12 más."), false],
    ["a new paragraph below a heading", (t) => t.replace("Texto 3.\n", "Texto 3.\n\nOtro.\n"), false],
    ["a new heading", (t) => t.replace("Texto 7.\n", "Texto 7.\n\n### Nuevo\n"), true],
    ["a title renamed", (t) => t.replace("## Parte 20", "## Parte veinte"), true],
    ["a level changed", (t) => t.replace("## Parte 21", "# Parte 21"), true],
    ["a heading line deleted", (t) => t.replace("## Parte 5\n\n", ""), true],
    ["a paragraph made a setext heading", (t) => t.replace("Texto 9.\n", "Texto 9.\n===\n"), true],
    ["a fence opened over the rest", (t) => t.replace("Texto 25.\n", "Texto 25.\n\n```\n"), true],
    ["the fence closed again", (t) => t.replace("Texto 25.\n\n```\n", "Texto 25.\n"), true],
    ["many headings pasted", (t) => t.replace("Fin.", Array.from({ length: 1500 }, (_, n) => `# P${n}\n`).join("")), true],
  ];

  it("lists what one parse of the text lists, after every edit, changing the tree only when it changes", () => {
    const renderer = new IncrementalRenderer();
    const index = new OutlineIndex();
    let text = START;
    index.update(renderer.update(text));
    let patched = 0;
    for (const [name, edit, changes] of edits) {
      text = edit(text);
      const tree = index.tree;
      const rendering = renderer.update(text);
      if (rendering.change !== null) patched++;
      index.update(rendering);
      const expected = documentHeadings(new IncrementalRenderer().update(text));
      const listed = index.tree.map((entry, k) => ({ ...entry, ...index.place(k) }));
      expect(listed, name).toEqual(expected.map(({ level, text: title, depth, line, block, inBlock }) => ({ level, text: title, depth, line, block, inBlock })));
      expect(index.tree === tree, name).toBe(!changes);
      expect(index.headingAt(expected[3]!.line), name).toBe(3);
    }
    // The point: most edits were taken from the blocks they changed.
    expect(patched).toBeGreaterThan(6);
    index.update(null);
    expect(index.length).toBe(0);
  });
});
