#!/usr/bin/env python3
"""Builds the launcher settings files of the tests from the line list of the format, independently
of the C++ writer:
  two_groups.txt          what `iconv -f UTF-16 -t UTF-8` makes of the file written for the two-group
                          model of the tests (the byte-order mark consumed, CR LF kept)
  version_NNNN.dat        that model written with the version NNNN (1199, 1201, 1204), UTF-16LE
Run from anywhere; writes into tests/data beside this script."""
import os

GROUP_NAMES = ["Main", "Tools", "Comm", "Web", "Utilities", "Work", "Nav", "Misc"]

# The model the tests build: panel values off their defaults, two groups with items.
PANEL = [120, 3, 1, 0, 1, 0, 40, 1, 1, 0, 1]      # system_height .. menu_at_bottom
GEAR = ["\\Windows\\ctlpnl.exe", "cplmain.cpl,2"]
GEAR_ENABLE, ARROW_ENABLE = 1, 0
FILE_ONLY = [5, 0, 0]                            # menu bar margin, wrap around, tap empty space


def group(n):
    values = {"name": GROUP_NAMES[n], "check": 1, "numbers": [1, 1, 1, 1, 1, 1, 16, 0, 70, 0, 14],
              "back": "", "stretch": 0, "setting": "", "arrows": ["", "", ""],
              "import": "\\Windows\\Start Menu", "items": []}
    if n == 0:
        values["numbers"] = [2, 3, 4, 5, 6, 7, 32, 1, 60, 1, 20]
        values["back"] = "\\My Documents\\back.bmp"
        values["stretch"] = 1
        values["import"] = "\\Windows\\Programs"
        values["items"] = [("Veltra", "\\Program Files\\Veltra Field\\Rudizodiv.exe", "", "", 0),
                           ("Notes", "\\My Documents\\notes.txt", "-r \"a b\"", "\\Windows\\icons.vrc", 105)]
    if n == 1:
        values["name"] = "Survey"
        values["check"] = 0
        values["items"] = [("Root", "\\", "", "", 0)]
    return values


def lines(version):
    out = ["\ufeff", "Rudizodiv", str(version), "1855"]
    out += [str(v) for v in PANEL] + GEAR + [str(GEAR_ENABLE), str(ARROW_ENABLE)]
    if version > 1201:
        out.append(str(FILE_ONLY[0]))
    if version > 1202:
        out.append(str(FILE_ONLY[1]))
    if version > 1203:
        out.append(str(FILE_ONLY[2]))
    out += ["1855", "8", "19"]
    for n in range(8):
        g = group(n)
        out += [g["name"], str(g["check"])] + [str(v) for v in g["numbers"]]
        out += [g["back"], str(g["stretch"]), g["setting"]] + g["arrows"]
        if version > 1200:
            out.append(g["import"])
        out.append(str(len(g["items"])))
        for item in g["items"]:
            out += [item[0], item[1], item[2], item[3], str(item[4])]
    return out


def main():
    data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    os.makedirs(data, exist_ok=True)
    text = "".join(line + "\r\n" for line in lines(1204))
    with open(os.path.join(data, "two_groups.txt"), "wb") as f:
        f.write(text[1:].encode("utf-8"))
    for version in (1199, 1201, 1204):
        with open(os.path.join(data, "version_%d.dat" % version), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines(version)).encode("utf-16-le"))


if __name__ == "__main__":
    main()
