#!/usr/bin/env python3
"""Turns one bench/run.sh result folder into a markdown report.

    report.py RUN_DIR [MANIFEST_DIR]

Reads RUN_DIR/timings.tsv, the /usr/bin/time -v files in RUN_DIR/time/, and the
duplicate lists the warm-up runs kept (RUN_DIR/<label>.list). MANIFEST_DIR
holds the generator's expected-exact.txt and expected-low.txt.
"""

import statistics
import sys
from pathlib import Path

PEERS = ("jdupes", "rdfind")
COMMANDS = {
    "veltrix-low": "veltrix-cli -r -a low --no-progress",
    "veltrix-exact": "veltrix-cli -r -a exact --no-progress",
    "jdupes": "jdupes -r -q",
    "rdfind": "rdfind -dryrun true -outputname /dev/null",
    "veltrix-walk": "veltrix-cli -r --walk-only --no-progress",
    "find": "find -type f -printf '%s\\n'",
}

# Goals: (name, limit)
EXACT_LIMIT = 0.5
LOW_LIMIT = 0.25
WALK_LIMIT = 1.3
COLD_LIMIT = 0.8


# ---- Duplicate lists --------------------------------------------------------

def groups_from_blocks(data: bytes):
    """Paths one a line, groups separated by blank lines (jdupes, manifests)."""
    groups, current = set(), []
    for line in data.split(b"\n"):
        if line:
            current.append(line)
            continue
        if len(current) >= 2:
            groups.add(frozenset(current))
        current = []
    if len(current) >= 2:
        groups.add(frozenset(current))
    return groups


def groups_from_veltrix(data: bytes):
    """'Duplicate Group: N;     File size: S' then members indented by four spaces."""
    groups, current = set(), None
    for line in data.split(b"\n"):
        if line.startswith(b"Duplicate Group: "):
            if current and len(current) >= 2:
                groups.add(frozenset(current))
            current = []
        elif line.startswith(b"    ") and current is not None:
            current.append(line[4:])
    if current and len(current) >= 2:
        groups.add(frozenset(current))
    return groups


def groups_from_rdfind(data: bytes):
    """results.txt: 'DUPTYPE id depth size device inode priority name'; a
    group shares |id|."""
    by_id = {}
    for line in data.split(b"\n"):
        if not line or line.startswith(b"#"):
            continue
        fields = line.split(b" ", 7)
        if len(fields) < 8:
            continue
        by_id.setdefault(abs(int(fields[1])), []).append(fields[7])
    return {frozenset(members) for members in by_id.values() if len(members) >= 2}


def load(path: Path, parse):
    if not path.is_file():
        return None
    return parse(path.read_bytes())


def describe(groups):
    if groups is None:
        return "–", "–"
    return str(len(groups)), str(sum(len(g) for g in groups))


def compare(a, b):
    if a is None or b is None:
        return "–"
    if a == b:
        return "equal"
    return f"different ({len(a - b)} groups only here, {len(b - a)} only there)"


def show(path: bytes):
    return path.decode("utf-8", "backslashreplace")


def difference_examples(name_a, a, name_b, b, limit=3):
    lines = []
    for label, only in ((f"only in {name_a}", a - b), (f"only in {name_b}", b - a)):
        for group in sorted(only, key=lambda g: sorted(g))[:limit]:
            lines.append(f"- {label}: " + ", ".join(f"`{show(p)}`" for p in sorted(group)))
    return lines


# ---- Timings ----------------------------------------------------------------

def read_time_file(path: Path):
    info = {}
    for line in path.read_text(errors="replace").splitlines():
        key, _, value = line.strip().rpartition(": ")
        if key == "Maximum resident set size (kbytes)":
            info["rss_kib"] = int(value)
        elif key == "User time (seconds)":
            info["user"] = float(value)
        elif key == "System time (seconds)":
            info["sys"] = float(value)
    return info


