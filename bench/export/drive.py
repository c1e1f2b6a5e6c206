#!/usr/bin/env python3
"""Drives the export benchmark page in WebKit (MiniBrowser under WebKitWebDriver).

usage: drive.py DRIVER_URL PAGE_URL
"""
import sys
import time
import json
import urllib.request

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def call(base, method, path, body=None, timeout=900):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=timeout) as resp:
        return json.loads(resp.read() or b"null").get("value")


def main():
    driver, page = sys.argv[1], sys.argv[2]
    caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
        "binary": MINIBROWSER, "args": ["--automation"]}}}}
    sid = call(driver, "POST", "/session", caps)["sessionId"]
    try:
        call(driver, "POST", f"/session/{sid}/url", {"url": page})
        deadline = time.time() + 900
        while True:
            bench = call(driver, "POST", f"/session/{sid}/execute/sync",
                         {"script": "return window.__bench && window.__bench.done ? window.__bench : null", "args": []})
            if bench:
                break
            if time.time() > deadline:
                raise SystemExit("timed out waiting for the benchmark")
            time.sleep(0.5)
        if bench.get("error"):
            raise SystemExit("benchmark failed in the page: " + bench["error"])
        result = bench["result"]
        print(f"engine: {result['userAgent']}")
        print("buildStandaloneHtml vs renderHighlightedHtml of the same text, grammars loaded, medians:")
        print(f"{'size':>9} {'render ms':>10} {'export ms':>10} {'ratio':>6}")
        over = []
        for r in result["rows"]:
            ratio = r["exported"] / r["render"] if r["render"] else float("inf")
            if ratio > 1.1:
                over.append(f"{r['bytes'] / 1024:.0f}KB")
            print(f"{r['bytes'] / 1024:>7.0f}KB {r['render']:>10.2f} {r['exported']:>10.2f} {ratio:>5.2f}x")
        print("target export <= 1.1x highlighted render:", "met" if not over else "NOT met for " + ", ".join(over))
    finally:
        call(driver, "DELETE", f"/session/{sid}")


if __name__ == "__main__":
    main()
