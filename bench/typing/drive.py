#!/usr/bin/env python3
"""Drives the typing benchmark page in MiniBrowser through WebKitWebDriver.

Key press -> painted frame in the application's document view with the live
preview beside the editor (mode "split") against the editor alone (mode
"editor"), at 20 KB, 200 KB and 1 MB; then the preview's static update for
one typed character against markdown-it's own render of the same text.
"""
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from webdriver import Session  # noqa: E402

DRIVER, PAGE = sys.argv[1], sys.argv[2]
PRESSES = int(sys.argv[3]) if len(sys.argv) > 3 else 15
ROUNDS = int(os.environ.get("ROUNDS", "3"))
STATIC_ONLY = os.environ.get("STATIC_ONLY") == "1"
SIZES = [(f"{kb} KB" if kb < 1024 else f"{kb // 1024} MB", kb * 1024)
         for kb in map(int, os.environ.get("SIZES_KB", "20,200,1024").split(","))]


session = Session(DRIVER, timeout=600)
js, press = session.js, session.press


def wait(probe, limit=120):
    session.wait(probe, limit)


def measure(kind, size):
    js("bench.mount(arguments[0], arguments[1])", kind, size)
    wait("return bench.settled()")
    length = js("return bench.place()")
    time.sleep(0.3)
    js("bench.arm(true)")
    for i in range(PRESSES):
        press("x")
        deadline = time.time() + 20
        while js("return bench.count()") < i + 1 and time.time() < deadline:
            time.sleep(0.01)
        time.sleep(0.05)
    js("bench.arm(false)")
    samples = js("return bench.samples()")
    if js("return bench.length()") - length != PRESSES:
        raise SystemExit(f"{kind} at {size} bytes: not every key press reached the text")
    matches = js("return bench.previewMatches()")
    if kind == "split" and matches is not True:
        raise SystemExit(f"split at {size} bytes: the preview differs from a full render after typing: {matches}")
    return samples


try:
    session.go(PAGE)
    # markdown-it's probe at 1 MB runs longer than WebDriver's default 30 s
    # script limit on a loaded machine.
    session.call("POST", "/timeouts", {"script": 600_000})
    session.resize(1280, 900)
    wait("return typeof window.bench === 'object'")
    # STATIC_ONLY=1: only the static update and its parts, for a quick look.
    if not STATIC_ONLY:
        print(f"key press -> painted frame, median ms ({PRESSES * ROUNDS} presses per layout and size)")
        print(f"{'document':>9} {'editor':>9} {'split':>9} {'split/editor':>13}")
        worst = 0.0
        for label, size in SIZES:
            runs = {"editor": [], "split": []}
            for _ in range(ROUNDS):
                for kind in ("editor", "split"):
                    runs[kind] += measure(kind, size)
            editor, split = statistics.median(runs["editor"]), statistics.median(runs["split"])
            worst = max(worst, split / editor)
            print(f"{label:>9} {editor:9.1f} {split:9.1f} {split / editor:12.2f}x")
        print(f"worst split/editor ratio {worst:.2f} (target <= 1.30); the preview matched a full render after every burst")

    print("static preview update for one typed character vs markdown-it's own render, median ms")
    print(f"{'document':>9} {'markdown-it':>12} {'update':>9} {'update/markdown-it':>19}")
    for label, size in SIZES:
        r = js("return bench.staticUpdate(arguments[0], arguments[1])", size, 20 if size < 500_000 else 8)
        print(f"{label:>9} {r['bare']:12.2f} {r['update']:9.2f} {r['update'] / r['bare']:18.3f}x")

    print("the same update, mean ms over the run: the renderer alone, and the whole preview once highlighted")
    print(f"{'document':>9} {'renderer':>9} {'settled':>9}")
    for label, size in SIZES:
        n = 40 if size < 500_000 else 20
        alone = js("return bench.rendererUpdate(arguments[0], arguments[1])", size, n)
        settled = js("return bench.settledUpdate(arguments[0], arguments[1])", size, n)
        print(f"{label:>9} {alone:9.2f} {settled:9.2f}")

    if not STATIC_ONLY:
        # Where markdown-it's time goes in this engine against Node (NODE_PROBE:
        # the same measurement made by probe.mjs in Node).
        node = json.loads(os.environ.get("NODE_PROBE", "{}"))
        print("markdown-it alone, median ms: WebKit (Node)")
        print(f"{'document':>9} {'render':>17} {'no linkify':>17} {'parse only':>17}")
        for label, size in SIZES:
            r = js("return bench.probe(arguments[0], arguments[1])", size, 15 if size < 500_000 else 5)
            n = node.get(str(size), {})
            cell = lambda k: f"{r[k]:8.1f} ({n.get(k, float('nan')):6.1f})"
            print(f"{label:>9} {cell('render'):>17} {cell('noLinkify'):>17} {cell('parse'):>17}")
finally:
    session.close()
