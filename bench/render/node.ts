// The markdown-it timings of the page, in Node.
import { measureParsers, PARSER_SIZES, parserTable } from "./page/parsers";

const rows = PARSER_SIZES.map(([bytes, diagrams, iterations]) => measureParsers(bytes, diagrams, iterations));
console.log(parserTable(`Node ${process.version}`, rows));
