#!/usr/bin/env python3
"""The instructions of the frames of a callgrind profile, shared out among the frame's stages.

Reads the call tree of `callgrind_annotate --inclusive=yes --tree=calling --threshold=100`
and walks it down from the frame's function (drawLoopPass): a function named in STAGE_RULES
starts its stage, and its own instructions and those of the functions it calls (unless
they start a stage of their own) are that stage's. Instructions of functions no rule names,
outside every stage, are "other", by function. A function called from several places gives
each caller its calls' share of what it calls.
"""
import argparse
import json
import re
import sys

# (stage, pattern of the function's name without its namespace's template arguments). The
# stage clock's reads are a stage of their own, so that they are not taken for work; None
# names the functions that hold stages without being one (their own instructions are other).
STAGE_RULES = [
    ("clock", r"(stageClockNanos|beginFrame|endFrame|takeStageTimes)"),
    ("transform", r"transformObject"),
    ("back faces", r"listFrontFaces\w*"),
    ("bins", r"(binFaces|drawBins)"),
    ("set-up", r"(setUpFaces\w*|keepDrawnFaces\w*)"),
    ("walk", r"(walkRecords\w*|fill\w*Triangle|drawDots)"),
    ("copies", r"copyRect"),
    (None, r"(drawLoopPass|renderFrame|fill\w*Faces|fillFaceRun|runBatches)"),
]
STAGES = ["transform", "back faces", "bins", "set-up", "walk", "copies", "clock", "other"]
FRAME_FUNCTION = "drawLoopPass"

_COST = r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+"
_HEADER = re.compile(_COST + r"\*\s+(.*)$")
_CALLEE = re.compile(_COST + r">\s+(.*) \(([\d,]+)x\)( \[[^\]]*\])?$")


class ProfileError(Exception):
    pass


def short_name(entry):
    """'???:void ns::f<(K)2>(int) [clone .isra.0] [/bin/x]' -> 'ns::f'."""
    name = re.sub(r" \[[^\]]*\]$", "", entry)  # the object file
    name = re.sub(r"^[^:]*:", "", name, count=1)  # the source file
    name = re.sub(r" \[clone [^\]]*\]", "", name).replace("(anonymous namespace)", "{anonymous}")
    name = re.sub(r"'\d+$", "", name)  # callgrind's mark of a cycle
    depth, cut = 0, len(name)
    for i, ch in enumerate(name):  # the argument list: the first '(' outside template arguments
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth == 0:
            cut = i
            break
    name = name[:cut]
    while "<" in name:  # template arguments, innermost first
        stripped = re.sub(r"<[^<>]*>", "", name)
        if stripped == name:
            break
        name = stripped
    return name.split(" ")[-1].replace("{anonymous}::", "")


def rule_of(name):
    """(True, stage) when a rule names the function, else (False, None)."""
    for stage, pattern in STAGE_RULES:
        if re.fullmatch(r"(.*::)?" + pattern, name):
            return True, stage
    return False, None


def parse_tree(text):
    """function -> {"incl": n, "calls": [(callee, cost, count)]} from the annotated tree."""
    functions, current = {}, None
    for line in text.splitlines():
        header = _HEADER.match(line)
        if header:
            current = header.group(2).strip()
            functions[current] = {"incl": int(header.group(1).replace(",", "")), "calls": []}
            continue
        callee = _CALLEE.match(line)
        if callee and current is not None:
            target = callee.group(2).strip() + (callee.group(4) or "")
            functions[current]["calls"].append(
                (target, int(callee.group(1).replace(",", "")), int(callee.group(3).replace(",", ""))))
        elif not line.strip():
            current = None
    if not functions:
        raise ProfileError("no call tree in the annotation (callgrind_annotate --tree=calling)")
    return functions


