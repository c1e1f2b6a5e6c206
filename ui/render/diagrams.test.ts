import { beforeEach, describe, expect, it, vi } from "vitest";
import { renderStaticHtml } from "./markdown";

// Stand-in for Mermaid: each test decides what `render` does.
const fake = vi.hoisted(() => ({
  initialize: vi.fn(),
  render: vi.fn(),
}));

const standIn = vi.hoisted(() => () => ({ default: { initialize: fake.initialize, render: fake.render } }));
vi.mock("mermaid", standIn);

type DiagramsModule = typeof import("./diagrams");
let diagrams: DiagramsModule;

const svgFor = (id: string, text: string) =>
  `<svg id="${id}" xmlns="http://www.w3.org/2000/svg"><text>${text}</text></svg>`;

beforeEach(async () => {
  vi.resetModules();
  vi.doMock("mermaid", standIn);
  fake.initialize.mockReset();
  fake.render.mockReset();
  fake.render.mockImplementation(async (id: string, text: string) => ({ svg: svgFor(id, text.trim()) }));
  diagrams = await import("./diagrams");
  document.body.replaceChildren();
});

function mount(markdown: string): HTMLElement {
  const article = document.createElement("article");
  article.innerHTML = renderStaticHtml(markdown);
  document.body.append(article);
  return article;
}

const fence = (source: string) => "```mermaid\n" + source + "\n```\n\n";

function view(figure: Element) {
  const panel = figure.querySelector<HTMLElement>("[data-plumeta-diagram-panel]")!;
  const source = figure.querySelector<HTMLElement>("[data-plumeta-diagram-source]")!;
  return {
    state: figure.getAttribute("data-plumeta-diagram-state"),
    theme: figure.getAttribute("data-plumeta-diagram-theme"),
    token: figure.getAttribute("data-plumeta-diagram-token"),
    caption: figure.querySelector("[data-plumeta-diagram-caption]")!.textContent,
    panelHidden: panel.hidden,
    panel: Array.from(panel.children, (child) => child.tagName.toLowerCase() + (child.textContent ? `:${child.textContent}` : "")),
    sourceHidden: source.hasAttribute("hidden"),
    sourceText: source.textContent,
  };
}

const run = (container: Element, theme: "dark" | "light", signal = new AbortController().signal) =>
  diagrams.renderDiagrams(container, { theme, signal });

