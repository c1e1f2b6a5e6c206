// Images may name a local file by a "file:" URL. markdown-it refuses that
// scheme for links and images alike; for an image, inline or through a
// reference definition, it is let through, as the preview serves the file
// itself (never loads the URL) and the exports carry its bytes. Links with
// that scheme stay text, a reference to such a definition included.
import type MarkdownIt from "markdown-it";

const FILE_URL = /^file:/i;

type Rule = (...args: never[]) => boolean;

/** The rule `name` of `ruler`, if the parser has it. */
function ruleOf(ruler: unknown, name: string): Rule | undefined {
  return (ruler as { __rules__: { name: string; fn: Rule }[] }).__rules__.find((rule) => rule.name === name)?.fn;
}

// What the link rule sees of the reference definitions: those with a file
// URL are not there.
const withoutFileUrls: ProxyHandler<Record<string, { href: string } | undefined>> = {
  get(target, label) {
    const ref = target[label as string];
    return ref !== undefined && FILE_URL.test(ref.href) ? undefined : ref;
  },
};

export function useFileImages(md: MarkdownIt): void {
  const validate = md.validateLink.bind(md);
  let fileAllowed = false;
  md.validateLink = (url) => validate(url) || (fileAllowed && FILE_URL.test(url.trim()));

  const image = ruleOf(md.inline.ruler, "image") as Parameters<typeof md.inline.ruler.at>[1] | undefined;
  if (image !== undefined) {
    md.inline.ruler.at("image", (state, silent) => {
      fileAllowed = true;
      try {
        return image(state, silent);
      } finally {
        fileAllowed = false;
      }
    });
  }

  const reference = ruleOf(md.block.ruler, "reference") as Parameters<typeof md.block.ruler.at>[1] | undefined;
  if (reference !== undefined) {
    md.block.ruler.at("reference", (state, startLine, endLine, silent) => {
      fileAllowed = true;
      try {
        return reference(state, startLine, endLine, silent);
      } finally {
        fileAllowed = false;
      }
    });
  }

  const link = ruleOf(md.inline.ruler, "link") as Parameters<typeof md.inline.ruler.at>[1] | undefined;
  if (link !== undefined) {
    md.inline.ruler.at("link", (state, silent) => {
      const env = state.env as { references?: Record<string, { href: string } | undefined> };
      const references = env.references;
      if (references === undefined) return link(state, silent);
      env.references = new Proxy(references, withoutFileUrls);
      try {
        return link(state, silent);
      } finally {
        env.references = references;
      }
    });
  }
}
