// Footnotes as GitHub shows them: each reference a superscript number linking
// to its note, the notes in a list at the end of the document, each with a
// link back to every place that refers to it. A reference without a
// definition stays text; a definition nobody refers to is left out; inline
// notes (^[…]) are not footnotes on GitHub and stay text here too.
import footnote from "markdown-it-footnote";
import type MarkdownIt from "markdown-it";
import type Token from "markdown-it/lib/token.mjs";

/** The number shown for a note, from 1 in order of first reference. */
const noteNumber = (token: Token): number => Number(token.meta.id) + 1;

/** The id of a reference: its note's number, and the reference's own from the second on. */
function referenceId(token: Token): string {
  const sub = Number(token.meta.subId);
  return `fnref-${noteNumber(token)}` + (sub > 0 ? `-${sub + 1}` : "");
}

export function useFootnotes(md: MarkdownIt): void {
  md.use(footnote);
  md.inline.ruler.disable("footnote_inline");
  const rules = md.renderer.rules;

  rules.footnote_ref = (tokens, idx) => {
    const token = tokens[idx]!;
    const n = noteNumber(token);
    return (
      `<sup><a href="#fn-${n}" id="${referenceId(token)}" data-footnote-ref ` +
      `aria-describedby="footnote-label">${n}</a></sup>`
    );
  };
  rules.footnote_block_open = () =>
    '<section class="footnotes" data-footnotes>\n' +
    '<h2 id="footnote-label" class="plumeta-sr-only">Notas al pie</h2>\n' +
    "<ol>\n";
  rules.footnote_block_close = () => "</ol>\n</section>\n";
  rules.footnote_open = (tokens, idx) => `<li id="fn-${noteNumber(tokens[idx]!)}">\n`;
  rules.footnote_close = () => "</li>\n";
  // One back link per reference; the second and later carry their number.
  rules.footnote_anchor = (tokens, idx) => {
    const token = tokens[idx]!;
    const n = noteNumber(token);
    const sub = Number(token.meta.subId);
    const label = sub > 0 ? `Volver a la referencia ${n}-${sub + 1}` : `Volver a la referencia ${n}`;
    return (
      ` <a href="#${referenceId(token)}" class="data-footnote-backref" data-footnote-backref ` +
      `aria-label="${label}">↩${sub > 0 ? `<sup>${sub + 1}</sup>` : ""}</a>`
    );
  };
}
