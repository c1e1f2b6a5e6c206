// Routes keyboard shortcuts and native menu choices to the actions while the
// component that uses it is mounted (the shell, for the life of the page).

import { useEffect, useLayoutEffect, useRef } from "react";
import { listen, type Unlisten } from "../host";
import { actionForKey, actionForMenuId, runAction, type ActionHandlers } from "./actions";

/** The host event that carries the identifier of a chosen native menu item. */
export const MENU_EVENT = "plumeta://menu";

declare global {
  interface Window {
    /** Present only in the test build: every action run, as "key:save" or "menu:save". */
    __PLUMETA_ACTION_LOG__?: unknown;
  }
}

function noteAction(source: "key" | "menu", action: string): void {
  const log = window.__PLUMETA_ACTION_LOG__;
  if (Array.isArray(log)) log.push(`${source}:${action}`);
}

/**
 * Installs the window's key listener and the listener of the native menu's
 * event. `getHandlers` is called each time an action runs, never earlier, so
 * the action sees the focused group and document of that moment.
 */
export function useCommandRouting(getHandlers: () => ActionHandlers): void {
  const latest = useRef(getHandlers);
  useLayoutEffect(() => {
    latest.current = getHandlers;
  });

  useEffect(() => {
    // Bubbling phase on the window: the focused element (the source editor)
    // has had its turn already. Both run where they bind the same keys.
    const onKeyDown = (event: KeyboardEvent) => {
      const action = actionForKey(event);
      if (action === null) return;
      event.preventDefault();
      noteAction("key", action);
      runAction(action, latest.current());
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  useEffect(() => {
    let gone = false;
    let stop: Unlisten | null = null;
    const stopQuietly = (unlisten: Unlisten) => {
      unlisten().catch(() => {});
    };
    listen<unknown>(MENU_EVENT, (id) => {
      if (gone) return;
      const action = actionForMenuId(id);
      if (action === null) return;
      noteAction("menu", action);
      runAction(action, latest.current());
    }).then(
      (unlisten) => {
        // Started only after the view went away: stop at once.
        if (gone) stopQuietly(unlisten);
        else stop = unlisten;
      },
      () => {
        // Without the menu's event the menu does nothing here; keys still work.
      },
    );
    return () => {
      gone = true;
      if (stop !== null) stopQuietly(stop);
    };
  }, []);
}
