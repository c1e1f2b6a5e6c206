// The stylesheet embedded in every exported document: the palette of the
// export theme as custom properties, fixed pixel sizes for the screen, and a
// print section that turns the page into black ink on white paper.
import type { ResolvedTheme } from "../render";

export type PageSize = "A4" | "letter";

export interface ExportPalette {
  scheme: ResolvedTheme;
  bg: string;
  text: string;
  muted: string;
  faint: string;
  border: string;
  accent: string;
  accentBg: string;
  panel: string;
  hover: string;
  code: string;
}

export const EXPORT_PALETTES: Readonly<Record<ResolvedTheme, ExportPalette>> = Object.freeze({
  dark: {
    scheme: "dark",
    bg: "#0c0f10",
    text: "#e8eee9",
    muted: "#85918b",
    faint: "#5b6762",
    border: "#283130",
    accent: "#d1ff65",
    accentBg: "#29371d",
    panel: "#101515",
    hover: "#202828",
    code: "#182020",
  },
  light: {
    scheme: "light",
    bg: "#f6f8f4",
    text: "#263127",
    muted: "#627066",
    faint: "#8c988c",
    border: "#dae2d8",
    accent: "#769f21",
    accentBg: "#edf6dc",
    panel: "#ffffff",
    hover: "#e5ebe2",
    code: "#f0f5ed",
  },
});

/** Any page size other than "letter" is written as "A4". */
export function pageSizeValue(pageSize: string | undefined): PageSize {
  return pageSize === "letter" ? "letter" : "A4";
}

/** One rule: selector lines (the last one gets " {"), then declarations. */
interface Rule {
  comment?: string;
  selector: string[];
  declarations: string[];
}

function writeRule(rule: Rule, indent: string): string {
  const lines: string[] = [];
  if (rule.comment) lines.push(`${indent}${rule.comment}`);
  const last = rule.selector.length - 1;
  rule.selector.forEach((line, i) => lines.push(i === last ? `${line} {` : line));
  for (const declaration of rule.declarations) lines.push(`${indent}  ${declaration};`);
  lines.push(`${indent}}`);
  return lines.join("\n");
}

const MONO = "ui-monospace, SFMono-Regular, Consolas, monospace";
const R = ".plumeta-readable";

function screenRules(p: ExportPalette): Rule[] {
  return [
    {
      selector: [":root"],
      declarations: [
        `color-scheme: ${p.scheme}`,
        `--bg: ${p.bg}`,
        `--panel: ${p.panel}`,
        `--hover: ${p.hover}`,
        `--text: ${p.text}`,
        `--muted: ${p.muted}`,
        `--faint: ${p.faint}`,
        `--border: ${p.border}`,
        `--accent: ${p.accent}`,
        `--accent-bg: ${p.accentBg}`,
        `--code: ${p.code}`,
        `--mono: ${MONO}`,
      ],
    },
    { selector: ["*"], declarations: ["box-sizing: border-box"] },
    {
      selector: ["body"],
      declarations: [
        "margin: 0",
        "padding: 52px 26px",
        "background: var(--bg)",
        "color: var(--text)",
        'font-family: system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif',
        "font-size: 15px",
      ],
    },
    {
      selector: [R],
      declarations: ["max-width: 770px", "margin-inline: auto", "line-height: 1.8", "overflow-wrap: anywhere"],
    },
    { selector: [`${R} > :first-child`], declarations: ["margin-block-start: 0"] },
    {
      selector: [`${R} h1,`, `${R} h2,`, `${R} h3`],
      declarations: ["line-height: 1.3", "letter-spacing: -0.04em"],
    },
    { selector: [`${R} h1`], declarations: ["font-size: 36px", "letter-spacing: -1.3px", "margin: 0 0 16px"] },
    {
      selector: [`${R} h2`],
      declarations: [
        "font-size: 25px",
        "border-bottom: 1px solid var(--border)",
        "padding-bottom: 10px",
        "margin: 36px 0 15px",
      ],
    },
    { selector: [`${R} h3`], declarations: ["font-size: 19px", "margin: 25px 0 12px"] },
    { selector: [`${R} p`], declarations: ["margin: 13px 0 18px"] },
    { selector: [`${R} a`], declarations: ["color: var(--accent)", "text-underline-offset: 3px"] },
    {
      selector: [`${R} blockquote`],
      declarations: [
        "background: var(--accent-bg)",
        "border-left: 3px solid var(--accent)",
        "border-radius: 0 6px 6px 0",
        "margin: 21px 0",
        "padding: 8px 17px",
      ],
    },
    {
      selector: [`${R} .plumeta-table`],
      declarations: ["margin: 19px 0 24px", "overflow-x: auto", "max-width: 100%"],
    },
    { selector: [`${R} table`], declarations: ["border-collapse: collapse", "width: 100%", "font-size: 13px"] },
    {
      selector: [`${R} :is(td, th)`],
      declarations: ["border: 1px solid var(--border)", "padding: 9px 12px", "text-align: left"],
    },
    { selector: [`${R} th`], declarations: ["background: var(--hover)"] },
    { selector: [`${R} tbody tr:nth-child(even)`], declarations: ["background: var(--panel)"] },
    { selector: [`${R} :is(ul, ol)`], declarations: ["padding-left: 23px", "margin-block: 12px 17px"] },
    { selector: [`${R} li`], declarations: ["margin-block: 5px"] },
    { selector: [`${R} li.task-list-item`], declarations: ["list-style: none", "margin-left: -20px"] },
    {
      selector: [`${R} input[type="checkbox"]`],
      declarations: ["accent-color: var(--accent)", "margin-right: 8px"],
    },
    {
      selector: [`${R} :not(pre) > code`],
      declarations: [
        "font: 12px/1.5 var(--mono)",
        "background: var(--code)",
        "border: 1px solid var(--border)",
        "border-radius: 4px",
        "padding: 3px 5px",
        "color: var(--accent)",
      ],
    },
    { selector: [`${R} .plumeta-code`], declarations: ["margin: 20px 0 25px"] },
    {
      selector: [`${R} .plumeta-pre`],
      declarations: [
        "background: var(--code)",
        "border: 1px solid var(--border)",
        "border-radius: 9px",
        "padding: 18px 20px",
        "overflow: auto",
        "font: 12px/1.7 var(--mono)",
        "margin: 0",
      ],
    },
    { selector: [`${R} .plumeta-pre code`], declarations: ["font: inherit"] },
    {
      selector: [`${R} .plumeta-lang`],
      declarations: [
        "font: 10px var(--mono)",
        "color: var(--muted)",
        "text-transform: uppercase",
        "letter-spacing: 0.6px",
        "background: var(--hover)",
        "border: 1px solid var(--border)",
        "border-bottom: 0",
        "border-radius: 6px 6px 0 0",
        "padding: 4px 10px",
        "width: max-content",
        "margin: 0 0 -1px 8px",
      ],
    },
    { selector: [`${R} .plumeta-lang + .plumeta-pre`], declarations: ["border-top-left-radius: 0"] },
    {
      selector: [`${R} .plumeta-diagram`],
      declarations: [
        "background: var(--panel)",
        "border: 1px solid var(--border)",
        "border-radius: 10px",
        "padding: 23px",
        "overflow: auto",
        "margin: 19px 0",
      ],
    },
    {
      selector: [`${R} .plumeta-diagram svg`],
      declarations: ["width: 100%", "max-width: 100%", "height: auto"],
    },
    {
      selector: [`${R} .plumeta-diagram__caption`],
      declarations: ["font-size: 10px", "text-align: center", "color: var(--muted)", "margin-top: 10px"],
    },
    {
      selector: [`${R} .plumeta-diagram__source`],
      declarations: [
        "background: var(--code)",
        "border: 1px solid var(--border)",
        "border-radius: 9px",
        "padding: 18px 20px",
        "overflow: auto",
        "font: 12px/1.7 var(--mono)",
        "margin-block: 16px 0",
      ],
    },
    { selector: [`${R} .plumeta-diagram__source code`], declarations: ["font: inherit"] },
    {
      selector: [`${R} hr`],
      declarations: ["border: 0", "border-top: 1px solid var(--border)", "margin: 29px 0"],
    },
    { selector: [`${R} img`], declarations: ["max-width: 100%", "border-radius: 8px"] },
    { selector: [`${R} :is(s, del)`], declarations: ["color: var(--muted)"] },
  ];
}

