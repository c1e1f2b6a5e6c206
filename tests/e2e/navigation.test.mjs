import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { startPlumeta, UI_URL } from "./lib/plumeta.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const CONTROL = "\uE009";

// Each link is clicked in the UI; the UI must stay (same address, same page
// state) and the opener gets exactly the expected addresses.
const cases = [
  { label: "target _blank https link", href: "https://example.org/a?b=1", target: "_blank", opened: ["https://example.org/a?b=1"] },
  { label: "plain https link", href: "https://example.org/plain", opened: ["https://example.org/plain"] },
  { label: "Ctrl+click on a mailto link", href: "mailto:ana@example.org", keys: CONTROL, opened: ["mailto:ana@example.org"] },
  { label: "file: link", href: "file:///etc/hostname", opened: [] },
  { label: "file: link with target _blank", href: "file:///etc/hostname", target: "_blank", opened: [] },
  { label: "relative link", href: "other.html", opened: [] },
  { label: "link to the UI's own address", href: "/index.html", opened: [] },
  { label: "relative link with target _blank", href: "other.html", target: "_blank", opened: [] },
];

describe("links in the UI", () => {
  let app;
  before(async () => {
    app = await startPlumeta();
    await app.openerLog();
  });
  after(() => app?.stop());

  for (const { label, href, target, keys, opened } of cases) {
    it(`${label}: ${opened.length ? "handed to the opener" : "not followed"}, the UI stays`, async () => {
      const marker = `kept-${Math.random()}`;
      await app.session.execute(
        `const [href, target, marker] = arguments;
         window.__marker = marker;
         document.getElementById("probe-link")?.remove();
         const a = document.createElement("a");
         a.id = "probe-link"; a.href = href; a.textContent = "enlace";
         if (target) a.target = target;
         a.style.cssText = "position:fixed;left:20px;top:20px;font-size:24px;z-index:99";
         document.body.append(a);`,
        [href, target ?? null, marker],
      );
      const link = await app.session.find("#probe-link");
      if (keys) await app.session.clickWithKeys(link, keys);
      else await app.session.click(link);

      if (opened.length) {
        const log = await waitFor(async () => {
          const entries = await app.openerLog();
          return entries.length ? entries : null;
        }, { what: "the opener" });
        assert.deepEqual(log, opened.map((url) => ({ op: "open_url", target: url })));
      } else {
        await sleep(1500);
        assert.deepEqual(await app.openerLog(), []);
      }
      assert.equal(await app.session.url(), UI_URL);
      assert.equal(await app.session.execute("return window.__marker"), marker);
    });
  }

  // Scripts and forms that would send the whole page elsewhere: the UI must
  // stay, whatever the address and whatever starts it.
  const away = [
    ["window.open about:blank _self", `window.open("about:blank", "_self")`],
    ["window.open about:blank _top", `window.open("about:blank", "_top")`],
    ["location to about:blank", `location.href = "about:blank"`],
    ["location to about:srcdoc", `location.assign("about:srcdoc")`],
    ["location to a data: address", `location.href = "data:text/html,<p>fuera</p>"`],
    ["location to a blob: address", `location.href = URL.createObjectURL(new Blob(["<p>fuera</p>"], { type: "text/html" }))`],
    ["window.open data: _self", `window.open("data:text/html,<p>fuera</p>", "_self")`],
    [
      "form posted to about:blank",
      `const f = document.createElement("form"); f.method = "post"; f.action = "about:blank";
       document.body.append(f); f.submit();`,
    ],
    [
      "form to a data: address",
      `const f = document.createElement("form"); f.action = "data:text/html,x"; document.body.append(f); f.submit();`,
    ],
    [
      "form to the UI's own address",
      `const f = document.createElement("form"); f.action = "/index.html"; document.body.append(f); f.submit();`,
    ],
    [
      "diagram-style click calling window.open _self",
      `const b = document.createElement("button"); b.id = "probe-open"; b.textContent = "tarea";
       b.style.cssText = "position:fixed;left:20px;top:60px;z-index:99";
       b.onclick = () => window.open("about:blank", "_self");
       document.getElementById("probe-open")?.remove(); document.body.append(b);`,
      "#probe-open",
    ],
  ];
  for (const [label, script, click] of away) {
    it(`${label}: the UI stays`, async () => {
      const marker = `kept-${Math.random()}`;
      // Run after the script call has returned, unless a click starts it.
      const body = click ? script : `setTimeout(() => { ${script} }, 0);`;
      await app.session.execute(`window.__marker = arguments[0]; ${body}`, [marker]);
      if (click) await app.session.click(await app.session.find(click));
      await sleep(700);
      assert.equal(await app.session.url(), UI_URL);
      assert.equal(await app.session.execute("return window.__marker"), marker);
      assert.equal(await app.session.execute("return document.readyState"), "complete");
    });
  }

  it("a script asking for a new window gets none, and nothing is opened", async () => {
    const opened = await app.session.execute(
      `return [window.open("plumeta://localhost/index.html"), window.open("https://example.org/")].map((w) => w === null)`,
    );
    assert.deepEqual(opened, [true, true]);
    await sleep(500);
    assert.deepEqual(await app.openerLog(), []);
    assert.equal(await app.session.url(), UI_URL);
  });
});
