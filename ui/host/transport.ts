// The one channel between the page and the native host: a message
// {cmd, args} posted to the web view's "plumeta" handler, answered with the
// JSON text of the result or rejected with the JSON text of the host's
// failure message (so that every character of it arrives, a NUL included).

export interface HostMessage {
  cmd: string;
  args: Record<string, unknown>;
}

/** Sends one request; resolves with the result's JSON text. */
export type Transport = (message: HostMessage) => Promise<string>;

interface MessageHandler {
  postMessage(message: HostMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  }
}

/** The host's failure message from a rejection of the web view's handler. */
export function hostFailure(reason: unknown): unknown {
  const raw = typeof reason === "string" ? reason : reason instanceof Error ? reason.message : undefined;
  if (raw === undefined || !raw.startsWith('"')) return reason;
  try {
    const text: unknown = JSON.parse(raw);
    return typeof text === "string" ? text : reason;
  } catch {
    return reason;
  }
}

/** Nesting the host reads; the web view drops far deeper messages unanswered. */
export const MAX_REQUEST_DEPTH = 512;

function nestedDeeperThan(value: unknown, limit: number): boolean {
  const pending: Array<[unknown, number]> = [[value, 1]];
  while (pending.length > 0) {
    const [item, depth] = pending.pop()!;
    if (item === null || typeof item !== "object") continue;
    if (depth > limit) return true;
    for (const child of Object.values(item)) pending.push([child, depth + 1]);
  }
  return false;
}

const webViewHandler = (): MessageHandler | undefined =>
  typeof window === "undefined" ? undefined : window.webkit?.messageHandlers?.plumeta;

const webViewTransport: Transport = async (message) => {
  const handler = webViewHandler();
  if (!handler) throw "host bridge unavailable";
  if (nestedDeeperThan(message, MAX_REQUEST_DEPTH)) {
    throw `solicitud no válida: tiene más de ${MAX_REQUEST_DEPTH} niveles de anidamiento`;
  }
  let reply: unknown;
  try {
    reply = await handler.postMessage(message);
  } catch (reason) {
    throw hostFailure(reason);
  }
  return typeof reply === "string" ? reply : JSON.stringify(reply ?? null);
};

let current: Transport = webViewTransport;

/**
 * Whether requests reach a native host: false for the UI alone in a browser
 * or under test with the web view's transport in place.
 */
export function hasHost(): boolean {
  return current !== webViewTransport || webViewHandler() !== undefined;
}

/** Replaces the transport (tests); `null` restores the web view's. */
export function setTransport(transport: Transport | null): void {
  current = transport ?? webViewTransport;
}

export function getTransport(): Transport {
  return current;
}
