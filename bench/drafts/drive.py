#!/usr/bin/env python3
"""Drives the drafts benchmark (see run.sh).

usage: drive.py PROGRAM ON_DRIVER ON_STATE OFF_DRIVER OFF_STATE
"""
import os
import shutil
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from webdriver import Session  # noqa: E402

PROGRAM = sys.argv[1]
SIDES = {"on": (sys.argv[2], sys.argv[3]), "off": (sys.argv[4], sys.argv[5])}
PRESSES = int(os.environ.get("PRESSES", "20"))
ROUNDS = int(os.environ.get("ROUNDS", "3"))
RESTORED = 20
DRAFTS = os.path.join("dev.plumeta.studio", "drafts")

PASTE = """
const data = new DataTransfer();
data.setData("text/plain", arguments[0]);
const content = document.querySelector(".cm-content");
content.focus();
content.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
"""

# A key press starts the clock; the first frame after it, once painted, stops it.
PROBE = """
window.__bench = { armed: false, samples: [] };
window.addEventListener("keydown", () => {
  if (!window.__bench.armed) return;
  const t0 = performance.now();
  requestAnimationFrame(() => setTimeout(() => window.__bench.samples.push(performance.now() - t0), 0));
}, true);
"""


def markdown(size):
    """Ordinary prose, lists and code, repeated to `size` characters."""
    block = ("## Sección {n}\n\nTexto con *énfasis*, **negrita** y un [enlace](https://example.com/{n}).\n\n"
             "- uno\n- dos\n  - dos punto uno\n\n```python\ndef f{n}(x):\n    return x * {n}\n```\n\n")
    parts, total, n = [], 0, 0
    while total < size:
        part = block.format(n=n)
        parts.append(part)
        total += len(part)
        n += 1
    return "".join(parts)[:size]


def start(side):
    driver, _ = SIDES[side]
    session = Session(driver, binary=PROGRAM, args=[], timeout=300)
    session.wait("return document.readyState === 'complete' && !!document.querySelector('.tab-row__new')", 60, 0.05)
    return session


def drafts_ready(session):
    session.wait("return document.documentElement.dataset.drafts === 'ready'", 60, 0.05)


def draft_files(state):
    root = os.path.join(state, DRAFTS)
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.join(folder, n) for n in names if n.endswith(".draft")]
    return found


def empty_state(side):
    state = SIDES[side][1]
    shutil.rmtree(state, ignore_errors=True)
    os.makedirs(state)


def new_document(session, text, mode=None):
    before = session.js("return document.querySelectorAll('.cm-content').length")
    session.click(".tab-row__new")
    session.wait("return !!document.querySelector('.cm-content')", 20, 0.05)
    if mode:
        session.click(f'.view-mode-switch__button[data-mode="{mode}"]')
        session.wait(f"return document.querySelector('.document-view').dataset.mode === '{mode}'", 20, 0.05)
    session.js(PASTE, text)
    session.wait("return document.querySelector('.cm-content') && "
                 "document.querySelector('.cm-editor').textContent.length > 0", 30, 0.1)
    return before


def progress(text):
    if os.environ.get("VERBOSE"):
        print(f"  {time.strftime('%H:%M:%S')} {text}", flush=True)


def typing(side, text):
    empty_state(side)
    progress(f"typing, drafts {side}: starting")
    session = start(side)
    try:
        progress("started")
        if side == "on":
            drafts_ready(session)
        # The editor alone: the preview of a 1 MB text would drown what the drafts cost.
        new_document(session, text, "editor")
        if side == "on":
            # The first draft of the pasted text is on disk before typing starts.
            deadline = time.time() + 30
            while not draft_files(SIDES[side][1]) and time.time() < deadline:
                time.sleep(0.1)
            if not draft_files(SIDES[side][1]):
                raise SystemExit("drafts on: no draft was written")
        elif draft_files(SIDES[side][1]):
            raise SystemExit("drafts off: a draft was written")
        progress("pasted")
        time.sleep(1.0)
        session.js(PROBE)
        session.js("window.__bench.armed = true")
        for i in range(PRESSES):
            session.press("x")
            deadline = time.time() + 20
            while session.js("return window.__bench.samples.length") < i + 1 and time.time() < deadline:
                time.sleep(0.01)
            time.sleep(0.05)
        session.js("window.__bench.armed = false")
        samples = session.js("return window.__bench.samples")
        if len(samples) != PRESSES:
            raise SystemExit(f"drafts {side}: {len(samples)} of {PRESSES} key presses were measured")
        return samples
    finally:
        session.close()


