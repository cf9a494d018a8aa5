#!/usr/bin/env python3
"""Writes common/EncodingTable.inc, the rows of PEMB::xt_w3c_encodings.

Usage: python3 common/tools/gen_encoding_table.py [output-path]

Each id 1..283 has a fixed first alias (its usual name). The further aliases
of ids 1..245 are the names of their entry in the IANA character-set registry
(iana-character-sets.tsv beside this script), lower-cased, in the registry's
order; an id the registry lacks takes ICU's IANA alias data instead, read from
the installed libicuuc through ctypes. An alias that names another id or
belongs to one of the fixed ids is left to that id. The ids that code
compares with keep exactly their fixed alias lists. The build does not run
this script; its output is committed.
"""

import ctypes
import os
import re
import sys

from icu_library import IcuLibrary

# (id, first alias) of ids 1..283. The vendor code pages (56-90, 92-112,
# 139-143) are given by registered name; see vendor_first_alias().
FIRST_ALIASES = [
    (1, "adobe-standard-encoding"), (2, "adobe-symbol-encoding"),
    (3, "iso-ir-99"), (4, "us-ascii"), (5, "iso-ir-89"), (6, "big5"),
    (7, "big5-hkscs"), (8, "bocu-1"), (9, "iso-ir-4"), (10, "iso-ir-47"),
    (11, "cesu-8"), (12, "iso-ir-121"), (13, "iso-ir-122"),
    (14, "iso-ir-123"), (15, "iso-ir-139"), (16, "dec-mcs"),
    (17, "iso-ir-21"), (18, "dk-us"), (19, "ds_2089"), (20, "ebcdic-at-de"),
    (21, "ebcdic-at-de-a"), (22, "ebcdic-ca-fr"), (23, "ebcdic-dk-no"),
    (24, "ebcdic-dk-no-a"), (25, "ebcdic-es"), (26, "ebcdic-es-a"),
    (27, "ebcdic-es-s"), (28, "ebcdic-fi-se"), (29, "ebcdic-fi-se-a"),
    (30, "ebcdic-fr"), (31, "ebcdic-it"), (32, "ebcdic-pt"),
    (33, "ebcdic-uk"), (34, "ebcdic-us"), (35, "iso-ir-111"),
    (36, "iso-ir-17"), (37, "iso-ir-85"), (38, "euc-kr"),
    (39, "extended_unix_code_fixed_width_for_japanese"), (40, "euc-jp"),
    (41, "gb18030"), (42, "gb2312"), (43, "iso-ir-57"), (44, "iso-ir-58"),
    (45, "gbk"), (46, "iso-ir-153"), (47, "iso-ir-150"), (48, "iso-ir-88"),
    (49, "iso-ir-18"), (50, "hp-desktop"), (51, "hp-legal"),
    (52, "hp-math8"), (53, "hp-pi-font"), (54, "hp-roman8"),
    (55, "hz-gb-2312"),
    (56, "IBM-Symbols"), (57, "IBM-Thai"), (58, "IBM00858"),
    (59, "IBM00924"), (60, "IBM01140"), (61, "IBM01141"), (62, "IBM01142"),
    (63, "IBM01143"), (64, "IBM01144"), (65, "IBM01145"), (66, "IBM01146"),
    (67, "IBM01147"), (68, "IBM01148"), (69, "IBM01149"), (70, "IBM037"),
    (71, "IBM038"), (72, "IBM1026"), (73, "IBM1047"), (74, "IBM273"),
    (75, "IBM274"), (76, "IBM275"), (77, "IBM277"), (78, "IBM278"),
    (79, "IBM280"), (80, "IBM281"), (81, "IBM284"), (82, "IBM285"),
    (83, "IBM290"), (84, "IBM297"), (85, "IBM420"), (86, "IBM423"),
    (87, "IBM424"), (88, "IBM437"), (89, "IBM500"), (90, "IBM775"),
    (91, "cp850"),
    (92, "IBM851"), (93, "IBM852"), (94, "IBM855"), (95, "IBM857"),
    (96, "IBM860"), (97, "IBM861"), (98, "IBM862"), (99, "IBM863"),
    (100, "IBM864"), (101, "IBM865"), (102, "IBM866"), (103, "IBM868"),
    (104, "IBM869"), (105, "IBM870"), (106, "IBM871"), (107, "IBM880"),
    (108, "IBM891"), (109, "IBM903"), (110, "IBM904"), (111, "IBM905"),
    (112, "IBM918"),
    (113, "iso-ir-143"), (114, "iso-ir-49"), (115, "iso-ir-50"),
    (116, "iso-ir-51"), (117, "invariant"), (118, "iso-10646-j-1"),
    (119, "iso-10646-ucs-2"), (120, "iso-10646-ucs-4"),
    (121, "iso-10646-ucs-basic"), (122, "iso-10646-unicode-latin1"),
    (123, "iso-10646-utf-1"), (124, "iso-2022-cn"), (125, "iso-2022-cn-ext"),
    (126, "iso-2022-jp"), (127, "iso-2022-jp-2"), (128, "iso-2022-kr"),
    (129, "iso-8859-1-windows-3.0-latin-1"),
    (130, "iso-8859-1-windows-3.1-latin-1"), (131, "iso-8859-10"),
    (132, "iso-8859-13"), (133, "iso-8859-14"), (134, "iso-8859-15"),
    (135, "iso-8859-16"), (136, "iso-8859-2-windows-latin-2"),
    (137, "iso-8859-9-windows-latin-5"), (138, "iso-ir-90"),
    (139, "ISO-Unicode-IBM-1261"), (140, "ISO-Unicode-IBM-1264"),
    (141, "ISO-Unicode-IBM-1265"), (142, "ISO-Unicode-IBM-1268"),
    (143, "ISO-Unicode-IBM-1276"),
    (144, "iso-ir-155"), (145, "iso-ir-98"), (146, "iso-ir-37"),
    (147, "iso-ir-54"), (148, "iso-ir-55"), (149, "iso_646.basic:1983"),
    (150, "iso-ir-2"), (151, "iso-ir-152"), (152, "iso-ir-142"),
    (153, "iso-8859-1"), (154, "iso-8859-2"), (155, "iso-8859-3"),
    (156, "iso-8859-4"), (157, "iso-8859-5"), (158, "iso-8859-6-e"),
    (159, "iso-8859-6-i"), (160, "iso-8859-6"), (161, "iso-8859-7"),
    (162, "iso-8859-8-e"), (163, "iso-8859-8-i"), (164, "iso-8859-8"),
    (165, "iso-8859-9"), (166, "iso-ir-154"), (167, "iso-ir-15"),
    (168, "iso-ir-13"), (169, "iso-ir-14"), (170, "iso-ir-42"),
    (171, "iso-ir-87"), (172, "iso-ir-91"), (173, "iso-ir-92"),
    (174, "iso-ir-93"), (175, "iso-ir-94"), (176, "iso-ir-95"),
    (177, "iso-ir-96"), (178, "jis_encoding"), (179, "jis_x0201"),
    (180, "iso-ir-159"), (181, "iso-ir-141"), (182, "iso-ir-147"),
    (183, "iso-ir-146"), (184, "koi8-r"), (185, "koi8-u"),
    (186, "iso-ir-149"), (187, "ksc5636"), (188, "iso-ir-19"),
    (189, "iso-ir-27"), (190, "iso-ir-158"), (191, "macintosh"),
    (192, "microsoft-publishing"), (193, "mnem"), (194, "mnemonic"),
    (195, "iso-ir-86"), (196, "iso-ir-9-1"), (197, "iso-ir-9-2"),
    (198, "iso-ir-8-1"), (199, "iso-ir-8-2"), (200, "iso-ir-151"),
    (201, "iso-ir-69"), (202, "iso-ir-25"), (203, "iso-ir-60"),
    (204, "iso-ir-61"), (205, "pc8-danish-norwegian"), (206, "pc8-turkish"),
    (207, "iso-ir-16"), (208, "iso-ir-84"), (209, "ptcp154"), (210, "scsu"),
    (211, "iso-ir-10"), (212, "iso-ir-11"), (213, "shift_jis"),
    (214, "iso-ir-128"), (215, "iso-ir-102"), (216, "iso-ir-103"),
    (217, "tis-620"), (218, "unicode-1-1"), (219, "unicode-1-1-utf-7"),
    (220, "unknown-8bit"), (221, "us-dk"), (222, "utf-16"),
    (223, "utf-16be"), (224, "utf-16le"), (225, "utf-32"),
    (226, "utf-32be"), (227, "utf-32le"), (228, "utf-7"), (229, "utf-8"),
    (230, "ventura-international"), (231, "ventura-math"),
    (232, "ventura-us"), (233, "iso-ir-70"), (234, "viqr"), (235, "viscii"),
    (236, "windows-1250"), (237, "windows-1251"), (238, "windows-1252"),
    (239, "windows-1253"), (240, "windows-1254"), (241, "windows-1255"),
    (242, "windows-1256"), (243, "windows-1257"), (244, "windows-1258"),
    (245, "windows-31j"),
    (246, "dos-720"), (247, "euc-cn"), (248, "ibm737"), (249, "johab"),
    (250, "x-chinese-cns"), (251, "x-chinese-eten"),
    (252, "x-ebcdic-cyrillicserbianbulgarian"), (253, "x-ebcdic-greekmodern"),
    (254, "x-ebcdic-japaneseandjapaneselatin"),
    (255, "x-ebcdic-japaneseandkana"), (256, "x-ebcdic-japaneseanduscanada"),
    (257, "x-ebcdic-koreanandkoreanextended"),
    (258, "x-ebcdic-koreanextended"), (259, "x-ebcdic-simplifiedchinese"),
    (260, "x-ebcdic-traditionalchinese"), (261, "x-euc-cn"),
    (262, "x-europa"), (263, "x-iscii-as"), (264, "x-iscii-be"),
    (265, "x-iscii-de"), (266, "x-iscii-gu"), (267, "x-iscii-ka"),
    (268, "x-iscii-ma"), (269, "x-iscii-or"), (270, "x-iscii-pa"),
    (271, "x-iscii-ta"), (272, "x-iscii-te"), (273, "x-mac-arabic"),
    (274, "x-mac-ce"), (275, "x-mac-chinesesimp"),
    (276, "x-mac-chinesetrad"), (277, "x-mac-cyrillic"),
    (278, "x-mac-greek"), (279, "x-mac-hebrew"), (280, "x-mac-icelandic"),
    (281, "x-mac-japanese"), (282, "x-mac-korean"), (283, "x-mac-turkish"),
]

