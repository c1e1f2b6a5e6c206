// Builds the benchmark page with the UI's own dependencies and build target.
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const uiModules = fileURLToPath(new URL("../../ui/node_modules/", import.meta.url));

export default {
  root: `${here}page`,
  base: "./",
  logLevel: "warn",
  resolve: {
    alias: [
      {
        find: /^(react|react-dom|markdown-it)(\/.*)?$/,
        replacement: `${uiModules}$1$2`,
      },
    ],
  },
  build: {
    outDir: process.env.BENCH_OUT ?? "/tmp/plumeta-bench-export",
    emptyOutDir: true,
    target: "es2022",
    chunkSizeWarningLimit: 8192,
  },
};
