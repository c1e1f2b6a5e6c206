"""Generates the benchmark workspace: FILES Markdown files of about SIZE bytes
of Spanish prose in nested folders; the searched word appears in one file in
a hundred."""
import os
import random
import sys

root, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(11)
words = ("el la de que y en un una los las por con para como más pero sus años también está "
         "canción corazón mañana después árbol público música período país ciudad último "
         "Markdown documento título párrafo lista enlace código tabla imagen nota").split()
os.makedirs(root, exist_ok=True)
for i in range(files):
    folder = os.path.join(root, f"parte-{i % 20}", f"capítulo-{i % 7}")
    os.makedirs(folder, exist_ok=True)
    lines, length = [f"# Nota {i}", ""], 0
    while length < size:
        line = " ".join(random.choice(words) for _ in range(14)).capitalize() + "."
        lines.append(line)
        length += len(line.encode()) + 1
    if i % 100 == 0:
        lines[len(lines) // 2] += " Aquí vive la mariposa azul."
    with open(os.path.join(folder, f"nota-{i}.md"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
