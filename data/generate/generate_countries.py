#!/usr/bin/python3
"""Regenerates the shipped country data: Pays.zkp, ZorvikFrench.zkl and OldCountries.zkl.

Run by hand from the repository root (never by the build or the tests):

    /usr/bin/python3 data/generate/generate_countries.py [data]

Sources, all installed from Debian packages:
  - iso-codes (/usr/share/iso-codes/json/iso_3166-1.json): the list of countries, their ISO
    numeric codes (which give the stable country IDs) and, through the French catalogue
    /usr/share/locale/fr/LC_MESSAGES/iso_3166-1.mo, their French names;
  - python3-phonenumbers (the Python port of libphonenumber, with its PhoneNumberMetadata):
    the calling code, the international (exit) prefix, the national (trunk) prefix, the national
    number formats and whether a local number may be dialled without its area code.

How the rules are made, with the zone written as the country's national format writes it
(France "01", Germany "030", the United States "212", Hungary "061"):
  - RuleLocal: "&L" where the numbering plan lets a local number be dialled alone, else "&Z&L";
  - RuleLongDistance: "&Z&L"; in the North American plan the trunk prefix 1 comes first;
  - RuleInternational: "&S" and the calling code, then one "&N" per digit of the trunk prefix
    when the national format writes it in front of the zone, then "&Z&L".
IntlSubCode is the ISO code of the country when its calling code is shared by several
countries (the +1 area, +7, +44 ...), so that calls between them are long-distance calls.
"""

import gettext
import json
import os
import struct
import sys
import unicodedata
import warnings

with warnings.catch_warnings():
    # The regular expression parser is the standard library's own; only its old name is deprecated.
    warnings.simplefilter("ignore", DeprecationWarning)
    import sre_constants
    import sre_parse

import phonenumbers
from phonenumbers import PhoneMetadata

MAGIC = b"ZORVIKZKP - Nordalune Software System - ZKP"
VERSION = 528

# Territories with a calling code that ISO 3166-1 does not list; their IDs are fixed here.
EXTRA_TERRITORIES = {
    "AC": (1001, "Ascension, Île de l'"),
    "TA": (1002, "Tristan da Cunha"),
    "XK": (1003, "Kosovo"),
}

# Where the exit prefix is a choice of carriers, the one most commonly advertised.
EXIT_PREFIX_CHOICE = {
    "BR": "0021",  # Embratel
    "CO": "009",   # Telefónica
    "SG": "001",   # Singtel
}

PICTURES = ["Homme", "Femme", "Société", "Banque", "Urgences", "Support Technique",
            "Ecole - Faculté", "Organisme de Santé", "Pharmacie", "Médecin", "Sport - Loisir",
            "Organisme de Justice", "Commerce", "Armée", "Assurance", "Administration"]


def first_match(pattern):
    """The first string, in the pattern's own order, that the regular expression matches."""
    def walk(items):
        out = ""
        for op, av in items:
            if op == sre_constants.LITERAL:
                out += chr(av)
            elif op == sre_constants.IN:
                kind, value = av[0]
                if kind == sre_constants.LITERAL:
                    out += chr(value)
                elif kind == sre_constants.RANGE:
                    out += chr(value[0])
                elif kind == sre_constants.CATEGORY:
                    out += "0"
                else:
                    raise ValueError(pattern)
            elif op == sre_constants.BRANCH:
                out += walk(av[1][0])
            elif op == sre_constants.SUBPATTERN:
                out += walk(av[-1])
            elif op in (sre_constants.MAX_REPEAT, sre_constants.MIN_REPEAT):
                low, _high, sub = av
                out += walk(sub) * low
            else:
                raise ValueError(pattern)
        return out
    return walk(sre_parse.parse(pattern))


def exit_prefix(region, meta):
    if region in EXIT_PREFIX_CHOICE:
        return EXIT_PREFIX_CHOICE[region]
    # "~" in the metadata means "wait for the dial tone", which is also what "~" means in a rule.
    prefix = meta.preferred_international_prefix or meta.international_prefix or ""
    if prefix.replace("~", "").isdigit():
        return prefix
    return first_match(prefix)


