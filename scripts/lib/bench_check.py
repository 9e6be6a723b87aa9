#!/usr/bin/env python3
"""Compares a benchmark run (Google Benchmark JSON with aggregates) with the figures that
docs/performance.md quotes in its "Goals and figures" table.

A row quotes a benchmark (`BM_...`, the first in its second column) and a median with its
unit (the first "N ns|us|ms" of its third column, "(cv N %)" its spread). A figure has moved
when the run's median differs from it by more than twice the larger spread (the quoted cv or
the run's), and at least 5 %. Prints one line a quoted figure; exits 1 when any moved (a
benchmark the run left out, by a filter, is skipped). With --write, the table's medians and
their cv are set to the run's instead (the goals, peers and verdicts are the reader's to mend).
"""
import json
import re
import sys

UNITS = {"ns": 1.0, "us": 1e3, "µs": 1e3, "ms": 1e6, "s": 1e9}
FIGURE = re.compile(r"([0-9][0-9,]*(?:\.[0-9]+)?)\s*(ns|us|µs|ms)\b")
CV = re.compile(r"cv\s*([0-9]+(?:\.[0-9]+)?)\s*%")
NAME = re.compile(r"`(BM_[A-Za-z0-9_/]+)`")


def quoted_figures(doc_text):
    """(benchmark, nanoseconds, cv, counter or "") for every row of the goals table."""
    rows = []
    in_table = False
    for line in doc_text.splitlines():
        if line.startswith("## "):
            in_table = line.strip() == "## Goals and figures"
            continue
        if not in_table or not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3:
            continue
        name = NAME.search(cells[1])
        figure = FIGURE.search(cells[2])
        if not name or not figure:
            continue
        value = float(figure.group(1).replace(",", "")) * UNITS[figure.group(2)]
        cv = CV.search(cells[2])
        # "ours 133 us": the figure is the benchmark's counter ours_us, not its whole time.
        before = cells[2][:figure.start()].split()
        counter = f"{before[-1]}_us" if before and before[-1].isalpha() else ""
        rows.append((name.group(1), value, float(cv.group(1)) / 100 if cv else 0.0, counter))
    return rows


def run_medians(run):
    """benchmark name (and name:counter for its *_us counters) -> (median ns, cv)."""
    medians, cvs = {}, {}
    for b in run.get("benchmarks", []):
        if b.get("run_type") != "aggregate":
            continue
        name = b.get("run_name", b["name"])
        for suffix in ("/manual_time", "/real_time"):
            name = name.removesuffix(suffix)
        scale = UNITS.get(b.get("time_unit", "ns"), 1.0)
        counters = {k: v for k, v in b.items() if k.endswith("_us") and isinstance(v, (int, float))}
        if b.get("aggregate_name") == "median":
            medians[name] = b["real_time"] * scale
            for k, v in counters.items():
                medians[f"{name}:{k}"] = v * 1e3
        elif b.get("aggregate_name") == "cv":
            cvs[name] = b["real_time"]
            for k, v in counters.items():
                cvs[f"{name}:{k}"] = v
    return {n: (m, cvs.get(n, 0.0)) for n, m in medians.items()}


def shown(ns, unit):
    """`ns` in `unit`, with three significant digits as the table writes them."""
    v = ns / UNITS[unit]
    return f"{v:,.0f}" if v >= 100 else f"{v:.3g}"


def rewrite(doc_text, medians):
    """The goals table with each quoted median (and its cv) set to the run's."""
    out, in_table = [], False
    for line in doc_text.splitlines(keepends=True):
        if line.startswith("## "):
            in_table = line.strip() == "## Goals and figures"
        cells = line.split("|")
        if in_table and line.startswith("|") and len(cells) > 4:
            name, figure = NAME.search(cells[2]), FIGURE.search(cells[3])
            key = name.group(1) if name else ""
            before = cells[3][:figure.start()].split() if figure else []
            if before and before[-1].isalpha() and f"{key}:{before[-1]}_us" in medians:
                key = f"{key}:{before[-1]}_us"
            if name and figure and key in medians:
                now, cv = medians[key]
                cell = cells[3]
                cell = cell[:figure.start()] + f"{shown(now, figure.group(2))} {figure.group(2)}" + cell[figure.end():]
                cell = CV.sub(f"cv {cv * 100:.0f} %" if cv >= 0.01 else f"cv {cv * 100:.1f} %", cell, count=1)
                cells[3] = cell
                line = "|".join(cells)
        out.append(line)
    return "".join(out)


def main(argv):
    write = len(argv) == 4 and argv[3] == "--write"
    if len(argv) != 3 and not write:
        print("usage: bench_check.py DOC.md RUN.json [--write]", file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        doc_text = f.read()
    rows = quoted_figures(doc_text)
    with open(argv[2], encoding="utf-8") as f:
        medians = run_medians(json.load(f))
    if write:
        with open(argv[1], "w", encoding="utf-8") as f:
            f.write(rewrite(doc_text, medians))
        return 0
    moved = 0
    for name, quoted, quoted_cv, counter in rows:
        if counter and f"{name}:{counter}" in medians:
            name = f"{name}:{counter}"
        if name not in medians:
            print(f"skip  {name}: quoted {quoted:,.1f} ns, not in this run")
            continue
        now, run_cv = medians[name]
        allowed = max(2 * max(quoted_cv, run_cv), 0.05)
        change = (now - quoted) / quoted if quoted else 0.0
        verdict = "MOVED" if abs(change) > allowed else "ok"
        moved += verdict == "MOVED"
        print(f"{verdict:5} {name}: quoted {quoted:,.1f} ns, now {now:,.1f} ns "
              f"({change:+.0%}, allowed ±{allowed:.0%})")
    return 1 if moved else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
