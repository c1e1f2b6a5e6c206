import { describe, expect, it } from "vitest";
import { EditorView } from "@codemirror/view";
import { ensureSyntaxTree } from "@codemirror/language";
import { baseExtensions, configurableExtensions } from "./editorSetup";
import { EDITOR_BACKGROUND, TOKEN_ROLES, syntaxRules } from "./syntaxColours";

/** WCAG contrast ratio of two #rrggbb colours. */
function contrast(a: string, b: string): number {
  const luminance = (hex: string) => {
    const [r, g, bl] = [1, 3, 5].map((i) => {
      const c = parseInt(hex.slice(i, i + 2), 16) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * bl!;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi! + 0.05) / (lo! + 0.05);
}

describe("syntax token colours", () => {
  it("computes contrast as WCAG does", () => {
    expect(contrast("#000000", "#ffffff")).toBeCloseTo(21, 5);
    expect(contrast("#777777", "#ffffff")).toBeCloseTo(4.48, 2);
  });

  it.each(["light", "dark"] as const)("every token is readable on the %s editor background", (theme) => {
    const weak = TOKEN_ROLES.map((role) => ({ role: role.name, ratio: contrast(role[theme], EDITOR_BACKGROUND[theme]) })).filter(
      ({ ratio }) => ratio < 4.5,
    );
    expect(weak).toEqual([]);
  });

  it("each theme colours every token class, with its own colours", () => {
    const light = syntaxRules("light");
    const dark = syntaxRules("dark");
    for (const role of TOKEN_ROLES) {
      expect(light[`.cm-tok-${role.name}`]).toEqual({ color: role.light });
      expect(dark[`.cm-tok-${role.name}`]).toEqual({ color: role.dark });
      expect(role.light).not.toBe(role.dark);
    }
  });

  it("marks the tokens of the text with the classes the themes colour", () => {
    const view = new EditorView({
      doc: "# Título\n\n[enlace](https://example.com) `x` <!-- nota -->\n",
      extensions: [baseExtensions(), configurableExtensions("dark", { fontSize: 12, tabWidth: 2, lineNumbers: false, wordWrap: false, spellcheck: false })],
    });
    ensureSyntaxTree(view.state, view.state.doc.length, 1000);
    view.dispatch({}); // draws the decorations of the finished parse
    const classes = new Set([...view.contentDOM.querySelectorAll("[class*=cm-tok-]")].flatMap((el) => [...el.classList]));
    for (const name of ["cm-tok-heading", "cm-tok-mark", "cm-tok-atom", "cm-tok-comment"]) expect(classes).toContain(name);
    view.destroy();
  });
});
