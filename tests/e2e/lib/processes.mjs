// Finding the processes of a program started under WebKitWebDriver, to end
// them abruptly in fault trials: the program carries a marker in its
// environment, and its web process is its child.

import fs from "node:fs";

function readOr(path, fallback) {
  try {
    return fs.readFileSync(path);
  } catch {
    return fallback;
  }
}

/** Process ids whose environment holds `NAME=value`. */
export function pidsWithEnv(name, value) {
  const wanted = Buffer.from(`${name}=${value}`);
  const found = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const environ = readOr(`/proc/${entry}/environ`, null);
    if (environ === null) continue;
    const parts = [];
    let start = 0;
    for (let i = 0; i <= environ.length; i += 1) {
      if (i === environ.length || environ[i] === 0) {
        parts.push(environ.subarray(start, i));
        start = i + 1;
      }
    }
    if (parts.some((p) => p.equals(wanted))) found.push(Number(entry));
  }
  return found;
}

/** The process's name (as /proc/PID/comm gives it) and parent id, or null. */
export function processInfo(pid) {
  const stat = readOr(`/proc/${pid}/stat`, null);
  if (stat === null) return null;
  const text = stat.toString();
  const open = text.indexOf("(");
  const close = text.lastIndexOf(")");
  const name = text.slice(open + 1, close);
  const fields = text.slice(close + 2).split(" ");
  return { name, ppid: Number(fields[1]), state: fields[0] };
}

/** The running program (name "plumeta") among the processes marked `value`. */
export function programPid(name, value) {
  return pidsWithEnv(name, value).find((pid) => {
    const info = processInfo(pid);
    return info !== null && info.name === "plumeta" && info.state !== "Z";
  });
}

/** The web process child of `parent`. */
export function webProcessPid(parent) {
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const info = processInfo(entry);
    if (info !== null && info.ppid === parent && info.name.startsWith("WebKitWebProces") && info.state !== "Z") {
      return Number(entry);
    }
  }
  return undefined;
}

/** `root` and every process below it, parents before children. */
export function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const info = processInfo(entry);
    if (info === null) continue;
    if (!children.has(info.ppid)) children.set(info.ppid, []);
    children.get(info.ppid).push(Number(entry));
  }
  const all = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    all.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return all;
}

/** User plus system clock ticks spent so far by `pids` (gone ones count 0). */
export function cpuTicks(pids) {
  let sum = 0;
  for (const pid of pids) {
    const stat = readOr(`/proc/${pid}/stat`, null);
    if (stat === null) continue;
    const text = stat.toString();
    const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
    sum += Number(fields[11]) + Number(fields[12]);
  }
  return sum;
}
