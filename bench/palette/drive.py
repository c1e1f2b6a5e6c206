#!/usr/bin/env python3
"""Drives the palette benchmark page in MiniBrowser through WebKitWebDriver.

Measures key press → painted frame while typing a query into the command
palette over 10,000 and 50,000 workspace files, against the same key presses
in a plain text field measured in the same run.
"""
import base64
import json
import statistics
import sys
import time
import urllib.request

DRIVER, PAGE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
ROUNDS = int(sys.argv[4]) if len(sys.argv) > 4 else 3
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
COUNTS = [10_000, 50_000]
QUERY = "nota-1"
BACKSPACE = "\ue003"


def call(method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(DRIVER + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=300) as resp:
        return json.loads(resp.read() or b"{}").get("value")


def new_session():
    caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
        "binary": MINIBROWSER, "args": ["--automation"]}}}}
    for _ in range(50):
        try:
            return call("POST", "/session", caps)["sessionId"]
        except Exception:  # driver still starting
            time.sleep(0.2)
    raise SystemExit("no WebDriver session")


sid = new_session()
S = f"/session/{sid}"


def js(script, *args):
    return call("POST", S + "/execute/sync", {"script": script, "args": list(args)})


def press(ch):
    actions = [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
    call("POST", S + "/actions", {"actions": [{"type": "key", "id": "kb", "actions": actions}]})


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
    if not typed_ok or len(samples) != len(keys):
        raise SystemExit(f"{kind} over {count}: the query did not reach the field ({len(samples)} samples)")
    return samples, js("return bench.rows()")


def screenshot(name):
    png = base64.b64decode(call("GET", S + "/screenshot"))
    with open(f"{OUT}/{name}", "wb") as f:
        f.write(png)


try:
    call("POST", S + "/url", {"url": PAGE})
    call("POST", S + "/window/rect", {"width": 1100, "height": 760})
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
    print(f"{'files':>7} {'field':>8} {'palette':>8} {'p90 pal':>8}  palette/field  rows on page  (median ms, key press → painted frame)")
    worst = 0.0
    for count in COUNTS:
        runs = {"field": [], "palette": []}
        rows = 0
        for _ in range(ROUNDS):
            for kind in ("field", "palette"):
                samples, shown = measure(kind, count)
                runs[kind] += samples
                if kind == "palette":
                    rows = max(rows, shown)
        field = statistics.median(runs["field"])
        palette = statistics.median(runs["palette"])
        p90 = statistics.quantiles(runs["palette"], n=10)[-1]
        ratio = palette / field
        worst = max(worst, ratio)
        print(f"{count:>7} {field:8.1f} {palette:8.1f} {p90:8.1f}  {ratio:13.2f}  {rows:12d}")
    print(f"{ROUNDS * 2 * len(QUERY)} presses per kind and size; worst palette/field ratio {worst:.2f}")
finally:
    try:
        call("DELETE", S)
    except Exception:
        pass
