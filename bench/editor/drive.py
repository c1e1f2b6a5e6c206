#!/usr/bin/env python3
"""Drives the benchmark page in MiniBrowser through WebKitWebDriver.

Measures key press → painted frame for our editor and a bare CodeMirror editor
at several document sizes, checks typing and one formatting command, and takes
screenshots of the editor with its toolbar in both themes.
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from webdriver import Session  # noqa: E402

DRIVER, PAGE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
PRESSES = int(sys.argv[4]) if len(sys.argv) > 4 else 20
ROUNDS = 3
SIZES = [("10 KB", 10 * 1024), ("1 MB", 1024 * 1024), ("5 MB", 5 * 1024 * 1024)]


session = Session(DRIVER, timeout=300)
js, press = session.js, session.press


def settle(seconds=0.3):
    time.sleep(seconds)


def measure(kind, size):
    length = js("return bench.mount(arguments[0], arguments[1])", kind, size)
    settle(1.0 if size > 100000 else 0.3)
    if kind in ("setupPlain", "setupSectioned"):
        # Typing starts once the parse around the cursor has settled (code languages loaded).
        deadline = time.time() + 120
        while not js("return bench.parseIdle()") and time.time() < deadline:
            time.sleep(0.1)
    js("bench.arm(true)")
    for i in range(PRESSES):
        press("x")
        deadline = time.time() + 10
        while js("return bench.count()") < i + 1 and time.time() < deadline:
            time.sleep(0.01)
        settle(0.05)
    js("bench.arm(false)")
    samples = js("return bench.samples()")
    grown = js("return bench.length()") - length
    if grown != PRESSES:
        raise SystemExit(f"{kind} at {size} bytes: {grown} of {PRESSES} key presses reached the text")
    return samples


DISPATCH = """
const [n, done] = arguments;
const view = bench.view();
const out = [];
const step = () => {
  if (out.length >= n) return done(out);
  const t0 = performance.now();
  view.dispatch(view.state.replaceSelection("x"), { userEvent: "input.type" });
  out.push(performance.now() - t0);
  setTimeout(step, 50);
};
step();
"""


def screenshot(name):
    session.screenshot(f"{OUT}/{name}")


def parse_split():
    """Keystroke cost in the editor's setup alone, with the Markdown parse split out."""
    sizes = [("20 KB", 20 * 1024), ("1 MB", 1024 * 1024), ("5 MB", 5 * 1024 * 1024)]
    kinds = [("setupText", "none"), ("setupPlain", "one piece"), ("setupSectioned", "sections")]
    print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    print("Editor setup alone, per keystroke (median ms): key to painted frame; the transaction's new state,")
    print("of which the synchronous parse; the view update; background parse per keystroke and its longest slice.")
    print(f"{'document':>9} {'language':>10} {'frame':>7} {'state':>7} {'parse':>7} {'view':>7} {'bg/key':>7} {'bg max':>7}"
          f"   frame/20KB")
    base = {}
    table = {}
    for label, size in sizes:
        got = {kind: {"frame": [], "state": [], "syncParse": [], "view": [], "bg": 0.0, "bgMax": 0.0, "n": 0}
               for kind, _ in kinds}
        for _ in range(ROUNDS):
            for kind, _ in kinds:
                frames = measure(kind, size)
                s = js("return bench.split()")
                g = got[kind]
                g["frame"] += frames
                for key in ("state", "syncParse", "view"):
                    g[key] += s[key]
                g["bg"] += sum(s["backgroundSlices"])
                g["bgMax"] = max([g["bgMax"]] + s["backgroundSlices"])
                g["n"] += len(frames)
        for kind, name in kinds:
            g = got[kind]
            med = {k: statistics.median(g[k]) for k in ("frame", "state", "syncParse", "view")}
            if size == sizes[0][1]:
                base[kind] = med["frame"]
            table[(label, kind)] = med["frame"]
            print(f"{label:>9} {name:>10} {med['frame']:7.1f} {med['state']:7.1f} {med['syncParse']:7.1f}"
                  f" {med['view']:7.1f} {g['bg'] / g['n']:7.1f} {g['bgMax']:7.1f}   {med['frame'] / base[kind]:9.2f}")
    for label, _ in sizes:
        print(f"{label:>9}: key to frame, sections / one piece {table[(label, 'setupSectioned')] / table[(label, 'setupPlain')]:.2f},"
              f" sections / plain text {table[(label, 'setupSectioned')] / table[(label, 'setupText')]:.2f},"
              f" one piece / plain text {table[(label, 'setupPlain')] / table[(label, 'setupText')]:.2f}")
    print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")


