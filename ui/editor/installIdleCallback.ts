// Imported first by the entry script: see idleCallback.ts.
import { installIdleCallback } from "./idleCallback";

installIdleCallback();
