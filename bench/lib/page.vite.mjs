// Vite settings for a benchmark page in <bench>/page, built with the UI's own
// dependencies and build target into BENCH_OUT.
import { fileURLToPath } from "node:url";

const uiModules = fileURLToPath(new URL("../../ui/node_modules/", import.meta.url));

export function benchPageConfig(configUrl, name) {
  return {
    root: fileURLToPath(new URL("page", configUrl)),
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
      outDir: process.env.BENCH_OUT ?? `/tmp/plumeta-bench-${name}`,
      emptyOutDir: true,
      target: "es2022",
      chunkSizeWarningLimit: 8192,
    },
  };
}
