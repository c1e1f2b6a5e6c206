// Test helper: serves the engine's WebAssembly (and any other asset URL the
// build would emit) from the working tree in place of the page's fetch.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { vi } from "vitest";

export function serveAssetsFromDisk() {
  const fetchMock = vi.fn(async (url: string | URL | Request) => {
    const path = String(url instanceof Request ? url.url : url);
    return new Response(readFileSync(resolve(process.cwd(), `.${path.replace(/^\/@fs/, "")}`)));
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}
