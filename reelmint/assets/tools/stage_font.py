"""Stages one shipped font face from decompressed parts, in place of the output.

    python3 stage_font.py OUTPUT [--name FAMILY STYLE] PART [PART ...]

Several parts are subsets of one face (for example its Latin and its Cyrillic
cut) and are merged into one file, the first part's tables leading. With
--name the face gets the family and style names the editor's font table uses:
faces cut from a variable font keep the names of the variable font's default
instance (for example "Fredoka Light" for the regular cut), and the text
engine finds faces by these names.
"""
import shutil
import sys

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

RIBBI = {"Regular", "Bold", "Italic", "Bold Italic"}


def set_names(font, family, style):
    table = font["name"]
    if style in RIBBI:
        legacy_family, legacy_style = family, style
    else:
        legacy_family, legacy_style = f"{family} {style}", "Regular"
    full = family if style == "Regular" else f"{family} {style}"
    postscript = family.replace(" ", "") + "-" + style.replace(" ", "")
    for name_id in (1, 2, 4, 6, 16, 17, 21, 22):
        table.removeNames(nameID=name_id)
    table.setName(legacy_family, 1, 3, 1, 0x409)
    table.setName(legacy_style, 2, 3, 1, 0x409)
    table.setName(full, 4, 3, 1, 0x409)
    table.setName(postscript, 6, 3, 1, 0x409)
    if style not in RIBBI:
        table.setName(family, 16, 3, 1, 0x409)
        table.setName(style, 17, 3, 1, 0x409)


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    output, rest = argv[0], argv[1:]
    naming = None
    if rest[0] == "--name":
        if len(rest) < 4:
            sys.exit(__doc__)
        naming, rest = (rest[1], rest[2]), rest[3:]
    if len(rest) == 1 and naming is None:
        shutil.copyfile(rest[0], output)
        return
    font = Merger().merge(rest) if len(rest) > 1 else TTFont(rest[0])
    if naming is not None:
        set_names(font, *naming)
    font.save(output)


if __name__ == "__main__":
    main(sys.argv[1:])
