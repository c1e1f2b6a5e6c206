import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { TrackedText, type TextEdit } from "./trackedText";

/** The same edits applied the plain way, from the end backwards. */
function applyPlainly(text: string, edits: readonly TextEdit[]): string {
  let out = text;
  for (let i = edits.length - 1; i >= 0; i--) {
    const { from, to, insert } = edits[i]!;
    out = out.slice(0, from) + insert + out.slice(to);
  }
  return out;
}

/** Turns raw numbers into ascending, non-overlapping edits of a text of length `len`. */
function disjointEdits(raw: [number, number, string][], len: number): TextEdit[] {
  const specs = raw
    .map(([a, b, insert]) => ({ from: Math.min(a % (len + 1), b % (len + 1)), to: Math.max(a % (len + 1), b % (len + 1)), insert }))
    .sort((x, y) => x.from - y.from);
  const out: TextEdit[] = [];
  for (const c of specs) if (out.length === 0 || c.from >= out[out.length - 1]!.to) out.push(c);
  return out;
}

describe("TrackedText", () => {
  it("starts with the text it was given", () => {
    expect(new TrackedText("abc").text).toBe("abc");
    expect(new TrackedText("").text).toBe("");
  });

  it("equals the plainly edited text after any sequence of edits", () => {
    const unit = fc.constantFrom("a", "b", "\n", "😀", "ñ");
    const insert = fc.oneof(fc.string({ unit, maxLength: 3 }), fc.string({ unit, minLength: 200, maxLength: 300 }));
    const step = fc.array(fc.tuple(fc.nat(), fc.nat(), insert), { maxLength: 4 });
    fc.assert(
      fc.property(fc.string({ unit, maxLength: 600 }), fc.array(step, { maxLength: 80 }), (start, steps) => {
        const tracked = new TrackedText(start);
        let plain = start;
        for (const raw of steps) {
          const edits = disjointEdits(raw, plain.length);
          plain = applyPlainly(plain, edits);
          expect(tracked.apply(edits)).toBe(plain);
          expect(tracked.text).toBe(plain);
          expect(tracked.length).toBe(plain.length);
        }
      }),
      { numRuns: 300 },
    );
  });

  it("keeps up with long typing, deleting and pasting in one place and another", () => {
    const start = "0123456789".repeat(1000);
    const tracked = new TrackedText(start);
    let plain = start;
    const run = (edits: TextEdit[]) => {
      plain = applyPlainly(plain, edits);
      expect(tracked.apply(edits)).toBe(plain);
    };
    for (let i = 0; i < 500; i++) run([{ from: 5000 + i, to: 5000 + i, insert: "x" }]);
    for (let i = 0; i < 100; i++) run([{ from: 5400 - i, to: 5401 - i, insert: "" }]);
    for (let i = 0; i < 200; i++) run([{ from: (i * 37) % plain.length, to: (i * 37) % plain.length, insert: "y" }]);
    for (let i = 0; i < 20; i++) run([{ from: 10, to: 20, insert: "pegado ".repeat(60) }, { from: 3000, to: 3000, insert: "z" }]);
    run([{ from: 0, to: plain.length, insert: "" }]);
    run([{ from: 0, to: 0, insert: "nuevo" }]);
    expect(tracked.text).toBe("nuevo");
  });
});