def attribute(functions):
    """{"frames", "total", "stages": {stage: {function: instructions}}} below the frame function."""
    roots = [f for f in functions if short_name(f) == FRAME_FUNCTION]
    if not roots:
        raise ProfileError(f"no {FRAME_FUNCTION} in the profile: no frame was drawn")
    frames = sum(count for f in functions.values() for callee, _, count in f["calls"] if callee in roots)
    stages = {stage: {} for stage in STAGES}

    def walk(function, cost, stage, stack):
        info = functions.get(function)
        named, own_stage = rule_of(short_name(function))
        if named:
            stage = own_stage
        if info is None or info["incl"] == 0:  # a leaf the annotation did not list
            self_cost = cost
        else:
            scale = cost / info["incl"]
            called = 0
            for callee, edge, _ in info["calls"]:
                if callee == function or callee in stack:
                    continue  # a cycle's calls stay with the caller
                called += edge
                walk(callee, edge * scale, stage, stack | {function})
            self_cost = max(0, info["incl"] - called) * scale
        bucket = stages[stage if stage is not None else "other"]
        name = short_name(function)
        bucket[name] = bucket.get(name, 0) + self_cost

    total = 0
    for root in roots:
        total += functions[root]["incl"]
        walk(root, functions[root]["incl"], None, frozenset())
    return {"frames": frames, "total": total, "stages": stages}


def stage_totals(result):
    return {stage: sum(result["stages"][stage].values()) for stage in STAGES}


def share(part, total):
    return 100.0 * part / total if total else 0.0


def detail_table(label, result, listed=0.5):
    """One profile: each stage's instructions and share, and the functions that make it up."""
    totals = stage_totals(result)
    per_frame = result["total"] / result["frames"] if result["frames"] else 0
    lines = [f"{label}: {result['total'] / 1e6:.1f} M instructions in {result['frames']} frames "
             f"({per_frame / 1e3:.1f} k a frame)",
             f"{'stage':<11} {'instructions':>13} {'share':>7}  functions (share of the frame)"]
    for stage in STAGES:
        names = sorted(result["stages"][stage].items(), key=lambda item: -item[1])
        # The functions of at least `listed` % of the frame, and the largest one in any case.
        big = [(name, cost) for i, (name, cost) in enumerate(names)
               if cost > 0 and (i == 0 or share(cost, result["total"]) >= listed)]
        shown = [f"{name} {share(cost, result['total']):.1f} %" for name, cost in big]
        rest = totals[stage] - sum(cost for _, cost in big)
        if share(rest, result["total"]) >= 0.05:
            shown.append(f"the rest {share(rest, result['total']):.1f} %")
        lines.append(f"{stage:<11} {totals[stage] / 1e6:>11.2f} M {share(totals[stage], result['total']):>6.1f} %  "
                     + ", ".join(shown))
    return "\n".join(lines)


def summary_table(results):
    """Many profiles: one row each, the share of every stage."""
    lines = [f"{'configuration':<22} {'distance':>8} {'k instr/frame':>13} "
             + " ".join(f"{stage:>10}" for stage in STAGES)]
    for (name, distance), result in results:
        totals = stage_totals(result)
        per_frame = result["total"] / result["frames"] / 1e3 if result["frames"] else 0
        lines.append(f"{name:<22} {distance:>8} {per_frame:>13.1f} "
                     + " ".join(f"{share(totals[s], result['total']):>8.1f} %" for s in STAGES))
    return "\n".join(lines)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("trees", nargs="+", help="callgrind_annotate --inclusive=yes --tree=calling outputs")
    parser.add_argument("--bench-json", help="the run's --bench --json output: tree N is of its configuration N")
    parser.add_argument("--label", default="the frames", help="the heading of a single profile")
    parser.add_argument("--detail", action="store_true", help="each profile with its functions")
    parser.add_argument("--json", help="write the shares as JSON to this file")
    args = parser.parse_args(argv)
    try:
        if args.bench_json:
            with open(args.bench_json, encoding="utf-8") as f:
                configurations = [(c["name"], int(c["distance"])) for c in json.load(f)["configurations"]]
            if len(configurations) != len(args.trees):
                raise ProfileError(f"{len(args.trees)} profiles for {len(configurations)} configurations")
        else:
            configurations = [(args.label, "")] * len(args.trees)
        results = []
        for key, path in zip(configurations, args.trees):
            with open(path, encoding="utf-8") as f:
                results.append((key, attribute(parse_tree(f.read()))))
    except (OSError, ValueError, KeyError, ProfileError) as error:
        print(f"profile: {error}", file=sys.stderr)
        return 1
    if args.detail or len(results) == 1:
        print("\n\n".join(detail_table(f"{name} {distance}".strip(), result) for (name, distance), result in results))
    else:
        print(summary_table(results))
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump([{"name": name, "distance": distance, "frames": r["frames"], "instructions": r["total"],
                        "stages": stage_totals(r)} for (name, distance), r in results], f, indent=1)
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
