#!/usr/bin/env python3
"""Writes the pictures, resources/*.xpm and platform/paint/pictures/*.xpm, from the character grids in this file.

Every picture is a grid with one character per pixel and a palette that names each
character's colour. Button and list pictures are drawn on their transparent colour,
which also fills the bottom-left pixel, because that pixel's colour is the one the
button and the list leave out; the program icons use XPM's "None" instead.

    python3 resources/tools/make_pictures.py

rewrites every .xpm in both folders: the platform's own pictures (the OK mark, the
folder and the file kinds) go with the paint library, the others with the program.
The .xpm files are what the build compiles:
commit them together with the grid you changed, then look at the sheet
(docs/pictures.md says how to make it).
"""
import pathlib
import sys

# The sixteen colours of a VGA screen; the 16-colour pictures keep to them.
VGA = {
    "K": "#000000",  # black
    "r": "#800000",  # maroon
    "g": "#008000",  # green
    "o": "#808000",  # olive
    "n": "#000080",  # navy
    "p": "#800080",  # purple
    "t": "#008080",  # teal
    "s": "#C0C0C0",  # silver
    "d": "#808080",  # grey
    "R": "#FF0000",  # red
    "G": "#00FF00",  # lime
    "Y": "#FFFF00",  # yellow
    "B": "#0000FF",  # blue
    "M": "#FF00FF",  # fuchsia
    "C": "#00FFFF",  # aqua
    "W": "#FFFFFF",  # white
}

# The list draws its pictures leaving out the bottom-left pixel's colour; fuchsia is
# used by none of them.
LIST_TRANSPARENT = "#FF00FF"


def palette(transparent, **extra):
    """The VGA colours, "." for the transparent colour (None: XPM's transparency) and extra colours."""
    colours = dict(VGA)
    colours["."] = "None" if transparent is None else transparent
    colours.update(extra)
    return colours


# Sky, meadow and house of the 256-colour icon's picture.
SKY_AND_MEADOW = {
    "1": "#2878DC",
    "2": "#5096EB",
    "3": "#78B4F5",
    "4": "#AAD2FA",
    "5": "#28AA32",
    "6": "#5ACD5A",
    "9": "#198223",
    "0": "#0F5F19",
    "7": "#D73728",
    "8": "#8C2314",
}

# The dustbin's ten shades of grey, dark to light, on its dark brown background.
STEEL = {
    ".": "#50300F",
    "K": "#181818",
    **{str(i): "#%02X%02X%02X" % (v, v, v) for i, v in enumerate([48, 70, 92, 114, 136, 158, 180, 200, 222, 244])},
}

PICTURES = {}

# A grey desktop case with its drive slots and green lamp, and in front of it a program
# window with a title bar and a picture of a house in a meadow.
PICTURES["program-icon-16.xpm"] = (
    palette(None),
    """
................................
..KKKKKKKKKKKKKKKKKKKKKKKKKKKKK.
..KWWWWWWWWWWWWWWWWWWWWWWWWWWdK.
..KWsssssssssssssssssssssssssdK.
..KWsdWsdWsdWsdWsssdddddddddsdK.
..KWsdWsdWsdWsdWsssdKKKKKKKWsdK.
..KWsdWsdWsdWsdWsssdWWWWWWWWsdK.
..KWsdWsdWsdWsdWsssssssssssssdK.
..KWsdWsdWsdWsdWsssdddddddddsdK.
..KWsssssssssssssssdKKKKKKKWsdK.
.KKKKKKKKKKKKKKKKKKKWWWWWWWWsdK.
.KsWsKnnnnnnnnnnKWdKsssssssssdK.
.KsssKnnnnnnnnnnKsdKsddssGGGsdK.
.KKKKKKKKKKKKKKKKKKKsWWssgggsdK.
.KCCCCCCCCCCCCCCCCCKsssssssssdK.
.KCCCCCCCCCCCCCYYCCKddddddddddK.
.KCCCCCCCCCCCCYYYYCKKKKKKKKKKKK.
.KCCCCCCCCCCCCYYYYCK....KKKKK...
.KCCCCrCCCCCCCCYYCCK............
.KCCCrrrCCCCCCCCCCCK............
.KCCrrrrrCCCCCCCCCCK............
.KCrrrrrrrCCCCCCCCCK............
.KCCRRRRRGGGGCCCCCCK............
.KCCRRRYRGGGGGGCCCCK............
.KGGRKRRRGGGGGGGGGGK............
.KGGRKRRRGGGGGGGGGGK............
.KGGGGGGGGGgGGGGGGGK............
.KGGGGGGGGGGGGgGGGGK............
.KGgGGGGGGGGGGGGGGGK............
.KGGGGGGGgGGGGGGGgGK............
.KKKKKKKKKKKKKKKKKKK............
................................
""",
)