VENDOR_IDS = set(range(56, 91)) | set(range(92, 113)) | set(range(139, 144))

# Ids whose aliases code relies on: written exactly as given, in this order.
FIXED = {
    4: ["us-ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986",
        "iso_646.irv:1991", "ascii", "iso646-us", "us", "ibm367", "cp367",
        "csascii", "iso-ir-6us"],
    40: ["euc-jp", "extended_unix_code_packed_format_for_japanese",
         "cseucpkdfmtjapanese", "x-euc-jp", "x-euc"],
    91: ["cp850", "ibm850", "850", "cspc850multilingual"],
    119: ["iso-10646-ucs-2", "csunicode", "unicode"],
    120: ["iso-10646-ucs-4", "csucs4"],
    126: ["iso-2022-jp", "csiso2022jp"],
    153: ["iso-8859-1", "iso-ir-100", "iso_8859-1:1987", "iso_8859-1",
          "latin1", "l1", "ibm819", "cp819", "csisolatin1", "iso8859-1"],
    154: ["iso-8859-2", "iso-ir-101", "iso_8859-2:1987", "iso_8859-2",
          "latin2", "l2", "csisolatin2", "iso8859-2"],
    213: ["shift_jis", "ms_kanji", "csshiftjis", "shift-jis", "x-ms-cp932",
          "x-sjis"],
    222: ["utf-16", "unicode"],
    223: ["utf-16be", "unicodefffe"],
    224: ["utf-16le", "unicode"],
    229: ["utf-8", "unicode-2-0-utf-8", "unicode-1-1-utf-8",
          "x-unicode-2-0-utf-8"],
    236: ["windows-1250", "x-cp1250"],
    238: ["windows-1252", "x-ansi"],
}

