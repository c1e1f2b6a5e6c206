// Vite settings that build one benchmark script of this folder into a single
// module for Node, with the UI's own copies of markdown-it and its plug-in.
import { fileURLToPath } from "node:url";

const uiModules = fileURLToPath(new URL("../../ui/node_modules/", import.meta.url));

/** Builds `entry` (a file of this folder) into `outDir`/`output`. */
export function nodeBuild(entry, outDir, output) {
  return {
    logLevel: "warn",
    resolve: {
      alias: [{ find: /^(markdown-it|markdown-it-task-lists)(\/.*)?$/, replacement: `${uiModules}$1$2` }],
    },
    publicDir: false,
    ssr: { noExternal: true },
    build: {
      ssr: fileURLToPath(new URL(entry, import.meta.url)),
      outDir,
      emptyOutDir: true,
      target: "node20",
      rollupOptions: { output: { entryFileNames: output } },
    },
  };
}