try:
    session.go(PAGE)
    session.resize(1100, 760)

    if os.environ.get("PARSE_ONLY"):
        parse_split()
        sys.exit(0)

    # Functional check: typing and one formatting command in the real web view.
    js("bench.mount('ours', 0)")
    settle()
    press("hola")
    settle()
    typed = js("return bench.text()")
    js("bench.select(0, 4)")
    session.click('button[data-tool="bold"]')
    settle()
    formatted = js("return bench.text()")
    press("\ue014!")  # ArrowRight leaves the selected word, then type after it
    settle()
    after = js("return bench.text()")
    ok = typed == "hola" and formatted == "**hola**" and after == "**hola!**"
    print(f"check: typed {typed!r}, bold {formatted!r}, then typed {after!r}: {'ok' if ok else 'FAILED'}")

    # Restoring a saved view state in the real layout.
    js("bench.restore(20000, { cursor: 5000, scrollTop: 1200 })")
    settle(0.5)
    where = js("return bench.where()")
    restored = where == {"head": 5000, "scrollTop": 1200}
    js("bench.restore(2000, { cursor: 99999, scrollTop: 99999 })")
    settle(0.5)
    far = js("return [bench.where(), bench.length()]")
    far_ok = far[0]["head"] == far[1]
    print(f"restore: {where} ({'ok' if restored else 'FAILED'}); beyond the end: cursor {far[0]['head']} of {far[1]},"
          f" scrolled to {far[0]['scrollTop']} ({'ok' if far_ok else 'FAILED'})")
    ok = ok and restored and far_ok

    # Screenshots in both themes, with the computed font and line height.
    for theme in ("dark", "light"):
        js("bench.showcase(arguments[0])", theme)
        settle(0.5)
        screenshot(f"editor-{theme}.png")
    # Font-size rule (editor, content, scroller line, gutter size and line) wins over the theme.
    for size, expected in ((12, "12px 12px 25px 12px 25px"), (32, "32px 32px 45px 32px 45px")):
        js("bench.showcase('dark', arguments[0])", size)
        settle(0.3)
        got = js("return bench.fontRule()")
        ok = ok and got == expected
        print(f"font-size rule at {size}px: {got} ({'ok' if got == expected else 'FAILED'})")

    if len(sys.argv) > 5 and sys.argv[5] == "check":
        sys.exit(0 if ok else 1)

    # Key press → painted frame. Rounds alternate the editors to spread drift.
    # "bare": CodeMirror's basic setup alone; "bare+md": the same with the
    # Markdown language our editor must carry; "editor": MarkdownEditor alone;
    # "pane": the editor pane with the store round trip of every keystroke.
    print("idle callbacks in this web view:", js("return typeof requestIdleCallback"))
    kinds = [("bare", "bare"), ("bareMd", "bare+md"), ("editor", "editor"), ("ours", "pane")]
    print(f"{'document':>9}" + "".join(f"{label:>10}" for _, label in kinds) + "   pane/bare  pane/bare+md  (median ms)")
    worst = 0.0
    for label, size in SIZES:
        runs = {kind: [] for kind, _ in kinds}
        for _ in range(ROUNDS):
            for kind, _ in kinds:
                runs[kind] += measure(kind, size)
        med = {kind: statistics.median(v) for kind, v in runs.items()}
        ratio = med["ours"] / med["bare"]
        worst = max(worst, ratio)
        print(f"{label:>9}" + "".join(f"{med[k]:10.1f}" for k, _ in kinds)
              + f"   {ratio:9.2f}  {med['ours'] / med['bareMd']:12.2f}")
    print(f"{PRESSES * ROUNDS} presses per editor and size; worst pane/bare ratio {worst:.2f} (target ≤ 1.20)")

    # Where the time goes: one typed character dispatched in the page, the
    # synchronous part of the update (parsing included), without the frame.
    print(f"{'document':>9}" + "".join(f"{label:>10}" for _, label in kinds) + "   (median ms per dispatched character)")
    for label, size in SIZES:
        meds = []
        for kind, _ in kinds:
            js("bench.mount(arguments[0], arguments[1])", kind, size)
            settle(1.0 if size > 100000 else 0.3)
            meds.append(statistics.median(session.js_async(DISPATCH, PRESSES)))
        print(f"{label:>9}" + "".join(f"{m:10.1f}" for m in meds))
    parse_split()
    sys.exit(0 if ok else 1)
finally:
    session.close()
