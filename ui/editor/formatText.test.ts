import { describe, expect, it, test } from "vitest";
import fc from "fast-check";
import {
  FORMAT_KINDS,
  MERMAID_TEMPLATE,
  TABLE_TEMPLATE,
  formatText,
  type FormatKind,
  type TextSelection,
} from "./formatText";

// Cases are written with the selection inline: « marks the anchor (selection
// start) and » the head (selection end); «» is a cursor.
function parse(marked: string): TextSelection {
  const start = marked.indexOf("«");
  const end = marked.indexOf("»") - 1;
  if (start < 0 || end < start) throw new Error(`bad case: ${marked}`);
  return { text: marked.replace("«", "").replace("»", ""), selectionStart: start, selectionEnd: end };
}

function show(sel: TextSelection): string {
  const { text, selectionStart: a, selectionEnd: b } = sel;
  const lo = Math.min(a, b);
  const hi = Math.max(a, b);
  return text.slice(0, lo) + "«" + text.slice(lo, hi) + "»" + text.slice(hi);
}

const T = TABLE_TEMPLATE;
const M = MERMAID_TEMPLATE;

// [kind, input, expected output]
const cases: [FormatKind, string, string][] = [
  // Wrap toggles
  ["bold", "di «hola» ya", "di **«hola»** ya"],
  ["bold", "di **«hola»** ya", "di «hola» ya"],
  ["bold", "di «**hola**» ya", "di «hola» ya"],
  ["bold", "**«»**", "«»"], // cursor in the middle of four asterisks
  ["bold", "a «»b", "a **«texto»**b"],
  ["bold", "«**»", "**«**»**"], // a lone marker is wrapped, not emptied
  ["italic", "di *«hola»* ya", "di «hola» ya"],
  ["italic", "di **«hola»** ya", "di ***«hola»*** ya"],
  ["italic", "di «*hola*» ya", "di «hola» ya"],
  ["italic", "di «**hola**» ya", "di *«**hola**»* ya"],
  ["italic", "«»", "*«texto»*"],
  ["italic", "«*»", "*«*»*"],
  ["strike", "«»", "~~«texto»~~"],
  ["strike", "x ~~«y»~~", "x «y»"],
  ["strike", "«~~y~~»", "«y»"],
  // Inline code: no markers-inside step
  ["code", "di `«hola»` ya", "di «hola» ya"],
  ["code", "di ``«hola»`` ya", "di ```«hola»``` ya"],
  ["code", "«`x`»", "`«`x`»`"],
  ["code", "a«»", "a`«código»`"],
  ["code", "«hola»", "`«hola»`"],
  // Link
  ["link", "ver «»", "ver [«texto»](url)"],
  ["link", "ver «esto» ya", "ver [esto](«url») ya"],
  // Heading
  ["h2", "«»### Título", "«»## Título"],
  ["h2", "### «»Título", "## «»Título"],
  ["h2", "## «Tí»tulo", "«Tí»tulo"],
  ["h2", "##«»Título", "## ##«»Título"],
  ["h2", "«»####### x", "## «»####### x"],
  ["h2", "# a\n«b»", "# a\n## «b»"],
  // List
  ["list", "«a\n\nb»", "- «a\n\n- b»"],
  ["list", "«- a\n- b»", "«a\nb»"],
  ["list", "«- a\nb»", "«- a\n- b»"],
  ["list", "«»- [ ] tarea", "«»- [ ] tarea"],
  ["list", "«»-  [ ] tarea", "«»-  [ ] tarea"], // all whitespace belongs to the bullet
  ["list", "«»- [x] hecho", "«»- [x] hecho"],
  ["list", "«»", "- «»"],
  ["list", "a\n«»\nb", "a\n- «»\nb"],
  ["list", "«\n \n»", "- «\n \n»"], // only the first blank line gets the prefix
  ["list", "«a\nb\n»c", "- «a\n- b\n»c"], // ending at the start of a line leaves it out
  ["list", "«»x", "- «»x"],
  ["list", "- a«»b", "a«»b"],
  ["list", "-«» a", "«»a"], // a prefix removed before the cursor pulls it to the line start
  ["list", "* «a»", "«a»"],
  ["list", "a\r\n«b»\r\n", "a\r\n- «b»\r\n"],
  // Task
  ["task", "«»- [x] hecho", "«»- [ ] hecho"],
  ["task", "- [X] «he»cho", "- [ ] «he»cho"],
  ["task", "- [ ] «hecho»", "«hecho»"],
  ["task", "«»- item", "- [ ] «»- item"],
  ["task", "«»", "- [ ] «»"],
  // Block insertion
  ["table", "texto«»", `texto\n\n${T}«»`],
  ["table", "«»", `${T}«»`],
  ["table", "a\n«»", `a\n\n${T}«»`],
  ["table", "a\n\n«»", `a\n\n${T}«»`],
  ["table", "a \n \n«»", `a \n \n${T}«»`],
  ["table", "«»b", `${T}«»\n\nb`],
  ["table", "«»\nb", `${T}«»\n\nb`],
  ["table", "«»\n\nb", `${T}«»\n\nb`],
  ["table", "a«sel»b", `a\n\n${T}«»\n\nb`],
  ["mermaid", "a\n«»\nb", `a\n\n${M}«»\n\nb`],
  ["mermaid", "«»", `${M}«»`],
];

