#!/usr/bin/env python3
"""Turns one bench/run.sh result folder into a markdown report.

    report.py RUN_DIR [MANIFEST_DIR [PROFILE]]

Reads RUN_DIR/timings.tsv, the /usr/bin/time -v files in RUN_DIR/time/, and the
duplicate lists the warm-up runs kept (RUN_DIR/<label>.list). MANIFEST_DIR
holds the generator's expected-exact.txt and expected-low.txt. PROFILE
(default, many, large, tiny) chooses the goals.
"""

import statistics
import sys
from pathlib import Path

PEERS = ("jdupes", "rdfind")
COMMANDS = {
    "veltrix-low": "veltrix-cli -r -a low --hidden --read-only --no-progress --no-cache",
    "veltrix-exact": "veltrix-cli -r -a exact --hidden --read-only --no-progress --no-cache",
    "jdupes": "jdupes -r -q",
    "rdfind": "rdfind -dryrun true -outputname /dev/null",
    "veltrix-walk": "veltrix-cli -r --walk-only --hidden --read-only --no-progress --no-cache",
    "find": "find -type f -printf '%s\\n'",
    "floor": "veltrix-bench-floor DIR 2",
}

# Goals by profile: Exact / jdupes (warm), Low / Exact (warm), Exact / jdupes (cold).
EXACT_LIMIT = {"default": 0.4, "many": 0.5}
LOW_LIMIT = {"large": 0.1}  # Low / Exact; 1.0 elsewhere
COLD_LIMIT = 0.35
WALK_LIMIT = 1.3
OPENS_LIMIT = 1.1
MEMORY_GOAL_PROFILES = ("default", "many")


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
        info["round"] = int(index)
        runs.setdefault((label, phase), []).append(info)
    return runs


def paired_ratio(runs_a, runs_b):
    """Median of the wall-time ratios of the runs of the same round, with min and max."""
    by_round = {r["round"]: r["wall"] for r in runs_b}
    ratios = [r["wall"] / by_round[r["round"]] for r in runs_a if by_round.get(r["round"])]
    if not ratios:
        return None
    return statistics.median(ratios), min(ratios), max(ratios)


def fmt_paired(value):
    return "–" if value is None else f"{value[0]:.2f}x ({value[1]:.2f}–{value[2]:.2f})"


def read_file_count(run_dir: Path):
    """The files the walk collected (the warm-up's --walk-only output)."""
    listed = run_dir / "veltrix-walk.list"
    try:
        return int(listed.read_text().strip())
    except (OSError, ValueError):
        return None


def read_strace(run_dir: Path):
    """Opens (openat, openat2, open) and all calls of Exact, and the regular files."""
    table, files = run_dir / "strace-exact.txt", run_dir / "regular-files.txt"
    if not table.is_file() or not files.is_file():
        return None
    calls = {}
    for line in table.read_text().splitlines():
        fields = line.split()
        if len(fields) >= 5 and fields[-1].isidentifier() and fields[-1] != "total" and fields[3].isdigit():
            calls[fields[-1]] = int(fields[3])
    opens = sum(calls.get(name, 0) for name in ("openat", "openat2", "open"))
    return opens, calls, int(files.read_text().strip())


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
    if len(sys.argv) not in (2, 3, 4):
        sys.exit(__doc__)
    run_dir = Path(sys.argv[1])
    manifests = Path(sys.argv[2]) if len(sys.argv) >= 3 else None
    profile = sys.argv[3] if len(sys.argv) >= 4 else "default"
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
        "| command | wall (s) | runs (s) | ratio (median of the rounds' ratios, min–max) | CPU user+sys (s) | peak RSS (MiB) |",
        "|---|---:|---|---:|---:|---:|",
    ]
    for label, command in COMMANDS.items():
        r = warm[label]
        reference = None
        ratio_text = ""
        if label == "veltrix-exact":
            ratio_text = f"{fmt_paired(paired_ratio(r, warm['jdupes']))} of jdupes"
        elif label == "veltrix-low":
            ratio_text = (f"{fmt_paired(paired_ratio(r, warm['jdupes']))} of jdupes, "
                          f"{fmt_paired(paired_ratio(r, warm['veltrix-exact']))} of Exact")
        elif label == "floor":
            ratio_text = "Exact is " + fmt_paired(paired_ratio(warm["veltrix-exact"], r)) + " of this"
        elif label == "veltrix-walk":
            ratio_text = f"{fmt_paired(paired_ratio(r, warm['find']))} of find"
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
    exact_ratio = paired_ratio(warm["veltrix-exact"], warm["jdupes"])
    low_ratio = paired_ratio(warm["veltrix-low"], warm["veltrix-exact"])
    walk_ratio = paired_ratio(warm["veltrix-walk"], warm["find"])
    out += ["### Goals", ""]
    if exact_ratio is not None:
        limit = EXACT_LIMIT.get(profile)
        goal = f"at most {limit}x jdupes" if limit else "(no speed goal on this profile)"
        met = f" — {verdict(exact_ratio[0] <= limit and same_groups)}" if limit else ""
        out.append(f"- Exact, warm, {goal}, groups equal to jdupes': {fmt_paired(exact_ratio)}, "
                   f"groups {'equal' if same_groups else 'different'}{met}")
    if low_ratio is not None:
        limit = LOW_LIMIT.get(profile, 1.0)
        out.append(f"- Low, warm, at most {limit}x Exact: {fmt_paired(low_ratio)} — {verdict(low_ratio[0] <= limit)}")
    if cold_ratio is not None:
        out.append(f"- Exact, cold, at most {COLD_LIMIT}x jdupes: {cold_ratio:.2f}x (one run each) — "
                   f"{verdict(cold_ratio <= COLD_LIMIT)}")
    else:
        out.append("- Cold cache: not measured (run with --cold)")
    calls = read_strace(run_dir)
    if calls is not None:
        opens, table, files = calls
        per_file = opens / files if files else 0
        out.append(f"- Opens per regular file (Exact, `strace -c -f`, openat + openat2 + open over "
                   f"`find -type f | wc -l`): {opens:,} / {files:,} = {per_file:.3f} — "
                   f"{verdict(per_file <= OPENS_LIMIT)}")
        busiest = sorted(table.items(), key=lambda item: -item[1])[:8]
        out.append("  - calls: " + ", ".join(f"{name} {count:,}" for name, count in busiest))
    if peak["veltrix-exact"] is not None and peak["jdupes"] is not None:
        own = max(peak[l] for l in ("veltrix-low", "veltrix-exact") if peak[l] is not None)
        margin = 100.0 * (peak["jdupes"] - own) / peak["jdupes"]
        goal = f" — {verdict(own <= peak['jdupes'])}" if profile in MEMORY_GOAL_PROFILES else " (for reference)"
        out.append(f"- Peak RSS at most jdupes': veltrix-cli {fmt_mib(own)} MiB (largest of Exact and Low), "
                   f"jdupes {fmt_mib(peak['jdupes'])} MiB ({margin:+.1f}% margin){goal}")
        files = read_file_count(run_dir)
        if files:
            out.append(f"  - peak RSS per collected file: Exact {peak['veltrix-exact'] * 1024 / files:.0f} bytes, "
                       f"walk alone {peak['veltrix-walk'] * 1024 / files:.0f} bytes "
                       f"(whole process, over {files:,} files)")
    if walk_ratio is not None:
        out.append(f"- Walk alone within {WALK_LIMIT}x of find (for reference): {fmt_paired(walk_ratio)}")
    if profile == "shape":
        write_sweep_row(run_dir, warm, peak, calls, same_groups)
    print("\n".join(out))


