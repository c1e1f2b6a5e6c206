// Find and replace in the source editor: CodeMirror's search panel, with
// every text it shows or announces in Spanish, opened at the top of the
// editor. Ctrl+F opens it on the search field, Ctrl+H on the replace field;
// F3 and Shift+F3 go to the next and previous match (CodeMirror's keymap).

import { openSearchPanel, search } from "@codemirror/search";
import { EditorState, type Extension } from "@codemirror/state";
import { EditorView, keymap } from "@codemirror/view";

/**
 * CodeMirror's English phrases and their Spanish texts: the search panel and
 * its announcements, "go to line", and the few phrases of the other
 * facilities the editor uses.
 */
export const SPANISH_PHRASES: Readonly<Record<string, string>> = Object.freeze({
  // Search panel
  Find: "Buscar",
  Replace: "Reemplazar",
  next: "siguiente",
  previous: "anterior",
  all: "todas",
  "match case": "distinguir mayúsculas",
  regexp: "expresión regular",
  "by word": "palabra completa",
  replace: "reemplazar",
  "replace all": "reemplazar todas",
  close: "cerrar",
  // What a screen reader hears
  "current match": "coincidencia actual",
  "on line": "en la línea",
  "replaced $ matches": "$ coincidencias reemplazadas",
  "replaced match on line $": "coincidencia reemplazada en la línea $",
  // Go to line (Ctrl+Alt+G)
  "Go to line": "Ir a la línea",
  go: "ir",
  // Other facilities
  "Control character": "Carácter de control",
  "Selection deleted": "Selección borrada",
  "folded code": "código plegado",
  unfold: "desplegar",
  to: "a",
  "Folded lines": "Líneas plegadas",
  "Unfolded lines": "Líneas desplegadas",
  "Fold line": "Plegar línea",
  "Unfold line": "Desplegar línea",
  Diagnostics: "Diagnósticos",
  "No diagnostics": "Sin diagnósticos",
  Completions: "Sugerencias",
});

/** Opens the search panel on its search field, or on its replace field. */
export function openFindReplace(view: EditorView, replace: boolean): boolean {
  openSearchPanel(view);
  const field = view.dom.querySelector<HTMLInputElement>(`.cm-search input[name=${replace ? "replace" : "search"}]`);
  if (field !== null) {
    field.focus();
    field.select();
  }
  return true;
}

/** The panel, the Spanish phrases and the replace key. */
export function findReplace(): Extension {
  return [
    EditorState.phrases.of(SPANISH_PHRASES),
    search({ top: true }),
    keymap.of([{ key: "Mod-h", run: (view) => openFindReplace(view, true), scope: "editor search-panel", preventDefault: true }]),
  ];
}