describe("formatText", () => {
  test.each(cases)("%s on %j", (kind, input, expected) => {
    expect(show(formatText(kind, parse(input)))).toBe(expected);
  });

  it("treats a backwards selection like the same forwards one", () => {
    const forward = formatText("bold", { text: "di hola ya", selectionStart: 3, selectionEnd: 7 });
    const backward = formatText("bold", { text: "di hola ya", selectionStart: 7, selectionEnd: 3 });
    expect(backward).toEqual(forward);
  });

  it("gives back the input unchanged when a line toggle changes nothing", () => {
    const input = { text: "- [ ] tarea", selectionStart: 4, selectionEnd: 2 };
    expect(formatText("list", input)).toBe(input);
  });

  it("uses the exact templates", () => {
    expect(TABLE_TEMPLATE.split("\n")).toEqual([
      "| Columna 1 | Columna 2 | Columna 3 | Columna 4 |",
      "| --- | --- | --- | --- |",
      "|  |  |  |  |",
      "|  |  |  |  |",
    ]);
    expect(MERMAID_TEMPLATE).toBe("```mermaid\ngraph TD\n  A[Inicio] --> B[Fin]\n```");
  });

  it("keeps every result's selection inside its text", () => {
    fc.assert(
      fc.property(
        fc.constantFrom(...FORMAT_KINDS),
        fc.string({ unit: fc.constantFrom("a", " ", "\n", "*", "~", "`", "#", "-", "[", "]", "x") }),
        fc.nat(),
        fc.nat(),
        (kind, text, a, b) => {
          const out = formatText(kind, { text, selectionStart: a % (text.length + 1), selectionEnd: b % (text.length + 1) });
          for (const pos of [out.selectionStart, out.selectionEnd]) {
            expect(Number.isInteger(pos) && pos >= 0 && pos <= out.text.length).toBe(true);
          }
        },
      ),
    );
  });

  it("gives back the original text when a wrap toggle is applied twice to a selection", () => {
    fc.assert(
      fc.property(
        fc.constantFrom<FormatKind>("bold", "italic", "strike"),
        fc.string({ unit: fc.constantFrom("a", "b", " ", "\n", "*", "~", "`") }),
        fc.nat(),
        fc.nat(),
        (kind, text, a, b) => {
          fc.pre(a % (text.length + 1) !== b % (text.length + 1));
          const input = {
            text,
            selectionStart: a % (text.length + 1),
            selectionEnd: b % (text.length + 1),
          };
          // Next to a marker character the markers of the first pass merge
          // with the neighbours, so the second pass sees a different shape.
          const lo = Math.min(input.selectionStart, input.selectionEnd);
          const hi = Math.max(input.selectionStart, input.selectionEnd);
          fc.pre(!"*~".includes(text[lo - 1] ?? "a") && !"*~".includes(text[hi] ?? "a"));
          const once = formatText(kind, input);
          const twice = formatText(kind, once);
          expect(twice.text).toBe(text);
        },
      ),
    );
  });
});
