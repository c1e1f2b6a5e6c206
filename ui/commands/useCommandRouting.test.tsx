import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, renderHook, waitFor } from "@testing-library/react";
import { setTransport, type HostMessage } from "../host";
import type { FormatKind } from "../editor/formatText";
import type { ActionHandlers } from "./actions";
import { MENU_EVENT, useCommandRouting } from "./useCommandRouting";

/** A handler set that writes each call into `calls`, tagged with `tag`. */
function handlerSet(calls: string[], tag = ""): ActionHandlers {
  const record = (name: string) => () => calls.push(tag + name);
  return {
    focusedGroup: { id: "1", activeDocId: "doc-1", mode: "split" },
    viewHandles: new Map([
      [
        "1",
        {
          applyFormat: (kind: FormatKind) => calls.push(`${tag}format ${kind}`),
          openSearch: (replace: boolean) => calls.push(`${tag}search ${replace}`),
        },
      ],
    ]),
    exportMenu: { exportHtml: record("exportHtml") },
    handleSave: record("handleSave"),
    handleOpenDialog: record("handleOpenDialog"),
    handleNewDoc: record("handleNewDoc"),
    handleClose: record("handleClose"),
    split: record("split"),
    zoomIn: record("zoomIn"),
    zoomOut: record("zoomOut"),
    resetZoom: record("resetZoom"),
    toggleTheme: record("toggleTheme"),
    setPreferencesOpen: record("setPreferencesOpen"),
    setExplorerShown: record("setExplorerShown"),
    setOutlineShown: record("setOutlineShown"),
    cycleTab: (step) => calls.push(`${tag}cycleTab ${step}`),
    openWorkspaceSearch: record("openWorkspaceSearch"),

  };
}

interface FakeHost {
  sent: HostMessage[];
  /** Lets the pending "event:listen" requests complete. */
  startListening(): void;
}

/** Stands in for the host: "event:listen" answers ids 7, 8, … once released (or at once). */
function fakeHost({ held = false, failListen = false } = {}): FakeHost {
  const sent: HostMessage[] = [];
  let release: () => void = () => {};
  const gate = held ? new Promise<void>((resolve) => (release = resolve)) : Promise.resolve();
  let nextId = 7;
  setTransport(async (message) => {
    sent.push(message);
    if (message.cmd === "event:listen") {
      await gate;
      if (failListen) throw "no se pudo escuchar";
      return String(nextId++);
    }
    return "null";
  });
  return { sent, startListening: () => release() };
}

function chooseMenuItem(id: unknown): void {
  window.__PLUMETA_EVENTS__?.dispatch(MENU_EVENT, id);
}

/** Waits until the menu listener is installed, by choosing "plumeta:save" until it is seen once. */
async function menuReady(calls: string[]): Promise<void> {
  await waitFor(() => {
    chooseMenuItem("plumeta:save");
    expect(calls.some((call) => call.endsWith("handleSave"))).toBe(true);
  });
  calls.length = 0;
}

const listens = (host: FakeHost) => host.sent.filter((m) => m.cmd === "event:listen");
const unlistens = (host: FakeHost) => host.sent.filter((m) => m.cmd === "event:unlisten").map((m) => m.args.id);

afterEach(() => {
  setTransport(null);
  delete window.__PLUMETA_ACTION_LOG__;
});

describe("keyboard shortcuts", () => {
  it("a shortcut pressed in a focused field reaches the window, runs once and loses its default", () => {
    fakeHost();
    const calls: string[] = [];
    renderHook(() => useCommandRouting(() => handlerSet(calls)));
    const field = document.body.appendChild(document.createElement("textarea"));
    field.focus();

    const notPrevented = fireEvent.keyDown(field, { key: "s", ctrlKey: true });

    expect(calls).toEqual(["handleSave"]);
    expect(notPrevented).toBe(false);
    field.remove();
  });

  it("a key press that is no shortcut keeps its default and runs nothing", () => {
    fakeHost();
    const calls: string[] = [];
    renderHook(() => useCommandRouting(() => handlerSet(calls)));

    expect(fireEvent.keyDown(window, { key: "z", ctrlKey: true })).toBe(true);
    expect(fireEvent.keyDown(window, { key: "s", ctrlKey: true, altKey: true })).toBe(true);
    expect(calls).toEqual([]);
  });

  it("acts also when the focused element has handled the key already", () => {
    fakeHost();
    const calls: string[] = [];
    renderHook(() => useCommandRouting(() => handlerSet(calls)));
    const editor = document.body.appendChild(document.createElement("div"));
    editor.addEventListener("keydown", (event) => {
      calls.push("editor");
      event.preventDefault();
    });

    fireEvent.keyDown(editor, { key: "d", ctrlKey: true });

    expect(calls).toEqual(["editor", "split"]);
    editor.remove();
  });

  it("reads the handler set when the key is pressed, not when the listener was installed", () => {
    fakeHost();
    const calls: string[] = [];
    let current = handlerSet(calls, "first ");
    const { rerender } = renderHook(({ get }) => useCommandRouting(get), {
      initialProps: { get: () => current },
    });

    current = handlerSet(calls, "second ");
    fireEvent.keyDown(window, { key: "b", ctrlKey: true });
    const later = handlerSet(calls, "third ");
    rerender({ get: () => later });
    fireEvent.keyDown(window, { key: "b", ctrlKey: true });

    expect(calls).toEqual(["second format bold", "third format bold"]);
  });

  it("stops listening when the view goes", () => {
    fakeHost();
    const calls: string[] = [];
    const { unmount } = renderHook(() => useCommandRouting(() => handlerSet(calls)));
    unmount();

    expect(fireEvent.keyDown(window, { key: "n", ctrlKey: true })).toBe(true);
    expect(calls).toEqual([]);
  });
});