describe("renderDiagrams", () => {
  it("draws a diagram and records its attempt", async () => {
    const article = mount(fence("graph TD\nA-->B"));
    const figure = article.querySelector("figure")!;
    const pending = run(article, "dark");
    expect(view(figure)).toMatchObject({ state: "rendering", token: "1", theme: "dark", panel: ["span:Generando diagrama…"] });
    await pending;
    expect(view(figure)).toEqual({
      state: "ready",
      theme: "dark",
      token: "1",
      caption: "Mermaid",
      panelHidden: false,
      panel: ["svg:graph TD\nA-->B"],
      sourceHidden: true,
      sourceText: "graph TD\nA-->B\n",
    });
    expect(fake.initialize).toHaveBeenCalledExactlyOnceWith({ startOnLoad: false, securityLevel: "strict", theme: "dark" });
    expect(fake.render).toHaveBeenCalledExactlyOnceWith("plumeta-mermaid-1", "graph TD\nA-->B\n");
  });

  it("looks only at the figures it is given, when given some", async () => {
    const article = mount(fence("graph TD\nA-->B") + fence("graph LR\nC-->D") + fence("graph TD\nE-->F"));
    const [first, second, third] = Array.from(article.querySelectorAll("figure"));
    await diagrams.renderDiagrams(article, { theme: "dark", signal: new AbortController().signal, figures: [third!, first!] });
    expect([first, second, third].map((figure) => view(figure!).state)).toEqual(["ready", null, "ready"]);
    expect(fake.render.mock.calls.map(([, text]) => text)).toEqual(["graph TD\nE-->F\n", "graph TD\nA-->B\n"]);
  });

  it.each([
    ["empty source", ""],
    ["white space only", "   \n\t"],
  ])("puts a figure with %s in its error state without the library", async (_name, source) => {
    const article = mount(fence(source));
    await run(article, "light");
    expect(view(article.querySelector("figure")!)).toMatchObject({
      state: "error",
      caption: "Mermaid · no se pudo renderizar",
      panelHidden: true,
      sourceHidden: false,
    });
    expect(fake.render).not.toHaveBeenCalled();
    expect(fake.initialize).not.toHaveBeenCalled();
  });

  it("shows the source of an invalid diagram, cleans up, and draws it once corrected", async () => {
    fake.render.mockImplementationOnce(async (id: string) => {
      const scratch = document.createElement("div");
      scratch.id = `d${id}`;
      scratch.innerHTML = `<svg id="${id}"></svg>`;
      document.body.append(scratch);
      throw new Error("Parse error");
    });
    const article = mount(fence("graph TD\nA--"));
    await run(article, "dark");
    const figure = article.querySelector("figure")!;
    expect(view(figure)).toMatchObject({
      state: "error",
      caption: "Mermaid · no se pudo renderizar",
      panelHidden: true,
      panel: ["span:Generando diagrama…"],
      sourceHidden: false,
      sourceText: "graph TD\nA--\n",
    });
    expect(document.getElementById("dplumeta-mermaid-1")).toBeNull();
    expect(document.getElementById("plumeta-mermaid-1")).toBeNull();

    article.innerHTML = renderStaticHtml(fence("graph TD\nA-->B"));
    await run(article, "dark");
    expect(view(article.querySelector("figure")!)).toMatchObject({
      state: "ready",
      caption: "Mermaid",
      panelHidden: false,
      panel: ["svg:graph TD\nA-->B"],
      sourceHidden: true,
    });
  });

  it("ends in the error state for SVG text without an svg element", async () => {
    fake.render.mockResolvedValueOnce({ svg: "<p>nothing</p>" });
    const article = mount(fence("graph TD"));
    await run(article, "dark");
    expect(view(article.querySelector("figure")!).state).toBe("error");
  });

  it("keeps finished figures in the same theme and redraws all on a theme change", async () => {
    fake.render.mockImplementationOnce(async () => {
      throw new Error("bad");
    });
    const article = mount(fence("bad") + fence("graph LR"));
    const [failed, drawn] = Array.from(article.querySelectorAll("figure"));
    await run(article, "dark");
    expect([view(failed!).state, view(drawn!).state]).toEqual(["error", "ready"]);

    await run(article, "dark");
    expect(fake.render).toHaveBeenCalledTimes(2);

    await run(article, "light");
    expect(fake.render).toHaveBeenCalledTimes(4);
    expect(fake.initialize).toHaveBeenLastCalledWith({ startOnLoad: false, securityLevel: "strict", theme: "default" });
    expect(view(failed!)).toMatchObject({ state: "ready", theme: "light", caption: "Mermaid", sourceHidden: true });
    expect(view(drawn!)).toMatchObject({ state: "ready", theme: "light", caption: "Mermaid", panel: ["svg:graph LR"] });
  });

  it("draws two diagrams one after the other with different ids", async () => {
    const calls: string[] = [];
    let release!: () => void;
    fake.render.mockImplementation(async (id: string, text: string) => {
      calls.push(`start ${id}`);
      if (calls.length === 1) await new Promise<void>((resolve) => (release = resolve));
      calls.push(`end ${id}`);
      return { svg: svgFor(id, text) };
    });
    const article = mount(fence("one") + fence("two"));
    const done = run(article, "dark");
    await vi.waitFor(() => expect(calls).toEqual(["start plumeta-mermaid-1"]));
    release();
    await done;
    expect(calls).toEqual([
      "start plumeta-mermaid-1",
      "end plumeta-mermaid-1",
      "start plumeta-mermaid-2",
      "end plumeta-mermaid-2",
    ]);
  });

  it("leaves a figure pending when its run is aborted mid-drawing, and the next run draws it", async () => {
    let release!: () => void;
    fake.render.mockImplementationOnce(async (id: string) => {
      await new Promise<void>((resolve) => (release = resolve));
      return { svg: svgFor(id, "late") };
    });
    const article = mount(fence("graph TD") + fence("graph LR"));
    const [first, second] = Array.from(article.querySelectorAll("figure"));
    const controller = new AbortController();
    const aborted = run(article, "dark", controller.signal);
    await vi.waitFor(() => expect(fake.render).toHaveBeenCalledTimes(1));
    controller.abort();
    release();
    await aborted;
    expect(view(first!)).toMatchObject({ state: "rendering", panel: ["span:Generando diagrama…"], sourceHidden: true });
    expect(view(second!).state).toBeNull();

    await run(article, "dark");
    expect(view(first!)).toMatchObject({ state: "ready", panel: ["svg:graph TD"] });
    expect(view(second!)).toMatchObject({ state: "ready", panel: ["svg:graph LR"] });
  });

  it("drops the result of a superseded attempt and cleans up its leftovers on failure", async () => {
    const gates: Array<() => void> = [];
    fake.render.mockImplementation(async (id: string, text: string) => {
      await new Promise<void>((resolve) => gates.push(resolve));
      if (text.startsWith("old")) {
        const scratch = document.createElement("div");
        scratch.id = `d${id}`;
        document.body.append(scratch);
        throw new Error("old failed late");
      }
      return { svg: svgFor(id, text) };
    });
    const article = mount(fence("old"));
    const figure = article.querySelector("figure")!;
    const older = run(article, "dark");
    await vi.waitFor(() => expect(gates).toHaveLength(1));
    figure.querySelector("code")!.textContent = "new";
    const newer = diagrams.renderDiagram(figure, "new", { theme: "light", signal: new AbortController().signal });
    await vi.waitFor(() => expect(gates).toHaveLength(2));
    gates[1]!();
    await newer;
    gates[0]!();
    await older;
    expect(view(figure)).toMatchObject({ state: "ready", token: "2", theme: "light", panel: ["svg:new"] });
    expect(document.getElementById("dplumeta-mermaid-1")).toBeNull();
  });

  it("never duplicates the pending note over repeated redraws", async () => {
    const article = mount(fence("graph TD"));
    const figure = article.querySelector("figure")!;
    for (const theme of ["dark", "light", "dark", "light"] as const) {
      const drawing = run(article, theme);
      expect(view(figure).panel).toEqual(["span:Generando diagrama…"]);
      await drawing;
    }
    fake.render.mockRejectedValue(new Error("broken"));
    for (const theme of ["dark", "light"] as const) await run(article, theme);
    expect(figure.querySelectorAll(".plumeta-diagram__pending")).toHaveLength(1);
  });

  it("calls the binding function with the inserted svg", async () => {
    const bind = vi.fn();
    fake.render.mockImplementationOnce(async (id: string) => ({ svg: svgFor(id, "x"), bindFunctions: bind }));
    const article = mount(fence("graph TD"));
    await run(article, "dark");
    expect(bind).toHaveBeenCalledExactlyOnceWith(article.querySelector("svg"));
  });

  it("puts every diagram in its error state when the library cannot load, for the rest of the run", async () => {
    let loadFails = true;
    vi.resetModules();
    vi.doMock("mermaid", () => {
      if (loadFails) throw new Error("chunk missing");
      return { default: { initialize: fake.initialize, render: fake.render } };
    });
    diagrams = await import("./diagrams");
    const article = mount(fence("graph TD") + fence("graph LR"));
    await run(article, "dark");
    loadFails = false;
    await run(article, "light");
    expect(Array.from(article.querySelectorAll("figure"), (figure) => view(figure).state)).toEqual(["error", "error"]);
    expect(fake.render).not.toHaveBeenCalled();
  });
});
