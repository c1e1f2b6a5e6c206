// KaTeX's stylesheet, with its fonts bundled in the program: for the preview
// every face points at the program's own font file (the web view fetches a
// face only when a glyph needs it); for an exported document only the faces
// its formulas use are embedded, as data. The stylesheet itself is loaded
// only once a document shows math.

// The font files, as URLs of the program's assets and, loaded on demand, as data.
const FONT_URLS = import.meta.glob<string>("/node_modules/katex/dist/fonts/*.woff2", {
  query: "?url",
  import: "default",
  eager: true,
});
const FONT_DATA = import.meta.glob<string>("/node_modules/katex/dist/fonts/*.woff2", {
  query: "?inline",
  import: "default",
});

const fontKey = (file: string) => `/node_modules/katex/dist/fonts/${file}`;

let katexCss: Promise<string> | null = null;

function loadKatexCss(): Promise<string> {
  katexCss ??= import("katex/dist/katex.min.css?raw").then(
    (module: { default: string }) => module.default,
    (error: unknown) => {
      katexCss = null;
      throw error;
    },
  );
  return katexCss;
}

/** One font face of the stylesheet. */
interface Face {
  family: string;
  weight: string;
  style: string;
  /** The woff2 file's name. */
  file: string;
}

const FONT_FACE = /@font-face\{([^}]*)\}/g;

function faceOf(body: string): Face | null {
  const family = /font-family:\s*([\w-]+)/.exec(body)?.[1];
  const file = /url\(fonts\/([\w-]+\.woff2)\)/.exec(body)?.[1];
  if (family === undefined || file === undefined) return null;
  return {
    family,
    weight: /font-weight:\s*(\w+)/.exec(body)?.[1] === "700" ? "bold" : "normal",
    style: /font-style:\s*(\w+)/.exec(body)?.[1] === "italic" ? "italic" : "normal",
    file,
  };
}

/** The stylesheet with each face kept by `keep` given `src`, woff2 only. */
function rewriteFaces(css: string, keep: (face: Face) => boolean, src: (face: Face) => string): string {
  return css.replace(FONT_FACE, (whole, body: string) => {
    const face = faceOf(body);
    if (face === null || !keep(face)) return "";
    // Swap, not KaTeX's "block": WebKit may keep the glyphs invisible for
    // the whole block period even once the face has loaded.
    return `@font-face{font-display:swap;font-family:${face.family};font-style:${face.style};font-weight:${
      face.weight === "bold" ? 700 : 400
    };src:url(${src(face)}) format("woff2")}`;
  });
}

const faceKey = (family: string, weight: string, style: string) => `${family}/${weight}/${style}`;

/**
 * The faces that the formulas in `html` can use: those that a rule of the
 * stylesheet gives to a class combination present in the HTML.
 */
export function usedFaces(css: string, html: string): Set<string> {
  const classes = new Set<string>();
  for (const match of html.matchAll(/class="([^"]*)"/g)) for (const name of match[1]!.split(/\s+/)) classes.add(name);
  const used = new Set<string>();
  const withoutFaces = css.replace(FONT_FACE, "");
  for (const rule of withoutFaces.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const declarations = rule[2]!;
    const family = /font(?:-family)?:[^;]*?(KaTeX_\w+)/.exec(declarations)?.[1];
    if (family === undefined) continue;
    const applies = rule[1]!.split(",").some((selector) => {
      const names = [...selector.matchAll(/\.([\w-]+)/g)].map((m) => m[1]!);
      return names.length > 0 && names.every((name) => classes.has(name));
    });
    if (!applies) continue;
    const weight = /font-weight:\s*(700|bold)/.test(declarations) ? "bold" : "normal";
    const style = /font-style:\s*italic/.test(declarations) ? "italic" : "normal";
    used.add(faceKey(family, weight, style));
  }
  return used;
}

let shown: Promise<void> | null = null;

/** Puts KaTeX's stylesheet into the page once, its faces at the program's font files. */
export function showMathStyles(doc: Document = document): Promise<void> {
  shown ??= loadKatexCss().then(
    (css) => {
      const style = doc.createElement("style");
      style.dataset.plumetaMath = "";
      style.textContent = rewriteFaces(
        css,
        (face) => FONT_URLS[fontKey(face.file)] !== undefined,
        (face) => FONT_URLS[fontKey(face.file)]!,
      );
      doc.head.appendChild(style);
    },
    () => {
      // Tried again with the next formula.
      shown = null;
    },
  );
  return shown;
}

/** KaTeX's stylesheet for an exported document: only the faces `html` uses, embedded. */
export async function embeddedMathStyles(html: string): Promise<string> {
  const css = await loadKatexCss();
  const used = usedFaces(css, html);
  const keep = (face: Face) =>
    used.has(faceKey(face.family, face.weight, face.style)) && FONT_DATA[fontKey(face.file)] !== undefined;
  const data = new Map<string, string>();
  for (const match of css.matchAll(FONT_FACE)) {
    const face = faceOf(match[1]!);
    if (face !== null && keep(face)) data.set(face.file, await FONT_DATA[fontKey(face.file)]!());
  }
  return rewriteFaces(css, (face) => data.has(face.file), (face) => data.get(face.file)!);
}
