"""Gives a staged font face the family and style names the editor's font table
uses, in place. Faces cut from a variable font keep the names of the variable
font's default instance (for example "Fredoka Light" for the regular cut);
the text engine finds faces by these names.

    python3 name_font.py FILE FAMILY STYLE
"""
import sys

from fontTools.ttLib import TTFont

RIBBI = {"Regular", "Bold", "Italic", "Bold Italic"}


def main(path, family, style):
    font = TTFont(path)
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
    font.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
