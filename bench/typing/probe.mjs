// markdown-it on the benchmark documents in Node, for comparison with the
// same measurement inside WebKit (main.tsx, bench.probe).
import MarkdownIt from "markdown-it";
import { generateDocument } from "./out/generate.js";

export function probe(bytes, rounds) {
  const text = generateDocument(bytes, Math.max(2, Math.round(bytes / 150_000)));
  const time = (md, parseOnly) => {
    const samples = [];
    for (let i = 0; i < rounds; i++) {
      const t0 = performance.now();
      if (parseOnly) md.parse(text, {});
      else md.render(text);
      samples.push(performance.now() - t0);
    }
    samples.sort((a, b) => a - b);
    return samples[Math.floor(samples.length / 2)];
  };
  const linkify = new MarkdownIt({ linkify: true });
  const plain = new MarkdownIt({ linkify: false });
  time(linkify, false);
  time(plain, false);
  return { render: time(linkify, false), noLinkify: time(plain, false), parse: time(linkify, true) };
}

if (process.argv[2] === "run") {
  const out = {};
  for (const size of [20 * 1024, 200 * 1024, 1024 * 1024]) out[size] = probe(size, size > 500_000 ? 5 : 15);
  console.log(JSON.stringify(out));
}
