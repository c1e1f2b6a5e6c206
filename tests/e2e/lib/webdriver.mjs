// A small W3C WebDriver client for WebKitWebDriver: enough to start a
// program, run scripts in its page, find and click elements and take
// screenshots. Used by the end-to-end tests and by benchmarks that drive
// WebKitGTK.

import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

/** A TCP port nobody listens on right now. */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Polls `probe` until it returns a truthy value; throws after `timeoutMs`. */
export async function waitFor(probe, { timeoutMs = 10000, intervalMs = 100, what = "condition" } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${String(last)})`);
    await sleep(intervalMs);
  }
}

const running = new Set();
function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}
process.on("exit", () => {
  for (const child of running) killGroup(child, "SIGKILL");
});

/**
 * Starts WebKitWebDriver on a free port. `cwd` is the directory the driver,
 * and so every program it starts, runs in.
 */
export async function startDriver({ cwd = process.cwd(), binary = "WebKitWebDriver" } = {}) {
  const port = await freePort();
  // Its own process group, so that stopping it also stops the programs it started.
  const child = spawn(binary, [`--port=${port}`], { cwd, stdio: ["ignore", "ignore", "pipe"], detached: true });
  running.add(child);
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const url = `http://127.0.0.1:${port}`;
  await waitFor(
    async () => {
      if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${stderr}`);
      const res = await fetch(`${url}/status`);
      return res.ok && (await res.json()).value?.ready;
    },
    { what: "WebKitWebDriver", timeoutMs: 15000 },
  );
  return {
    url,
    async stop() {
      if (child.exitCode === null) {
        killGroup(child, "SIGTERM");
        await Promise.race([exited, sleep(3000)]);
      }
      killGroup(child, "SIGKILL");
      child.stderr.destroy();
      running.delete(child);
    },
  };
}

export class WebDriverError extends Error {
  constructor(method, path, status, value) {
    super(`${method} ${path} → ${status}: ${value?.error ?? ""} ${value?.message ?? JSON.stringify(value)}`);
    this.value = value;
  }
}

async function call(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const data = await res.json().catch(() => ({}));
  if (!res.ok) throw new WebDriverError(method, path, res.status, data.value);
  return data.value;
}

export class Session {
  constructor(driverUrl, id) {
    this.driverUrl = driverUrl;
    this.id = id;
    this.base = `${driverUrl}/session/${id}`;
  }

  /** Starts `binary` with `args` (exactly those) under the driver. */
  static async create(driverUrl, { binary, args = [], timeouts = { script: 30000 } } = {}) {
    const value = await call(driverUrl, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
    });
    const session = new Session(driverUrl, value.sessionId);
    await call(session.base, "POST", "/timeouts", timeouts);
    return session;
  }

  request(method, path, body) {
    return call(this.base, method, path, body);
  }

  title() {
    return this.request("GET", "/title");
  }

  url() {
    return this.request("GET", "/url");
  }

  navigate(url) {
    return this.request("POST", "/url", { url });
  }

  /** Runs a function body in the page; `arguments` holds `args`. */
  execute(script, args = []) {
    return this.request("POST", "/execute/sync", { script, args });
  }

  /** Like execute; the script calls its last argument with the result. */
  executeAsync(script, args = []) {
    return this.request("POST", "/execute/async", { script, args });
  }

  async find(css) {
    const value = await this.request("POST", "/element", { using: "css selector", value: css });
    return value[ELEMENT];
  }

  click(elementId) {
    return this.request("POST", `/element/${elementId}/click`, {});
  }

  /** Holds `keys` (e.g. "\uE009" for Control) while clicking the element. */
  async clickWithKeys(elementId, keys) {
    const down = [...keys].map((value) => ({ type: "keyDown", value }));
    const up = [...keys].map((value) => ({ type: "keyUp", value }));
    const origin = { [ELEMENT]: elementId };
    await this.request("POST", "/actions", {
      actions: [
        { type: "key", id: "keyboard", actions: [...down, { type: "pause" }, { type: "pause" }, ...up] },
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pointerMove", origin, x: 0, y: 0 },
            { type: "pointerDown", button: 0 },
            { type: "pointerUp", button: 0 },
          ],
        },
      ],
    });
    await this.request("DELETE", "/actions");
  }

  /** PNG bytes of the page. */
  async screenshot() {
    return Buffer.from(await this.request("GET", "/screenshot"), "base64");
  }

  async close() {
    await this.request("DELETE", "").catch(() => {});
  }
}
