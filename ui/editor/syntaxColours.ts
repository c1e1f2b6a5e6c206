// The colours of the editor's syntax tokens. Tokens get theme-independent
// classes, so the highlighting stays the same while the theme changes; each
// theme colours the classes, every colour readable on the editor's
// background (contrast at least 4.5:1).
import { tagHighlighter, tags as t, type Highlighter, type Tag } from "@lezer/highlight";
import type { EditorTheme } from "./editorSetup";

export interface TokenRole {
  /** The class suffix: "cm-tok-{name}". */
  readonly name: string;
  readonly tags: readonly Tag[];
  readonly light: string;
  readonly dark: string;
}

/** The background the editor is drawn on: the page background of each theme. */
export const EDITOR_BACKGROUND: Record<EditorTheme, string> = { light: "#f6f8f4", dark: "#0c0f10" };

export const TOKEN_ROLES: readonly TokenRole[] = [
  { name: "meta", tags: [t.meta], light: "#4f5b53", dark: "#a3aea8" },
  { name: "mark", tags: [t.processingInstruction], light: "#55721c", dark: "#b7e063" },
  { name: "keyword", tags: [t.keyword], light: "#7a3e9d", dark: "#d7a8f5" },
  { name: "atom", tags: [t.atom, t.bool, t.url, t.contentSeparator, t.labelName], light: "#2f58a3", dark: "#8cb4ff" },
  { name: "literal", tags: [t.literal, t.inserted], light: "#1d6b3e", dark: "#8fd69b" },
  { name: "string", tags: [t.string, t.deleted], light: "#a2331f", dark: "#ffa08c" },
  { name: "regexp", tags: [t.regexp, t.escape, t.special(t.string)], light: "#9c4208", dark: "#ffb870" },
  { name: "definition", tags: [t.definition(t.variableName)], light: "#1f4fbf", dark: "#82aaff" },
  { name: "local", tags: [t.local(t.variableName)], light: "#5a3fbf", dark: "#b9abff" },
  { name: "type", tags: [t.typeName, t.namespace], light: "#0f6b53", dark: "#6fdcbd" },
  { name: "class", tags: [t.className], light: "#17656e", dark: "#7fd5dd" },
  { name: "macro", tags: [t.special(t.variableName), t.macroName], light: "#2b5b69", dark: "#9fcddb" },
  { name: "property", tags: [t.definition(t.propertyName)], light: "#2849b5", dark: "#9db8ff" },
  { name: "comment", tags: [t.comment], light: "#84560b", dark: "#d9b574" },
  { name: "invalid", tags: [t.invalid], light: "#b3261e", dark: "#ff8a80" },
];

/** Text styles that do not depend on the theme. */
const TEXT_STYLES: readonly { tags: readonly Tag[]; name: string; style: Record<string, string> }[] = [
  { name: "link", tags: [t.link], style: { textDecoration: "underline" } },
  { name: "heading", tags: [t.heading], style: { textDecoration: "underline", fontWeight: "bold" } },
  { name: "emphasis", tags: [t.emphasis], style: { fontStyle: "italic" } },
  { name: "strong", tags: [t.strong], style: { fontWeight: "bold" } },
  { name: "strike", tags: [t.strikethrough], style: { textDecoration: "line-through" } },
];

const className = (name: string) => `cm-tok-${name}`;

/** Gives each token its classes, whatever the theme. */
export const syntaxClasses: Highlighter = tagHighlighter(
  [...TOKEN_ROLES, ...TEXT_STYLES].flatMap(({ name, tags }) => tags.map((tag) => ({ tag, class: className(name) }))),
);

/** The rules of one theme for the token classes, for EditorView.theme. */
export function syntaxRules(theme: EditorTheme): Record<string, Record<string, string>> {
  const rules: Record<string, Record<string, string>> = {};
  for (const role of TOKEN_ROLES) rules[`.${className(role.name)}`] = { color: role[theme] };
  for (const text of TEXT_STYLES) rules[`.${className(text.name)}`] = text.style;
  return rules;
}
