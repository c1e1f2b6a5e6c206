import { useSyncExternalStore } from "react";
import { getSettings, subscribeSettings, type Settings } from "./settings";

/** The current preferences; the component re-renders when a value changes. */
export function useSettings(): Settings {
  return useSyncExternalStore(subscribeSettings, getSettings, getSettings);
}
