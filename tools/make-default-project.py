#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
"""Writes data/modcrate.mcp, the default project that both executables merge
into every new or opened project.

It holds the usual file types (the table below, in detection order), a deny
list made of the packages that ship with the games (data/stock/*.txt, one
lower-case base name per line) and a readme template. The output is written
exactly as the program saves a project, so loading and saving it again gives
the same bytes.

Usage: tools/make-default-project.py [OUTPUT]   (default: data/modcrate.mcp)
"""

import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

MAP_PANES = ["Unreal", "Level", "Hexdump", "Screenshot", "Textures", "File"]
PACKAGE_PANES = ["Unreal", "Hexdump", "Textures", "File"]
SOUND_PANES = ["Unreal", "Hexdump", "File"]
TEXT_PANES = ["Text", "Hexdump", "File"]


def suffix_rules(*suffixes):
    return ["Suffix " + s for s in suffixes]


# Name, rule lines, target folder, automatic search, search suffixes, panes.
# A cheap "Suffix" test comes first so that files of other extensions are
# never opened.
FILE_TYPES = [
    ("Map (UT2003/UT2004)", ["Suffix .ut2 & IsUnreal"], "Maps", True, ".u.utx.usx.ukx.uax.umx", MAP_PANES),
    ("Map (Unreal II)", ["Suffix .un2 & IsUnreal"], "Maps", True, ".u.utx.usx.ukx.uax", MAP_PANES),
    ("Map (Unreal/UT)", ["Suffix .unr & IsUnreal"], "Maps", True, ".u.utx.uax.umx", MAP_PANES),
    ("Code", ["Suffix .u & IsUnreal"], "System", True, ".u.utx.usx.ukx.uax.umx", PACKAGE_PANES),
    ("Textures", ["Suffix .utx & IsUnreal"], "Textures", True, ".utx.u", PACKAGE_PANES),
    ("Static meshes", ["Suffix .usx & IsUnreal"], "StaticMeshes", True, ".utx.usx.u", PACKAGE_PANES),
    ("Animations", ["Suffix .ukx & IsUnreal"], "Animations", True, ".utx.ukx.u", PACKAGE_PANES),
    ("Sounds", ["Suffix .uax & IsUnreal"], "Sounds", False, "", SOUND_PANES),
    ("Music", ["Suffix .umx & IsUnreal"], "Music", False, "", SOUND_PANES),
    ("Music (Ogg Vorbis)", ["Suffix .ogg"], "Music", False, "", ["Hexdump", "File"]),
    ("Localisation", suffix_rules(".int", ".det", ".est", ".frt", ".itt", ".kot", ".smt", ".tmt"),
     "System", False, "", TEXT_PANES),
    ("Settings", suffix_rules(".ini", ".ucl", ".upl"), "System", False, "", TEXT_PANES),
    ("Documents", suffix_rules(".txt", ".htm", ".html"), "Help", False, "",
     ["Text", "Html", "Hexdump", "File"]),
    ("Pictures", suffix_rules(".bmp", ".jpg", ".jpeg", ".ico"), "Help", False, "",
     ["Picture", "Hexdump", "File"]),
    ("Libraries", suffix_rules(".dll", ".so"), "System", False, "", ["Hexdump", "File"]),
    ("Redirect files", suffix_rules(".uz", ".uz2"), "Redirect", False, "", ["Hexdump", "File"]),
]

PANE_KEYS = ["Unreal", "Level", "Hexdump", "Screenshot", "Textures", "Picture", "Text", "Html", "File"]

README_TEMPLATE = """\
<!--?GameTitle-->
==========================================================================

Title:       <!--?GameTitle-->
File:        <!--?MapFile-->
Date:        <!--?FileDate-->
Author:      <!--?Author-->
E-mail:      <!--?Email-->
Website:     <!--?Website-->

Description
-----------
<!--?EnterText-->

Installation
------------
Unpack the archive into the folder of your game, keeping the folders
inside the archive. Each file then lands where the game looks for it:

  Maps          the map itself
  System        code packages, localisation and settings
  Textures      texture packages
  StaticMeshes  static mesh packages
  Animations    animation packages
  Sounds        sound packages
  Music         music
  Help          this readme (<!--?ReadmeFileName-->) and other documents

Copyright
---------
This release is (c) <!--?Year--> <!--?Author-->. You may pass it on freely
as long as the archive stays unchanged and complete.

Readme written <!--?Today-->.
"""


def bool_text(flag):
    return "true" if flag else "false"


def lines(key, text):
    """A multi-line text as one item per line, each value "-" + the line."""
    if not text:
        return []
    parts = text.split("\n")
    if text.endswith("\n"):
        parts.pop()
    return ["%s=-%s" % (key, line) for line in parts]


def deny_names():
    names = set()
    for stock in sorted((ROOT / "data" / "stock").glob("*.txt")):
        for line in stock.read_text(encoding="ascii").splitlines():
            name = line.strip().lower()
            if name and not name.startswith("#"):
                names.add(name)
    return sorted(names)


def build():
    sections = []
    sections.append(("PathList", []))
    sections.append(("DenyList", ["Deny=true," + name for name in deny_names()]))
    sections.append(("FileTypeList", ["Count=%d" % len(FILE_TYPES)]))
    for index, (name, rules, target, search, suffixes, panes) in enumerate(FILE_TYPES, 1):
        items = ["Name=" + name]
        items += lines("Rules", "\n".join(rules))
        items += ["TargetDir=" + target, "Suffixes=" + suffixes, "AutoSearch=" + bool_text(search)]
        items += ["Pane%s=%s" % (pane, bool_text(pane in panes)) for pane in PANE_KEYS]
        items.append("Select=true")
        sections.append(("FileType_%d" % index, items))
    sections.append(("ZipSettings", ["PathMode=0", "CompressMode=0"]))
    sections.append(("GZipSettings", ["PathMode=0", "CompressMode=0"]))
    sections.append(("UmodSettings", ["UmodProductName=", "UmodProductVer=0", "UmodSetupTitle=",
                                      "UmodAutopTitle=", "UmodType=0", "UmodArchive=0",
                                      "UmodUtVer=0", "UmodUt2k3Ver=0"]))
    sections.append(("ReadmeTemplate", ["Name=", "Email=", "Website=", "Naming=0", "FileName=",
                                        "Html=false"] + lines("Text", README_TEMPLATE)))
    sections.append(("RedirectSettings", ["Source=0", "Folder=", "Format=0", "Signature=0",
                                          "ServerFolder=", "Prune=false"]))
    sections.append(("InputList", ["Count=0"]))
    out = []
    for name, items in sections:
        out.append("[%s]" % name)
        out += items
        out.append("")
    return "".join(line + "\r\n" for line in out)


def main():
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "data" / "modcrate.mcp"
    target.write_bytes(build().encode("ascii"))


if __name__ == "__main__":
    main()
