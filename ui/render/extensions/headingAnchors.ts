// Heading anchors: links "#…" reach the heading whose GitHub id matches
// (its text in lower case, punctuation dropped, spaces as hyphens, "-1",
// "-2"… after repeats). The renderer writes no ids, as a heading's id depends
// on every heading before it while the preview renders one block at a time:
// the preview finds the heading when such a link is followed, and an
// exported document that holds such links gets the ids written in.
import GithubSlugger from "github-slugger";

const HEADINGS = "h1, h2, h3, h4, h5, h6";

/** The notes section's own heading is no heading of the document. */
const isDocumentHeading = (heading: Element): boolean => !heading.matches("[data-footnotes] > h2");

/** A heading's text as a reader sees it: formulas count by their TeX source. */
function headingText(heading: Element): string {
  if (heading.querySelector(".katex") === null) return heading.textContent ?? "";
  let text = "";
  const walk = (node: Node): void => {
    if (node.nodeType === 3) {
      text += node.nodeValue ?? "";
      return;
    }
    const element = node as Element;
    if (element.classList?.contains("katex")) {
      text += element.querySelector("annotation")?.textContent ?? "";
      return;
    }
    for (const child of Array.from(node.childNodes)) walk(child);
  };
  walk(heading);
  return text;
}

/** The ids of the document's headings under `root`, in document order. */
export function headingIds(root: ParentNode): Array<[Element, string]> {
  const slugger = new GithubSlugger();
  const out: Array<[Element, string]> = [];
  for (const heading of Array.from(root.querySelectorAll(HEADINGS))) {
    if (isDocumentHeading(heading)) out.push([heading, slugger.slug(headingText(heading))]);
  }
  return out;
}

const HEADING_TAG = /<h([1-6])>/g;

/**
 * The HTML with each document heading's anchor id written into its tag, for
 * a document shown without scripts, when it links to a place in itself.
 * Only the renderer writes heading tags (raw HTML is shown as text), always
 * without attributes.
 */
export function withHeadingIds(html: string): string {
  if (!html.includes('href="#') || !/<h[1-6]>/.test(html)) return html;
  const parsed = new DOMParser().parseFromString("<body>" + html, "text/html");
  const ids = headingIds(parsed.body).map(([, id]) => id);
  let next = 0;
  return html.replace(HEADING_TAG, (tag, level: string) => {
    const id = ids[next++];
    return id === undefined ? tag : `<h${level} id="${id.replace(/&/g, "&amp;").replace(/"/g, "&quot;")}">`;
  });
}

/**
 * Follows a click on a link to "#…" inside `root`: scrolls to the element of
 * that id within `root`, or else to the heading of that anchor. Returns
 * whether the click was such a link.
 */
export function followFragmentLink(root: Element, target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const link = target.closest("a[href^='#']");
  if (link === null || !root.contains(link)) return false;
  let id = link.getAttribute("href")!.slice(1);
  try {
    id = decodeURIComponent(id);
  } catch {
    // Kept as written.
  }
  scrollToAnchor(root, id);
  return true;
}

/**
 * Scrolls to the element of id `id` within `root`, or else to the heading of
 * that anchor. Returns whether there was one.
 */
export function scrollToAnchor(root: Element, id: string): boolean {
  const found =
    Array.from(root.querySelectorAll("[id]")).find((element) => element.id === id) ??
    headingIds(root).find(([, anchor]) => anchor === id)?.[0];
  found?.scrollIntoView({ block: "start" });
  return found !== undefined;
}
