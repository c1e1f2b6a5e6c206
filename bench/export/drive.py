#!/usr/bin/env python3
"""Drives the export benchmark page in WebKit (MiniBrowser under WebKitWebDriver).

usage: drive.py DRIVER_URL PAGE_URL
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from webdriver import Session  # noqa: E402


def main():
    driver, page = sys.argv[1], sys.argv[2]
    with Session(driver, timeout=900) as session:
        session.go(page)
        bench = session.wait("return window.__bench && window.__bench.done ? window.__bench : null", 900, 0.5)
        if bench.get("error"):
            raise SystemExit("benchmark failed in the page: " + bench["error"])
        result = bench["result"]
        print(f"engine: {result['userAgent']}")
        print("buildStandaloneHtml vs renderHighlightedHtml of the same text, grammars loaded, medians:")
        print(f"{'size':>9} {'render ms':>10} {'export ms':>10} {'ratio':>6} {'page around the body ms':>24}")
        over = []
        for r in result["rows"]:
            ratio = r["exported"] / r["render"] if r["render"] else float("inf")
            if ratio > 1.1:
                over.append(f"{r['bytes'] / 1024:.0f}KB")
            print(f"{r['bytes'] / 1024:>7.0f}KB {r['render']:>10.2f} {r['exported']:>10.2f} {ratio:>5.2f}x {r['assembly']:>24.2f}")
        print("target export <= 1.1x highlighted render:", "met" if not over else "NOT met for " + ", ".join(over))


if __name__ == "__main__":
    main()
