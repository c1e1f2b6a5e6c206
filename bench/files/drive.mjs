// Files benchmark, in the real program (test build) driven by WebDriver:
//
// 1. Opening a file of 100 KB, 1 MB and 10 MB from the explorer until its
//    text is painted in the editor, against `read_file` of the same file
//    alone through the bridge (both timed inside the page). Target: ≤ 2×.
//    First with the editor alone, then in the split view (editor and
//    preview), with the time until the preview shows as well. Also the time
//    between frames while nothing changes, with a document open against the
//    empty group (what every frame costs while the editor is on the page).
// 2. Showing a workspace of 1,000, 10,000 and 50,000 Markdown files: from the
//    click on the root button to the tree painted, against `set_workspace`
//    plus `list_tree` of the same folder alone; the difference is the time
//    from the listing's reply to the painted tree. Also the web process's
//    resident memory once the tree shows.
//
//   node bench/files/drive.mjs [ROUNDS]      OPEN_ONLY=1 leaves out the trees

import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startPlumeta } from "../../tests/e2e/lib/plumeta.mjs";
import { findWindow } from "../../tests/e2e/lib/ui.mjs";
import { waitFor } from "../../tests/e2e/lib/webdriver.mjs";

const ROUNDS = Number(process.argv[2] ?? 5);
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

function markdownOfSize(bytes) {
  const line = "- [ ] Línea de ejemplo con **negrita**, `código` y un enlace <https://example.org>.\n";
  let text = "# Documento de prueba\n\n";
  while (text.length + line.length < bytes) text += line;
  return text;
}

const dir = mkdtempSync(path.join(tmpdir(), "plumeta-bench-files-"));
const openDir = path.join(dir, "abrir");
mkdirSync(openDir);
const SIZES = [
  ["100 KB", 100 * 1024],
  ["1 MB", 1024 * 1024],
  ["10 MB", 10 * 1024 * 1024],
];
for (const [label, bytes] of SIZES) writeFileSync(path.join(openDir, `${label.replace(" ", "")}.md`), markdownOfSize(bytes));
const emptyDir = path.join(dir, "vacia");
mkdirSync(emptyDir);
const OPEN_ONLY = process.env.OPEN_ONLY === "1";
const TREES = OPEN_ONLY ? [] : [1000, 10000, 50000];
for (const count of TREES) {
  const root = path.join(dir, `arbol-${count}`);
  for (let folder = 0; folder < count / 100; folder += 1) {
    const sub = path.join(root, `carpeta-${String(folder).padStart(4, "0")}`);
    mkdirSync(sub, { recursive: true });
    for (let i = 0; i < 100; i += 1) writeFileSync(path.join(sub, `nota-${String(i).padStart(3, "0")}.md`), "# n\n");
  }
}

const app = await startPlumeta();
const windowId = await findWindow();
const programPid = execFileSync("xdotool", ["getwindowpid", windowId], { encoding: "utf8" }).trim();
const webProcessPid = () =>
  execFileSync("pgrep", ["-P", programPid, "-f", "WebKitWebProcess"], { encoding: "utf8" }).trim().split("\n")[0];
const rssMiB = () => {
  const status = readFileSync(`/proc/${webProcessPid()}/status`, "utf8");
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
};

const s = app.session;
await waitFor(() => s.execute(`return !!document.querySelector(".explorer__root")`), { what: "the explorer" });

// Times one bridge request from the page.
const timeCommand = (cmd, args) =>
  s.executeAsync(
    `const [cmd, args, done] = arguments;
     const t0 = performance.now();
     window.webkit.messageHandlers.plumeta.postMessage({ cmd, args }).then(
       () => done(performance.now() - t0), (e) => done("failed: " + e));`,
    [cmd, args],
  );

async function chooseRoot(root, expectRows = true) {
  await app.invoke("test:dialog_script", { answers: [root] });
  return s.executeAsync(
    `const [expectRows, done] = arguments;
     const t0 = performance.now();
     document.querySelector(".explorer__root").click();
     const check = () => {
       const rows = document.querySelectorAll(".explorer-tree__row").length;
       const empty = document.querySelector(".explorer__scroll .explorer__message");
       if (expectRows ? rows > 0 : rows === 0 && empty && empty.textContent.startsWith("No hay")) {
         requestAnimationFrame(() => setTimeout(() => done(performance.now() - t0), 0));
       } else requestAnimationFrame(check);
     };
     check();`,
    [expectRows],
  );
}

