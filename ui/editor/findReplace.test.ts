import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { EditorState } from "@codemirror/state";
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { findNext, replaceAll, setSearchQuery, SearchQuery } from "@codemirror/search";
import { baseExtensions } from "./editorSetup";
import { openFindReplace, SPANISH_PHRASES } from "./findReplace";
import { installLayoutShims } from "./testing";

beforeAll(installLayoutShims);

let view: EditorView | null = null;
afterEach(() => {
  view?.destroy();
  view?.dom.remove();
  view = null;
});

function editor(text: string): EditorView {
  view = new EditorView({ state: EditorState.create({ doc: text, extensions: baseExtensions() }) });
  document.body.append(view.dom);
  return view;
}

/** Every text of the panel a user sees or hears: labels, buttons, placeholders, accessible names, tooltips. */
function panelTexts(v: EditorView): string[] {
  const panel = v.dom.querySelector(".cm-search")!;
  const texts: string[] = [];
  for (const el of panel.querySelectorAll("button, label, input")) {
    if (el instanceof HTMLButtonElement || el instanceof HTMLLabelElement) texts.push(el.textContent!.trim());
    for (const attr of ["placeholder", "aria-label", "title"]) {
      const value = el.getAttribute(attr);
      if (value !== null) texts.push(value);
    }
  }
  return texts.filter((t) => t !== "" && t !== "×");
}

describe("the search panel", () => {
  it("shows every label, button and accessible name in Spanish", () => {
    const v = editor("hola");
    openFindReplace(v, false);
    expect(new Set(panelTexts(v))).toEqual(
      new Set([
        "Buscar",
        "Reemplazar",
        "siguiente",
        "anterior",
        "todas",
        "distinguir mayúsculas",
        "expresión regular",
        "palabra completa",
        "reemplazar",
        "reemplazar todas",
        "cerrar",
      ]),
    );
  });

  it("has a Spanish text for every English phrase it uses, and no English text left", () => {
    for (const [english, spanish] of Object.entries(SPANISH_PHRASES)) {
      expect(spanish, english).not.toBe("");
    }
    const v = editor("hola");
    openFindReplace(v, true);
    const english = new Set(Object.keys(SPANISH_PHRASES).filter((k) => !Object.values(SPANISH_PHRASES).includes(k)));
    for (const text of panelTexts(v)) expect(english.has(text), text).toBe(false);
  });

  it.each([
    ["Ctrl+F puts the keyboard in the search field", false, "search"],
    ["Ctrl+H puts it in the replace field", true, "replace"],
  ])("%s", (_name, replace, field) => {
    const v = editor("uno dos");
    openFindReplace(v, replace);
    expect(document.activeElement?.getAttribute("name")).toBe(field);
  });

  it("binds Ctrl+H in the editor", () => {
    const v = editor("uno dos");
    const handled = runScopeHandlers(v, new KeyboardEvent("keydown", { key: "h", ctrlKey: true }), "editor");
    expect(handled).toBe(true);
    expect(document.activeElement?.getAttribute("name")).toBe("replace");
  });

  it("announces a replacement in Spanish", () => {
    const v = editor("gato y Gato y gatos");
    openFindReplace(v, true);
    v.dispatch({ effects: setSearchQuery.of(new SearchQuery({ search: "gato", replace: "perro", wholeWord: true })) });
    replaceAll(v);
    expect(v.state.doc.toString()).toBe("perro y perro y gatos");
    expect(v.dom.querySelector(".cm-announced")?.textContent).toBe("2 coincidencias reemplazadas.");
    findNext(v);
  });
});
