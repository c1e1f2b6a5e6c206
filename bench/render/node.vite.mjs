// Builds node.ts into one module for Node, with the UI's dependencies.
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
    ssr: fileURLToPath(new URL("node.ts", import.meta.url)),
    outDir: process.env.BENCH_OUT ?? "/tmp/plumeta-bench-render-node",
    emptyOutDir: true,
    target: "node20",
    rollupOptions: { output: { entryFileNames: "node.mjs" } },
  },
};
