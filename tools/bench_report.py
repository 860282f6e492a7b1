#!/usr/bin/env python3
"""Turns Google Benchmark JSON files into Corvane's figures, each judged against its goal.

A figure NAME is the benchmark named NAME beside its anchor NAME.anchor, both measured as
interleaved repetitions of the same run and reported as medians. A few figures take another
figure of the same run as their anchor (ANCHORED_ON). Further benchmarks NAME.OTHER are shown on
NAME's line for reference. A benchmark that sets the user counter "value_MB" reports that
(memory), one that sets "value_B_per_reference" that (the memory each further reference adds);
every other one reports its real time per iteration in milliseconds. Counters "peak_..._MB"
of a figure are shown on its line.

Prints one line per figure,
  "NAME: VALUE UNIT; anchor VALUE UNIT; ratio Rx; goal <= Gx: met; spread ..."
and writes the same figures, with goal and verdict, as JSON to the file named by --out. Exits
with status 1 when a figure was not measured or misses its goal.
"""
import argparse
import json
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# The goals, each a list of conditions that must all hold:
#   ("ratio", G)  value / anchor <= G
#   ("over", G)   value - anchor <= G, in the figure's unit
#   ("max", G)    value <= G, in the figure's unit
GOALS = {
    "startup_100": [("ratio", 1.10)],
    "startup_100_rss": [("over", 3.0)],
    "startup_100_ready": [("ratio", 1.15)],
    "startup_100_idle_rss": [("over", 4.0)],
    "startup_100k": [("ratio", 1.8)],
    "startup_windows_100": [("ratio", 1.3)],
    "startup_windows_100_ready": [("ratio", 1.3)],
    "browse_first_open": [("max", 50.0)],
    "apply_100k": [("ratio", 2.0)],
    "import_replace_100k": [("ratio", 2.0)],
    "cli_export_10k": [("ratio", 3.0)],
    "cli_import_10k": [("ratio", 3.0)],
    "cli_list_json_100k": [("ratio", 2.0)],
    "cli_export_memory": [("max", 64.0)],
    "cli_import_memory": [("max", 512.0)],
    "cli_import_replace_memory": [("max", 512.0)],
    "overlay_walk_1m": [("ratio", 1.25)],
    "listing_10k": [("ratio", 3.0), ("max", 100.0)],
    "category_names": [("max", 1.0)],
    "activation_registered": [("ratio", 3.0), ("max", 1.0)],
}

# Figures whose anchor is another figure of the same run.
ANCHORED_ON = {"startup_100k": "startup_100"}


def measure(bench):
    if "value_MB" in bench:
        return float(bench["value_MB"]), "MB"
    if "value_B_per_reference" in bench:
        return float(bench["value_B_per_reference"]), "B/reference"
    return float(bench["real_time"]) * TO_MS[bench.get("time_unit", "ns")], "ms"


def base_name(bench):
    # The library appends its own parts to the name: "/iterations:1", "/real_time", ...
    name = bench.get("run_name", bench["name"])
    parts = name.split("/")
    kept = [parts[0]] + [
        part
        for part in parts[1:]
        if not part.startswith(("iterations:", "repeats:", "min_time:"))
        and part not in ("manual_time", "real_time", "process_time")
    ]
    return "/".join(kept)


def read_runs(paths):
    """Every benchmark's median (or its single run) with its spread and repetitions."""
    runs = {}
    for path in paths:
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        for bench in data.get("benchmarks", []):
            name = base_name(bench)
            entry = runs.setdefault(name, {"stats": {}})
            if bench.get("run_type") == "aggregate":
                entry["stats"][bench.get("aggregate_name")] = bench
                if bench.get("aggregate_name") == "median":
                    entry["median"] = bench
                    entry["repetitions"] = int(bench.get("repetitions", 1))
            elif "median" not in entry:
                entry["median"] = bench
                entry["repetitions"] = 1
    return {name: entry for name, entry in runs.items() if "median" in entry}


