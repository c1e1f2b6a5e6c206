// First: CodeMirror reads requestIdleCallback when it loads.
import "./editor/installIdleCallback";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./shell/App";
import "./settings/app.css";
import { initTheme } from "./settings/theme";
import { warmUpAfterLoad } from "./launch/warmUp";

// Apply the chosen theme before the first render; until now the page is dark.
initTheme();

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

// The first file opened finds the editor already loaded.
warmUpAfterLoad(() => import("./editing/DocumentView"));
