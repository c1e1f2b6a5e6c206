// Hands the preference "Ortografía" to the host, whose web view does the
// checking: on start and whenever it changes.
import { useEffect } from "react";
import { hasHost, invoke } from "../host";
import type { Spelling } from "../settings/settings";

export function useSpelling(choice: Spelling): void {
  useEffect(() => {
    if (!hasHost()) return;
    // Without it the editor is just not checked; nothing to tell the user.
    invoke<string[]>("spelling:set", { choice }).catch(() => {});
  }, [choice]);
}
