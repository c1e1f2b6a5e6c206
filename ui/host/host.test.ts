import { afterEach, describe, expect, it } from "vitest";
import * as host from "./index";
import type { HostMessage } from "./index";

interface Recorded {
  sent: HostMessage[];
}

/** A stand-in for the web view: answers each request with the JSON text `reply` gives. */
function standIn(reply: (message: HostMessage) => unknown): Recorded {
  const recorded: Recorded = { sent: [] };
  host.setTransport(async (message) => {
    recorded.sent.push(message);
    return JSON.stringify(reply(message));
  });
  return recorded;
}

afterEach(() => host.setTransport(null));

describe("requests", () => {
  const cases: Array<[string, () => Promise<unknown>, HostMessage]> = [
    ["readFile", () => host.readFile("a/b.md"), { cmd: "read_file", args: { path: "a/b.md" } }],
    ["writeFile", () => host.writeFile("/t/x.md", ""), { cmd: "write_file", args: { path: "/t/x.md", contents: "" } }],
    ["listTree", () => host.listTree("/w"), { cmd: "list_tree", args: { root: "/w" } }],
    ["getWorkspace", () => host.getWorkspace(), { cmd: "get_workspace", args: {} }],
    ["setWorkspace", () => host.setWorkspace("/w"), { cmd: "set_workspace", args: { root: "/w" } }],
    ["getRecents", () => host.getRecents(), { cmd: "get_recents", args: {} }],
    ["pushRecent", () => host.pushRecent("/w/a.md"), { cmd: "push_recent", args: { path: "/w/a.md" } }],
    [
      "convertToOffice",
      () => host.convertToOffice("<p>x</p>", "docx", "/o/x.docx"),
      { cmd: "convert_to_office", args: { html: "<p>x</p>", format: "docx", target: "/o/x.docx" } },
    ],
    [
      "openFileDialog",
      () => host.openFileDialog({ filters: [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }] }),
      {
        cmd: "dialog:open",
        args: { filters: [{ name: "Markdown", extensions: ["md", "markdown", "txt"] }], directory: false },
      },
    ],
    ["pickFolderDialog", () => host.pickFolderDialog(), { cmd: "dialog:open", args: { directory: true } }],
    [
      "saveFileDialog",
      () => host.saveFileDialog({ defaultPath: "nota.html", filters: [{ name: "HTML", extensions: ["html"] }] }),
      { cmd: "dialog:save", args: { defaultPath: "nota.html", filters: [{ name: "HTML", extensions: ["html"] }] } },
    ],
    [
      "messageDialog",
      () => host.messageDialog("Hola", { kind: "warning" }),
      { cmd: "dialog:message", args: { message: "Hola", kind: "warning" } },
    ],
    ["openUrl", () => host.openUrl("https://example.org"), { cmd: "opener:open_url", args: { url: "https://example.org" } }],
    ["openPath", () => host.openPath("/tmp/a.html"), { cmd: "opener:open_path", args: { path: "/tmp/a.html" } }],
    ["revealItem", () => host.revealItem("/tmp/a.html"), { cmd: "opener:reveal_item", args: { path: "/tmp/a.html" } }],
    ["tempDir", () => host.tempDir(), { cmd: "path:temp_dir", args: {} }],
    ["join", () => host.join("/tmp", "a.html"), { cmd: "path:join", args: { paths: ["/tmp", "a.html"] } }],
    ["takeLaunchPaths", () => host.takeLaunchPaths(), { cmd: "launch:take_paths", args: {} }],
  ];

  it.each(cases)("%s sends its command and arguments", async (_name, call, expected) => {
    const recorded = standIn(() => null);
    await call();
    expect(recorded.sent).toEqual([expected]);
  });

  it("resolves with the parsed JSON value of the reply", async () => {
    standIn(() => ({ path: "ñ/a.md", contents: "# Título\r\n" }));
    await expect(host.readFile("ñ/a.md")).resolves.toEqual({ path: "ñ/a.md", contents: "# Título\r\n" });
  });

  it("resolves a cancelled dialog with null", async () => {
    standIn(() => null);
    await expect(host.openFileDialog()).resolves.toBeNull();
  });
});

