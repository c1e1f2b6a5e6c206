// The formatting commands: pure transformations of a text and a selection.
// Offsets count UTF-16 code units. On output `selectionStart` is the anchor and
// `selectionEnd` the head of the new selection.

export const FORMAT_KINDS = [
  "bold",
  "italic",
  "strike",
  "h2",
  "link",
  "code",
  "list",
  "task",
  "table",
  "mermaid",
] as const;

export type FormatKind = (typeof FORMAT_KINDS)[number];

export interface TextSelection {
  text: string;
  selectionStart: number;
  selectionEnd: number;
}

const WRAP_MARKERS = { bold: "**", italic: "*", strike: "~~" } as const;
const CODE_MARKER = "`";
const PLACEHOLDER_TEXT = "texto";
const PLACEHOLDER_CODE = "código";
const PLACEHOLDER_URL = "url";

export const TABLE_TEMPLATE = [
  "| Columna 1 | Columna 2 | Columna 3 | Columna 4 |",
  "| --- | --- | --- | --- |",
  "|  |  |  |  |",
  "|  |  |  |  |",
].join("\n");

export const MERMAID_TEMPLATE = ["```mermaid", "graph TD", "  A[Inicio] --> B[Fin]", "```"].join(
  "\n",
);

interface PrefixRule {
  prefix: string;
  /** Length of the kind's own prefix at the start of the line, or -1. */
  own(line: string): number;
  /** Length of a related prefix that the kind's prefix replaces, or -1. */
  related(line: string): number;
}

function matchLength(re: RegExp, line: string): number {
  const m = re.exec(line);
  return m ? m[0].length : -1;
}

const BULLET = /^[-*+]\s+/;
const TASK_BOX = /^\[[ xX]\]\s/;

