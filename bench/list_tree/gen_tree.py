"""Generates the benchmark tree: ENTRIES entries nested up to six levels —
folders, Markdown and text files, other files, and a few hidden and tool
folders holding a handful of files each."""
import os
import random
import sys

root, entries = sys.argv[1], int(sys.argv[2])
random.seed(7)
names = ["notas", "Diario", "README", "capítulo", "Índice", "plan", "borrador", "informe", "zeta", "Alpha"]
kinds = [".md"] * 4 + [".markdown", ".txt", ".MD", ".png", ".js", ".pdf", ".json", ""]
listed = [(root, 0)]  # folders the listing walks into
hidden = []           # folders the listing leaves out
os.makedirs(root, exist_ok=True)
for made in range(entries):
    if hidden and random.random() < 0.02:
        parent, depth = random.choice(hidden)
    else:
        parent, depth = random.choice(listed)
    roll = random.random()
    if depth < 6 and roll < 0.10:
        path = os.path.join(parent, f"{random.choice(['docs', 'src', 'notas', '2024', 'Proyecto'])}-{made}")
        os.mkdir(path)
        listed.append((path, depth + 1))
    elif roll < 0.105:
        name = random.choice([".cache", ".git", "node_modules", "target"])
        path = os.path.join(parent, name)
        if os.path.exists(path):
            path = os.path.join(parent, f".oculta-{made}")
        os.mkdir(path)
        hidden.append((path, depth + 1))
    else:
        open(os.path.join(parent, f"{random.choice(names)}-{made}{random.choice(kinds)}"), "w").close()
