export * from "./settings";
export { useSettings } from "./useSettings";
export * from "./theme";
