// The one channel between the page and the native host: a message
// {cmd, args} posted to the web view's "plumeta" handler, answered with the
// JSON text of the result or rejected with the host's failure message.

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

const webViewTransport: Transport = async (message) => {
  const handler = typeof window === "undefined" ? undefined : window.webkit?.messageHandlers?.plumeta;
  if (!handler) throw "host bridge unavailable";
  const reply = await handler.postMessage(message);
  return typeof reply === "string" ? reply : JSON.stringify(reply ?? null);
};

let current: Transport = webViewTransport;

/** Replaces the transport (tests); `null` restores the web view's. */
export function setTransport(transport: Transport | null): void {
  current = transport ?? webViewTransport;
}

export function getTransport(): Transport {
  return current;
}
