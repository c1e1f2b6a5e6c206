import { describe, expect, it } from "vitest";
import fc from "fast-check";
import { fileLabel, filterPalette, PALETTE_ACTIONS, type PaletteDoc } from "./filterPalette";

const ROOT = "/home/ana/Notas";
const docs: PaletteDoc[] = [
  { id: "doc-1", name: "Sin título.md", path: "" },
  { id: "doc-2", name: "guia.md", path: `${ROOT}/proyectos/guia.md` },
  { id: "doc-3", name: "Sin título.md", path: "" },
  { id: "doc-4", name: "fuera.md", path: "/tmp/fuera.md" },
];
const files = [
  `${ROOT}/LEEME.md`,
  `${ROOT}/proyectos/guia.md`, // open as doc-2
  `${ROOT}/proyectos/plan sin fecha.md`,
  `${ROOT}/diario/2026-01.md`,
];

const ids = (result: ReturnType<typeof filterPalette>) => result.docs.map((d) => d.id);

describe("filterPalette", () => {
  it.each([
    {
      why: "empty query: every document, every file not open, in order",
      query: "",
      docs: ["doc-1", "doc-2", "doc-3", "doc-4"],
      files: [`${ROOT}/LEEME.md`, `${ROOT}/proyectos/plan sin fecha.md`, `${ROOT}/diario/2026-01.md`],
    },
    {
      why: "only spaces counts as empty",
      query: "   ",
      docs: ["doc-1", "doc-2", "doc-3", "doc-4"],
      files: [`${ROOT}/LEEME.md`, `${ROOT}/proyectos/plan sin fecha.md`, `${ROOT}/diario/2026-01.md`],
    },
    {
      why: "'sin' finds untitled documents by display name and files by path",
      query: "sin",
      docs: ["doc-1", "doc-3"],
      files: [`${ROOT}/proyectos/plan sin fecha.md`],
    },
    {
      why: "an open file matches under the documents only",
      query: "guia",
      docs: ["doc-2"],
      files: [],
    },
    {
      why: "an open file that does not match as a document stays out of the files",
      query: "proyectos",
      docs: ["doc-2"],
      files: [`${ROOT}/proyectos/plan sin fecha.md`],
    },
    {
      why: "part of the root's path matches every workspace file",
      query: "ana/notas",
      docs: ["doc-2"],
      files: [`${ROOT}/LEEME.md`, `${ROOT}/proyectos/plan sin fecha.md`, `${ROOT}/diario/2026-01.md`],
    },
    {
      why: "spaces around the query and letter case do not matter",
      query: "  LeEmE ",
      docs: [],
      files: [`${ROOT}/LEEME.md`],
    },
    {
      why: "spaces inside the query are part of it",
      query: "plan sin",
      docs: [],
      files: [`${ROOT}/proyectos/plan sin fecha.md`],
    },
    {
      why: "a path matches through its folders",
      query: "diario/",
      docs: [],
      files: [`${ROOT}/diario/2026-01.md`],
    },
    {
      why: "a '>' query is plain text: nothing but the actions",
      query: ">zoom",
      docs: [],
      files: [],
    },
    {
      why: "an untitled document never matches through its empty path",
      query: "/",
      docs: ["doc-2", "doc-4"],
      files: [`${ROOT}/LEEME.md`, `${ROOT}/proyectos/plan sin fecha.md`, `${ROOT}/diario/2026-01.md`],
    },
  ])("$why", ({ query, docs: wantDocs, files: wantFiles }) => {
    const result = filterPalette(query, docs, files);
    expect(ids(result)).toEqual(wantDocs);
    expect(result.files).toEqual(wantFiles);
    expect(result.actions).toEqual(PALETTE_ACTIONS);
  });

  it("never filters the actions, even for a query naming one of them", () => {
    const result = filterPalette("zoom", docs, files);
    expect(result.actions.map((a) => a.id)).toEqual([
      "open",
      "new",
      "workspace-search",
      "theme",
      "zoom-in",
      "zoom-out",
      "zoom-reset",
      "outline",
    ]);
  });

  it("matches Windows paths and non-ASCII letters case-insensitively", () => {
    const winFiles = ["C:\\Users\\Ñandú\\Apuntes\\Índice.md", "C:\\Users\\Ñandú\\otro.md"];
    expect(filterPalette("ÍNDICE", [], winFiles).files).toEqual([winFiles[0]]);
    expect(filterPalette("ñandú\\apuntes", [], winFiles).files).toEqual([winFiles[0]]);
  });

  it("sees a changed file list with the same query", () => {
    const first = [`${ROOT}/a.md`];
    const second = [`${ROOT}/a.md`, `${ROOT}/b.md`];
    expect(filterPalette(".md", [], first).files).toEqual(first);
    expect(filterPalette(".md", [], second).files).toEqual(second);
  });
});

