#!/usr/bin/env python3
"""Fails when a C++ include goes against the map.

The rules are the table "Folders and what they may include" in docs/architecture.md, read from
there so that the page and the check cannot disagree. Every quoted include in core/, host/ and
services/ must name its folder ("awake/run_timers.h", "core/answer.h"), resolve to exactly one
file, and land in the includer's own folder or in one its row allows. A folder missing from the
table fails too, so a new folder is placed on the map before it is used.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAP = ROOT / "docs" / "architecture.md"
TABLE_TITLE = "## Folders and what they may include"
ANY = "any folder"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
FOLDER_CELL = re.compile(r"`([a-z_/]+)/`")


def read_rules():
    """{folder: set of folders it may include, or None for any}, from the page's table."""
    text = MAP.read_text(encoding="utf-8")
    start = text.find(TABLE_TITLE)
    if start < 0:
        sys.exit(f"{MAP.relative_to(ROOT)}: no section '{TABLE_TITLE}'")
    rules = {}
    for line in text[start:].splitlines()[1:]:
        if line.startswith("## "):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or not cells[0].startswith("`"):
            continue
        folders = FOLDER_CELL.findall(cells[0])
        allowed = None if ANY in cells[1] else set(FOLDER_CELL.findall(cells[1]))
        for folder in folders:
            rules[folder] = allowed
    if not rules:
        sys.exit(f"{MAP.relative_to(ROOT)}: the table under '{TABLE_TITLE}' has no rows")
    return rules


def folder_of(path, rules):
    """The deepest folder of the table that holds path (a path from the repository root)."""
    parent = path.parent
    while parent != pathlib.Path("."):
        if parent.as_posix() in rules:
            return parent.as_posix()
        parent = parent.parent
    return None


def resolve(name):
    """The files an include may mean: "core/…" from the root, the rest from host/ or services/."""
    if name.startswith("core/"):
        candidates = [pathlib.Path(name)]
    else:
        candidates = [pathlib.Path("host") / name, pathlib.Path("services") / name]
    return [c for c in candidates if (ROOT / c).is_file()]


def main():
    rules = read_rules()
    sources = subprocess.run(
        ["git", "ls-files", "--cached", "--others", "--exclude-standard", "core", "host", "services"],
        cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    faults = []
    for source in sorted(pathlib.Path(s) for s in sources if s.endswith((".cpp", ".h"))):
        if not (ROOT / source).is_file():
            continue
        own = folder_of(source, rules)
        if own is None:
            faults.append(f"{source}: its folder is not in the table of {MAP.name}")
            continue
        text = (ROOT / source).read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            name = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            where = f"{source}:{line}: \"{name}\""
            if name.endswith(".moc"):
                continue
            found = resolve(name)
            if len(found) != 1:
                problem = "means more than one file" if found else "names no file from its folder"
                faults.append(f"{where} {problem}")
                continue
            target = folder_of(found[0], rules)
            allowed = rules[own]
            if target == own or allowed is None:
                continue
            if target not in allowed:
                faults.append(f"{where}: {own}/ may not include {target}/")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} fault(s) against the map in {MAP.relative_to(ROOT)}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
