#!/usr/bin/env python3
"""Charts and the unlock table of scripts/balance.sh, from the policies' --report files.

    balance-charts.py OUTDIR SEED POLICY...

Reads OUTDIR/POLICY.csv; writes money.png, income.png, maps.png and unlocks.md there."""
import csv
import sys

import matplotlib
import matplotlib.pyplot as plt

out, seed, names = sys.argv[1], sys.argv[2], sys.argv[3:]
runs = {}
for name in names:
    with open(f"{out}/{name}.csv", newline="") as f:
        runs[name] = list(csv.DictReader(f))
    if not runs[name]:
        sys.exit(f"balance: {out}/{name}.csv has no rows")
# The hours of play, from the longest report ("0.5", "24").
hours = f"{max(float(rows[-1]['seconds']) for rows in runs.values()) / 3600.0:g}"

def series(rows, key):
    return [float(r["seconds"]) / 3600.0 for r in rows], [key(r) for r in rows]

def income(row):
    return sum(float(v) for k, v in row.items() if k.startswith("income_per_s_"))

CAP = 2**31 - 1  # money is one 32-bit amount and stops there

charts = [
    ("money.png", "money ($, log scale)", lambda r: max(float(r["money"]), 1.0), True),
    ("income.png", "income per second, every map ($/s, log scale)", lambda r: max(income(r), 0.01), True),
    ("maps.png", "maps unlocked", lambda r: int(r["maps_unlocked"]), False),
]
for file, label, key, log in charts:
    fig, ax = plt.subplots(figsize=(9, 5), dpi=100)
    for i, name in enumerate(names):
        x, y = series(runs[name], key)
        if log:
            ax.semilogy(x, y, label=name, linewidth=1.4)
        else:
            # Lifted a little each, so that policies on the same step stay visible.
            ax.step(x, [v + 0.04 * (i - len(names) // 2) for v in y], where="post", label=name, linewidth=1.4)
    if file == "money.png":
        ax.axhline(CAP, color="grey", linestyle="--", linewidth=0.8)
        ax.annotate("the money's cap, $2,147,483,647", (0, CAP), xytext=(4, -12), textcoords="offset points",
                    fontsize=8, color="grey", xycoords=("axes fraction", "data"))
    ax.set_xlabel("hours of game time")
    ax.set_ylabel(label)
    ax.set_title(f"{label}: {hours} h per policy, seed {seed}")
    if not log:
        ax.set_yticks([1, 2, 3])
    ax.grid(True, which="major", alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(f"{out}/{file}")
    plt.close(fig)

def first(rows, maps):
    for r in rows:
        if int(r["maps_unlocked"]) >= maps:
            s = int(float(r["seconds"]))
            return f"{s // 3600}:{s % 3600 // 60:02d}"
    return "not in the run"

with open(f"{out}/unlocks.md", "w") as f:
    f.write(f"| policy | map 1 unlocked by | map 2 unlocked by | money at the end |\n")
    f.write("| --- | --- | --- | --- |\n")
    for name in names:
        rows = runs[name]
        f.write(f"| {name} | {first(rows, 2)} | {first(rows, 3)} | ${int(rows[-1]['money']):,} |\n")
    f.write(f"\nGame time (h:mm), to the minute of the report's rows; {hours} h of play per policy, seed {seed}.\n")
print(open(f"{out}/unlocks.md").read(), end="")