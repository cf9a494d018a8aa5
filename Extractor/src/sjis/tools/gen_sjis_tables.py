#!/usr/bin/env python3
"""Writes Extractor/src/sjis/SJISMapTables.inc, the mapping tables of MapString.

Usage: python3 Extractor/src/sjis/tools/gen_sjis_tables.py [output-path]

The character set is Shift_JIS as the engine reads it (ICU's "shift_jis"
converter), limited to JIS X 0208 and the JIS X 0201 single bytes: the vendor
rows (NEC row 13, the IBM extensions) are left out. A code belongs to it when
ICU decodes it to one code point that encodes back to the same bytes. Every
table pairs two characters of that set:

  normalise        the NFKC form of a character is one other character
  full/half width  the <wide> and <narrow> decompositions (the non-letter
                   table leaves out the ASCII letters and digits)
  upper/lower      ICU's simple case mappings
  hiragana/kata    characters named "HIRAGANA LETTER x" and "KATAKANA LETTER x"
  voiced kana      NFC of a kana and U+3099 or U+309A; a kana with both
                   marks has two entries, the voiced one first
  half-width vkana NFKC of a half-width kana and U+FF9E or U+FF9F, keyed by
                   the two bytes
  modern/trad      the Joyo kanji pairs of joyo-kanji-old-new-forms.tsv (ICU
                   has no old-form data); a new form with several old forms
                   maps back to the first one listed
  MAPTBL           the property bits of every source character

Each table's size is printed beside the figure it is expected to come near,
with the old forms that stay unmapped. The build does not run this script;
its output is committed.
"""

import ctypes
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "..", "..", "common", "tools"))
from icu_library import IcuLibrary  # noqa: E402

# Property bits of MAPTBL.
P_XFULLWIDTH = 0x01
P_XKANA = 0x04
P_NORMALIZE = 0x08
P_FULLWIDTH = 0x10
P_HALFWIDTH = 0x20
P_UPPERCASE = 0x40
P_LOWERCASE = 0x80
P_HIRAGANA = 0x100
P_KATAKANA = 0x200
P_MODERN = 0x1000
P_TRADITIONAL = 0x2000

KATAKANA_VU = 0x8394  # no hiragana in the set: MapString writes u + mark

# (name, expected size) in the order the .inc file defines them.
EXPECTED = [
    ("MAPTBL", 1557), ("MAPTBL_XNORMALIZE", 400),
    ("MAPTBL_FULLWIDTH_NONALPHA", 94), ("MAPTBL_FULLWIDTH", 158),
    ("MAPTBL_HALFWIDTH", 64), ("MAPTBL_UPPERCASE", 129),
    ("MAPTBL_LOWERCASE", 129), ("MAPTBL_HIRAGANA", 83),
    ("MAPTBL_KATAKANA", 83), ("MAPTBL_MODERN_KANJI", 297),
    ("MAPTBL_TRADITIONAL_KANJI", 294), ("MAPTBL_XKANA", 42),
    ("MAPTBL_XFULLWIDTH", 26),
]

UCHAR_DECOMPOSITION_TYPE = 0x1003
U_DT_NARROW = 10
U_DT_WIDE = 17


