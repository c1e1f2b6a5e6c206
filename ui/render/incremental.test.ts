import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { blocksHtml, commonPrefix, commonSuffix, IncrementalRenderer, type BlockRendering } from "./incremental";
import { renderStaticHtml } from "./markdown";
import { typesetFormulas } from "./extensions/math";
import { EVERYTHING_DOC, golden } from "./markdown.fixture";
import { propertyBudget, timeoutFor } from "../testing/budget";

/** Time for generating cases of the edit property: at most its runs, typeset formulas included. */
const PROPERTY_MS = 20_000;

// Texts where a local re-parse is most likely to go wrong: blocks that join
// across blank lines, lazy continuations, references used far from their
// definition, fences that open or close, setext underlines, tables.
const TRICKY = [
  "- a\n- b\n\n- c\n\n  continued\n\npara\n",
  "1. one\n2. two\n\n\n3. three\n\n    code after list\n",
  "> quote\nlazy line\n\n> another\n> - item\n\nafter\n",
  "[foo]: https://x.org\n\nuse [foo] and [bar]\n\n[bar]: /b \"t\"\n\nend [foo][]\n",
  "```js\nopen fence\n\nstill code\n",
  "~~~\nx\n~~~\n\n````\n```\n````\n\ntext\n",
  "Title\n=====\n\nSub\n---\n\n---\n\ntext\n---\n",
  "    indented\n\n    more\n\npara\n\n    again\n",
  "| a | b |\n|---|---|\n| 1 | 2 |\n\n| c |\n|:-:|\n\nnot | a table\n",
  "- [ ] task\n- [x] done\n  - [ ] nested\n\n* other\n+ third\n",
  "# h1\n## h2\ntext\n***\n- - -\n\n<div>\nhtml?\n</div>\n",
  "a  \nb\\\nc\n\n\n\n\nwww.example.com e@x.org\n",
  "```mermaid\ngraph TD\nA-->B\n```\n\n```\nplain\n```\n\n```MERMAID x\n\n```\n",
  "line\r\nwith\r\nCRLF\r\n\r\n- x\r\n",
  "   \n\t\n \n# after blanks\n\n\n",
  // Front matter, footnotes, math and alerts.
  "---\ntitle: x\ntags: [a]\n---\n# Doc\n\ntext\n\n---\n\nmore\n",
  "Texto[^1] y[^n].\n\n[^1]: Uno\n    sigue\n\n[^n]: Dos\n\nfin [^1]\n\n## Cola\n",
  "Sea $x^2$ y $5 y $10.\n\n$$\na\\over b\n$$\n\n```math\nx\n```\n\ntexto $$x$$ y $\\frac{1}{$\n",
  "> [!NOTE]\n> nota\n\n> [!WARNING]\n> cuidado\n>\n> más\n\n- > [!TIP]\n  > no\n\n> [!CAUTION]\n",
];

const GOLDEN = golden.map(([, markdown]) => markdown ?? "").filter((text) => text !== "");
const CORPUS = [EVERYTHING_DOC, ...TRICKY, ...GOLDEN, GOLDEN.join("\n\n")];
// The tricky texts and the long ones are drawn most often.
const corpusArb = fc.oneof(
  { weight: 3, arbitrary: fc.constantFrom(EVERYTHING_DOC, GOLDEN.join("\n\n"), ...TRICKY) },
  { weight: 1, arbitrary: fc.constantFrom(...GOLDEN) },
);