describe("failures", () => {
  it.each([
    ["a message string", "no se pudo leer x.md: No such file or directory (os error 2)"],
    ["an Error", new Error("Command nope not found")],
    ["an object with a message", { message: "Command window:close not allowed by ACL" }],
  ])("reject with the host's message as a string when the transport rejects with %s", async (_kind, reason) => {
    host.setTransport(() => Promise.reject(reason));
    const expected = typeof reason === "string" ? reason : reason.message;
    await expect(host.readFile("x.md")).rejects.toBe(expected);
  });

  it("rejects when the page runs outside the host", async () => {
    await expect(host.getRecents()).rejects.toBe("host bridge unavailable");
  });
});

describe("events", () => {
  function hostWithListeners() {
    let nextId = 7;
    return standIn((message) => (message.cmd === "event:listen" ? nextId++ : null));
  }

  it("delivers the host's events to the listeners of that name only", async () => {
    hostWithListeners();
    const menu: unknown[] = [];
    const other: unknown[] = [];
    await host.listen<string>("plumeta://menu", (payload) => menu.push(payload));
    await host.listen("plumeta://other", (payload) => other.push(payload));
    window.__PLUMETA_EVENTS__?.dispatch("plumeta://menu", "plumeta:save");
    expect(menu).toEqual(["plumeta:save"]);
    expect(other).toEqual([]);
  });

  it("stops delivering after unlisten and tells the host once", async () => {
    const recorded = hostWithListeners();
    const seen: unknown[] = [];
    const unlisten = await host.listen("plumeta://menu", (payload) => seen.push(payload));
    await unlisten();
    await unlisten();
    window.__PLUMETA_EVENTS__?.dispatch("plumeta://menu", "plumeta:new");
    expect(seen).toEqual([]);
    expect(recorded.sent).toEqual([
      { cmd: "event:listen", args: { event: "plumeta://menu" } },
      { cmd: "event:unlisten", args: { id: 7 } },
    ]);
  });

  it("fails to listen when the host refuses", async () => {
    host.setTransport(() => Promise.reject("Command event:listen not allowed by ACL"));
    await expect(host.listen("plumeta://menu", () => {})).rejects.toBe("Command event:listen not allowed by ACL");
  });
});

describe("the web view's channel", () => {
  afterEach(() => {
    delete window.webkit;
  });

  function handlerRejecting(reason: unknown) {
    window.webkit = { messageHandlers: { plumeta: { postMessage: () => Promise.reject(reason) } } };
  }

  const failures: Array<[string, unknown, string]> = [
    ["the JSON text of the host's message, NUL included", new Error('"no se pudo leer /a\\u0000b: falta"'), "no se pudo leer /a\u0000b: falta"],
    ["a JSON text given as a string", '"Command x not found"', "Command x not found"],
    ["a plain message of the web view's own", new Error("Message handler failed"), "Message handler failed"],
    ["text that only looks like JSON", new Error('"sin cerrar'), '"sin cerrar'],
  ];
  it.each(failures)("rejects with %s", async (_label, reason, expected) => {
    handlerRejecting(reason);
    await expect(host.readFile("/a")).rejects.toBe(expected);
  });

  it("refuses a request nested deeper than the host reads, without sending it", async () => {
    let sent = 0;
    window.webkit = { messageHandlers: { plumeta: { postMessage: () => (sent++, Promise.resolve("null")) } } };
    let deep: unknown = "x";
    for (let i = 0; i < 100000; i++) deep = [deep];
    await expect(host.invoke("read_file", { path: deep })).rejects.toBe(
      "solicitud no válida: tiene más de 512 niveles de anidamiento",
    );
    let allowed: unknown = "x";
    for (let i = 0; i < 500; i++) allowed = [allowed];
    await expect(host.invoke("read_file", { path: allowed })).resolves.toBeNull();
    expect(sent).toBe(1);
  });

  it.each<[string, () => void, boolean]>([
    ["the web view's channel without its handler", () => {}, false],
    [
      "the web view's channel with its handler",
      () => {
        window.webkit = { messageHandlers: { plumeta: { postMessage: () => Promise.resolve("null") } } };
      },
      true,
    ],
    ["a transport put in its place", () => standIn(() => null), true],
  ])("has a host with %s: %s", (_name, arrange, expected) => {
    arrange();
    expect(host.hasHost()).toBe(expected);
  });

  it("resolves with the parsed JSON text of a success", async () => {
    window.webkit = {
      messageHandlers: { plumeta: { postMessage: () => Promise.resolve('{"path":"/a","contents":"x\\u0000"}') } },
    };
    await expect(host.readFile("/a")).resolves.toEqual({ path: "/a", contents: "x\u0000" });
  });
});