# The same drawing with smoother shading on the case, the sky and the meadow.
PICTURES["program-icon-256.xpm"] = (
    palette(None, a="#D6D6D6", b="#B0B0B0", e="#FABE1E", **SKY_AND_MEADOW),
    """
................................
..KKKKKKKKKKKKKKKKKKKKKKKKKKKKK.
..KWWWWWWWWWWWWWWWWWWWWWWWWWWdK.
..KWaaaaaaaaaaaaaaaaaaaaaaaaadK.
..KWadWadWadWadWaaadddddddddadK.
..KWadWadWadWadWaaadKKKKKKKWadK.
..KWadWadWadWadWaaadWWWWWWWWadK.
..KWsdWsdWsdWsdWsssssssssssssdK.
..KWsdWsdWsdWsdWsssdddddddddsdK.
..KWsssssssssssssssdKKKKKKKWsdK.
.KKKKKKKKKKKKKKKKKKKWWWWWWWWsdK.
.KsWsKnnnnnnnnnnKWdKbbbbbbbbbdK.
.KsssKnnnnnnnnnnKsdKbddbbGGGbdK.
.KKKKKKKKKKKKKKKKKKKbWWbbgggbdK.
.K11111111111111111KbbbbbbbbbdK.
.K1111111111111YY11KddddddddddK.
.K111111111111YYYe1KKKKKKKKKKKK.
.K222222222222YYYe2K....KKKKK...
.K2222822222222ee22K............
.K33388833333333333K............
.K33888883333333333K............
.K38888888333333333K............
.K44777776666444444K............
.K44777Y76666664444K............
.K667K7776666666666K............
.K667K7776666666666K............
.K55555555505555555K............
.K55555555555505555K............
.K90999999999999999K............
.K99999990999999909K............
.KKKKKKKKKKKKKKKKKKK............
................................
""",
)

# A ribbed metal dustbin with its lid, lit from the upper left.
PICTURES["delete.xpm"] = (
    STEEL,
    """
................................
.............KKKKKK.............
............K888888K............
............K3KKKK3K............
........KKKKKKKKKKKKKKKK........
.....KKK6689999865433333KKK.....
....K6678999999765443333333K....
...K445667888765433221111111K...
....K2234566665321000000000K....
.....KKKKKKKKKKKKKKKKKKKKKK.....
......K345677764321100000K......
......K542785973530310210K......
......K542785973530310210K......
......K542785973530310210K......
......K542785973530310210K......
......K542785973530310210K......
......K542785973530310210K......
......K542785973530310210K......
......K542785973530310210K......
......K542785973530310210K......
......K345677764321100000K......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......K5438858614202102K.......
.......223466654210000000.......
.......KKKKKKKKKKKKKKKKKK.......
................................
""",
)

# A page with a yellow-and-white dotted edge, a magnifying glass over it with a cyan glint.
PICTURES["view.xpm"] = (
    palette("#C0C0C0"),
    """
....................
.KKKKKKKKKKK........
.KYWWWWWWWWK........
.KWWWWWWWWWK........
.KYWddddddKKKKK.....
.KWWWWWWWKKCCWKK....
.KYWddddKKCCWWWKK...
.KWWWWWWKWCWWWWWK...
.KYWddddKddddddWK...
.KWWWWWWKddddddWK...
.KYWddddKKWWWWWKK...
.KWWWWWWWKKWWWWK....
.KYWddddddKKKKKKK...
.KWWWWWWWWWK..KK....
.KYWddddddWK..dKK...
.KWWWWWWWWWK...dKK..
.KYWddddddWK....dKK.
.KWWWWWWWWWK.....dKK
.KKKKKKKKKKK......dK
....................
""",
)

