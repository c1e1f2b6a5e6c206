// Key press → painted frame in the real program, measured in the page: from
// the key's keydown to the first task after the next animation frame. Shared
// by the benchmarks that type beside the preview.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Listens to every key press in the page; samples are kept only while armed. */
export function installKeyProbe(session) {
  return session.execute(`
    window.__bench = { samples: [], armed: false };
    window.addEventListener("keydown", () => {
      if (!window.__bench.armed) return;
      const t0 = performance.now();
      requestAnimationFrame(() =>
        setTimeout(() => {
          window.__bench.samples.push(performance.now() - t0);
          window.__bench.onSample?.();
        }, 0),
      );
    }, true);`);
}

/** Types `presses` times the letter x where the focus is; the milliseconds of each key to its frame. */
export async function keyFrames(session, presses) {
  await session.execute(`window.__bench.samples.length = 0; window.__bench.armed = true;`);
  for (let i = 0; i < presses; i++) {
    await session.request("POST", "/actions", {
      actions: [{ type: "key", id: "kb", actions: [{ type: "keyDown", value: "x" }, { type: "keyUp", value: "x" }] }],
    });
    // One call that returns once the frame is painted: polling from here
    // would run scripts in the page while it works on the key press.
    await session.executeAsync(
      `const [count, done] = arguments;
       const check = () => (window.__bench.samples.length >= count ? done(true) : (window.__bench.onSample = check));
       check();`,
      [i + 1],
    );
    await sleep(60);
  }
  return session.execute(`window.__bench.armed = false; return window.__bench.samples.slice();`);
}

export const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

/** The mean of `values` without the lowest and highest tenth. */
export const trimmedMean = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const cut = Math.floor(s.length / 10);
  const kept = s.slice(cut, s.length - cut);
  return kept.reduce((sum, v) => sum + v, 0) / kept.length;
};
