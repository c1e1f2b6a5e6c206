import { afterEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { setTransport, type HostMessage } from "../host";
import { RESULTS_INTERVAL_MS, WorkspaceSearchPanel } from "./WorkspaceSearchPanel";

/** A host that answers the panel's requests and lets the test send its events. */
function fakeHost() {
  const sent: HostMessage[] = [];
  setTransport(async (message) => {
    sent.push(message);
    if (message.cmd === "event:listen") return "1";
    return "null";
  });
  const emit = (payload: unknown) => act(() => window.__PLUMETA_EVENTS__!.dispatch("plumeta://search", payload));
  return { sent, emit };
}

afterEach(() => setTransport(null));

describe("WorkspaceSearchPanel", () => {
  it("searches as the user types, shows the current search's files and opens a line", async () => {
    const { sent, emit } = fakeHost();
    const onOpenMatch = vi.fn();
    render(<WorkspaceSearchPanel root="/r" onOpenMatch={onOpenMatch} onClose={() => {}} />);
    const field = screen.getByRole("searchbox", { name: "Texto a buscar" });
    fireEvent.change(field, { target: { value: "ma" } });
    fireEvent.change(field, { target: { value: "mar" } });
    await vi.waitFor(() => expect(sent.filter((m) => m.cmd === "search_workspace")).toHaveLength(2));
    const searches = sent.filter((m) => m.cmd === "search_workspace").map((m) => m.args);
    expect(searches).toEqual([
      { id: expect.any(String), root: "/r", query: "ma" },
      { id: expect.any(String), root: "/r", query: "mar" },
    ]);
    const [first, second] = searches.map((args) => (args as { id: string }).id);
    emit({ id: first, done: false, files: [{ path: "/r/viejo.md", count: 1, lines: [{ line: 1, text: "ma", ranges: [[0, 2]] }] }] });
    emit({
      id: second,
      done: false,
      files: [{ path: "/r/notas/dos.md", count: 1, lines: [{ line: 6, text: "la mar azul", ranges: [[3, 6]] }] }],
    });
    emit({ id: second, done: true, files: [], truncated: false });
    expect(screen.queryByText("viejo.md")).toBeNull();
    expect(screen.getByText("dos.md")).toBeTruthy();
    expect(screen.getByText("notas")).toBeTruthy();
    expect(document.querySelector(".workspace-search__line mark")?.textContent).toBe("mar");
    expect(screen.getByRole("status").textContent).toBe("1 resultado en 1 archivo");
    fireEvent.click(screen.getByTitle("Línea 6"));
    expect(onOpenMatch).toHaveBeenCalledWith("/r/notas/dos.md", 6);
  });

  it("shows a search's first results at once and gathers the ones streaming after them", async () => {
    const { sent, emit } = fakeHost();
    render(<WorkspaceSearchPanel root="/r" onOpenMatch={() => {}} onClose={() => {}} />);
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "mar" } });
    await vi.waitFor(() => expect(sent.some((m) => m.cmd === "search_workspace")).toBe(true));
    const id = (sent.find((m) => m.cmd === "search_workspace")!.args as { id: string }).id;
    const file = (name: string) => ({ path: `/r/${name}`, count: 1, lines: [{ line: 1, text: "mar", ranges: [[0, 3]] }] });
    const names = () => [...document.querySelectorAll(".workspace-search__file-base")].map((e) => e.textContent);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
    try {
      emit({ id, done: false, files: [file("a.md")] });
      expect(names()).toEqual(["a.md"]);
      emit({ id, done: false, files: [file("b.md")] });
      emit({ id, done: false, files: [file("c.md")] });
      expect(names()).toEqual(["a.md"]);
      act(() => vi.advanceTimersByTime(RESULTS_INTERVAL_MS));
      expect(names()).toEqual(["a.md", "b.md", "c.md"]);
      // The end shows at once, with what came just before it.
      emit({ id, done: false, files: [file("d.md")] });
      emit({ id, done: true, files: [], truncated: false });
      expect(names()).toEqual(["a.md", "b.md", "c.md", "d.md"]);
      expect(screen.getByRole("status").textContent).toBe("4 resultados en 4 archivos");
    } finally {
      vi.useRealTimers();
    }
  });

  it("without a root asks for one, and a failure shows the host's message", async () => {
    fakeHost();
    const { rerender } = render(<WorkspaceSearchPanel root={null} onOpenMatch={() => {}} onClose={() => {}} />);
    expect(screen.getByRole("status").textContent).toBe("Elige una carpeta raíz para buscar en tus Markdown.");
    setTransport(async (message) => {
      if (message.cmd === "search_workspace") throw "la carpeta raíz no existe: /r";
      return message.cmd === "event:listen" ? "1" : "null";
    });
    rerender(<WorkspaceSearchPanel root="/r" onOpenMatch={() => {}} onClose={() => {}} />);
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "x" } });
    await vi.waitFor(() =>
      expect(screen.getByRole("status").textContent).toBe("Error al buscar: la carpeta raíz no existe: /r"),
    );
  });

  it("Escape closes it", () => {
    fakeHost();
    const onClose = vi.fn();
    render(<WorkspaceSearchPanel root="/r" onOpenMatch={() => {}} onClose={onClose} />);
    fireEvent.keyDown(screen.getByRole("searchbox"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