const PRINT_BACKGROUND_ITEMS = [
  "blockquote",
  "th",
  "tbody tr:nth-child(even)",
  ".plumeta-pre",
  ".plumeta-lang",
  ".plumeta-diagram",
  ".plumeta-diagram__source",
  ":not(pre) > code",
];

function printRules(pageSize: PageSize): Rule[] {
  const i = "  ";
  return [
    { selector: [`${i}@page`], declarations: [`size: ${pageSize}`, "margin: 18mm"] },
    { selector: [`${i}:root`], declarations: ["color-scheme: light"] },
    {
      comment: "/* Papel: negro sobre blanco, sin fondos que se coman la tinta. */",
      selector: [`${i}body`],
      declarations: ["padding: 0", "background: #ffffff", "color: #000000", "font-size: 11.5pt"],
    },
    { selector: [`${i}${R}`], declarations: ["max-width: none"] },
    {
      selector: [
        `${i}${R} :is(`,
        ...PRINT_BACKGROUND_ITEMS.map((item, n) => `    ${item}${n < PRINT_BACKGROUND_ITEMS.length - 1 ? "," : ""}`),
        `${i})`,
      ],
      declarations: ["background: transparent !important"],
    },
    { selector: [`${i}${R} a`], declarations: ["color: inherit", "text-decoration: underline"] },
    {
      comment: "/* Ni bloques de código ni diagramas partidos por un salto de página. */",
      selector: [`${i}${R} :is(pre, .plumeta-code, blockquote, figure, table, .plumeta-diagram)`],
      declarations: ["break-inside: avoid"],
    },
    { selector: [`${i}${R} :is(h1, h2, h3)`], declarations: ["break-after: avoid"] },
    { selector: [`${i}${R} .plumeta-table`], declarations: ["overflow: visible"] },
  ];
}

const cache = new Map<string, string>();

/** The export stylesheet for a theme and page size; ends without a line feed. */
export function buildExportStyles(theme: ResolvedTheme, pageSize?: string): string {
  const size = pageSizeValue(pageSize);
  const key = `${theme}/${size}`;
  const known = cache.get(key);
  if (known !== undefined) return known;
  const palette = EXPORT_PALETTES[theme];
  const screen = screenRules(palette).map((rule) => writeRule(rule, ""));
  const print = printRules(size).map((rule) => writeRule(rule, "  "));
  const text = [...screen, ["@media print {", print.join("\n\n"), "}"].join("\n")].join("\n\n");
  cache.set(key, text);
  return text;
}
