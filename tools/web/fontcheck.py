#!/usr/bin/env python3
"""Every character the game can show from its own data is in the display font.

Usage: fontcheck.py FONT.ttf DIR...
Reads the font's character map (formats 4 and 12), then every .json file under the DIRs and the
string literals of every C++ source under them; exits 1 naming each character the font lacks,
with a file that uses it. The browser build ships no fallback font and relies on this.
"""
import pathlib, re, struct, sys


def font_chars(path):
    d = pathlib.Path(path).read_bytes()
    tables = {}
    for i in range(struct.unpack(">H", d[4:6])[0]):
        tag, _, off, _ = struct.unpack(">4sIII", d[12 + 16 * i:28 + 16 * i])
        tables[tag] = off
    base = tables[b"cmap"]
    chars = set()
    for i in range(struct.unpack(">H", d[base + 2:base + 4])[0]):
        _, _, sub = struct.unpack(">HHI", d[base + 4 + 8 * i:base + 12 + 8 * i])
        s = base + sub
        fmt = struct.unpack(">H", d[s:s + 2])[0]
        if fmt == 4:
            n2 = struct.unpack(">H", d[s + 6:s + 8])[0]
            ends = struct.unpack(f">{n2 // 2}H", d[s + 14:s + 14 + n2])
            starts = struct.unpack(f">{n2 // 2}H", d[s + 16 + n2:s + 16 + 2 * n2])
            for a, b in zip(starts, ends):
                chars.update(range(a, b + 1))
        elif fmt == 12:
            for g in range(struct.unpack(">I", d[s + 12:s + 16])[0]):
                a, b, _ = struct.unpack(">III", d[s + 16 + 12 * g:s + 28 + 12 * g])
                chars.update(range(a, b + 1))
    return chars


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def shown_chars(dirs):
    used = {}
    for d in dirs:
        for f in sorted(pathlib.Path(d).rglob("*")):
            if f.suffix == ".json":
                text = f.read_text(encoding="utf-8")
            elif f.suffix in (".cpp", ".h"):
                text = "".join(LITERAL.findall(f.read_text(encoding="utf-8")))
            else:
                continue
            for c in text:
                used.setdefault(ord(c), f)
    return used


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    have = font_chars(sys.argv[1])
    missing = {c: f for c, f in shown_chars(sys.argv[2:]).items() if c >= 0x20 and c not in have}
    for c, f in sorted(missing.items()):
        print(f"fontcheck: U+{c:04X} {chr(c)!r} (in {f}) is not in {sys.argv[1]}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