# A green jewel in a black, grey and white ring; beside it the disabled twin, grey with
# a white highlight one pixel down and right, as disabled glyphs are embossed.
PICTURES["about.xpm"] = (
    palette("#808000"),
    """
................................
....KKKKKKKK........dddddddd....
...KKWWWWWWKK......ddWWWWWWdd...
..KWWWWWWWsssK....d.WW......Wd..
.KKWWKKKKKKssKK..ddW.dddddd..dd.
.KWWKGGGGGGKsdK..dWWd.WWWWWd..dW
.KWKKGWWGGgKKdK..dWddW.....dd.dW
.KWKGGWGGgggKdK..dWdWW......dWdW
.KWKGGGGggggKdK..dWdW.......dWdW
.KWKKGGggggKKdK..dWdd......ddWdW
.KWsKGgggggKddK..dW.dW.....dWWdW
.KKssKKKKKKddKK..dd..dddddd.WddW
..KsssdddddddK....dW..WWWWWW.dWW
...KKddddddKK......dd......dd.W.
....KKKKKKKK........ddddddddWW..
.....................WWWWWWWW...
""",
)

# Two black bars with two double-headed arrows between them.
PICTURES["all.xpm"] = (
    palette("#C0C0C0"),
    """
....................
.KKKKKKKKKKKKKKKKKK.
.KKKKKKKKKKKKKKKKKKd
..dddddddddddddddddd
....................
......n......n......
.....nnn....nnn.....
....nnnnn..nnnnn....
......nB.....nB.....
......nB.....nB.....
......nB.....nB.....
......nB.....nB.....
....nnnBn..nnnBn....
.....nnn....nnn.....
......n......n......
....................
.KKKKKKKKKKKKKKKKKK.
.KKKKKKKKKKKKKKKKKKd
..dddddddddddddddddd
....................
""",
)

# An exit: a red sign whose letters are cut out in white (the transparent colour), a door
# standing open into a dark doorway, an arrow on the wall, a teal floor.
PICTURES["exit.xpm"] = (
    palette("#FFFFFF"),
    """
................................
.KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.
.K............................K.
.K.rrrrrrrrrrrrrrrrr..........K.
.K.rR...R.R.R.R...Rr..........K.
.K.rR.RRR.R.R.RR.RRr..........K.
.K.rR..RRR.RR.RR.RRr..........K.
.K.rR.RRR.R.R.RR.RRr..........K.
.K.rR...R.R.R.RR.RRr..........K.
.K.rrrrrrrrrrrrrrrrr..........K.
.K............................K.
.K...KKKKKKKKKKKKK............K.
.K...K.sKKKKKKKKKK............K.
.K...K.sssKKKKKKKK............K.
.K...K.sssssKKKKKK............K.
.K...K.ssssdKKKKKK.....K......K.
.K...K.ssssdKKKKKK....KK......K.
.K...K.ssssdKKKKKK...KKKKKKK..K.
.K...K.sssYdKKKKKK..KKKKKKKK..K.
.K...K.sssYdKKKKKK...KKKKKKK..K.
.K...K.ssssdKKKKKK....KK......K.
.K...K.ssssdKKKKKK.....K......K.
.K...K.ssssdKKKKKK............K.
.K...K.sssssKKKKKK............K.
.K...K.sssKKKKKKKK............K.
.K...K.sKKKKKKKKKK............K.
.KttttttttttttttttttttttttttttK.
.KttttttttttttttttttttttttttttK.
.KttttttttttttttttttttttttttttK.
.KttttttttttttttttttttttttttttK.
.KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.
................................
""",
)

