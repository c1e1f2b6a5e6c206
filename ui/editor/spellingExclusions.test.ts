import { describe, expect, it } from "vitest";
import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { markdownSupport } from "./editorSetup";
import { uncheckedRanges } from "./spellingExclusions";

/** The texts left unchecked in a Markdown source. */
function unchecked(text: string): string[] {
  const state = EditorState.create({ doc: text, extensions: [markdownSupport()] });
  ensureSyntaxTree(state, state.doc.length, 5000);
  return uncheckedRanges(state, 0, state.doc.length).map((r) => text.slice(r.from, r.to));
}

describe("what the spell checker leaves alone", () => {
  it.each<[string, string, string[]]>([
    ["prose is checked", "Una frase con herores.", []],
    ["a code span", "Usa `npm instal` aquí.", ["`npm instal`"]],
    ["a fenced block, fences and all", "Antes\n\n```js\nconst valr = 1;\n```\n\nDespués", ["```js\nconst valr = 1;\n```"]],
    ["an indented block", "Texto\n\n    codigo sin acento\n", ["codigo sin acento"]],
    ["a link's target, not its text", "[la guía](https://ejemplo.org/guia-rapida)", ["https://ejemplo.org/guia-rapida"]],
    ["an autolink", "Ver <https://ejemplo.org/xyz>.", ["<https://ejemplo.org/xyz>"]],
    ["a bare address and an e-mail", "Ve a www.ejemplo.org o escribe a ana@ejemplo.org hoy", ["www.ejemplo.org", "ana@ejemplo.org"]],
    ["a reference definition's target", "[a]: https://ejemplo.org/qwz\n\nTexto [a].", ["https://ejemplo.org/qwz"]],
  ])("%s", (_name, text, expected) => {
    expect(unchecked(text)).toEqual(expected);
  });
});