class Icu:
    """The few ICU calls the tables need, resolved from the installed libicuuc."""

    def __init__(self):
        library = IcuLibrary()
        self.version = library.version
        self._fn = library.fn
        err = ctypes.POINTER(ctypes.c_int)
        uchars = ctypes.POINTER(ctypes.c_uint16)
        self._open = self._fn("ucnv_open", ctypes.c_void_p, [ctypes.c_char_p, err])
        self._to_u = self._fn("ucnv_toUChars", ctypes.c_int32,
                              [ctypes.c_void_p, uchars, ctypes.c_int32,
                               ctypes.c_char_p, ctypes.c_int32, err])
        self._from_u = self._fn("ucnv_fromUChars", ctypes.c_int32,
                                [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                                 uchars, ctypes.c_int32, err])
        self._nfkc = self._fn("unorm2_getNFKCInstance", ctypes.c_void_p, [err])
        self._nfc = self._fn("unorm2_getNFCInstance", ctypes.c_void_p, [err])
        self._normalize = self._fn("unorm2_normalize", ctypes.c_int32,
                                   [ctypes.c_void_p, uchars, ctypes.c_int32,
                                    uchars, ctypes.c_int32, err])
        self._raw = self._fn("unorm2_getRawDecomposition", ctypes.c_int32,
                             [ctypes.c_void_p, ctypes.c_int32, uchars,
                              ctypes.c_int32, err])
        self._prop = self._fn("u_getIntPropertyValue", ctypes.c_int32,
                              [ctypes.c_int32, ctypes.c_int])
        self._upper = self._fn("u_toupper", ctypes.c_int32, [ctypes.c_int32])
        self._lower = self._fn("u_tolower", ctypes.c_int32, [ctypes.c_int32])
        self._isalnum = self._fn("u_isalnum", ctypes.c_int8, [ctypes.c_int32])
        self._name = self._fn("u_charName", ctypes.c_int32,
                              [ctypes.c_int32, ctypes.c_int, ctypes.c_char_p,
                               ctypes.c_int32, err])
        status = ctypes.c_int(0)
        self.sjis = self._open(b"shift_jis", ctypes.byref(status))
        if status.value > 0 or not self.sjis:
            sys.exit("ICU cannot open shift_jis")
        self.nfkc = self._instance(self._nfkc)
        self.nfc = self._instance(self._nfc)

    @staticmethod
    def _instance(getter):
        status = ctypes.c_int(0)
        instance = getter(ctypes.byref(status))
        if status.value > 0 or not instance:
            sys.exit("ICU normaliser unavailable")
        return instance

    @staticmethod
    def _utf16(text):
        data = text.encode("utf-16-le")
        units = (ctypes.c_uint16 * max(1, len(data) // 2)).from_buffer_copy(
            data or b"\0\0")
        return units, len(data) // 2

    @staticmethod
    def _text(units, length):
        return bytes(memoryview(units).cast("B")[:2 * length]).decode(
            "utf-16-le", "surrogatepass")

    def decode(self, raw):
        """The text ICU reads from the Shift_JIS bytes, None on an error."""
        out = (ctypes.c_uint16 * 8)()
        status = ctypes.c_int(0)
        n = self._to_u(self.sjis, out, 8, raw, len(raw), ctypes.byref(status))
        if status.value > 0:
            return None
        return self._text(out, n)

    def encode(self, text):
        units, length = self._utf16(text)
        out = ctypes.create_string_buffer(16)
        status = ctypes.c_int(0)
        n = self._from_u(self.sjis, out, 16, units, length, ctypes.byref(status))
        if status.value > 0:
            return None
        return out.raw[:n]

    def normalize(self, instance, text):
        units, length = self._utf16(text)
        out = (ctypes.c_uint16 * 64)()
        status = ctypes.c_int(0)
        n = self._normalize(instance, units, length, out, 64, ctypes.byref(status))
        if status.value > 0:
            sys.exit("ICU cannot normalise %r" % text)
        return self._text(out, n)

    def width_partner(self, cp):
        """(U_DT_WIDE or U_DT_NARROW, the one code point it decomposes to), or None."""
        kind = self._prop(cp, UCHAR_DECOMPOSITION_TYPE)
        if kind not in (U_DT_WIDE, U_DT_NARROW):
            return None
        out = (ctypes.c_uint16 * 8)()
        status = ctypes.c_int(0)
        n = self._raw(self.nfkc, cp, out, 8, ctypes.byref(status))
        text = self._text(out, n) if status.value <= 0 and n > 0 else ""
        return (kind, ord(text)) if len(text) == 1 else None

    def upper(self, cp):
        return self._upper(cp)

    def lower(self, cp):
        return self._lower(cp)

    def isalnum(self, cp):
        return bool(self._isalnum(cp))

    def name(self, cp):
        buf = ctypes.create_string_buffer(128)
        status = ctypes.c_int(0)
        n = self._name(cp, 0, buf, 128, ctypes.byref(status))
        return buf.raw[:n].decode("ascii") if status.value <= 0 else ""


def candidate_codes():
    """JIS X 0201 printable bytes and the JIS X 0208 rows in Shift_JIS form."""
    for b in list(range(0x20, 0x7F)) + list(range(0xA1, 0xE0)):
        yield b
    leads = list(range(0x81, 0x85)) + list(range(0x88, 0xA0)) + list(range(0xE0, 0xEB))
    trails = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
    for lead in leads:
        for trail in trails:
            yield (lead << 8) | trail


def code_bytes(code):
    return bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])


