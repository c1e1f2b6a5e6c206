// What the addresses written in a note point at: a file beside it, another
// note, a place in the same note, or something on the web. The renderer keeps
// addresses as the author wrote them; they are resolved here, when an image
// is shown or a link is followed, against the note's own folder (an untitled
// note: the workspace root).

/** The folder relative addresses of a document start from, or null when there is none. */
export function baseFolder(docPath: string | null, root: string | null): string | null {
  if (docPath !== null && !docPath.startsWith("untitled://")) {
    const cut = Math.max(docPath.lastIndexOf("/"), docPath.lastIndexOf("\\"));
    if (cut >= 0) return docPath.slice(0, cut + 1);
  }
  return root !== null && root !== "" ? root : null;
}

const SCHEME = /^([a-z][a-z0-9+.-]*):/i;
const DRIVE = /^[a-z]:([/\\]|$)/i;

/** The scheme of an address in lower case ("https"), or null for a path. */
export function schemeOf(address: string): string | null {
  if (DRIVE.test(address)) return null;
  const match = SCHEME.exec(address);
  return match ? match[1]!.toLowerCase() : null;
}

/** Percent escapes decoded where they form UTF-8; anything else stays as written. */
export function decodeEscapes(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text.replace(/(?:%[0-9a-f]{2})+/gi, (run) => {
      try {
        return decodeURIComponent(run);
      } catch {
        return run;
      }
    });
  }
}

function isAbsolutePath(path: string): boolean {
  return path.startsWith("/") || path.startsWith("\\") || DRIVE.test(path);
}

/** "." and ".." taken out; separators as "/"; the root, drive or share kept. */
export function normalizePath(path: string): string {
  let prefix = "";
  let rest = path;
  const drive = /^[a-z]:/i.exec(rest);
  if (drive) {
    prefix = drive[0];
    rest = rest.slice(2);
  }
  if (/^[/\\]{2}[^/\\]/.test(rest) && prefix === "") {
    prefix = "//";
    rest = rest.slice(2);
  } else if (/^[/\\]/.test(rest)) {
    prefix += "/";
  }
  const parts: string[] = [];
  for (const piece of rest.split(/[/\\]+/)) {
    if (piece === "" || piece === ".") continue;
    if (piece === "..") {
      if (parts.length > 0 && parts[parts.length - 1] !== "..") parts.pop();
      else if (prefix === "") parts.push("..");
      continue;
    }
    parts.push(piece);
  }
  return prefix + parts.join("/");
}

/** An address split at its fragment, with the query dropped. */
function splitAddress(address: string): { path: string; fragment: string | null } {
  const hash = address.indexOf("#");
  const fragment = hash < 0 ? null : address.slice(hash + 1);
  let path = hash < 0 ? address : address.slice(0, hash);
  const query = path.indexOf("?");
  if (query >= 0) path = path.slice(0, query);
  return { path, fragment };
}

/** The path of a "file:" URL ("file:///C:/a" → "C:/a"), or null when it names another machine. */
function fileUrlPath(address: string): string | null {
  let rest = address.slice("file:".length);
  if (rest.startsWith("//")) {
    rest = rest.slice(2);
    const slash = rest.indexOf("/");
    const host = slash < 0 ? rest : rest.slice(0, slash);
    if (host !== "" && host.toLowerCase() !== "localhost") return null;
    rest = slash < 0 ? "/" : rest.slice(slash);
  }
  const path = decodeEscapes(rest);
  return /^\/[a-z]:([/\\]|$)/i.test(path) ? path.slice(1) : path;
}

export interface LocalTarget {
  path: string;
  /** What followed "#", decoded; null when there was no "#". */
  fragment: string | null;
}

/**
 * The file a relative or absolute path or a "file:" URL names, resolved
 * against `base`. Null for an address of another scheme, and for a relative
 * one without a base.
 */
export function resolveLocal(address: string, base: string | null): LocalTarget | null {
  const scheme = schemeOf(address);
  if (scheme !== null && scheme !== "file") return null;
  const { path: raw, fragment } = splitAddress(address);
  const decodedFragment = fragment === null ? null : decodeEscapes(fragment);
  if (scheme === "file") {
    const path = fileUrlPath(raw);
    return path === null ? null : { path: normalizePath(path), fragment: decodedFragment };
  }
  const path = decodeEscapes(raw);
  if (path === "") return null;
  if (isAbsolutePath(path)) return { path: normalizePath(path), fragment: decodedFragment };
  if (base === null) return null;
  return { path: normalizePath(`${base.replace(/[/\\]+$/, "")}/${path}`), fragment: decodedFragment };
}

const NOTE_EXTENSION = /\.(md|markdown|txt)$/i;

export type LinkTarget =
  | { kind: "heading"; id: string }
  | { kind: "note"; path: string; fragment: string | null }
  | { kind: "file"; path: string }
  | { kind: "web"; url: string }
  | { kind: "mail"; url: string }
  | { kind: "unresolved" }
  | { kind: "other" };

/**
 * What following `href` in the document at `docPath` means. A link to a
 * place in the document itself, written with its own file name, is a
 * heading link too.
 */
export function classifyLink(href: string, docPath: string | null, root: string | null): LinkTarget {
  if (href.startsWith("#")) return { kind: "heading", id: decodeEscapes(href.slice(1)) };
  const scheme = schemeOf(href);
  if (scheme === "http" || scheme === "https") return { kind: "web", url: href };
  if (scheme === "mailto") return { kind: "mail", url: href };
  if (scheme !== null && scheme !== "file") return { kind: "other" };
  if (href === "") return { kind: "other" };
  const target = resolveLocal(href, baseFolder(docPath, root));
  if (target === null) return { kind: "unresolved" };
  if (!NOTE_EXTENSION.test(target.path)) return { kind: "file", path: target.path };
  if (docPath !== null && target.fragment !== null && normalizePath(docPath) === target.path) {
    return { kind: "heading", id: target.fragment };
  }
  return { kind: "note", path: target.path, fragment: target.fragment };
}

export type ImageSource =
  | { kind: "local"; path: string }
  | { kind: "remote" }
  | { kind: "data" }
  | { kind: "refused"; reason: string };

export const REMOTE_OFF_REASON = "Las imágenes remotas están desactivadas en Preferencias";
export const NO_FOLDER_REASON = "Guarda el documento o abre una carpeta para ver sus imágenes";
export const UNKNOWN_SCHEME_REASON = "Dirección de imagen no admitida";

/** Where an image's `src` leads, and whether the preview may load it. */
export function imageSource(src: string, base: string | null, remoteImages: boolean): ImageSource {
  const scheme = schemeOf(src);
  if (scheme === "http" || scheme === "https") {
    return remoteImages ? { kind: "remote" } : { kind: "refused", reason: REMOTE_OFF_REASON };
  }
  if (scheme === "data" || scheme === "blob") return { kind: "data" };
  if (scheme !== null && scheme !== "file") return { kind: "refused", reason: UNKNOWN_SCHEME_REASON };
  const target = resolveLocal(src, base);
  if (target === null) return { kind: "refused", reason: NO_FOLDER_REASON };
  return { kind: "local", path: target.path };
}

/** The address the page loads a local image from; `version` changes when the file does. */
export function localImageAddress(path: string, version = 0): string {
  return `/@image?path=${encodeURIComponent(path)}${version > 0 ? `&v=${version}` : ""}`;
}