// Pieces typed or pasted into the text: markers that start or end blocks,
// plain words and line breaks.
const PIECES = [
  "x", "word ", " ", "\n", "\n\n", "\n\n\n", "- ", "* ", "1. ", "2) ", "> ", "# ", "## ", "    ", "  ", "\t",
  "```", "```js\n", "```\n", "~~~", "```mermaid\ngraph TD\nA-->B\n```\n", "===", "---", "***",
  "| a | b |\n|---|---|\n| 1 | 2 |\n", "|", "[foo]: /url\n", "[foo]", "]:", "[", "- [ ] ", "[x] ",
  "**", "_", "`", "~~", "www.x.org", "<div>", "\\", "\r\n", "\0", "é", "😀",
  "$", "$$", "$x^2$", "$$\n", "```math\n", "\\frac{", "[^1]", "[^2]", "[^1]: nota\n", "^", "> [!NOTE]\n",
  "[!TIP]", "---\n", "title: x\n", "...",
];

type Edit =
  | { at: number; remove: number; insert: string; line: boolean }
  | { lineOp: "delete" | "duplicate"; at: number };

const editArb: fc.Arbitrary<Edit> = fc.oneof(
  {
    weight: 4,
    arbitrary: fc.record({
      at: fc.double({ min: 0, max: 1, noNaN: true }),
      remove: fc.oneof(fc.constant(0), fc.integer({ min: 0, max: 3 }), fc.integer({ min: 0, max: 80 })),
      insert: fc.oneof(fc.constant(""), fc.constantFrom(...PIECES), fc.array(fc.constantFrom(...PIECES), { maxLength: 4 }).map((p) => p.join(""))),
      line: fc.boolean(),
    }),
  },
  {
    weight: 1,
    arbitrary: fc.record({
      lineOp: fc.constantFrom("delete" as const, "duplicate" as const),
      at: fc.double({ min: 0, max: 1, noNaN: true }),
    }),
  },
);

function lineBounds(text: string, at: number): [number, number] {
  const start = text.lastIndexOf("\n", Math.max(0, at - 1)) + 1;
  const nl = text.indexOf("\n", at);
  return [at === 0 ? 0 : start, nl === -1 ? text.length : nl + 1];
}

function apply(text: string, edit: Edit): string {
  const at = Math.floor(edit.at * text.length);
  if ("lineOp" in edit) {
    const [from, to] = lineBounds(text, at);
    const line = text.slice(from, to);
    return edit.lineOp === "delete" ? text.slice(0, from) + text.slice(to) : text.slice(0, to) + line + text.slice(to);
  }
  // Half the edits land at the start of a line, where blocks begin.
  const from = edit.line ? lineBounds(text, at)[0] : at;
  return text.slice(0, from) + edit.insert + text.slice(Math.min(text.length, from + edit.remove));
}

/** Where the blocks and their headings stand, in absolute lines. */
function placesOf(rendering: BlockRendering) {
  const { blocks, lines } = rendering;
  return {
    lineCount: lines.lineCount,
    blocks: lines.toArray(),
    headings: blocks.flatMap((block, index) =>
      block.headings.map((heading) => ({ ...heading, line: lines.start(index) + heading.line })),
    ),
  };
}

/**
 * The HTML a rendering shows once complete: with formulas left pending (as
 * the preview renders), each block's formulas typeset as the preview does
 * when the block comes near.
 */
const completed = (rendering: BlockRendering, pending: boolean): string =>
  pending ? rendering.blocks.map((block) => typesetFormulas(block.html)).join("") : blocksHtml(rendering.blocks);

