// The markdown-it timings of the page, in Node.
import { measureParsers, PARSER_SIZES, parserTable } from "./page/parsers";

const rows = PARSER_SIZES.map((size) => measureParsers(...size));
console.log(parserTable(`Node ${process.version}`, rows));