def prepare_restored(template):
    """Leaves RESTORED documents' drafts in `template`, as a crash would."""
    empty_state("on")
    session = start("on")
    try:
        drafts_ready(session)
        for n in range(RESTORED):
            new_document(session, markdown(4096).replace("Sección", f"Documento {n}", 1))
        deadline = time.time() + 30
        while len(draft_files(SIDES["on"][1])) < RESTORED and time.time() < deadline:
            time.sleep(0.1)
        time.sleep(1.0)
    finally:
        session.close()
    if len(draft_files(SIDES["on"][1])) < RESTORED:
        raise SystemExit(f"only {len(draft_files(SIDES['on'][1]))} drafts were written")
    shutil.rmtree(template, ignore_errors=True)
    shutil.copytree(SIDES["on"][1], template)


def startup(template):
    """Seconds from asking for the program until its drafts session is ready, and how many it restored."""
    empty_state("on")
    if template:
        shutil.rmtree(SIDES["on"][1])
        shutil.copytree(template, SIDES["on"][1])
    t0 = time.perf_counter()
    session = start("on")
    try:
        drafts_ready(session)
        elapsed = time.perf_counter() - t0
        restored = int(session.js("return document.documentElement.dataset.draftsRestored"))
        tabs = session.js("return document.querySelectorAll('.tab').length")
        return elapsed, restored, tabs
    finally:
        session.close()


def main():
    print(f"load average at start: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    text = markdown(1024 * 1024)
    runs = {"off": [], "on": []}
    for _ in range(ROUNDS):
        for side in ("off", "on"):
            runs[side] += typing(side, text)
    off, on = statistics.median(runs["off"]), statistics.median(runs["on"])
    print(f"typing into a 1 MB unsaved document, key press -> painted frame, median ms "
          f"({PRESSES * ROUNDS} presses per side, {ROUNDS} starts each)")
    print(f"{'drafts off':>11} {'drafts on':>10} {'on/off':>7}")
    print(f"{off:11.1f} {on:10.1f} {on / off:6.2f}x   (target <= 1.05x)")
    print(f"p90: off {statistics.quantiles(runs['off'], n=10)[-1]:.1f}, on {statistics.quantiles(runs['on'], n=10)[-1]:.1f}")

    if os.environ.get("STARTUP") == "0":
        return
    template = os.path.join(os.path.dirname(SIDES["on"][1]), "restored-template")
    prepare_restored(template)
    times = {"none": [], "restored": []}
    for _ in range(ROUNDS):
        for kind in ("none", "restored"):
            elapsed, restored, tabs = startup(template if kind == "restored" else None)
            expected = RESTORED if kind == "restored" else 0
            if restored != expected:
                raise SystemExit(f"start-up with {kind}: {restored} documents restored, {expected} expected")
            times[kind].append(elapsed)
    none, restored = statistics.median(times["none"]), statistics.median(times["restored"])
    print(f"start-up until the drafts session is ready, median s ({ROUNDS} starts each, program launch included)")
    print(f"{'no drafts':>10} {f'{RESTORED} restored':>12} {'ratio':>7}")
    print(f"{none:10.2f} {restored:12.2f} {restored / none:6.2f}x")
    print(f"load average at end: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")


if __name__ == "__main__":
    main()
