import { describe, expect, it, test } from "vitest";
import fc from "fast-check";
import { ChangeSet, Text } from "@codemirror/state";
import {
  cursorPosition,
  documentStats,
  formatByteSize,
  minimalChange,
  utf8Length,
  utf8LengthByHand,
  utf8LengthDelta,
} from "./textMeasures";

describe("cursorPosition", () => {
  test.each([
    ["ab\ncd", 5, 2, 3],
    ["ab\ncd", 0, 1, 1],
    ["ab\ncd", 99, 2, 3],
    ["ab\ncd", 3, 2, 1],
    ["ab\ncd", 2, 1, 3],
    ["ab\ncd", -4, 1, 1],
    ["ab\ncd", Number.NaN, 1, 1],
    ["ab\ncd", Number.POSITIVE_INFINITY, 1, 1],
    ["ab\ncd", 4.9, 2, 2],
    ["a\r\nb", 2, 1, 3], // a carriage return is an ordinary character
    ["a\r\nb", 3, 2, 1],
    ["\tx", 1, 1, 2],
    ["😀x", 2, 1, 3], // each half of a surrogate pair is one column
    ["\n\n", 2, 3, 1],
  ])("%j at %d is line %d, column %d", (text, offset, line, column) => {
    expect(cursorPosition(text, offset)).toEqual({ line, column });
  });
});

describe("documentStats", () => {
  test.each([
    ["", 0, 1],
    ["   ", 0, 1],
    ["a\n", 1, 2],
    ["uno dos\r\ntres\r\n", 3, 3],
    ["uno\u00a0dos", 2, 1], // a no-break space separates words
    ["  hola \n\n mundo  ", 2, 3],
    ["\n\t\n", 0, 3],
    ["a\u2028b\u3000c\ufeffd\u200be", 4, 1], // Unicode spaces separate words; a zero-width space does not
    ["\u000bx\u000cy\u0085z", 2, 1], // vertical tab and form feed separate; next-line (U+0085) does not
    ["uno\rdos", 2, 1],
  ])("%j has %d words and %d lines", (text, words, lines) => {
    expect(documentStats(text)).toEqual({ words, lines });
  });

  it("counts words as the pieces between runs of white space, for any text", () => {
    const unit = fc.constantFrom("a", "ñ", " ", "\n", "\t", "\u00a0", "\u2003", "\u3000", "\u0085", "\u200b", "😀", "\ufeff");
    fc.assert(
      fc.property(fc.string({ unit }), (text) => {
        const trimmed = text.trim();
        const words = trimmed === "" ? 0 : trimmed.split(/\s+/).length;
        expect(documentStats(text)).toEqual({ words, lines: text.split("\n").length });
      }),
    );
  });
});

describe("formatByteSize", () => {
  test.each([
    ["", "0 B"],
    ["a".repeat(1023), "1023 B"],
    ["a".repeat(1024), "1.0 KB"],
    ["a".repeat(1536), "1.5 KB"],
    ["ñ".repeat(511) + "a", "1023 B"], // ñ counts 2 bytes
    ["ñ".repeat(512), "1.0 KB"],
    ["😀", "4 B"],
    ["€", "3 B"],
    ["\ud800", "3 B"], // unpaired high surrogate
    ["\udc00x", "4 B"], // unpaired low surrogate
    ["a\ud83d", "4 B"], // high surrogate at the end
  ])("%j → %s", (text, label) => {
    expect(formatByteSize(text)).toBe(label);
  });

  it("counts by hand exactly as the encoder does, for any text", () => {
    fc.assert(
      fc.property(fc.string({ unit: "binary" }), (text) => {
        expect(utf8Length(text)).toBe(utf8LengthByHand(text));
      }),
    );
  });

  test.each([
    ["a".repeat(65535) + "😀", 65539], // a pair across the first chunk boundary
    ["a".repeat(65535) + "\ud800" + "b", 65539], // an unpaired surrogate there
    ["ñ".repeat(200000), 400000],
  ])("counts long texts across chunks (%#)", (text, bytes) => {
    expect(utf8Length(text)).toBe(bytes);
    expect(utf8LengthByHand(text)).toBe(bytes);
  });

  it("counts a long text again correctly after another of the same length", () => {
    const a = "a".repeat(70000);
    const b = "ñ".repeat(70000);
    expect(utf8Length(a)).toBe(70000);
    expect(utf8Length(b)).toBe(140000);
    expect(utf8Length(a)).toBe(70000);
    expect(utf8Length(a.slice(0, 69999) + "€")).toBe(70002);
  });
});

describe("minimalChange", () => {
  test.each([
    ["abc", "abc", { from: 3, to: 3, insert: "" }],
    ["", "", { from: 0, to: 0, insert: "" }],
    ["abc", "abXc", { from: 2, to: 2, insert: "X" }],
    ["aaa", "aaaa", { from: 3, to: 3, insert: "a" }],
    ["abcd", "ad", { from: 1, to: 3, insert: "" }],
    ["di hola ya", "di **hola** ya", { from: 3, to: 7, insert: "**hola**" }],
    ["x", "y", { from: 0, to: 1, insert: "y" }],
  ])("%j → %j", (a, b, change) => {
    expect(minimalChange(a, b)).toEqual(change);
  });

  it("always turns the old text into the new one", () => {
    const unit = fc.constantFrom("a", "b", "\n", "😀");
    fc.assert(
      fc.property(fc.string({ unit }), fc.string({ unit }), (a, b) => {
        const { from, to, insert } = minimalChange(a, b);
        expect(0 <= from && from <= to && to <= a.length).toBe(true);
        expect(a.slice(0, from) + insert + a.slice(to)).toBe(b);
      }),
    );
  });
});

describe("utf8LengthDelta", () => {
  it("adds up to the size of the changed text, surrogate pairs cut by changes included", () => {
    const unit = fc.constantFrom("a", "ñ", "€", "😀", "\ud83d", "\ude00", "\n");
    const edit = fc.tuple(fc.nat(), fc.nat(), fc.string({ unit, maxLength: 3 }));
    fc.assert(
      fc.property(fc.string({ unit, maxLength: 12 }), fc.array(edit, { maxLength: 4 }), (text, edits) => {
        const len = text.length;
        const specs = edits
          .map(([a, b, insert]) => ({ from: Math.min(a % (len + 1), b % (len + 1)), to: Math.max(a % (len + 1), b % (len + 1)), insert }))
          .sort((x, y) => x.from - y.from);
        const disjoint: typeof specs = [];
        for (const c of specs) if (disjoint.length === 0 || c.from >= disjoint[disjoint.length - 1]!.to) disjoint.push(c);
        const changes = ChangeSet.of(disjoint, len);
        const next = changes.apply(Text.of(text.split("\n"))).toString();
        const spans: { fromA: number; toA: number; fromB: number; toB: number }[] = [];
        changes.iterChanges((fromA, toA, fromB, toB) => spans.push({ fromA, toA, fromB, toB }));
        const delta = utf8LengthDelta(spans, len, next.length, (a, b) => text.slice(a, b), (a, b) => next.slice(a, b));
        expect(utf8Length(text) + delta).toBe(utf8Length(next));
      }),
      { numRuns: 1000 },
    );
  });
});
