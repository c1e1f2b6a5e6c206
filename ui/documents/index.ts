export * from "./paths";
export * from "./store";
export * from "./documentStore";
export * from "./lineBreaks";
