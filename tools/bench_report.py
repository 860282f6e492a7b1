#!/usr/bin/env python3
"""Turns Google Benchmark JSON files into Corvane's figures.

A figure NAME is the benchmark named NAME beside its anchor NAME.anchor, measured in the same
run. A benchmark that sets the user counter "value_MB" reports that (memory); every other one
reports its real time per iteration in milliseconds.

Prints one line per figure, "NAME: VALUE UNIT; anchor VALUE UNIT; ratio Rx", and writes the
same figures as JSON to the file named by --out.
"""
import argparse
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def measure(bench):
    if "value_MB" in bench:
        return float(bench["value_MB"]), "MB"
    return float(bench["real_time"]) * TO_MS[bench.get("time_unit", "ns")], "ms"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()

    runs = {}
    for path in args.inputs:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        for bench in data.get("benchmarks", []):
            if bench.get("run_type") == "aggregate" and bench.get("aggregate_name") != "median":
                continue
            name = bench.get("run_name", bench["name"])
            # UseRealTime() and friends append their own parts to the name.
            for suffix in ("/real_time", "/process_time", "/manual_time"):
                if name.endswith(suffix):
                    name = name[: -len(suffix)]
            runs[name] = bench

    figures = []
    for name in sorted(runs):
        if name.endswith(".anchor"):
            continue
        value, unit = measure(runs[name])
        anchor = runs.get(name + ".anchor")
        figure = {"name": name, "value": value, "unit": unit}
        line = f"{name}: {value:.4g} {unit}"
        if anchor is not None:
            anchor_value, anchor_unit = measure(anchor)
            ratio = value / anchor_value if anchor_value else float("inf")
            figure.update(anchor=anchor_value, anchor_unit=anchor_unit, ratio=ratio)
            line += f"; anchor {anchor_value:.4g} {anchor_unit}; ratio {ratio:.2f}x"
        print(line)
        figures.append(figure)

    with open(args.out, "w", encoding="utf-8") as handle:
        json.dump({"figures": figures}, handle, indent=2)
    if not figures:
        print("no figures were measured", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
