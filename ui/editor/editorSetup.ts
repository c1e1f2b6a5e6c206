// CodeMirror configuration of the source editor: the fixed facilities, and the
// part that follows the theme and the editor settings (kept in a compartment
// so that it can be swapped without touching text, selection or history).
import { editorDrops } from "./imagePaste";
import { closeBracketsKeymap, completionKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { markdown } from "@codemirror/lang-markdown";
import {
  Language,
  LanguageSupport,
  foldKeymap,
  indentOnInput,
} from "@codemirror/language";
import { languages } from "@codemirror/language-data";
import { lintKeymap } from "@codemirror/lint";
import { searchKeymap } from "@codemirror/search";
import { Compartment, EditorState, Prec, type Extension } from "@codemirror/state";
import { SectionedParser, sectionedHighlighting } from "./markdownSections";
import {
  EditorView,
  drawSelection,
  dropCursor,
  highlightSpecialChars,
  keymap,
  rectangularSelection,
} from "@codemirror/view";
import { findReplace } from "./findReplace";
import { spellingExclusions } from "./spellingExclusions";
import { lineNumberColumn } from "./gutterPlacement";
import { syntaxClasses, syntaxRules } from "./syntaxColours";

export type EditorTheme = "dark" | "light";

export interface EditorConfig {
  fontSize: number;
  tabWidth: number;
  lineNumbers: boolean;
  wordWrap: boolean;
  spellcheck: boolean;
}

export const EDITOR_LABEL = "Editor de Markdown";
export const EDITOR_FONT_STACK = "ui-monospace, SFMono-Regular, Consolas, monospace";

const COLOURS: Record<EditorTheme, { text: string; gutter: string; caret: string; selection: string }> = {
  dark: { text: "#e8eee9", gutter: "#5b6762", caret: "#d1ff65", selection: "#29371d" },
  light: { text: "#263127", gutter: "#8c988c", caret: "#769f21", selection: "#edf6dc" },
};

// Each theme adds its style rules to the page for good when an editor first
// uses it: one theme per colour scheme and per font size, made once and
// shared by every editor, keeps the rules from piling up with each document.
const themes = new Map<EditorTheme, Extension>();
const fontSizeRules = new Map<number, Extension>();

function editorTheme(theme: EditorTheme): Extension {
  let made = themes.get(theme);
  if (made === undefined) {
    made = makeEditorTheme(theme);
    themes.set(theme, made);
  }
  return made;
}

function makeEditorTheme(theme: EditorTheme): Extension {
  const c = COLOURS[theme];
  return EditorView.theme(
    {
      "&": {
        backgroundColor: "transparent",
        color: c.text,
        fontSize: "12px",
        height: "100%",
        minHeight: "0",
        overflow: "hidden",
      },
      "&.cm-focused": { outline: "none" },
      ".cm-scroller": {
        fontFamily: EDITOR_FONT_STACK,
        fontSize: "12px",
        lineHeight: "25px",
        overflow: "auto",
        minHeight: "0",
        paddingTop: "24px",
        paddingBottom: "40px",
        // Sized by the editor around it, so a change to the text never needs
        // a layout of anything outside the scroller.
        contain: "strict",
      },
      ".cm-content": {
        fontFamily: EDITOR_FONT_STACK,
        padding: "0 20px 0 0",
        caretColor: c.caret,
      },
      ".cm-line": { padding: "0" },
      ".cm-gutters": {
        backgroundColor: "var(--background)",
        border: "none",
        borderRight: "1px solid var(--border)",
        color: c.gutter,
        fontFamily: EDITOR_FONT_STACK,
        fontSize: "12px",
        lineHeight: "25px",
        minWidth: "38px",
        padding: "0",
        opacity: "1",
        userSelect: "none",
      },
      ".cm-lineNumbers .cm-gutterElement": { padding: "0 10px 0 6px" },
      ".cm-cursor, .cm-dropCursor": { borderLeftColor: c.caret, borderLeftWidth: "2px" },
      "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground, .cm-content ::selection":
        { backgroundColor: c.selection },
      ...syntaxRules(theme),
    },
    { dark: theme === "dark" },
  );
}

/** Font size s px everywhere, on lines of (s + 13) px; wins over the theme. */
function fontSizeRule(size: number): Extension {
  let made = fontSizeRules.get(size);
  if (made === undefined) {
    made = makeFontSizeRule(size);
    fontSizeRules.set(size, made);
  }
  return made;
}

function makeFontSizeRule(size: number): Extension {
  const px = `${size}px`;
  const line = `${size + 13}px`;
  return Prec.highest(
    EditorView.theme({
      "&": { fontSize: px },
      ".cm-scroller": { fontSize: px, lineHeight: line },
      ".cm-gutters": { fontSize: px, lineHeight: line },
      ".cm-content": { fontSize: px },
    }),
  );
}

/** Everything that depends on the theme and the editor settings. */
export function configurableExtensions(theme: EditorTheme, config: EditorConfig): Extension {
  return [
    config.lineNumbers ? lineNumberColumn() : [],
    EditorState.tabSize.of(config.tabWidth),
    editorTheme(theme),
    fontSizeRule(config.fontSize),
    config.wordWrap ? EditorView.lineWrapping : [],
    EditorView.contentAttributes.of({ spellcheck: config.spellcheck ? "true" : "false" }),
    config.spellcheck ? spellingExclusions() : [],
  ];
}

function hiddenCarriageReturn(): HTMLElement {
  const span = document.createElement("span");
  span.className = "cm-carriageReturn";
  return span;
}

/**
 * Markdown with its code languages, parsed section by section in long
 * documents so that a keystroke re-parses only the section it touches.
 */
export function markdownSupport(): LanguageSupport {
  const support = markdown({ codeLanguages: languages });
  const { language } = support;
  return new LanguageSupport(
    new Language(language.data, new SectionedParser(language.parser), [], language.name),
    support.support,
  );
}

/** Markdown and its highlighting, replaceable for comparisons. */
export interface LanguageParts {
  language?: Extension;
  highlighting?: Extension;
}

/** The fixed facilities: a trimmed basic setup, Tab indentation and Markdown. */
export function baseExtensions({
  language = markdownSupport(),
  highlighting = sectionedHighlighting(syntaxClasses),
}: LanguageParts = {}): Extension {
  return [
    // Line feeds alone separate lines, so text with Windows line ends keeps
    // its carriage returns untouched; they are drawn as nothing.
    EditorState.lineSeparator.of("\n"),
    highlightSpecialChars({
      // Falling back to the default drawing for every other character.
      render: (code) => (code === 13 ? hiddenCarriageReturn() : (null as unknown as HTMLElement)),
    }),
    history(),
    drawSelection(),
    dropCursor(),
    editorDrops,
    EditorState.allowMultipleSelections.of(true),
    indentOnInput(),
    highlighting,
    rectangularSelection(),
    keymap.of([
      ...closeBracketsKeymap,
      ...defaultKeymap,
      // Ctrl+D belongs to the window (a second editor group): selecting the
      // next occurrence as well made the next keystroke replace a word.
      ...searchKeymap.filter((binding) => binding.key !== "Mod-d"),
      ...historyKeymap,
      ...foldKeymap,
      ...completionKeymap,
      ...lintKeymap,
      indentWithTab,
    ]),
    language,
    findReplace(),
    EditorView.editorAttributes.of({ "aria-label": EDITOR_LABEL }),
  ];
}

export function createConfigCompartment(): Compartment {
  return new Compartment();
}