def build_charset(icu):
    """code -> code point, and code point -> code, of the round-tripping codes."""
    by_code = {}
    by_cp = {}
    for code in candidate_codes():
        raw = code_bytes(code)
        text = icu.decode(raw)
        if not text or len(text) != 1 or text in ("\ufffd", "\x1a"):
            continue
        if icu.encode(text) != raw:
            continue
        cp = ord(text)
        if cp in by_cp:
            sys.exit("code point U+%04X read from two codes" % cp)
        by_code[code] = cp
        by_cp[cp] = code
    return by_code, by_cp


def add(table, source, target, what):
    if table.get(source, target) != target:
        sys.exit("%s: 0x%X maps to both 0x%X and 0x%X" % (what, source, table[source], target))
    table[source] = target


def build_tables(icu, kanji_path):
    by_code, by_cp = build_charset(icu)

    normalize = {}
    fullwidth = {}
    halfwidth = {}
    upper = {}
    lower = {}
    hiragana = {}
    katakana = {}
    for code, cp in sorted(by_code.items()):
        nfkc = icu.normalize(icu.nfkc, chr(cp))
        if len(nfkc) == 1 and ord(nfkc) != cp and ord(nfkc) in by_cp:
            add(normalize, code, by_cp[ord(nfkc)], "normalise")
        partner = icu.width_partner(cp)
        if partner is not None and partner[1] in by_cp:
            kind, other = partner[0], by_cp[partner[1]]
            full, half = (code, other) if kind == U_DT_WIDE else (other, code)
            add(fullwidth, half, full, "full width")
            add(halfwidth, full, half, "half width")
        for case_map, table, what in ((icu.upper, upper, "upper case"),
                                      (icu.lower, lower, "lower case")):
            mapped = case_map(cp)
            if mapped != cp and mapped in by_cp:
                add(table, code, by_cp[mapped], what)
    # The space has no width decomposition of its own; the ideographic space
    # is the <wide> form of it, found above from its side.
    nonalpha = {s: t for s, t in fullwidth.items()
                if not (by_code[s] < 0x80 and icu.isalnum(by_code[s]))}

    names = {icu.name(cp): code for code, cp in by_code.items()}
    for name, code in names.items():
        if name.startswith("HIRAGANA LETTER "):
            other = names.get("KATAKANA LETTER " + name[len("HIRAGANA LETTER "):])
            if other is not None:
                add(hiragana, other, code, "hiragana")
                add(katakana, code, other, "katakana")

    xkana = []
    xfullwidth = {}
    for code, cp in sorted(by_code.items()):
        name = icu.name(cp)
        if code >= 0x100 and (name.startswith("HIRAGANA LETTER ") or
                              name.startswith("KATAKANA LETTER ")):
            for mark in ("\u3099", "\u309a"):
                composed = icu.normalize(icu.nfc, chr(cp) + mark)
                if len(composed) == 1 and ord(composed) in by_cp:
                    xkana.append((code, by_cp[ord(composed)]))
        if code < 0x100 and name.startswith("HALFWIDTH KATAKANA LETTER "):
            for mark in (0xDE, 0xDF):
                composed = icu.normalize(icu.nfkc, chr(cp) + chr(by_code[mark]))
                if len(composed) == 1 and ord(composed) in by_cp:
                    add(xfullwidth, (code << 8) | mark, by_cp[ord(composed)],
                        "half-width voiced kana")
    # MapString takes a kana's first entry for the voiced mark and its second
    # for the semi-voiced one.
    for i in range(1, len(xkana)):
        if xkana[i][0] == xkana[i - 1][0] and not xkana[i - 1][1] < xkana[i][1]:
            sys.exit("voiced kana: semi-voiced form of 0x%X sorts first" % xkana[i][0])
    seen = {}
    for source, _ in xkana:
        seen[source] = seen.get(source, 0) + 1
    if max(seen.values()) > 2:
        sys.exit("voiced kana: a kana with more than two forms")

    modern, traditional, unmapped = build_kanji(kanji_path, by_cp)

    props = {}

    def mark(sources, bit):
        for source in sources:
            props[source] = props.get(source, 0) | bit

    mark(normalize, P_NORMALIZE)
    mark(fullwidth, P_FULLWIDTH)
    mark(halfwidth, P_HALFWIDTH)
    mark(upper, P_UPPERCASE)
    mark(lower, P_LOWERCASE)
    mark(hiragana, P_HIRAGANA)
    mark([KATAKANA_VU], P_HIRAGANA)
    mark(katakana, P_KATAKANA)
    mark(modern, P_MODERN)
    mark(traditional, P_TRADITIONAL)
    mark([source for source, _ in xkana], P_XKANA)
    mark([key >> 8 for key in xfullwidth], P_XFULLWIDTH)

    def entries(table):
        return sorted((s << 16) | t for s, t in table.items())

    tables = {
        "MAPTBL": entries(props),
        "MAPTBL_XNORMALIZE": entries(normalize),
        "MAPTBL_FULLWIDTH_NONALPHA": entries(nonalpha),
        "MAPTBL_FULLWIDTH": entries(fullwidth),
        "MAPTBL_HALFWIDTH": entries(halfwidth),
        "MAPTBL_UPPERCASE": entries(upper),
        "MAPTBL_LOWERCASE": entries(lower),
        "MAPTBL_HIRAGANA": entries(hiragana),
        "MAPTBL_KATAKANA": entries(katakana),
        "MAPTBL_MODERN_KANJI": entries(modern),
        "MAPTBL_TRADITIONAL_KANJI": entries(traditional),
        "MAPTBL_XKANA": sorted((s << 16) | t for s, t in xkana),
        "MAPTBL_XFULLWIDTH": entries(xfullwidth),
    }
    return tables, unmapped


