// The question asked when the window is about to close while documents have
// unsaved changes. The host does not close the window by itself: it sends the
// event "plumeta://close-requested" and waits a few seconds for an answer.
// The page answers at once, either "close" or "keep" (it is asking the user);
// when the user then chooses to close without saving, it answers "close".

import type { DocumentStore } from "../documents/store";
import * as host from "../host";

export const CLOSE_REQUESTED_EVENT = "plumeta://close-requested";
export const CLOSE_ANSWER_COMMAND = "window:close_answer";

export interface WindowCloseHost {
  /** Tells the host whether the window may close now. */
  answer(close: boolean): Promise<void>;
  /** Listens to the host's close requests. */
  listen(onRequest: () => void): Promise<() => Promise<void>>;
}

export interface PendingWindowClose {
  /** How many documents have unsaved changes. */
  readonly unsaved: number;
}

export interface WindowCloseGuard {
  getPending(): PendingWindowClose | null;
  subscribe(listener: () => void): () => void;
  /** The host asks whether the window may close. */
  handleCloseRequested(): void;
  /** The user chose to close without saving. */
  confirm(): void;
  /** The user kept the window open. */
  cancel(): void;
  /**
   * The user chose to save: every unsaved document is saved, and the window
   * closes once all are; a cancelled or failed save keeps it open.
   */
  save(): Promise<void>;
  /** Starts listening to the host; resolves with the operation that stops. */
  start(): Promise<() => Promise<void>>;
}

export const hostForWindowClose: WindowCloseHost = {
  answer: async (close) => {
    await host.invoke<null>(CLOSE_ANSWER_COMMAND, { close });
  },
  listen: (onRequest) => host.listen<unknown>(CLOSE_REQUESTED_EVENT, () => onRequest()),
};

export function windowCloseTitle(): string {
  return "¿Cerrar Plumeta sin guardar?";
}

export function windowCloseDescription(unsaved: number): string {
  const which = unsaved === 1 ? "Hay 1 documento con cambios sin guardar." : `Hay ${unsaved} documentos con cambios sin guardar.`;
  return `${which} Si cierras la ventana ahora, esos cambios se pierden.`;
}

export function createWindowCloseGuard(deps: {
  documents: DocumentStore;
  confirmClose(): boolean;
  host: WindowCloseHost;
  /** Removes the drafts of the unsaved documents the user chose to lose. */
  discardDrafts?(): Promise<void>;
  /** Saves every unsaved document; false when one was not saved. */
  saveAll?(): Promise<boolean>;
}): WindowCloseGuard {
  let pending: PendingWindowClose | null = null;
  let listeners: ReadonlyArray<{ readonly call: () => void }> = [];

  function setPending(next: PendingWindowClose | null): void {
    if (next === pending) return;
    pending = next;
    const round = listeners;
    for (const entry of round) {
      if (listeners.includes(entry)) entry.call();
    }
  }

  function answer(close: boolean): void {
    // A failed answer leaves the host to its own timeout.
    deps.host.answer(close).catch(() => undefined);
  }

  const guard: WindowCloseGuard = {
    getPending: () => pending,
    subscribe(listener) {
      const entry = { call: listener };
      listeners = [...listeners, entry];
      return () => {
        listeners = listeners.filter((other) => other !== entry);
      };
    },
    handleCloseRequested() {
      const unsaved = deps.documents.snapshot().docs.filter((doc) => doc.dirty).length;
      if (unsaved === 0 || !deps.confirmClose()) {
        setPending(null);
        answer(true);
        return;
      }
      setPending(pending?.unsaved === unsaved ? pending : Object.freeze({ unsaved }));
      answer(false);
    },
    confirm() {
      if (pending === null) return;
      setPending(null);
      if (deps.discardDrafts === undefined) {
        answer(true);
        return;
      }
      // The window closes once the drafts are gone, or failed to go.
      void deps.discardDrafts().catch(() => undefined).then(() => answer(true));
    },
    cancel() {
      setPending(null);
    },
    async save() {
      if (pending === null || deps.saveAll === undefined) return;
      setPending(null);
      let saved = false;
      try {
        saved = await deps.saveAll();
      } catch {
        saved = false;
      }
      // Something typed while saving is asked about again by the next close.
      if (saved && !deps.documents.snapshot().docs.some((doc) => doc.dirty)) answer(true);
    },
    start: () => deps.host.listen(() => guard.handleCloseRequested()),
  };
  return guard;
}
