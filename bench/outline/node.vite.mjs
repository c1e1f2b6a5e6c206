// Builds node.ts into one module for Node, with the UI's dependencies.
import { nodeBuild } from "../render/nodeBuild.mjs";

export default nodeBuild("../outline/node.ts", process.env.BENCH_OUT ?? "/tmp/plumeta-bench-outline-node", "node.mjs");