describe("incremental rendering", () => {
  it("equals the full static rendering after every edit of random edit sequences", () => {
    let partial = 0;
    fc.assert(
      fc.property(corpusArb, fc.array(editArb, { minLength: 1, maxLength: 25 }), fc.boolean(), (start, edits, pending) => {
        const renderer = new IncrementalRenderer(pending ? { math: "pending" } : {});
        let text = start;
        expect(completed(renderer.update(text), pending)).toBe(renderStaticHtml(text));
        let rendering: BlockRendering = renderer.update(text);
        for (const edit of edits) {
          text = apply(text, edit);
          const previous = rendering;
          rendering = renderer.update(text);
          if (!rendering.full) partial++;
          // Outside the change, every block is the previous one's, in order.
          // (An edit that leaves the text as it was gives the same rendering.)
          const change = rendering !== previous ? rendering.change : null;
          if (change !== null) {
            expect(change.previousBlocks).toBe(previous.blocks);
            const { from, previousEnd, end } = change;
            expect(rendering.blocks.slice(0, from).every((block, k) => block === previous.blocks[k])).toBe(true);
            const after = rendering.blocks.slice(end);
            const before = previous.blocks.slice(previousEnd);
            expect(after.length === before.length && after.every((block, k) => block === before[k])).toBe(true);
          }
          expect(completed(rendering, pending)).toBe(renderStaticHtml(text));
          expect(rendering.lines.length).toBe(rendering.blocks.length);
        }
        // Line places carried along the edits, against those of one parse of
        // the end text: a wrong shift stays wrong to the end.
        expect(placesOf(rendering)).toEqual(placesOf(new IncrementalRenderer().update(text)));
      }),
      propertyBudget(Number(process.env.PROPERTY_RUNS ?? 300), PROPERTY_MS),
    );
    // The shortcut must actually be taken, or this test proves nothing.
    expect(partial).toBeGreaterThan(100);
  }, timeoutFor(PROPERTY_MS));

  it.each([false, true])("renders the corpus texts one after another like fresh renders (formulas pending: %s)", (pending) => {
    const renderer = new IncrementalRenderer(pending ? { math: "pending" } : {});
    for (const text of [...CORPUS, ...CORPUS.slice().reverse(), ""]) {
      expect(completed(renderer.update(text), pending)).toBe(renderStaticHtml(text));
    }
  });

  const SECTION = (n: number) =>
    `## Sección ${n}\n\nUn párrafo ${n} con **negrita** y [enlace](https://x.org).\n\n- uno\n- dos\n\n` +
    `| a | b |\n|---|---|\n| ${n} | 2 |\n\n> cita ${n}\n\n\`\`\`ts\nconst n = ${n};\n\`\`\`\n\n`;
  const BIG = Array.from({ length: 60 }, (_, n) => SECTION(n)).join("") + "[ref]: /r\n";

  // [case, edit of the big text, expected: re-parsed locally?]
  const cases: Array<[string, (text: string) => string, boolean]> = [
    ["typing in a paragraph", (t) => t.replace("párrafo 30 con", "párrafo 30 xcon"), true],
    ["a new line inside a paragraph", (t) => t.replace("párrafo 30 con", "párrafo 30\ncon"), true],
    ["typing in a list item", (t) => t.replace("- uno\n- dos\n\n| a | b |\n|---|---|\n| 30", "- unox\n- dos\n\n| a | b |\n|---|---|\n| 30"), true],
    ["indenting a paragraph into the list above", (t) => t.replace("dos\n\n| a | b |\n|---|---|\n| 30", "dos\n\n  | a | b |\n|---|---|\n| 30"), true],
    // More lines than a function call takes arguments.
    ["pasting a very long list of lines", (t) => t.replace("párrafo 30 con", "párrafo 30\n" + "w\n".repeat(130_000) + "con"), true],
    ["pasting very many paragraphs", (t) => t.replace("párrafo 30 con", "párrafo 30\n" + "\nw\n".repeat(3_000) + "\ncon"), true],
    ["typing in a code block", (t) => t.replace("const n = 30;", "const n = 300;"), true],
    ["opening a fence that is never closed", (t) => t.replace("> cita 30\n", "> cita 30\n\n```\n"), true],
    ["adding a reference definition", (t) => t.replace("> cita 30\n", "> cita 30\n\n[x]: /y\n"), false],
    ["editing the reference definition", (t) => t.replace("[ref]: /r", "[ref]: /s"), false],
    ["line endings of another system", (t) => t.replace("párrafo 30", "párrafo\r\n30"), false],
    ["typing a formula", (t) => t.replace("párrafo 30 con", "párrafo 30 $x^2$ con"), true],
    ["an alert", (t) => t.replace("> cita 30\n", "> [!NOTE]\n> cita 30\n"), true],
    ["a footnote reference far from its note", (t) => t.replace("párrafo 30 con", "párrafo 30[^n] con") + "\n[^n]: nota\n", false],
    ["front matter put on top", (t) => "---\ntitle: x\n---\n" + t, false],
  ];

  it.each(cases)("%s", (_name, edit, local) => {
    const renderer = new IncrementalRenderer();
    const before = renderer.update(BIG);
    const text = edit(BIG);
    expect(text).not.toBe(BIG);
    const after = renderer.update(text);
    expect(blocksHtml(after.blocks)).toBe(renderStaticHtml(text));
    expect(after.full).toBe(!local);
    // The previous rendering is left as it was, for whoever still holds it.
    expect(blocksHtml(before.blocks)).toBe(renderStaticHtml(BIG));
    expect(placesOf(before)).toEqual(placesOf(new IncrementalRenderer().update(BIG)));
    expect(placesOf(after)).toEqual(placesOf(new IncrementalRenderer().update(text)));
    if (local) {
      // Every old block but a few around the edit is kept as the same object.
      const kept = new Set(before.blocks);
      const reused = after.blocks.filter((block) => kept.has(block)).length;
      expect(reused).toBeGreaterThan(before.blocks.length - 8);
    }
  }, 20_000);

  it("keeps the same rendering for the same text", () => {
    const renderer = new IncrementalRenderer();
    const first = renderer.update(BIG);
    expect(renderer.update(BIG.slice())).toBe(first);
    expect(renderer.update(null).blocks).toEqual([]);
    expect(renderer.update(undefined).text).toBe("");
  });
});

