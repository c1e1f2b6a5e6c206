// The stylesheet an exported document needs for the extensions' output, only
// when it has some: the shared rules with the export palette's colours, and
// KaTeX's rules with the faces the formulas use embedded.
import type { ResolvedTheme } from "../highlight";
import { hasMath } from "./math";
import { embeddedMathStyles } from "./mathStyles";

const USES_EXTENSIONS = /class="(?:markdown-alert|footnotes|plumeta-front-matter|plumeta-math|katex)/;

// The error colour of each theme (the design tokens' "destructive").
const ERROR_COLOUR: Readonly<Record<ResolvedTheme, string>> = { dark: "#e5484d", light: "#a83b3b" };

export async function extensionExportStyles(body: string, theme: ResolvedTheme): Promise<string> {
  if (!USES_EXTENSIONS.test(body)) return "";
  const css: string = (await import("./extensions.css?raw")).default;
  // The export palette's names, and the dark alert colours without the
  // page's theme class.
  const dark = theme === "dark" ? (/\.dark \.plumeta-readable \{([^}]*)\}/.exec(css)?.[1] ?? "") : "";
  const palette =
    ".plumeta-readable {\n" +
    "  --plumeta-x-border: var(--border);\n" +
    "  --plumeta-x-muted: var(--muted);\n" +
    `  --plumeta-x-error: ${ERROR_COLOUR[theme]};\n` +
    "  --plumeta-x-mono: var(--mono);" +
    dark.replace(/\n$/, "") +
    "\n}";
  const math = hasMath(body) ? await embeddedMathStyles(body) : "";
  return [css.trim(), palette, math].filter((part) => part !== "").join("\n");
}
