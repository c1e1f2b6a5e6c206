export * from "./paths";
export * from "./store";
export * from "./documentStore";
