// Builds the benchmark page with the UI's own dependencies and build target.
import { benchPageConfig } from "../lib/page.vite.mjs";

export default benchPageConfig(import.meta.url, "export");
