// Local pictures carried inside an exported document: every image whose
// address names a file beside the note is replaced by a "data:" URI of its
// bytes, so the exported file needs nothing next to it. Web images stay
// links. An image that cannot be read keeps its address and alternative
// text; the export goes on and counts it.

import { imageSource, localImageAddress } from "../render/links/addresses";

/** Reads a local image; answers its bytes' data URI, or null when it cannot be read. */
export type ImageReader = (path: string) => Promise<string | null>;

function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}

/** Through the host's image address, as the preview loads it. */
export const readImageFromHost: ImageReader = async (path) => {
  try {
    const response = await fetch(localImageAddress(path));
    if (!response.ok) return null;
    const type = response.headers.get("Content-Type") ?? "";
    if (!type.startsWith("image/")) return null;
    return `data:${type};base64,${bytesToBase64(new Uint8Array(await response.arrayBuffer()))}`;
  } catch {
    return null;
  }
};

const IMG_SOURCE = /<img src="([^"]*)"/g;

const unescapeAttribute = (text: string) =>
  text.replace(/&(amp|quot|lt|gt|#39);/g, (_m, name: string) =>
    name === "amp" ? "&" : name === "quot" ? '"' : name === "lt" ? "<" : name === "gt" ? ">" : "'",
  );

export interface EmbeddedImages {
  html: string;
  /** Local images that could not be read. */
  missing: number;
}

/**
 * The rendered HTML with each local image's address replaced by its data
 * URI. `base` is the folder relative addresses start from (null: none).
 * Each file is read once however often it shows.
 */
export async function embedLocalImages(html: string, base: string | null, read: ImageReader = readImageFromHost): Promise<EmbeddedImages> {
  const paths = new Map<string, string | null>();
  for (const [, raw] of html.matchAll(IMG_SOURCE)) {
    const source = imageSource(unescapeAttribute(raw!), base, true);
    if (source.kind === "local") paths.set(raw!, source.path);
    else if (source.kind === "refused" && base === null) paths.set(raw!, null);
  }
  if (paths.size === 0) return { html, missing: 0 };
  const byPath = new Map<string, Promise<string | null>>();
  const uris = new Map<string, string | null>();
  await Promise.all(
    [...paths].map(async ([raw, path]) => {
      if (path === null) return uris.set(raw, null);
      let reading = byPath.get(path);
      if (reading === undefined) {
        reading = read(path);
        byPath.set(path, reading);
      }
      uris.set(raw, await reading);
    }),
  );
  let missing = 0;
  const out = html.replace(IMG_SOURCE, (tag, raw: string) => {
    if (!uris.has(raw)) return tag;
    const uri = uris.get(raw);
    if (uri === null || uri === undefined) {
      missing++;
      return tag;
    }
    return `<img src="${uri}"`;
  });
  return { html: out, missing };
}

/** The status text's note on images left out, or "" when none were. */
export function missingImagesNote(missing: number): string {
  if (missing === 0) return "";
  return missing === 1 ? " (1 imagen no encontrada)" : ` (${missing} imágenes no encontradas)`;
}