// --- Opening -----------------------------------------------------------------
await chooseRoot(openDir);
// First with the source editor alone: what is timed is the file reaching the
// editor, not the preview's rendering of it. Then in the split view, where the
// preview is rendered too, with the time until it shows.
{
  const first = path.join(openDir, "100KB.md");
  await s.execute(`[...document.querySelectorAll(".explorer-tree__row")].find((r) => r.title === arguments[0]).click()`, [first]);
  await waitFor(() => s.execute(`return !!document.querySelector("button[title='Solo editor']")`), { what: "the view switch", timeoutMs: 60000 });
  await s.execute(`document.querySelector("button[title='Solo editor']").click()`);
  await s.execute(`document.querySelector(".tab__close").click()`);
  await waitFor(() => s.execute(`return document.querySelectorAll(".tab").length === 0`), { what: "the tab to close", timeoutMs: 60000 });
}

async function measureOpens(withPreview) {
  console.log(
    "Opening a file from the explorer until painted, %s, against read_file alone (medians of %d)",
    withPreview ? "split view" : "editor alone",
    ROUNDS,
  );
  console.log(
    "%s\t%s\t%s\t%s\t%s%s",
    "size",
    "open (ms)",
    "editor on page (ms)",
    "read_file (ms)",
    "ratio",
    withPreview ? "\tpreview shown (ms)" : "",
  );
  let within = true;
  // The preview of the 10 MB file holds the page for minutes: left out.
  for (const [label] of withPreview ? SIZES.slice(0, 2) : SIZES) {
    const file = path.join(openDir, `${label.replace(" ", "")}.md`);
    const opens = [];
    const reads = [];
    const mounts = [];
    const previews = [];
    for (let round = 0; round < ROUNDS; round += 1) {
      reads.push(await timeCommand("read_file", { path: file }));
      const [opened, mounted, previewed] = await s.executeAsync(
        `const [file, withPreview, done] = arguments;
         const row = [...document.querySelectorAll(".explorer-tree__row")].find((r) => r.title === file);
         const t0 = performance.now();
         row.click();
         let mounted = null;
         let opened = null;
         let previewed = null;
         let lineSeen = false;
         let headingSeen = !withPreview;
         // Seen in a frame's callbacks, painted by the end of that frame: timed when the next one starts.
         const afterPaint = (then) => requestAnimationFrame(() => then(performance.now() - t0));
         const finish = () => {
           if (opened !== null && (headingSeen ? previewed !== null || !withPreview : false)) done([opened, mounted, previewed]);
         };
         const check = () => {
           if (mounted === null && document.querySelector(".cm-content")) mounted = performance.now() - t0;
           const line = document.querySelector(".cm-content .cm-line");
           if (!lineSeen && line && line.textContent === "# Documento de prueba") {
             lineSeen = true;
             afterPaint((t) => { opened = t; finish(); });
           }
           const heading = document.querySelector(".preview-pane__scroll h1");
           if (!headingSeen && heading && heading.textContent === "Documento de prueba") {
             headingSeen = true;
             afterPaint((t) => { previewed = t; finish(); });
           }
           // A preview that takes longer than this is reported as not shown.
           if (!headingSeen && opened !== null && performance.now() - t0 > 20000) {
             done([opened, mounted, null]);
             return;
           }
           if (!lineSeen || !headingSeen) requestAnimationFrame(check);
         };
         check();`,
        [file, withPreview],
      );
      opens.push(opened);
      mounts.push(mounted ?? opened);
      if (previewed !== null) previews.push(previewed);
      // Close it again (it is clean, so no question), ready for the next round.
      await s.execute(`document.querySelector(".tab__close").click()`);
      await waitFor(() => s.execute(`return document.querySelectorAll(".tab").length === 0`), { what: "the tab to close" });
    }
    const ratio = median(opens) / median(reads);
    if (ratio > 2) within = false;
    console.log(
      "%s\t%s\t%s\t%s\t%s%s",
      label,
      median(opens).toFixed(1),
      median(mounts).toFixed(1),
      median(reads).toFixed(1),
      ratio.toFixed(2),
      withPreview ? `\t${previews.length === opens.length ? median(previews).toFixed(1) : "not within 20 s"}` : "",
    );
  }
  console.log(within ? "open: within 2× at every size" : "open: ABOVE 2× at some size");
}