describe("native menu", () => {
  it("a chosen item runs its action once; unknown identifiers change nothing", async () => {
    const host = fakeHost();
    const calls: string[] = [];
    renderHook(() => useCommandRouting(() => handlerSet(calls)));
    await menuReady(calls);
    expect(listens(host)).toEqual([{ cmd: "event:listen", args: { event: MENU_EVENT } }]);

    for (const id of ["plumeta:save", "plumeta:copy", "plumeta:", 7, null, "plumeta:sidebar"]) chooseMenuItem(id);

    expect(calls).toEqual(["handleSave", "setExplorerShown"]);
  });

  it("reads the handler set when the item is chosen", async () => {
    const host = fakeHost();
    const calls: string[] = [];
    let current = handlerSet(calls, "first ");
    renderHook(() => useCommandRouting(() => current));
    await menuReady(calls);
    expect(listens(host)).toHaveLength(1);

    current = handlerSet(calls, "second ");
    chooseMenuItem("plumeta:italic");

    expect(calls).toEqual(["second format italic"]);
  });

  it("stops listening when the view goes", async () => {
    const host = fakeHost();
    const calls: string[] = [];
    const { unmount } = renderHook(() => useCommandRouting(() => handlerSet(calls)));
    await menuReady(calls);

    unmount();
    chooseMenuItem("plumeta:new");

    expect(calls).toEqual([]);
    await waitFor(() => expect(unlistens(host)).toEqual([7]));
  });

  it("a view that goes before listening has started stops as soon as it starts, and runs nothing", async () => {
    const host = fakeHost({ held: true });
    const calls: string[] = [];
    const { unmount } = renderHook(() => useCommandRouting(() => handlerSet(calls)));
    await waitFor(() => expect(listens(host)).toHaveLength(1));

    unmount();
    expect(unlistens(host)).toEqual([]);
    host.startListening();

    await waitFor(() => expect(unlistens(host)).toEqual([7]));
    chooseMenuItem("plumeta:new");
    expect(calls).toEqual([]);
  });

  it("under StrictMode's second mount, one choice and one key press each run once", async () => {
    const host = fakeHost({ held: true });
    const calls: string[] = [];
    function Shell() {
      useCommandRouting(() => handlerSet(calls));
      return null;
    }
    render(
      <StrictMode>
        <Shell />
      </StrictMode>,
    );
    host.startListening();
    // The first mount's listener is stopped once it has started; the second one stays.
    await waitFor(() => expect(unlistens(host)).toEqual([7]));
    expect(listens(host)).toHaveLength(2);
    await menuReady(calls);

    chooseMenuItem("plumeta:zoom-in");
    fireEvent.keyDown(window, { key: "-", ctrlKey: true });

    expect(calls).toEqual(["zoomIn", "zoomOut"]);
  });

  it("when listening cannot start, the keys still work and nothing is reported", async () => {
    const unhandled = vi.fn();
    window.addEventListener("unhandledrejection", unhandled);
    const host = fakeHost({ failListen: true });
    const calls: string[] = [];
    const { unmount } = renderHook(() => useCommandRouting(() => handlerSet(calls)));
    await waitFor(() => expect(listens(host)).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 0));

    fireEvent.keyDown(window, { key: "0", metaKey: true });
    unmount();

    expect(calls).toEqual(["resetZoom"]);
    expect(unlistens(host)).toEqual([]);
    expect(unhandled).not.toHaveBeenCalled();
    window.removeEventListener("unhandledrejection", unhandled);
  });
});

describe("the test build's action log", () => {
  it("names each action run once, with the way it came", async () => {
    const host = fakeHost();
    const log: string[] = [];
    const calls: string[] = [];
    renderHook(() => useCommandRouting(() => handlerSet(calls)));
    await menuReady(calls);
    window.__PLUMETA_ACTION_LOG__ = log;

    fireEvent.keyDown(window, { key: "d", ctrlKey: true });
    fireEvent.keyDown(window, { key: "x", ctrlKey: true });
    chooseMenuItem("plumeta:zoom-reset");
    chooseMenuItem("plumeta:copy");

    expect(log).toEqual(["key:split", "menu:zoom-reset"]);
    expect(calls).toEqual(["split", "resetZoom"]);
    expect(listens(host)).toHaveLength(1);
  });
});