def spread_of(entry):
    stats = entry["stats"]
    if "q1" not in stats or "q3" not in stats:
        return None
    low, _ = measure(stats["q1"])
    high, _ = measure(stats["q3"])
    lowest, _ = measure(stats.get("min", stats["q1"]))
    highest, _ = measure(stats.get("max", stats["q3"]))
    return {"q1": low, "q3": high, "min": lowest, "max": highest, "n": entry["repetitions"]}


def judge(goal, value, unit, anchor, ratio):
    """The conditions as text, and whether they all hold."""
    texts, met = [], True
    for kind, limit in goal:
        if kind == "ratio":
            texts.append(f"<= {limit:g}x")
            met = met and ratio is not None and ratio <= limit
        elif kind == "over":
            texts.append(f"<= anchor + {limit:g} {unit}")
            met = met and anchor is not None and value - anchor <= limit
        else:
            texts.append(f"<= {limit:g} {unit}")
            met = met and value <= limit
    return " and ".join(texts), met


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("inputs", nargs="+")
    args = parser.parse_args()

    runs = read_runs(args.inputs)
    figures, missed = [], []
    for name in sorted(runs):
        if "." in name:
            continue
        entry = runs[name]
        value, unit = measure(entry["median"])
        figure = {"name": name, "value": value, "unit": unit}
        line = f"{name}: {value:.4g} {unit}"

        anchor_name = ANCHORED_ON.get(name, name + ".anchor")
        anchor_value = ratio = None
        if anchor_name in runs:
            anchor_value, anchor_unit = measure(runs[anchor_name]["median"])
            ratio = value / anchor_value if anchor_value else float("inf")
            figure.update(anchor=anchor_value, anchor_unit=anchor_unit, anchor_name=anchor_name,
                          ratio=ratio)
            line += f"; anchor {anchor_value:.4g} {anchor_unit}; ratio {ratio:.2f}x"

        goal = GOALS.get(name)
        if goal is None:
            figure.update(goal=None, verdict="no goal")
            line += "; no goal"
        else:
            text, met = judge(goal, value, unit, anchor_value, ratio)
            verdict = "met" if met else "NOT met"
            figure.update(goal=text, verdict=verdict)
            line += f"; goal {text}: {verdict}"
            if not met:
                missed.append(name)

        # Memory the figure was worked out from, such as the peaks of two sizes.
        for key in sorted(entry["median"], key=lambda k: (len(k), k)):
            if key.startswith("peak_") and key.endswith("_MB") and key != "peak_MB":
                peak = float(entry["median"][key])
                figure.setdefault("peaks", {})[key[: -len("_MB")]] = peak
                line += f"; {key[: -len('_MB')]} {peak:.4g} MB"

        spread = spread_of(entry)
        if spread is not None:
            figure["spread"] = spread
            line += f"; spread {spread['q1']:.4g}-{spread['q3']:.4g}"
            if anchor_name in runs:
                anchor_spread = spread_of(runs[anchor_name])
                if anchor_spread is not None:
                    figure["anchor_spread"] = anchor_spread
                    line += f", anchor {anchor_spread['q1']:.4g}-{anchor_spread['q3']:.4g}"
            line += f" {unit} (quartiles of {spread['n']})"

        # Other references measured beside the figure, such as the bare window.
        for other in sorted(runs):
            if other.startswith(name + ".") and other != anchor_name and other != name + ".anchor":
                other_value, other_unit = measure(runs[other]["median"])
                label = other[len(name) + 1 :]
                figure.setdefault("references", {})[label] = other_value
                line += f"; {label} {other_value:.4g} {other_unit}"
                if other_value:
                    line += f" ({value / other_value:.2f}x)"
        print(line)
        figures.append(figure)

    with open(args.out, "w", encoding="utf-8") as handle:
        json.dump({"figures": figures}, handle, indent=2)
    if not figures:
        print("no figures were measured", file=sys.stderr)
        return 1
    if missed:
        print(f"goals NOT met: {', '.join(missed)}")
        return 1
    print(f"every goal met ({len(figures)} figures)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