def build_kanji(path, by_cp):
    """Old form -> new form, new form -> (first) old form, and the pairs left out."""
    modern = {}
    traditional = {}
    unmapped = []
    with open(path, encoding="utf-8") as data:
        for line in data:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            new, old = line.split("\t")
            if len(new) != 1 or len(old) != 1:
                sys.exit("%s: not a pair of characters: %r" % (path, line))
            if new == old:
                continue
            if ord(new) not in by_cp or ord(old) not in by_cp:
                unmapped.append((new, old))
                continue
            new_code, old_code = by_cp[ord(new)], by_cp[ord(old)]
            add(modern, old_code, new_code, "modern kanji")
            traditional.setdefault(new_code, old_code)
    return modern, traditional, unmapped


def write_inc(path, tables, icu_version):
    lines = [
        "// The mapping tables of MapString: 32-bit entries, source code in the high",
        "// half, target (or, in MAPTBL, property bits) in the low half, sorted.",
        "// Generated by Extractor/src/sjis/tools/gen_sjis_tables.py from ICU %s" % icu_version,
        "// and joyo-kanji-old-new-forms.tsv. Do not edit; run the script again.",
        "// clang-format off",
    ]
    for name, _ in EXPECTED:
        values = tables[name]
        lines.append("const std::uint32_t %s[] = {" % name)
        for i in range(0, len(values), 6):
            lines.append("    " + " ".join("0x%08Xu," % v for v in values[i:i + 6]))
        lines.append("};")
        lines.append("const std::size_t %s_LENGTH = sizeof(%s) / sizeof(%s[0]);"
                     % (name, name, name))
    lines.append("// clang-format on")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(os.path.dirname(here), "SJISMapTables.inc")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    icu = Icu()
    tables, unmapped = build_tables(icu, os.path.join(here, "joyo-kanji-old-new-forms.tsv"))
    write_inc(path, tables, icu.version)
    for name, expected in EXPECTED:
        print("%-26s %5d entries (expected about %d)" % (name, len(tables[name]), expected),
              file=sys.stderr)
    print("old forms not mapped (%d pairs): %s" % (
        len(unmapped), " ".join("U+%04X(%s)" % (ord(old), new) for new, old in unmapped)),
        file=sys.stderr)
    print("written to %s" % path, file=sys.stderr)


if __name__ == "__main__":
    main()
