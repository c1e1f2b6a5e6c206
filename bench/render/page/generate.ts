// Mixed Markdown of a given size: prose, lists, tables, one fenced block
// every 2 KB in a rotation of languages, and a few diagrams.
const LANGS: Array<[string, string]> = [
  ["ts", "export function total(items: number[]): number {\n  return items.reduce((a, b) => a + b, 0);\n}\n"],
  ["python", "def total(items):\n    \"\"\"Sum of the items.\"\"\"\n    return sum(x for x in items if x > 0)\n"],
  ["rust", "fn total(items: &[i64]) -> i64 {\n    items.iter().filter(|x| **x > 0).sum()\n}\n"],
  ["go", "func Total(items []int) (t int) {\n\tfor _, x := range items {\n\t\tt += x\n\t}\n\treturn\n}\n"],
  ["json", "{\n  \"name\": \"plumeta\",\n  \"items\": [1, 2, 3],\n  \"ok\": true\n}\n"],
  ["bash", "for f in *.md; do\n  wc -c \"$f\" | awk '{ print $1 }'\ndone\n"],
  ["css", ".card {\n  color: var(--foreground);\n  border: 1px solid #ccc;\n}\n"],
  ["sql", "SELECT id, name FROM docs WHERE size > 1024 ORDER BY name;\n"],
];

const PROSE =
  "Plumeta muestra el documento con **negritas**, *cursivas*, `código en línea`, ~~tachados~~ y enlaces como " +
  "[la guía](https://example.com/guia) o www.example.org. Cada párrafo mezcla texto corriente con marcas para " +
  "que el analizador trabaje como con un documento real, sin repetir siempre la misma línea exacta.";

function section(n: number, withFence: boolean): string {
  const [lang, code] = LANGS[n % LANGS.length]!;
  const parts = [
    `## Sección ${n}`,
    "",
    `${PROSE} (${n})`,
    "",
    `- elemento ${n}.1 con \`x\``,
    `- elemento ${n}.2`,
    `  - anidado ${n}`,
    `- [x] tarea hecha ${n}`,
    `- [ ] tarea pendiente ${n}`,
    "",
    "| Columna | Valor | Nota |",
    "|:--|--:|---|",
    `| a${n} | ${n * 3} | uno |`,
    `| b${n} | ${n * 7} | dos |`,
    "",
    `> Cita ${n}: el texto de una cita breve.`,
    "",
  ];
  if (withFence) parts.push("```" + lang, `// bloque ${n}`.replace("//", lang === "python" || lang === "bash" ? "#" : "//"), code + "```", "");
  return parts.join("\n");
}

const DIAGRAM = "```mermaid\ngraph TD\n  A[Editar] --> B{Guardar}\n  B -->|sí| C[Disco]\n  B -->|no| A\n```\n\n";

export function generateDocument(bytes: number, diagrams: number): string {
  const out: string[] = ["# Documento de prueba\n"];
  let size = out[0]!.length;
  let n = 0;
  let sinceFence = 0;
  const diagramEvery = Math.max(1, Math.floor(bytes / (diagrams + 1)));
  let nextDiagram = diagramEvery;
  let placed = 0;
  while (size < bytes) {
    const withFence = sinceFence >= 2048 - 700;
    const text = section(n++, withFence);
    sinceFence = withFence ? 0 : sinceFence + text.length;
    out.push(text);
    size += text.length;
    if (placed < diagrams && size >= nextDiagram) {
      out.push(DIAGRAM);
      size += DIAGRAM.length;
      placed += 1;
      nextDiagram += diagramEvery;
    }
  }
  return out.join("\n");
}
