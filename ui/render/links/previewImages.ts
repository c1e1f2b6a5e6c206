// The pictures of the shown preview. Blocks are rendered with image sources
// exactly as the author wrote them; before their nodes enter the page, each
// image is pointed at what it names: a local file through the host's image
// address, a web address when remote images are allowed. An image that
// cannot be shown becomes a muted box with its alternative text and the
// reason as its tooltip, never a broken-image icon. Local files are watched,
// and an image is loaded again when its file changes on disk.

import { hasHost, invoke, listen } from "../../host";
import { baseFolder, imageSource, localImageAddress } from "./addresses";
import "./links.css";

/** What the preview needs of the host for its images; tests pass a double. */
export interface ImagesHost {
  /** Why the image at `path` cannot be shown (the host's message), or null when it can. */
  imageProblem(path: string): Promise<string | null>;
  watch(path: string): void;
  unwatch(path: string): void;
  /** Calls `changed` with the path of each watched file that changed; answers the way to stop. */
  onChanged(changed: (path: string) => void): () => void;
}

const FILE_CHANGED_EVENT = "plumeta://file-changed";

export const systemImagesHost: ImagesHost = {
  imageProblem: (path) =>
    invoke("image_info", { path }).then(
      () => null,
      (reason: unknown) => String(reason),
    ),
  watch: (path) => void invoke("watch_file", { path }).catch(() => undefined),
  unwatch: (path) => void invoke("unwatch_file", { path }).catch(() => undefined),
  onChanged(changed) {
    if (!hasHost()) return () => undefined;
    const stop = listen<{ path: string; kind: string; newPath: string | null }>(FILE_CHANGED_EVENT, (event) =>
      changed(event.path),
    ).catch(() => null);
    return () =>
      void stop.then((unlisten) => unlisten?.()).catch(() => undefined);
  },
};

export const MISSING_CLASS = "plumeta-image-missing";
const SOURCE = "data-plumeta-src";
const PATH = "data-plumeta-path";
export const SHOW_FAILED_REASON = "La imagen no se pudo mostrar";
export const REMOTE_FAILED_REASON = "No se pudo cargar la imagen remota";

/** Watches shared by every preview, so that one file is watched once. */
class SharedWatches {
  private readonly counts = new Map<string, number>();
  private readonly versions = new Map<string, number>();
  private readonly previews = new Set<PreviewImages>();
  private stop: (() => void) | null = null;

  constructor(private readonly host: ImagesHost) {}

  version(path: string): number {
    return this.versions.get(path) ?? 0;
  }

  join(preview: PreviewImages): void {
    this.previews.add(preview);
    this.stop ??= this.host.onChanged((path) => {
      if (!this.counts.has(path)) return;
      this.versions.set(path, this.version(path) + 1);
      for (const shown of this.previews) shown.reload(path);
    });
  }

  leave(preview: PreviewImages): void {
    this.previews.delete(preview);
    if (this.previews.size === 0 && this.stop !== null) {
      this.stop();
      this.stop = null;
    }
  }

  hold(path: string): void {
    const count = this.counts.get(path) ?? 0;
    this.counts.set(path, count + 1);
    if (count === 0) this.host.watch(path);
  }

  release(path: string): void {
    const count = this.counts.get(path) ?? 0;
    if (count <= 1) {
      this.counts.delete(path);
      this.host.unwatch(path);
    } else {
      this.counts.set(path, count - 1);
    }
  }
}

const shared = new Map<ImagesHost, SharedWatches>();

function watchesFor(host: ImagesHost): SharedWatches {
  let watches = shared.get(host);
  if (watches === undefined) {
    watches = new SharedWatches(host);
    shared.set(host, watches);
  }
  return watches;
}

export interface ImagePlace {
  /** The document's path ("untitled://…" for one without a file). */
  docPath: string | null;
  root: string | null;
  remoteImages: boolean;
}

/** The images of one preview article. */
export class PreviewImages {
  private base: string | null = null;
  private remote = true;
  private article: HTMLElement | null = null;
  /** Local files this preview's images hold a watch on. */
  private readonly held = new Set<string>();
  private sweepPending = false;
  private readonly watches: SharedWatches;
  private readonly onError = (event: Event) => this.failed(event.target);

  constructor(private readonly host: ImagesHost = systemImagesHost) {
    this.watches = watchesFor(host);
    this.watches.join(this);
  }

