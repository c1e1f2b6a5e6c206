// Builds node.ts into one module for Node, with the UI's dependencies.
import { nodeBuild } from "./nodeBuild.mjs";

export default nodeBuild("node.ts", process.env.BENCH_OUT ?? "/tmp/plumeta-bench-render-node", "node.mjs");