await measureOpens(false);

// The cost of each frame while a document is open, against the empty group:
// the median time between frames, over a run of frames with nothing changing.
const frameInterval = () =>
  s.executeAsync(
    `const done = arguments[0];
     const gaps = [];
     let last = null;
     const step = (now) => {
       if (last !== null) gaps.push(now - last);
       last = now;
       if (gaps.length < 40) requestAnimationFrame(step);
       else { gaps.sort((a, b) => a - b); done(gaps[20]); }
     };
     requestAnimationFrame(step);`,
  );
{
  const file = path.join(openDir, "1MB.md");
  await s.execute(`[...document.querySelectorAll(".explorer-tree__row")].find((r) => r.title === arguments[0]).click()`, [file]);
  await waitFor(() => s.execute(`return document.querySelector(".cm-content .cm-line")?.textContent === "# Documento de prueba"`), {
    what: "the 1 MB file in the editor",
    timeoutMs: 60000,
  });
  const open = [];
  for (let round = 0; round < ROUNDS; round += 1) open.push(await frameInterval());
  await s.execute(`document.querySelector(".tab__close").click()`);
  await waitFor(() => s.execute(`return document.querySelectorAll(".tab").length === 0`), { what: "the tab to close" });
  const empty = [];
  for (let round = 0; round < ROUNDS; round += 1) empty.push(await frameInterval());
  console.log(
    "Frame interval with nothing changing (medians of %d runs of 40 frames): 1 MB file open %s ms, empty group %s ms, ratio %s",
    ROUNDS,
    median(open).toFixed(1),
    median(empty).toFixed(1),
    (median(open) / median(empty)).toFixed(2),
  );
}
// The split view, kept by the group for the documents opened next.
{
  await s.execute(`[...document.querySelectorAll(".explorer-tree__row")].find((r) => r.title === arguments[0]).click()`, [
    path.join(openDir, "100KB.md"),
  ]);
  await waitFor(() => s.execute(`return !!document.querySelector("button[title='Vista dividida']")`), { what: "the view switch" });
  await s.execute(`document.querySelector("button[title='Vista dividida']").click()`);
  await s.execute(`document.querySelector(".tab__close").click()`);
  await waitFor(() => s.execute(`return document.querySelectorAll(".tab").length === 0`), { what: "the tab to close" });
}
console.log("");
await measureOpens(true);

// --- Explorer ------------------------------------------------------------------
if (TREES.length > 0) console.log("\nShowing a workspace of N Markdown files (medians of %d)", Math.max(1, Math.floor(ROUNDS / 2)));
if (TREES.length > 0) console.log("%s\t%s\t%s\t%s\t%s\t%s", "files", "choose→painted (ms)", "set+list alone (ms)", "reply→painted (ms)", "ratio", "web process RSS (MiB)");
for (const count of TREES) {
  const root = path.join(dir, `arbol-${count}`);
  const totals = [];
  const bares = [];
  let rss = 0;
  for (let round = 0; round < Math.max(1, Math.floor(ROUNDS / 2)); round += 1) {
    await chooseRoot(emptyDir, false);
    const setTime = await timeCommand("set_workspace", { root });
    const listTime = await timeCommand("list_tree", { root });
    bares.push(setTime + listTime);
    totals.push(await chooseRoot(root));
    rss = rssMiB();
  }
  const total = median(totals);
  const bare = median(bares);
  console.log("%d\t%s\t%s\t%s\t%s\t%s", count, total.toFixed(1), bare.toFixed(1), (total - bare).toFixed(1), (total / bare).toFixed(2), rss.toFixed(0));
}

await app.stop();
rmSync(dir, { recursive: true, force: true });
