#!/usr/bin/env python3
"""Drives the benchmark page in WebKit (MiniBrowser under WebKitWebDriver).

usage: drive.py DRIVER_URL PAGE_URL [SHOT_DIR]
Prints the benchmark table; with SHOT_DIR also saves the sample document in
both themes as sample-dark.png and sample-light.png.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from webdriver import Session  # noqa: E402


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
    if result["parsers"]:
        print(result["parsers"])
    m = result.get("math")
    if m:
        print("500 formulas in the preview (update + layout, medians, ms), and as a multiple of the same text without math:")
        print(f"  first update {m['first']:.1f} vs {m['firstPlain']:.1f} ({m['first'] / m['firstPlain']:.2f}x), "
              f"{m['typesetFirst']} formulas typeset in it; "
              f"an edit {m['edit']:.1f} vs {m['editPlain']:.1f} ({m['edit'] / m['editPlain']:.2f}x)")
    if not result["updates"]:
        return
    over = [u for u in result["updates"] if u["staticUpdate"] > 2 * u["bare"]]
    print("target static update <= 2x bare render:", "met" if not over else "NOT met for " +
          ", ".join(f"{u['bytes'] / 1024:.0f}KB" for u in over))


def main():
    driver, page = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    with Session(driver) as session:
        try:
            session.resize(1100, 1500)
        except Exception:
            pass
        mode = "&parsers" if os.environ.get("PARSERS_ONLY") else "&math" if os.environ.get("MATH_ONLY") else ""
        session.go(page + "?run" + mode)
        result = session.wait("return window.__bench && window.__bench.done ? window.__bench : null", 900, 0.5)
        if result.get("error"):
            raise SystemExit("benchmark failed in the page: " + result["error"])
        table(result["result"])
        if shots:
            for theme in ("dark", "light"):
                session.go(f"{page}?sample={theme}")
                session.wait("const f = document.querySelectorAll('[data-plumeta-diagram]');"
                             "return f.length > 0 && document.querySelector('pre.shiki') !== null &&"
                             " Array.from(f).every(x => ['ready','error'].includes(x.dataset.plumetaDiagramState));",
                             120, 0.5)
                session.screenshot(f"{shots}/sample-{theme}.png")
                print(f"screenshot: {shots}/sample-{theme}.png")


if __name__ == "__main__":
    main()
