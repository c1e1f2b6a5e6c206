#!/usr/bin/env python3
"""Drives the benchmark page in WebKit (MiniBrowser under WebKitWebDriver).

usage: drive.py DRIVER_URL PAGE_URL [SHOT_DIR]
Prints the benchmark table; with SHOT_DIR also saves the sample document in
both themes as sample-dark.png and sample-light.png.
"""
import base64
import json
import sys
import time
import urllib.request

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def call(base, method, path, body=None, timeout=600):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=timeout) as resp:
        return json.loads(resp.read() or b"null").get("value")


def script(base, sid, source):
    return call(base, "POST", f"/session/{sid}/execute/sync", {"script": source, "args": []})


def wait_for(base, sid, source, limit):
    deadline = time.time() + limit
    while time.time() < deadline:
        value = script(base, sid, source)
        if value:
            return value
        time.sleep(0.5)
    raise SystemExit(f"timed out waiting for: {source}")


def table(result):
    print(f"engine: {result['userAgent']}")
    print("static preview update (render + insertion) vs markdown-it render, medians:")
    print(f"{'size':>9} {'fences':>6} {'bare ms':>9} {'update ms':>10} {'ratio':>6} {'+layout ms':>11} {'ratio':>6}")
    for u in result["updates"]:
        print(f"{u['bytes'] / 1024:>7.0f}KB {u['fences']:>6} {u['bare']:>9.2f} {u['staticUpdate']:>10.2f} "
              f"{u['staticUpdate'] / u['bare']:>5.2f}x {u['withLayout']:>11.2f} {u['withLayout'] / u['bare']:>5.2f}x")
    print("time until the highlighted rendering is shown (ms, and as a multiple of the bare render):")
    print(f"{'size':>9} {'first (cold)':>13} {'after edit':>11} {'theme switch':>13}")
    for h, u in zip(result["highlight"], result["updates"]):
        b = u["bare"] or 1.0
        print(f"{h['bytes'] / 1024:>7.0f}KB {h['first']:>8.0f} {h['first'] / b:>4.0f}x "
              f"{h['edit']:>6.0f} {h['edit'] / b:>4.0f}x {h['themeSwitch']:>8.0f} {h['themeSwitch'] / b:>4.0f}x")
    over = [u for u in result["updates"] if u["staticUpdate"] > 2 * u["bare"]]
    print("target static update <= 2x bare render:", "met" if not over else "NOT met for " +
          ", ".join(f"{u['bytes'] / 1024:.0f}KB" for u in over))


def main():
    driver, page = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
        "binary": MINIBROWSER, "args": ["--automation"]}}}}
    session = call(driver, "POST", "/session", caps)
    sid = session["sessionId"]
    try:
        try:
            call(driver, "POST", f"/session/{sid}/window/rect", {"width": 1100, "height": 1500})
        except Exception:
            pass
        call(driver, "POST", f"/session/{sid}/url", {"url": page + "?run"})
        result = wait_for(driver, sid, "return window.__bench && window.__bench.done ? window.__bench : null", 900)
        if result.get("error"):
            raise SystemExit("benchmark failed in the page: " + result["error"])
        table(result["result"])
        if shots:
            for theme in ("dark", "light"):
                call(driver, "POST", f"/session/{sid}/url", {"url": f"{page}?sample={theme}"})
                wait_for(driver, sid, "const f = document.querySelectorAll('[data-plumeta-diagram]');"
                         "return f.length > 0 && document.querySelector('pre.shiki') !== null &&"
                         " Array.from(f).every(x => ['ready','error'].includes(x.dataset.plumetaDiagramState));", 120)
                png = call(driver, "GET", f"/session/{sid}/screenshot")
                with open(f"{shots}/sample-{theme}.png", "wb") as out:
                    out.write(base64.b64decode(png))
                print(f"screenshot: {shots}/sample-{theme}.png")
    finally:
        call(driver, "DELETE", f"/session/{sid}")


if __name__ == "__main__":
    main()
