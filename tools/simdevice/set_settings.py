#!/usr/bin/python3
"""Sets values of the program's "Settings" key in a hive file (HKCU.reg), for ./run.sh before the program
starts: set_settings.py HIVE NAME=TEXT ... or NAME=dword:N. A missing file or key is created; the other
values are kept as they are."""
import os
import sys

KEY = "[Software\\Brenlow\\Veltra Field\\Settings]"


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    hive = argv[1]
    values = {}
    for item in argv[2:]:
        name, _, data = item.partition("=")
        values[name] = data if data.startswith("dword:") else quoted(data)
    lines = []
    if os.path.exists(hive):
        with open(hive, encoding="utf-8") as f:
            lines = f.read().splitlines()
    if not lines:
        lines = ["VELTRA REGISTRY 1"]
    if KEY not in lines:
        lines += ["", KEY]
    start = lines.index(KEY) + 1
    end = start
    while end < len(lines) and not lines[end].startswith("["):
        end += 1
    kept = [line for line in lines[start:end] if not any(line.startswith(quoted(n) + "=") for n in values)]
    section = [line for line in kept if line.strip()] + ["%s=%s" % (quoted(n), v) for n, v in values.items()]
    lines[start:end] = section + ([""] if end < len(lines) else [])
    os.makedirs(os.path.dirname(os.path.abspath(hive)), exist_ok=True)
    with open(hive + ".new", "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(hive + ".new", hive)


if __name__ == "__main__":
    main(sys.argv)
