export { ExplorerColumn, type ExplorerColumnProps } from "./ExplorerColumn";
export { ExplorerTree, type ExplorerTreeProps } from "./ExplorerTree";
export { RecentsList, type RecentsListProps } from "./RecentsList";
export { explorerActivePath, flattenFiles } from "./flattenFiles";
