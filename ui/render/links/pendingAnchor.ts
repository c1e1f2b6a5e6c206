// A place to go to in a note that is being opened from a link: its preview
// scrolls there once the heading is shown. Kept apart from the preview's
// code, which the window loads later.

let pending: { path: string; id: string } | null = null;

export function goToWhenShown(path: string, id: string | null): void {
  pending = id === null || id === "" ? null : { path, id };
}

/** Calls `reach` with the place waiting for `docPath`, and forgets it once reached. */
export function takePendingAnchor(docPath: string | null, reach: (id: string) => boolean): void {
  if (pending === null || pending.path !== docPath) return;
  if (reach(pending.id)) pending = null;
}