def formats_of(meta):
    if meta.number_format:
        return meta.number_format
    main = phonenumbers.region_code_for_country_code(meta.country_code)
    return PhoneMetadata.metadata_for_region(main).number_format or []


def rules(meta):
    trunk = meta.national_prefix or ""
    code = str(meta.country_code)
    written = bool(trunk) and any(f.national_prefix_formatting_rule and trunk in f.national_prefix_formatting_rule
                                  for f in formats_of(meta))
    local_alone = bool(meta.general_desc.possible_length_local_only)
    local = "&L" if local_alone else "&Z&L"
    long_distance = (trunk if code == "1" else "") + "&Z&L"
    international = "&S" + code + ("&N" * len(trunk) if written else "") + "&Z&L"
    return local, long_distance, international


def french_names():
    translation = gettext.translation("iso_3166-1", localedir="/usr/share/locale", languages=["fr"])
    with open("/usr/share/iso-codes/json/iso_3166-1.json", encoding="utf-8") as f:
        entries = json.load(f)["3166-1"]
    names = {}
    for e in entries:
        formal = translation.gettext(e["name"])
        common = e.get("common_name")
        display = formal
        if common and translation.gettext(common) != common:
            display = translation.gettext(common)
        # A few French names start with a small letter ("île Bouvet"); a list entry starts with a capital.
        names[e["alpha_2"]] = (int(e["numeric"]), display[:1].upper() + display[1:], formal)
    return names


def ascii_fold(text):
    return unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode("ascii")


def sort_key(name):
    return ascii_fold(name).casefold()


def archive_string(text):
    data = text.encode("cp1252")
    assert len(data) < 255
    return bytes([len(data)]) + data


def ini_bytes(header, sections):
    lines = ["; " + line for line in header]
    for title, pairs in sections:
        lines.append("[" + title + "]")
        lines.extend(f"{key}={value}" for key, value in pairs)
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "data"
    names = french_names()
    for region, (number, name) in EXTRA_TERRITORIES.items():
        names[region] = (number, name, name)

    shared = {}
    for region in phonenumbers.SUPPORTED_REGIONS:
        code = PhoneMetadata.metadata_for_region(region).country_code
        shared[code] = shared.get(code, 0) + 1

    countries = []
    for region, (number, display, formal) in names.items():
        assert 1 <= number <= 8999
        meta = PhoneMetadata.metadata_for_region(region)
        if meta is None:
            # Territories without a telephone service of their own are still postal destinations.
            countries.append((number, display, formal, "", "", "", "", "", ""))
            continue
        local, long_distance, international = rules(meta)
        sub = region if shared[meta.country_code] > 1 else ""
        countries.append((number, display, formal, exit_prefix(region, meta), str(meta.country_code), sub,
                          local, long_distance, international))
    countries.sort(key=lambda c: sort_key(c[1]))
    assert len({c[0] for c in countries}) == len(countries)
    assert len(countries) <= 1000

    zkp = bytes([len(MAGIC)]) + MAGIC + struct.pack("<ii", VERSION, len(countries))
    for c in countries:
        zkp += struct.pack("<i", c[0]) + b"".join(archive_string(s) for s in c[3:])
    with open(os.path.join(out_dir, "Pays.zkp"), "wb") as f:
        f.write(zkp)

    source = f"iso-codes and libphonenumber {phonenumbers.__version__} metadata"
    by_id = sorted(countries, key=lambda c: c[0])
    names_file = ini_bytes(
        ["Noms de Zorvik en français: images par défaut et pays.",
         f"Section Countries générée par data/generate/generate_countries.py ({source})."],
        [("Images", [(p, p) for p in PICTURES]),
         ("Countries", [(c[0], c[1]) for c in by_id])])
    with open(os.path.join(out_dir, "ZorvikFrench.zkl"), "wb") as f:
        f.write(names_file)

    old_file = ini_bytes(
        ["Noms de pays des fichiers d'abonnés des versions antérieures (sans accents).",
         "Généré par data/generate/generate_countries.py."],
        [("Countries", [(c[0], ascii_fold(c[2])) for c in by_id])])
    with open(os.path.join(out_dir, "OldCountries.zkl"), "wb") as f:
        f.write(old_file)
    print(f"{len(countries)} countries written to {out_dir}")


if __name__ == "__main__":
    main()