def read_timings(run_dir: Path):
    runs = {}
    for line in (run_dir / "timings.tsv").read_text().splitlines():
        label, phase, index, start, end, status = line.split("\t")
        info = read_time_file(run_dir / "time" / f"{label}-{phase}-{index}.txt")
        info["wall"] = float(end) - float(start)
        info["status"] = int(status)
        runs.setdefault((label, phase), []).append(info)
    return runs


def median(runs, key):
    return statistics.median(r[key] for r in runs) if runs else None


def fmt_seconds(value):
    return "–" if value is None else f"{value:.2f}"


def fmt_ratio(value):
    return "–" if value is None else f"{value:.2f}x"


def fmt_mib(kib):
    return "–" if kib is None else f"{kib / 1024:.1f}"


def verdict(ok):
    return "**met**" if ok else "**not met**"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    run_dir = Path(sys.argv[1])
    manifests = Path(sys.argv[2]) if len(sys.argv) == 3 else None
    runs = read_timings(run_dir)
    warm = {label: runs.get((label, "warm"), []) for label in COMMANDS}
    wall = {label: median(r, "wall") for label, r in warm.items()}
    peak = {label: max((x["rss_kib"] for x in r), default=None) for label, r in warm.items()}

    peer_walls = {p: wall[p] for p in PEERS if wall[p] is not None}
    faster_peer = min(peer_walls, key=peer_walls.get) if peer_walls else None
    faster_wall = peer_walls.get(faster_peer)

    def ratio(label, reference):
        if wall[label] is None or not reference:
            return None
        return wall[label] / reference

    out = []
    env = run_dir / "environment.txt"
    if env.is_file():
        out += ["```", env.read_text().rstrip(), "```", ""]

    out += [
        f"### Warm cache (median of {max((len(r) for r in warm.values()), default=0)} runs)",
        "",
        "| command | wall (s) | runs (s) | ratio | CPU user+sys (s) | peak RSS (MiB) |",
        "|---|---:|---|---:|---:|---:|",
    ]
    for label, command in COMMANDS.items():
        r = warm[label]
        reference = None
        ratio_text = ""
        if label in ("veltrix-low", "veltrix-exact"):
            reference = faster_wall
            ratio_text = f"{fmt_ratio(ratio(label, reference))} of {faster_peer}"
        elif label == "veltrix-walk":
            ratio_text = f"{fmt_ratio(ratio(label, wall['find']))} of find"
        cpu = statistics.median(x.get("user", 0) + x.get("sys", 0) for x in r) if r else None
        failed = [x["status"] for x in r if x["status"] != 0]
        note = f" (exit {failed[0]})" if failed else ""
        out.append(
            f"| `{command}`{note} | {fmt_seconds(wall[label])} | "
            f"{', '.join('%.2f' % x['wall'] for x in r)} | {ratio_text} | {fmt_seconds(cpu)} | "
            f"{fmt_mib(peak[label])} |"
        )
    out.append("")

    cold = {label: runs.get((label, "cold"), []) for label in ("veltrix-exact", "jdupes")}
    cold_ratio = None
    if all(cold.values()):
        cold_exact = cold["veltrix-exact"][0]["wall"]
        cold_jdupes = cold["jdupes"][0]["wall"]
        cold_ratio = cold_exact / cold_jdupes
        out += [
            "### Cold cache (one run each, after `sync; echo 3 > /proc/sys/vm/drop_caches`)",
            "",
            "| command | wall (s) | CPU user+sys (s) | peak RSS (MiB) |",
            "|---|---:|---:|---:|",
        ]
        for label, r in cold.items():
            x = r[0]
            out.append(f"| `{COMMANDS[label]}` | {x['wall']:.2f} | {x.get('user', 0) + x.get('sys', 0):.2f} | "
                       f"{fmt_mib(x.get('rss_kib'))} |")
        out += ["", f"Exact / jdupes on a cold cache: {cold_ratio:.2f}x", ""]

    # Groups.
    lists = {
        "veltrix-cli exact": load(run_dir / "veltrix-exact.list", groups_from_veltrix),
        "veltrix-cli low": load(run_dir / "veltrix-low.list", groups_from_veltrix),
        "jdupes": load(run_dir / "jdupes.list", groups_from_blocks),
        "rdfind": load(run_dir / "rdfind.list", groups_from_rdfind),
    }
    expected_exact = load(manifests / "expected-exact.txt", groups_from_blocks) if manifests else None
    expected_low = load(manifests / "expected-low.txt", groups_from_blocks) if manifests else None
    out += [
        "### Duplicate groups",
        "",
        "| list | groups | files | vs jdupes | vs rdfind | vs the generator's expectation |",
        "|---|---:|---:|---|---|---|",
    ]
    for name, groups in lists.items():
        groups_n, files_n = describe(groups)
        expectation = expected_low if name.endswith("low") else expected_exact
        out.append(
            f"| {name} | {groups_n} | {files_n} | "
            f"{'' if name == 'jdupes' else compare(groups, lists['jdupes'])} | "
            f"{'' if name == 'rdfind' else compare(groups, lists['rdfind'])} | "
            f"{compare(groups, expectation)} |"
        )
    out.append("")
    exact, jdupes = lists["veltrix-cli exact"], lists["jdupes"]
    for name, groups, other_name, other in (
        ("veltrix-cli exact", exact, "jdupes", jdupes),
        ("veltrix-cli exact", exact, "the expected exact groups", expected_exact),
        ("veltrix-cli low", lists["veltrix-cli low"], "the expected low groups", expected_low),
    ):
        if groups is not None and other is not None and groups != other:
            out += [f"Examples of the difference between {name} and {other_name}:", ""]
            out += difference_examples(name, groups, other_name, other)
            out.append("")

    # Goals.
    same_groups = exact is not None and exact == jdupes
    exact_ratio = ratio("veltrix-exact", faster_wall)
    low_ratio = ratio("veltrix-low", faster_wall)
    walk_ratio = ratio("veltrix-walk", wall["find"])
    peer_peak = [peak[p] for p in PEERS if peak[p] is not None]
    own_peak = [peak[l] for l in ("veltrix-low", "veltrix-exact") if peak[l] is not None]
    out += ["### Goals", ""]
    if exact_ratio is not None:
        out.append(f"- Exact at most {EXACT_LIMIT}x the faster peer ({faster_peer}) with the same groups as jdupes: "
                   f"{exact_ratio:.2f}x, groups {'equal' if same_groups else 'different'} — "
                   f"{verdict(exact_ratio <= EXACT_LIMIT and same_groups)}")
    if low_ratio is not None:
        out.append(f"- Low at most {LOW_LIMIT}x the faster peer: {low_ratio:.2f}x — {verdict(low_ratio <= LOW_LIMIT)}")
    if own_peak and peer_peak:
        margin = 100.0 * (min(peer_peak) - max(own_peak)) / min(peer_peak)
        out.append(f"- Peak memory below the peers': veltrix-cli {fmt_mib(max(own_peak))} MiB, "
                   f"the leaner peer {fmt_mib(min(peer_peak))} MiB ({margin:+.1f}% margin) — "
                   f"{verdict(max(own_peak) < min(peer_peak))}")
    if walk_ratio is not None:
        out.append(f"- Walk within {WALK_LIMIT}x of find: {walk_ratio:.2f}x — {verdict(walk_ratio <= WALK_LIMIT)}")
    if cold_ratio is not None:
        out.append(f"- Cold cache Exact at most {COLD_LIMIT}x jdupes: {cold_ratio:.2f}x — "
                   f"{verdict(cold_ratio <= COLD_LIMIT)}")
    else:
        out.append("- Cold cache: not measured (run with --cold)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
