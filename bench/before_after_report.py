#!/usr/bin/env python3
"""Tables of two builds' `lumivo --bench --json` rounds, as bench/before_after.sh collects them.

RUNS holds one folder per SIMD path, each with before.N.json and after.N.json for rounds
N = 1, 2, ...  Each configuration's figure is the median over the rounds of its round
median (`median_us`); a stage's figure is the median over the rounds of its mean per frame
(`stages_us`). The ratio is before / after: above 1 the after build is faster.
"""
import argparse
import json
import os
import re
import statistics
import sys

STAGES = [("transform", "transform"), ("back_faces", "back faces"), ("bins", "bins"), ("set_up", "set-up"),
          ("walk", "walk"), ("copies", "copies"), ("between", "between"), ("timed_frame", "timed")]


class ReportError(Exception):
    pass


def load_rounds(folder, build):
    """The rounds of one build on one path, in round order."""
    rounds = []
    for entry in os.listdir(folder):
        match = re.fullmatch(re.escape(build) + r"\.(\d+)\.json", entry)
        if match:
            rounds.append((int(match.group(1)), os.path.join(folder, entry)))
    runs = []
    for _, path in sorted(rounds):
        try:
            with open(path, encoding="utf-8") as f:
                run = json.load(f)
        except (OSError, json.JSONDecodeError) as error:
            raise ReportError(f"{path}: not the JSON of lumivo --bench --json ({error})") from error
        if not isinstance(run, dict) or not isinstance(run.get("configurations"), list):
            raise ReportError(f"{path}: no list of configurations")
        runs.append(run)
    if not runs:
        raise ReportError(f"{folder}: no {build}.N.json rounds")
    return runs


def configurations_of(run, path):
    """(name, distance) -> configuration, in the order of the run."""
    found = {}
    for c in run["configurations"]:
        try:
            found[(c["name"], int(c["distance"]))] = c
        except (KeyError, TypeError, ValueError) as error:
            raise ReportError(f"{path}: a configuration without its name or distance") from error
    return found


def summarise(runs, key):
    """The medians over the rounds of one configuration of one build, or None where it is missing."""
    indexed = [configurations_of(run, "") for run in runs]
    present = [configurations[key] for configurations in indexed if key in configurations]
    if not present:
        return None
    summary = {
        "median_us": statistics.median(float(c["median_us"]) for c in present),
        "round_medians_us": [float(c["median_us"]) for c in present],
        "digests": sorted({c.get("digest", "") for c in present}),
        "stages_us": None,
    }
    if all(isinstance(c.get("stages_us"), dict) for c in present):
        summary["stages_us"] = {
            stage: statistics.median(float(c["stages_us"][stage]) for c in present)
            for stage, _ in STAGES if all(stage in c["stages_us"] for c in present)
        }
    return summary


def compare_path(folder):
    before_runs, after_runs = load_rounds(folder, "before"), load_rounds(folder, "after")
    keys = list(configurations_of(after_runs[0], folder)) + [
        k for k in configurations_of(before_runs[0], folder) if k not in configurations_of(after_runs[0], folder)]
    rows = []
    for key in keys:
        before, after = summarise(before_runs, key), summarise(after_runs, key)
        row = {"name": key[0], "distance": key[1], "before": before, "after": after, "ratio": None,
               "round_ratios": [], "same_digest": None}
        if before and after:
            row["ratio"] = before["median_us"] / after["median_us"] if after["median_us"] > 0 else None
            # Round by round, the one build's median over the other's run just after it.
            row["round_ratios"] = [b / a for b, a in zip(before["round_medians_us"], after["round_medians_us"]) if a > 0]
            row["same_digest"] = len(before["digests"]) == 1 and before["digests"] == after["digests"]
        rows.append(row)
    first = after_runs[0]
    return {"rounds": min(len(before_runs), len(after_runs)), "frames": first.get("frames"), "cpu": first.get("cpu"),
            "build": first.get("build"), "path": first.get("path"), "configurations": rows}


def rounds_of(result):
    return f"{result['rounds']} round{'s' if result['rounds'] != 1 else ''} of {result['frames']} frames"


def number(value, digits):
    return "-" if value is None else f"{value:.{digits}f}"


def stage_cells(summary):
    stages = summary["stages_us"] if summary else None
    return [number(stages.get(stage) if stages else None, 2) for stage, _ in STAGES]