# Common names ICU's IANA data lacks, appended to an id's aliases.
EXTRA = {
    42: ["cn-gb"],
}

LAST_ID_WITH_REGISTRY_ALIASES = 245
LAST_ID = 283

REGISTRY_FILE = "iana-character-sets.tsv"


def read_registry(path):
    """The registry's entries as (registered name, [every name, lower-cased])."""
    entries = []
    with open(path, encoding="ascii") as data:
        for number, line in enumerate(data, 1):
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 4:
                sys.exit("%s:%d: expected 4 fields" % (path, number))
            names = [name.lower() for name in fields[3].split("|") if name]
            entries.append((fields[1], names))
    return entries


def registry_names(name, registry):
    """Every name of the registry entry that lists `name`, or None."""
    found = [names for _, names in registry if name.lower() in names]
    if len(found) > 1:
        sys.exit("%r names %d registry entries" % (name, len(found)))
    return found[0] if found else None


class Icu:
    """The few ICU converter-alias calls, resolved from the installed libicuuc."""

    def __init__(self):
        library = IcuLibrary()
        self.version = library.version
        c_int_p = ctypes.POINTER(ctypes.c_int)
        self.get_canonical = library.fn("ucnv_getCanonicalName", ctypes.c_char_p,
                                        [ctypes.c_char_p, ctypes.c_char_p, c_int_p])
        self.open_names = library.fn("ucnv_openStandardNames", ctypes.c_void_p,
                                     [ctypes.c_char_p, ctypes.c_char_p, c_int_p])
        self.enum_next = library.fn("uenum_next", ctypes.c_char_p,
                                    [ctypes.c_void_p, c_int_p, c_int_p])
        self.enum_close = library.fn("uenum_close", None, [ctypes.c_void_p])

    def iana_aliases(self, name):
        """IANA-tagged aliases of the converter that has `name` as an IANA
        alias, in ICU's order; [] when ICU does not know the name."""
        status = ctypes.c_int(0)
        canonical = self.get_canonical(name.encode(), b"IANA",
                                       ctypes.byref(status))
        if status.value > 0 or not canonical:
            return []
        status = ctypes.c_int(0)
        names = self.open_names(canonical, b"IANA", ctypes.byref(status))
        if status.value > 0 or not names:
            return []
        aliases = []
        try:
            length = ctypes.c_int(0)
            while True:
                alias = self.enum_next(names, ctypes.byref(length),
                                       ctypes.byref(status))
                if not alias or status.value > 0:
                    break
                aliases.append(alias.decode("ascii").lower())
        finally:
            self.enum_close(names)
        # ICU matches names loosely ("iso-ir-9-1" finds "iso-ir-91"); only a
        # converter that really carries the name is its registry entry.
        if name.lower() not in aliases:
            return []
        return aliases