# A green check mark with its shadow, and its grey embossed disabled twin.
PICTURES["ok.xpm"] = (
    palette("#808000"),
    """
....................................
....................................
..............G.................d...
.............Ggg...............ddd..
............GGgKK.............dddWW.
...........GGggK.............ddddW..
...........GggKK.............dddWW..
..........GggKK.............dddWW...
.........GGgKK.............dddWW....
..GGG...GGggK.......ddd...ddddW.....
..GGGG..GggKK.......dddd..dddWW.....
...GGGGGggKK.........dddddddWW......
....GGGGgKK...........dddddWW.......
.....GGggK.............ddddW........
......ggKK..............ddWW........
.......KK................WW.........
....................................
....................................
""",
)

# A program: an empty window with a title bar.
PICTURES["executable.xpm"] = (
    palette(LIST_TRANSPARENT),
    """
................
KKKKKKKKKKKKKKKK
KssnnnnnnnnnnssK
KssnnnnnnnnnnssK
KKKKKKKKKKKKKKKK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KWWWWWWWWWWWWWWK
KKKKKKKKKKKKKKKK
................
""",
)

# A closed folder.
PICTURES["closedfolder.xpm"] = (
    palette(LIST_TRANSPARENT),
    """
................
................
.KKKKKK.........
KWYYYYYK........
KWYYYYYYKKKKKKKK
KWWWWWWWWWWWWWWK
KWYYYYYYYYYYYYoK
KWYYYYYYYYYYYYoK
KWYYYYYYYYYYYYoK
KWYYYYYYYYYYYYoK
KWYYYYYYYYYYYYoK
KWYYYYYYYYYYYYoK
KooooooooooooooK
KKKKKKKKKKKKKKKK
................
""",
)

# A document with a folded corner and lines of text.
PICTURES["unknownfile.xpm"] = (
    palette(LIST_TRANSPARENT),
    """
..KKKKKKKK......
..KWWWWWWKK.....
..KWWWWWWKsK....
..KWWWWWWKssK...
..KWWWWWWKKKKK..
..KWWWWWWWWWWK..
..KWddddddddWK..
..KWWWWWWWWWWK..
..KWddddddddWK..
..KWWWWWWWWWWK..
..KWddddddddWK..
..KWWWWWWWWWWK..
..KWddddddWWWK..
..KWWWWWWWWWWK..
..KKKKKKKKKKKK..
""",
)

def rows_of(name, colours, grid):
    rows = grid.strip("\n").split("\n")
    width = len(rows[0])
    for y, row in enumerate(rows):
        if len(row) != width:
            sys.exit(f"{name}: row {y} is {len(row)} wide, the first is {width}")
        unknown = set(row) - colours.keys()
        if unknown:
            sys.exit(f"{name}: row {y} uses characters without a colour: {''.join(sorted(unknown))}")
    return rows


def xpm_text(name, colours, rows):
    used = [c for c in colours if any(c in row for row in rows)]
    values = [colours[c].upper() for c in used]
    # Two characters of one colour would make the transparent colour leak into the figure.
    if len(set(values)) != len(values):
        sys.exit(f"{name}: two characters share one colour")
    identifier = pathlib.Path(name).stem.replace("-", "_") + "_xpm"
    lines = [f'"{len(rows[0])} {len(rows)} {len(used)} 1"']
    lines += [f'"{c} c {colours[c]}"' for c in used]
    lines += [f'"{row}"' for row in rows]
    return "/* XPM */\nstatic const char *const " + identifier + "[] = {\n" + ",\n".join(lines) + "\n};\n"


# The pictures the platform draws itself; every other one is the program's.
PLATFORM_PICTURES = {"ok.xpm", "executable.xpm", "closedfolder.xpm", "unknownfile.xpm"}


def main():
    resources = pathlib.Path(__file__).resolve().parent.parent
    platform = resources.parent / "platform" / "paint" / "pictures"
    for name, (colours, grid) in PICTURES.items():
        text = xpm_text(name, colours, rows_of(name, colours, grid))
        folder = platform if name in PLATFORM_PICTURES else resources
        (folder / name).write_text(text)
        print(f"wrote {folder.relative_to(resources.parent) / name}")


if __name__ == "__main__":
    main()