def text_table(name, result, labels):
    lines = [f"{name}: before {labels[0]}, after {labels[1]}; {rounds_of(result)}",
             "median us: over the rounds, of each round's median; ratio: before / after of those medians; paired:",
             "the median of the rounds' own ratios, rounds: their range; per stage: the rounds' median of each mean us"]
    stage_head = " ".join(f"{title:>10}" for _, title in STAGES)
    lines.append(f"{'configuration':<22} {'distance':>8} {'before us':>9} {'after us':>9} {'ratio':>6} "
                 f"{'paired':>6} {'rounds':>11}        {stage_head}")
    for row in result["configurations"]:
        ratios = row["round_ratios"]
        spread = f"{min(ratios):.2f}..{max(ratios):.2f}" if ratios else "-"
        paired = number(statistics.median(ratios) if ratios else None, 2)
        before, after = row["before"], row["after"]
        head = (f"{row['name']:<22} {row['distance']:>8} {number(before and before['median_us'], 1):>9} "
                f"{number(after and after['median_us'], 1):>9} {number(row['ratio'], 2):>6} {paired:>6} {spread:>11}")
        lines.append(f"{head} before {' '.join(f'{c:>10}' for c in stage_cells(before))}")
        lines.append(f"{'':<{len(head)}}  after {' '.join(f'{c:>10}' for c in stage_cells(after))}")
    lines.extend(digest_notes(result))
    return "\n".join(lines)


def digest_notes(result):
    notes = []
    differ = [f"{r['name']} {r['distance']}" for r in result["configurations"] if r["same_digest"] is False]
    if differ:
        notes.append("the builds draw different bytes (digests differ): " + ", ".join(differ))
    missing = [f"{r['name']} {r['distance']}" for r in result["configurations"] if r["before"] is None or r["after"] is None]
    if missing:
        notes.append("in one build only: " + ", ".join(missing))
    if not differ and not missing:
        notes.append("every configuration's digest is the same in both builds")
    return notes


def markdown_table(name, result, labels):
    lines = [f"`{name}`, before `{labels[0]}`, after `{labels[1]}`: {rounds_of(result)}; medians over the rounds; "
             "stages in us per frame, before / after", "",
             "| configuration | distance | before, us | after, us | before / after | "
             + " | ".join(title for _, title in STAGES) + " |",
             "|---|---|---|---|---|" + "---|" * len(STAGES)]
    for row in result["configurations"]:
        before, after = row["before"], row["after"]
        stages = [f"{b} / {a}" for b, a in zip(stage_cells(before), stage_cells(after))]
        lines.append(f"| {row['name']} | {row['distance']} | {number(before and before['median_us'], 1)} | "
                     f"{number(after and after['median_us'], 1)} | {number(row['ratio'], 2)} | " + " | ".join(stages) + " |")
    notes = digest_notes(result)
    if notes:
        lines.extend([""] + notes)
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runs", help="the folder of the runs: one folder per path")
    parser.add_argument("--paths", required=True, help="the paths, in order, separated by spaces")
    parser.add_argument("--before", default="before", help="what the before build is (a commit)")
    parser.add_argument("--after", default="after", help="what the after build is (a commit)")
    parser.add_argument("--json", help="write the figures as JSON to this file")
    parser.add_argument("--markdown", help="write Markdown tables to this file (default: after the text tables)")
    parser.add_argument("--core", help="the core the runs were pinned to, for the header")
    parser.add_argument("--note", help="a line for the header, such as the machine's load")
    args = parser.parse_args(argv)
    labels = (args.before, args.after)
    try:
        results = {path: compare_path(os.path.join(args.runs, path)) for path in args.paths.split()}
    except ReportError as error:
        print(f"before_after: {error}", file=sys.stderr)
        return 1
    if not results:
        print("before_after: no paths to report", file=sys.stderr)
        return 1
    first = next(iter(results.values()))
    print(f"cpu: {first['cpu']}, build: {first['build']}" + (f", pinned to core {args.core}" if args.core else ""))
    if args.note:
        print(args.note)
    for path, result in results.items():
        if result["path"] != path:
            print(f"before_after: the runs of {path} ran the {result['path']} path", file=sys.stderr)
            return 1
        print()
        print(text_table(path, result, labels))
    markdown = "\n\n".join(markdown_table(path, result, labels) for path, result in results.items()) + "\n"
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(markdown)
    else:
        print("\nMarkdown:\n")
        print(markdown, end="")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"before": args.before, "after": args.after, "core": args.core, "note": args.note,
                       "paths": results}, f, indent=1)
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