def vendor_first_alias(registered, aliases):
    # The usual name of a vendor code page is its "cpNNN" alias when it has one.
    for alias in aliases:
        if re.fullmatch(r"cp\d+", alias):
            return alias
    return registered.lower()


def own_segment(i, aliases, markers):
    """The part of a converter's alias list that is id i's registry entry.

    ICU lists the entries it merges one after the other, each opened by the
    name of its id; aliases before the first such name go with that first
    entry (the registered name often precedes the preferred MIME name).
    """
    starts = [pos for pos, alias in enumerate(aliases) if alias in markers]
    owners = [markers[aliases[pos]] for pos in starts]
    if i not in owners:
        return []
    k = owners.index(i)
    begin = 0 if k == 0 else starts[k]
    end = len(aliases)
    for pos, owner in zip(starts[k + 1:], owners[k + 1:]):
        if owner != i:
            end = pos
            break
    return aliases[begin:end]


def build_rows(icu, registry):
    ids = [i for i, _ in FIRST_ALIASES]
    if ids != sorted(set(ids)) or ids[0] != 1 or ids[-1] != LAST_ID or \
            len(ids) != LAST_ID:
        sys.exit("FIRST_ALIASES must list every id from 1 to %d once" % LAST_ID)

    first = {}
    looked_up = {}
    from_icu = set()
    # Names that open an id's registry entry inside an ICU alias list.
    markers = {}
    for i, name in FIRST_ALIASES:
        aliases = []
        if i <= LAST_ID_WITH_REGISTRY_ALIASES:
            aliases = registry_names(name, registry)
            if aliases is None:
                aliases = icu.iana_aliases(name)
                from_icu.add(i)
        looked_up[i] = aliases
        first[i] = vendor_first_alias(name, aliases) if i in VENDOR_IDS \
            else name.lower()
        markers.setdefault(name.lower(), i)
        markers.setdefault(first[i], i)
    for i in from_icu:
        looked_up[i] = own_segment(i, looked_up[i], markers)

    # Aliases that stand for another id's entry, never a further alias here.
    reserved = {}
    for i, name in first.items():
        reserved.setdefault(name, i)
    for i, aliases in FIXED.items():
        for alias in aliases:
            reserved.setdefault(alias, i)

    rows = []
    dropped = []
    for i in ids:
        if i in FIXED:
            aliases = list(FIXED[i])
        else:
            aliases = [first[i]]
            for alias in looked_up[i] + EXTRA.get(i, []):
                owner = reserved.get(alias, i)
                if owner != i:
                    dropped.append((i, alias, owner))
                elif alias not in aliases:
                    aliases.append(alias)
        rows.extend((i, alias) for alias in aliases)
    rows.append((-2, "auto"))
    rows.append((0, "unknown"))
    return rows, dropped, sorted(from_icu)


