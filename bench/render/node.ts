// The markdown-it timings of the page, in Node, and the extensions' cost
// alone, in CPU time over many renders.
import { extensionCostTable, measureExtensionCost, measureParsers, PARSER_SIZES, parserTable } from "./page/parsers";

const rows = PARSER_SIZES.map((size) => measureParsers(...size));
console.log(parserTable(`Node ${process.version}`, rows));

const cpuMs = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
};
// Renders per size: about half a minute each on a loaded machine.
const RENDERS = [200, 60, 15, 60];
console.log(
  extensionCostTable(
    `Node ${process.version}, CPU time`,
    PARSER_SIZES.map((size, i) => measureExtensionCost(size, RENDERS[i]!, cpuMs)),
  ),
);
