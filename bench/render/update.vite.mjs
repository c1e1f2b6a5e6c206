// Builds update.ts into one module for Node, with the UI's dependencies:
//   (cd ui && npx vite build --config ../bench/render/update.vite.mjs)
//   node /tmp/plumeta-bench-render-update/update.mjs
// SIZES_KB=200,1024 and PRESSES=40 by default; UPDATE_ONLY=1 leaves out
// markdown-it's render between updates, for a profile (node --cpu-prof).
import { fileURLToPath } from "node:url";

const uiModules = fileURLToPath(new URL("../../ui/node_modules/", import.meta.url));

export default {
  logLevel: "warn",
  resolve: {
    alias: [{ find: /^(markdown-it|markdown-it-task-lists)(\/.*)?$/, replacement: `${uiModules}$1$2` }],
  },
  publicDir: false,
  ssr: { noExternal: true },
  build: {
    ssr: fileURLToPath(new URL("update.ts", import.meta.url)),
    outDir: process.env.BENCH_OUT ?? "/tmp/plumeta-bench-render-update",
    emptyOutDir: true,
    target: "node20",
    rollupOptions: { output: { entryFileNames: "update.mjs" } },
  },
};