describe("filterPalette over a sequence of queries", () => {
  // The obvious reading of the rules, with no memory between calls.
  const reference = (query: string, docs: readonly PaletteDoc[], files: readonly string[]) => {
    const q = query.trim().toLowerCase();
    const hit = (text: string) => q === "" || text.toLowerCase().includes(q);
    const open = new Set(docs.map((d) => d.path).filter((p) => p !== ""));
    return {
      docs: docs.filter((d) => hit(d.name) || hit(d.path)).map((d) => d.id),
      files: files.filter((p) => !open.has(p) && hit(p)),
    };
  };

  // "İ" lower-cases to two code units: the paths' places in the joined index shift.
  const segment = fc.constantFrom("a", "b", "ab", "Ab", "ñ", "Ña", "İ", " ", "/", "\\", ".md");
  const path = fc.array(segment, { minLength: 1, maxLength: 5 }).map((parts) => parts.join(""));
  const query = fc.array(fc.constantFrom("a", "b", "A", "ñ", "i", " ", "/", ".", "m"), { maxLength: 4 }).map((c) => c.join(""));

  it("gives what a fresh search gives, typing forward, erasing and jumping", () => {
    fc.assert(
      fc.property(
        fc.array(path, { maxLength: 30 }),
        fc.array(fc.nat(40), { maxLength: 4 }),
        fc.array(query, { minLength: 1, maxLength: 12 }),
        (files, openPicks, queries) => {
          const docs: PaletteDoc[] = openPicks.map((k, i) => ({
            id: `doc-${i}`,
            name: `doc${i}.md`,
            path: k < files.length ? (files[k] as string) : k % 2 === 0 ? "" : "/fuera/x.md",
          }));
          // Each query is also typed one character at a time, then erased.
          const sequence: string[] = [];
          for (const q of queries) {
            for (let n = 0; n <= q.length; n += 1) sequence.push(q.slice(0, n));
            for (let n = q.length - 1; n >= 0; n -= 1) sequence.push(q.slice(0, n));
          }
          for (const q of sequence) {
            const got = filterPalette(q, docs, files);
            expect({ docs: got.docs.map((d) => d.id), files: got.files }).toEqual(reference(q, docs, files));
          }
        },
      ),
      { numRuns: 200 },
    );
  });

  it("leaves out every copy of an open path and keeps the caller's list untouched", () => {
    const files = ["/r/a.md", "/r/b.md", "/r/a.md", "/r/c.md"];
    const before = [...files];
    const docs = [{ id: "doc-1", name: "a.md", path: "/r/a.md" }];
    expect(filterPalette("", docs, files).files).toEqual(["/r/b.md", "/r/c.md"]);
    expect(filterPalette("md", docs, files).files).toEqual(["/r/b.md", "/r/c.md"]);
    expect(filterPalette("", [], files).files).toEqual(before);
    expect(files).toEqual(before);
  });
});

describe("fileLabel", () => {
  it.each([
    ["/home/ana/Notas/LEEME.md", "LEEME.md"],
    ["C:\\Notas\\sub\\a.md", "a.md"],
    ["C:\\Notas/mixto\\b.md", "b.md"],
    ["solo.md", "solo.md"],
  ])("%s shows as %s", (path, label) => {
    expect(fileLabel(path)).toBe(label);
  });
});