def write_inc(path, rows, icu_version):
    lines = [
        "// Rows of PEMB::xt_w3c_encodings: {encoding id, lower-case alias},",
        "// grouped by id; the first alias of an id is its usual name.",
        "// Generated by common/tools/gen_encoding_table.py from the IANA",
        "// character-set registry (common/tools/%s)" % REGISTRY_FILE,
        "// and, for ids it lacks, the IANA alias data of ICU %s." % icu_version,
        "// Do not edit; run the script again.",
    ]
    for i, alias in rows:
        if '"' in alias or "\\" in alias or not alias.isascii():
            sys.exit("alias cannot be written as is: %r" % alias)
        lines.append('{%d, "%s"},' % (i, alias))
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(os.path.dirname(here), "EncodingTable.inc")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    icu = Icu()
    registry = read_registry(os.path.join(here, REGISTRY_FILE))
    rows, dropped, from_icu = build_rows(icu, registry)
    write_inc(path, rows, icu.version)
    for i, alias, owner in dropped:
        print("id %d: left %r to id %d" % (i, alias, owner), file=sys.stderr)
    if from_icu:
        print("ids not in the registry, aliases from ICU: %s" % from_icu, file=sys.stderr)
    print("%d rows written to %s" % (len(rows), path), file=sys.stderr)


if __name__ == "__main__":
    main()
