// Images may name a local file by a "file:" URL. markdown-it refuses that
// scheme for links and images alike; for an inline image it is let through,
// as the preview serves the file itself (never loads the URL) and the
// exports carry its bytes. Links with that scheme stay text.
import type MarkdownIt from "markdown-it";

const FILE_URL = /^file:/i;

export function useFileImages(md: MarkdownIt): void {
  const validate = md.validateLink.bind(md);
  let inImage = false;
  md.validateLink = (url) => validate(url) || (inImage && FILE_URL.test(url.trim()));
  type InlineRule = Parameters<typeof md.inline.ruler.at>[1];
  const rules = (md.inline.ruler as unknown as { __rules__: { name: string; fn: InlineRule }[] }).__rules__;
  const image = rules.find((rule) => rule.name === "image")?.fn;
  if (image === undefined) return;
  md.inline.ruler.at("image", (state, silent) => {
    inImage = true;
    try {
      return image(state, silent);
    } finally {
      inImage = false;
    }
  });
}
