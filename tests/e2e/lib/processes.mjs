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