def shape_option(text, name):
    words = text.split()
    return words[words.index(name) + 1] if name in words else "–"


def write_sweep_row(run_dir: Path, warm, peak, calls, same_groups):
    """One line of the sweep table, in RUN_DIR/sweep-row.md."""
    env = (run_dir / "environment.txt").read_text() if (run_dir / "environment.txt").is_file() else ""
    profile_line = next((l for l in env.splitlines() if l.startswith("profile:")), "")
    corpus_line = next((l for l in env.splitlines() if l.startswith("corpus:")), "")
    folders = corpus_line.rsplit(", ", 1)[-1].split()[0] if "folders" in corpus_line else "–"
    files = read_file_count(run_dir)

    def cpu(label):
        r = warm.get(label, [])
        return statistics.median(x.get("user", 0) + x.get("sys", 0) for x in r) if r else None

    def cpu_ratio(a, b):
        return (cpu(a) / cpu(b)) if cpu(a) and cpu(b) else None

    opens = "–"
    if calls is not None and files:
        count, _, regular = calls
        goal = 1.0 + int(folders) / regular + 0.02 if folders.isdigit() else float("nan")
        opens = f"{count / regular:.3f} ({goal:.3f})"
    per_file = f"{peak['veltrix-exact'] * 1024 / files:.0f}" if files and peak.get("veltrix-exact") else "–"
    rss = "–"
    if peak.get("veltrix-exact") and peak.get("jdupes"):
        own = max(peak[l] for l in ("veltrix-low", "veltrix-exact") if peak.get(l))
        rss = f"{fmt_mib(own)} / {fmt_mib(peak['jdupes'])} ({own / peak['jdupes']:.2f}x)"
    median_size = shape_option(profile_line, "--median-size")
    row = [
        f"{files:,}" if files else "–",
        f"{int(folders):,}" if folders.isdigit() else folders,
        shape_option(profile_line, "--depth"),
        median_size,
        shape_option(profile_line, "--duplicates"),
        fmt_paired(paired_ratio(warm["veltrix-exact"], warm["floor"])),
        fmt_ratio(cpu_ratio("veltrix-exact", "floor")),
        fmt_paired(paired_ratio(warm["veltrix-exact"], warm["jdupes"])),
        fmt_ratio(cpu_ratio("veltrix-exact", "jdupes")),
        fmt_paired(paired_ratio(warm["veltrix-low"], warm["veltrix-exact"])),
        fmt_ratio(cpu_ratio("veltrix-low", "veltrix-exact")),
        opens,
        rss,
        per_file,
        "equal to jdupes'" if same_groups else "**different**",
    ]
    (run_dir / "sweep-row.md").write_text("| " + " | ".join(row) + " |\n")


if __name__ == "__main__":
    main()