describe("common prefix and suffix of two texts", () => {
  // Long enough to be compared in halves, with the difference at every place.
  const BASE = Array.from({ length: 12 }, (_, n) => `línea ${n} con *marcas* 😀\n`).join("");
  const naivePrefix = (a: string, b: string) => {
    let n = 0;
    while (n < a.length && n < b.length && a[n] === b[n]) n++;
    return n;
  };
  const naiveSuffix = (a: string, b: string, limit: number) => {
    let n = 0;
    while (n < limit && a[a.length - 1 - n] === b[b.length - 1 - n]) n++;
    return n;
  };
  const edits: Array<[string, (at: number) => string]> = [
    ["a character typed", (at) => BASE.slice(0, at) + "x" + BASE.slice(at)],
    ["a character deleted", (at) => BASE.slice(0, at) + BASE.slice(at + 1)],
    ["a character replaced", (at) => BASE.slice(0, at) + "#" + BASE.slice(at + 1)],
    ["the rest cut off", (at) => BASE.slice(0, at)],
  ];

  it.each(edits)("%s anywhere", (_name, edit) => {
    for (let at = 0; at < BASE.length; at++) {
      const text = edit(at);
      const prefix = commonPrefix(BASE, text);
      expect(prefix, `at ${at}`).toBe(naivePrefix(BASE, text));
      // As the renderer asks (never overlapping the prefix), and unbounded.
      for (const limit of [Math.min(BASE.length, text.length) - prefix, Math.min(BASE.length, text.length)]) {
        expect(commonSuffix(BASE, text, limit), `at ${at}`).toBe(naiveSuffix(BASE, text, limit));
      }
    }
  });

  it("covers equal texts and empty ones", () => {
    expect(commonPrefix(BASE, BASE.slice())).toBe(BASE.length);
    expect(commonSuffix(BASE, BASE.slice(), BASE.length)).toBe(BASE.length);
    expect(commonPrefix("", BASE)).toBe(0);
    expect(commonSuffix(BASE, "x" + BASE, BASE.length)).toBe(BASE.length);
  });
});