const PREFIX_RULES: Record<"h2" | "list" | "task", PrefixRule> = {
  h2: {
    prefix: "## ",
    own: (line) => matchLength(/^##\s+/, line),
    related: (line) => matchLength(/^#{1,6}\s+/, line),
  },
  list: {
    prefix: "- ",
    // The bullet's match takes all the whitespace after it; a task box right
    // after that whitespace makes the line a task, not a plain list item.
    own: (line) => {
      const len = matchLength(BULLET, line);
      return len >= 0 && !TASK_BOX.test(line.slice(len)) ? len : -1;
    },
    related: () => -1,
  },
  task: {
    prefix: "- [ ] ",
    own: (line) => matchLength(/^[-*+]\s+\[ \]\s+/, line),
    related: (line) => matchLength(/^[-*+]\s+\[[xX]\]\s+/, line),
  },
};

const isBlank = (line: string) => /^\s*$/.test(line);

function result(text: string, anchor: number, head: number): TextSelection {
  return { text, selectionStart: anchor, selectionEnd: head };
}

/** Wrap toggle (bold, italic, strike) and, with `inside` off, inline code. */
function wrapToggle(
  text: string,
  from: number,
  to: number,
  m: string,
  placeholder: string,
  inside: boolean,
): TextSelection {
  const k = m.length;
  const single = k === 1;
  // Markers outside the selection.
  if (
    from - k >= 0 &&
    to + k <= text.length &&
    text.slice(from - k, from) === m &&
    text.slice(to, to + k) === m &&
    !(single && (text[from - k - 1] === m || text[to + k] === m))
  ) {
    return result(text.slice(0, from - k) + text.slice(from, to) + text.slice(to + k), from - k, to - k);
  }
  const selected = text.slice(from, to);
  // Markers inside the selection.
  if (
    inside &&
    selected.length >= 2 * k &&
    selected.startsWith(m) &&
    selected.endsWith(m) &&
    !(single && (selected[k] === m || selected[selected.length - k - 1] === m))
  ) {
    const inner = selected.slice(k, selected.length - k);
    return result(text.slice(0, from) + inner + text.slice(to), from, from + inner.length);
  }
  if (from === to) {
    return result(
      text.slice(0, from) + m + placeholder + m + text.slice(to),
      from + k,
      from + k + placeholder.length,
    );
  }
  return result(text.slice(0, from) + m + selected + m + text.slice(to), from + k, to + k);
}

function link(text: string, from: number, to: number): TextSelection {
  const empty = from === to;
  const r = empty ? PLACEHOLDER_TEXT : text.slice(from, to);
  const next = `${text.slice(0, from)}[${r}](${PLACEHOLDER_URL})${text.slice(to)}`;
  if (empty) return result(next, from + 1, from + 1 + r.length);
  const urlStart = from + r.length + 3;
  return result(next, urlStart, urlStart + PLACEHOLDER_URL.length);
}

function linePrefixToggle(input: TextSelection, from: number, to: number, rule: PrefixRule) {
  const { text } = input;
  const blockStart = from === 0 ? 0 : text.lastIndexOf("\n", from - 1) + 1;
  const last = to > from ? to - 1 : from;
  const lf = text.indexOf("\n", Math.max(last, blockStart));
  const blockEnd = lf === -1 ? text.length : lf;

  const lines = text.slice(blockStart, blockEnd).split("\n");
  const nonBlank = lines.filter((line) => !isBlank(line));
  const removeMode = nonBlank.length > 0 && nonBlank.every((line) => rule.own(line) >= 0);
  const allBlank = nonBlank.length === 0;
  const P = rule.prefix;

  const next = lines.map((line, i) => {
    if (isBlank(line)) return allBlank && i === 0 ? P + line : line;
    if (removeMode) return line.slice(rule.own(line));
    if (line.startsWith(P)) return line;
    const rel = rule.related(line);
    if (rel >= 0) return P + line.slice(rel);
    return P + line;
  });

  const newText = text.slice(0, blockStart) + next.join("\n") + text.slice(blockEnd);
  if (newText === text) return input;

  // Map a position through the changed lines of the block.
  const mapPos = (pos: number): number => {
    const past = Math.max(0, pos - blockEnd);
    const rel = Math.min(pos, blockEnd) - blockStart;
    let oldStart = 0;
    let newStart = 0;
    for (let i = 0; i < lines.length; i++) {
      const oldLen = lines[i]!.length;
      const newLen = next[i]!.length;
      if (oldStart + oldLen + 1 > rel || i === lines.length - 1) {
        const shifted = rel - oldStart + (newLen - oldLen);
        const within = Math.min(Math.max(shifted, 0), newLen);
        return blockStart + newStart + within + past;
      }
      oldStart += oldLen + 1;
      newStart += newLen + 1;
    }
    return blockStart;
  };

  return result(newText, mapPos(from), mapPos(to));
}

function insertBlock(text: string, from: number, to: number, block: string): TextSelection {
  const before = text.slice(0, from);
  const after = text.slice(to);
  const lead =
    before === "" || /\n\s*\n$/.test(before) ? "" : before.endsWith("\n") ? "\n" : "\n\n";
  const trail =
    after === "" || /^\n\s*\n/.test(after) ? "" : after.startsWith("\n") ? "\n" : "\n\n";
  const cursor = from + lead.length + block.length;
  return result(before + lead + block + trail + after, cursor, cursor);
}

/** Applies one formatting command to a text and its selection. */
export function formatText(kind: FormatKind, input: TextSelection): TextSelection {
  const { text } = input;
  const clamp = (n: number) => Math.min(Math.max(Math.trunc(n) || 0, 0), text.length);
  const a = clamp(input.selectionStart);
  const b = clamp(input.selectionEnd);
  const from = Math.min(a, b);
  const to = Math.max(a, b);

  switch (kind) {
    case "bold":
    case "italic":
    case "strike":
      return wrapToggle(text, from, to, WRAP_MARKERS[kind], PLACEHOLDER_TEXT, true);
    case "code":
      return wrapToggle(text, from, to, CODE_MARKER, PLACEHOLDER_CODE, false);
    case "link":
      return link(text, from, to);
    case "h2":
    case "list":
    case "task":
      return linePrefixToggle(input, from, to, PREFIX_RULES[kind]);
    case "table":
      return insertBlock(text, from, to, TABLE_TEMPLATE);
    case "mermaid":
      return insertBlock(text, from, to, MERMAID_TEMPLATE);
  }
}
