import { useEffect, useRef } from "react";
import { listen, OPEN_FILES_EVENT, takeLaunchPaths, type Unlisten } from "../host";

/**
 * Opens the files given on the command line, and those a later launch hands
 * to this window, one after the other in the order given. Opening goes on
 * even if the view unmounts meanwhile: the host has already forgotten them.
 */
export function useLaunchedFiles(openPath: (path: string) => Promise<unknown> | void): void {
  const open = useRef(openPath);
  open.current = openPath;

  useEffect(() => {
    let queue = Promise.resolve();
    const drain = () => {
      queue = queue.then(async () => {
        const paths: unknown = await takeLaunchPaths().catch(() => []);
        if (!Array.isArray(paths)) return;
        for (const path of paths) if (typeof path === "string") await open.current(path);
      });
    };
    let unlisten: Unlisten | null = null;
    let active = true;
    const quietly = (stop: Unlisten) => void stop().catch(() => undefined);
    listen(OPEN_FILES_EVENT, drain)
      .then((stop) => (active ? (unlisten = stop) : quietly(stop)))
      .catch(() => undefined);
    drain();
    return () => {
      active = false;
      if (unlisten) quietly(unlisten);
    };
  }, []);
}
