// Builds update.ts into one module for Node, with the UI's dependencies:
//   (cd ui && npx vite build --config ../bench/render/update.vite.mjs)
//   node /tmp/plumeta-bench-render-update/update.mjs
// SIZES_KB=200,1024 and PRESSES=40 by default; UPDATE_ONLY=1 leaves out
// markdown-it's render between updates, for a profile (node --cpu-prof).
import { nodeBuild } from "./nodeBuild.mjs";

export default nodeBuild("update.ts", process.env.BENCH_OUT ?? "/tmp/plumeta-bench-render-update", "update.mjs");
