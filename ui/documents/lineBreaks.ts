// The line-end style of a text: what every line a document gains ends with.

export type LineBreak = "\n" | "\r\n";

/**
 * The style a text was written with: CRLF when most of its line ends are
 * CRLF, LF otherwise (and for a text without line ends, such as a new one).
 */
export function detectLineBreak(text: string): LineBreak {
  let crlf = 0;
  let lf = 0;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) {
    if (i > 0 && text.charCodeAt(i - 1) === 13) crlf++;
    else lf++;
  }
  return crlf > lf ? "\r\n" : "\n";
}