  /** Starts looking after the images shown in `article`. */
  attach(article: HTMLElement): void {
    if (this.article === article) return;
    this.article?.removeEventListener("error", this.onError, true);
    this.article = article;
    // Load errors do not bubble; the article hears them on their way down.
    article.addEventListener("error", this.onError, true);
  }

  /**
   * Sets the document's place and the remote-images preference; when either
   * changes, the images already shown are pointed again.
   */
  place({ docPath, root, remoteImages }: ImagePlace): void {
    const base = baseFolder(docPath, root);
    if (base === this.base && remoteImages === this.remote) return;
    this.base = base;
    this.remote = remoteImages;
    if (this.article !== null) this.prepare(this.article);
  }

  /** Points every image under `root` (parsed blocks before they enter the page, or the article). */
  prepare(root: ParentNode): void {
    for (const image of Array.from(root.querySelectorAll("img"))) this.point(image);
  }

  /** Loads again the images of `path`, whose file changed. */
  reload(path: string): void {
    if (this.article === null || !this.held.has(path)) return;
    for (const image of Array.from(this.article.querySelectorAll("img"))) {
      if (image.getAttribute(PATH) === path) this.point(image);
    }
  }

  /** Stops watching; the article keeps its content. */
  dispose(): void {
    this.article?.removeEventListener("error", this.onError, true);
    this.article = null;
    for (const path of this.held) this.watches.release(path);
    this.held.clear();
    this.watches.leave(this);
  }

  private point(image: HTMLImageElement): void {
    let src = image.getAttribute(SOURCE);
    if (src === null) {
      src = image.getAttribute("src") ?? "";
      image.setAttribute(SOURCE, src);
    }
    clearMissing(image);
    image.removeAttribute(PATH);
    const source = imageSource(src, this.base, this.remote);
    switch (source.kind) {
      case "local":
        image.setAttribute(PATH, source.path);
        image.setAttribute("src", localImageAddress(source.path, this.watches.version(source.path)));
        this.hold(source.path);
        break;
      case "remote":
      case "data":
        if (image.getAttribute("src") !== src) image.setAttribute("src", src);
        break;
      case "refused":
        image.removeAttribute("src");
        showMissing(image, source.reason);
        break;
    }
  }

  private hold(path: string): void {
    if (this.held.has(path)) return;
    this.held.add(path);
    this.watches.hold(path);
    this.scheduleSweep();
  }

  /** Gives up the watches of files no image of the article names any more (a path being typed). */
  private scheduleSweep(): void {
    if (this.sweepPending) return;
    this.sweepPending = true;
    setTimeout(() => {
      this.sweepPending = false;
      const article = this.article;
      if (article === null) return;
      const named = new Set<string>();
      for (const image of Array.from(article.querySelectorAll(`img[${PATH}]`))) named.add(image.getAttribute(PATH)!);
      for (const path of this.held) {
        if (named.has(path)) continue;
        this.held.delete(path);
        this.watches.release(path);
      }
    }, 0);
  }

  private failed(target: EventTarget | null): void {
    if (!(target instanceof HTMLImageElement) || !target.hasAttribute(SOURCE)) return;
    const image = target;
    const src = image.getAttribute("src");
    const path = image.getAttribute(PATH);
    if (path === null) {
      showMissing(image, REMOTE_FAILED_REASON);
      return;
    }
    void this.host.imageProblem(path).then((problem) => {
      // The image may have been pointed elsewhere meanwhile.
      if (image.getAttribute("src") === src && image.getAttribute(PATH) === path) {
        showMissing(image, problem ?? SHOW_FAILED_REASON);
      }
    });
  }
}

function clearMissing(image: HTMLImageElement): void {
  const box = image.previousElementSibling;
  if (box?.classList.contains(MISSING_CLASS)) box.remove();
  image.hidden = false;
}

/** The image's alternative text in a muted box, the reason as its tooltip; the image itself hidden. */
function showMissing(image: HTMLImageElement, reason: string): void {
  clearMissing(image);
  const alt = image.getAttribute("alt") ?? "";
  const box = image.ownerDocument.createElement("span");
  box.className = MISSING_CLASS;
  box.setAttribute("role", "img");
  box.setAttribute("aria-label", alt !== "" ? alt : "Imagen");
  box.title = reason;
  box.textContent = alt !== "" ? alt : "Imagen";
  image.before(box);
  image.hidden = true;
}
