#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
"""Writes data/stock/<game>.tsv, the files a game installs itself, from the
lists of real installs (STOCK/files/<game>.tsv).

Each row: path (folder/file as installed), size, sha1, packageVersion,
licensee, guid (the 16 GUID bytes as stored, in hexadecimal); size, hash
and header are empty where the install's file contents were not known.
The package names of data/stock/<game>.txt complete the data: a name there
marks the game's own package also where no file of it is listed.

Usage: tools/make-stock-data.py STOCK   (the folder holding files/*.tsv)
"""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
COLUMNS = ["path", "size", "sha1", "packageVersion", "licensee", "guid"]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    source = pathlib.Path(sys.argv[1]) / "files"
    for table in sorted(source.glob("*.tsv")):
        lines = table.read_text(encoding="utf-8").splitlines()
        comment = [l for l in lines if l.startswith("#")]
        rows = [l.split("\t") for l in lines if l and not l.startswith("#")]
        header, rows = rows[0], rows[1:]
        index = [header.index(c) for c in COLUMNS]
        out = [f"# {table.stem}: the files the game installs itself ({comment[0].split('; ', 1)[-1]})"
               if comment else f"# {table.stem}: the files the game installs itself",
               "\t".join(COLUMNS)]
        for row in sorted(rows, key=lambda r: r[index[0]].lower()):
            row += [""] * (len(header) - len(row))
            out.append("\t".join(row[i] for i in index))
        (ROOT / "data" / "stock" / table.name).write_text("\n".join(out) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
