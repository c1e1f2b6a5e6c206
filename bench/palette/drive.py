#!/usr/bin/env python3
"""Drives the palette benchmark page in MiniBrowser through WebKitWebDriver.

Measures key press → painted frame while typing a query into the command
palette over 10,000 and 50,000 workspace files, against the same key presses
in a plain text field measured in the same run.
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from webdriver import Session  # noqa: E402

DRIVER, PAGE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
ROUNDS = int(sys.argv[4]) if len(sys.argv) > 4 else 3
COUNTS = [10_000, 50_000]
QUERY = "nota-1"
BACKSPACE = "\ue003"


session = Session(DRIVER, timeout=300)
js, press = session.js, session.press


def measure(kind, count):
    """Types the query one key at a time, then erases it; one sample per key."""
    js("bench.mount(arguments[0], arguments[1])", kind, count)
    time.sleep(0.5)
    js("bench.arm(true)")
    keys = list(QUERY) + [BACKSPACE] * len(QUERY)
    typed_ok = True
    for i, key in enumerate(keys):
        press(key)
        deadline = time.time() + 20
        while js("return bench.count()") < i + 1 and time.time() < deadline:
            time.sleep(0.01)
        if i == len(QUERY) - 1:
            typed_ok = js("return bench.focused()") == QUERY
        time.sleep(0.05)
    js("bench.arm(false)")
    samples = js("return bench.samples()")
    listed = js("return bench.listSamples()")
    if not typed_ok or len(samples) != len(keys) or len(listed) != len(keys):
        raise SystemExit(f"{kind} over {count}: the query did not reach the field ({len(samples)} samples)")
    return samples, listed, js("return bench.rows()")


def screenshot(name):
    session.screenshot(f"{OUT}/{name}")


try:
    session.go(PAGE)
    session.resize(1100, 760)
    time.sleep(0.5)
    # Both dialogs in both themes, for a look.
    for theme in ("dark", "light"):
        js("bench.showcase('palette', arguments[0])", theme)
        time.sleep(0.3)
        for key in "nota-1":
            press(key)
        press("\ue015")  # ArrowDown
        time.sleep(0.5)
        screenshot(f"palette-{theme}.png")
        js("bench.showcase('preferences', arguments[0])", theme)
        time.sleep(0.8)
        screenshot(f"preferences-{theme}.png")
    if ROUNDS == 0:
        sys.exit(0)
    print(f"{'files':>7} {'field':>8} {'palette':>8} {'p90 pal':>8}  palette/field  {'list':>8} {'list/field':>10}  rows on page")
    print("  (median ms, key press → painted frame; list: → the first frame whose list is drawn for what is typed)")
    worst = 0.0
    for count in COUNTS:
        runs = {"field": [], "palette": []}
        lists = []
        rows = 0
        for _ in range(ROUNDS):
            for kind in ("field", "palette"):
                samples, listed, shown = measure(kind, count)
                runs[kind] += samples
                if kind == "palette":
                    lists += listed
                    rows = max(rows, shown)
        field = statistics.median(runs["field"])
        palette = statistics.median(runs["palette"])
        p90 = statistics.quantiles(runs["palette"], n=10)[-1]
        ratio = palette / field
        worst = max(worst, ratio)
        listed = statistics.median(lists)
        print(f"{count:>7} {field:8.1f} {palette:8.1f} {p90:8.1f}  {ratio:13.2f}  {listed:8.1f} {listed / field:10.2f}  {rows:12d}")
    print(f"{ROUNDS * 2 * len(QUERY)} presses per kind and size; worst palette/field ratio {worst:.2f}; load average {open('/proc/loadavg').read().split()[:3]}")
finally:
    session.close()
