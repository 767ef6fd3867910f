#!/usr/bin/env python3
"""Writes the program's 16x16 SVG pictures and icons.qrc into this folder.

One palette and one outline colour for every picture, so that the set looks of a piece.
Run it again after changing a symbol; the SVG files are committed."""
import os

OUT = os.path.dirname(os.path.abspath(__file__))
LINE = "#2e3436"
BLUE, LBLUE = "#3465a4", "#729fcf"
YEL, DYEL = "#fce94f", "#c4a000"
RED, DRED = "#ef2929", "#a40000"
GRN, DGRN = "#8ae234", "#4e9a06"
ORA = "#f57900"
GRY, LGRY = "#888a85", "#d3d7cf"
PAPER = "#ffffff"
S = f'stroke="{LINE}" stroke-width="1" stroke-linejoin="round" stroke-linecap="round"'

SYM = {
    "paper": f'<path d="M3.5 1.5h6l3 3v10h-9z" fill="{PAPER}" {S}/><path d="M9.5 1.5v3h3" fill="none" {S}/>',
    "folder": f'<path d="M1.5 3.5h5l1 1.5h7v9h-13z" fill="{YEL}" {S}/><path d="M1.5 6.5h13" fill="none" stroke="{DYEL}"/>',
    "floppy": f'<rect x="1.5" y="1.5" width="13" height="13" rx="1" fill="{BLUE}" {S}/><rect x="4.5" y="1.5" width="7" height="5" fill="{LGRY}" {S}/><rect x="3.5" y="9.5" width="9" height="5" fill="{PAPER}" {S}/>',
    "printer": f'<rect x="4.5" y="1.5" width="7" height="5" fill="{PAPER}" {S}/><rect x="1.5" y="6.5" width="13" height="6" rx="1" fill="{GRY}" {S}/><rect x="4.5" y="10.5" width="7" height="4" fill="{PAPER}" {S}/><circle cx="12" cy="8.5" r="0.8" fill="{GRN}"/>',
    "person": f'<circle cx="8" cy="5" r="3" fill="#fcaf3e" {S}/><path d="M2.5 14.5c0-4 2.5-5.5 5.5-5.5s5.5 1.5 5.5 5.5z" fill="{LBLUE}" {S}/>',
    "persons": f'<circle cx="5.5" cy="5" r="2.3" fill="#fcaf3e" {S}/><path d="M1.5 13.5c0-3 1.7-4.5 4-4.5s4 1.5 4 4.5z" fill="{LBLUE}" {S}/><circle cx="11" cy="5" r="2.3" fill="#fcaf3e" {S}/><path d="M7 13.5c0-3 1.7-4.5 4-4.5s4 1.5 4 4.5z" fill="{BLUE}" {S}/>',
    "plus": f'<path d="M11.5 8.5h3m-1.5-1.5v3" fill="none" stroke="{DGRN}" stroke-width="2"/>',
    "pencil": f'<path d="M4 14l-2 .5.5-2L11 4l1.5 1.5z" fill="{YEL}" {S}/><path d="M11 4l1.5-1.5 1.5 1.5L12.5 5.5" fill="{RED}" {S}/>',
    "cross": f'<path d="M10 9.5l4 4m0-4l-4 4" fill="none" stroke="{DRED}" stroke-width="2" stroke-linecap="round"/>',
    "up": f'<path d="M8 2l5 6h-3v6H6V8H3z" fill="{LBLUE}" {S}/>',
    "down": f'<path d="M8 14l5-6h-3V2H6v6H3z" fill="{LBLUE}" {S}/>',
    "handset": f'<path d="M3 2.5c-1.5 1-1.5 3 0 5.5 2 3.5 4.5 6 7.5 6.5 1.5.3 3-1 3.5-2l-2.5-2-1.5 1c-1.5-.5-3.5-2.5-4-4l1-1.5-2-3z" fill="{DGRN}" {S}/>',
    "envelope": f'<rect x="1.5" y="3.5" width="13" height="9" fill="{PAPER}" {S}/><path d="M1.5 3.5l6.5 5.5 6.5-5.5" fill="none" {S}/>',
    "stamp": f'<rect x="10.5" y="4.5" width="3" height="3" fill="{RED}" stroke="{DRED}"/>',
    "magnifier": f'<circle cx="6.5" cy="6.5" r="4" fill="{LBLUE}" fill-opacity="0.5" {S}/><path d="M9.5 9.5l4.5 4.5" stroke="{LINE}" stroke-width="2.2" stroke-linecap="round"/>',
    "lists": f'<rect x="2.5" y="1.5" width="11" height="13" fill="{PAPER}" {S}/><path d="M5 4.5h6M5 7.5h6M5 10.5h4" stroke="{BLUE}" stroke-width="1.3"/>',
    "globe": f'<circle cx="8" cy="8" r="6.5" fill="{LBLUE}" {S}/><path d="M4 4.5c2 0 2 2 3.5 2s1 2.5-.5 3-1 3-2 3.5M10 2.5c-1 1.5.5 3 2 3s1.5 2 .5 3.5-1 2.5 0 3" fill="{GRN}" stroke="{DGRN}" stroke-width="0.8"/>',
    "gear": f'<path d="M7 1.5h2l.4 1.8 1.4.6 1.6-1 1.4 1.4-1 1.6.6 1.4 1.8.4v2l-1.8.4-.6 1.4 1 1.6-1.4 1.4-1.6-1-1.4.6-.4 1.8H7l-.4-1.8-1.4-.6-1.6 1-1.4-1.4 1-1.6-.6-1.4-1.8-.4V7l1.8-.4.6-1.4-1-1.6 1.4-1.4 1.6 1 1.4-.6z" fill="{LGRY}" {S}/><circle cx="8" cy="8" r="2" fill="{PAPER}" {S}/>',
    "pin": f'<path d="M6 1.5h4l-.5 1v4l2.5 2.5h-7.5l2.5-2.5v-4z" fill="{RED}" {S}/><path d="M8 9v6" stroke="{LINE}" stroke-width="1.3"/>',
    "speaker": f'<path d="M2.5 6h3l4-3.5v11l-4-3.5h-3z" fill="{GRY}" {S}/><path d="M11.5 5.5c1.3 1.3 1.3 3.7 0 5M13 4c2 2 2 6 0 8" fill="none" stroke="{BLUE}" stroke-width="1.2" stroke-linecap="round"/>',
    "bell": f'<path d="M8 1.5c-3 0-4 2.5-4 5v3l-1.5 2h11L12 9.5v-3c0-2.5-1-5-4-5z" fill="{YEL}" {S}/><circle cx="8" cy="13" r="1.5" fill="{DYEL}" {S}/>',
    "candle": f'<rect x="5.5" y="6.5" width="5" height="8" fill="{PAPER}" {S}/><path d="M8 1.5c1.5 1.5 1.5 3 0 4-1.5-1-1.5-2.5 0-4z" fill="{ORA}" stroke="{DRED}" stroke-width="0.7"/><path d="M8 5.5v1" stroke="{LINE}"/>',
    "gift": f'<rect x="2.5" y="6.5" width="11" height="8" fill="{RED}" {S}/><rect x="1.5" y="4.5" width="13" height="3" fill="{RED}" {S}/><path d="M8 4.5v10" stroke="{YEL}" stroke-width="2"/><path d="M8 4.5c-1-2-4-3-4-1s3 1 4 1c1 0 4 1 4-1s-3-1-4 1" fill="none" stroke="{DYEL}" stroke-width="1.2"/>',
    "light": f'<path d="M4.5 13.5v-5a3.5 3.5 0 0 1 7 0v5z" fill="{ORA}" {S}/><rect x="3" y="13.5" width="10" height="1.5" fill="{GRY}" {S}/><path d="M8 1v2M2 4l1.5 1.5M14 4l-1.5 1.5M1 9h2M13 9h2" stroke="{RED}" stroke-width="1.2" stroke-linecap="round"/>',
    "check": f'<path d="M3 8.5l3.5 3.5 7-8" fill="none" stroke="{DGRN}" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>',
    "house": f'<path d="M2 8L8 2.5 14 8" fill="none" stroke="{DRED}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/><path d="M3.5 7.5v7h9v-7" fill="{PAPER}" {S}/><rect x="6.5" y="10.5" width="3" height="4" fill="{ORA}" {S}/>',
    "briefcase": f'<rect x="1.5" y="5.5" width="13" height="8" rx="1" fill="#c17d11" {S}/><path d="M5.5 5.5v-2h5v2" fill="none" {S}/><path d="M1.5 9h13" stroke="#8f5902"/>',
    "mobile": f'<rect x="4.5" y="1.5" width="7" height="13" rx="1.5" fill="{GRY}" {S}/><rect x="6" y="3.5" width="4" height="5" fill="{LBLUE}"/><circle cx="8" cy="12" r="1" fill="{PAPER}"/>',
    "pager": f'<rect x="1.5" y="4.5" width="13" height="8" rx="1.5" fill="{GRY}" {S}/><rect x="3.5" y="6.5" width="7" height="4" fill="{GRN}" stroke="{DGRN}"/><circle cx="12.5" cy="8.5" r="1" fill="{PAPER}"/>',
    "fax": f'<rect x="4.5" y="1.5" width="7" height="6" fill="{PAPER}" {S}/><path d="M6 3.5h4M6 5.5h3" stroke="{GRY}"/><rect x="1.5" y="7.5" width="13" height="7" rx="1" fill="{LGRY}" {S}/><path d="M3.5 10.5h6" stroke="{LINE}"/><circle cx="12" cy="11" r="1" fill="{GRN}"/>',
    "tape": f'<rect x="1.5" y="3.5" width="13" height="9" rx="1" fill="{GRY}" {S}/><circle cx="5" cy="8" r="2" fill="{PAPER}" {S}/><circle cx="11" cy="8" r="2" fill="{PAPER}" {S}/><path d="M5 10h6" stroke="{LINE}"/>',
    "server": f'<rect x="3.5" y="1.5" width="9" height="13" rx="1" fill="{LGRY}" {S}/><path d="M5 4.5h6M5 7h6" stroke="{GRY}"/><circle cx="10.5" cy="11.5" r="1" fill="{GRN}"/>',
    "terminal": f'<rect x="1.5" y="2.5" width="13" height="11" rx="1" fill="{LINE}" {S}/><path d="M4 6l2.5 2L4 10M8 10.5h4" fill="none" stroke="{GRN}" stroke-width="1.3" stroke-linecap="round"/>',
    "at": f'<circle cx="8" cy="8" r="2.5" fill="none" stroke="{BLUE}" stroke-width="1.5"/><path d="M10.5 5.5v3.5c0 1.5 2.5 1.5 3 0 1-4-1.5-7.5-5.5-7.5a6.5 6.5 0 0 0 0 13c1.5 0 2.5-.3 3.5-1" fill="none" stroke="{BLUE}" stroke-width="1.5" stroke-linecap="round"/>',
    "cake": f'<rect x="2.5" y="8.5" width="11" height="6" fill="#e9b96e" {S}/><path d="M2.5 10.5c2 1 3.5-1 5.5 0s3.5-1 5.5 0" fill="none" stroke="{PAPER}" stroke-width="1.2"/><path d="M5 8.5v-3M8 8.5v-3M11 8.5v-3" stroke="{LBLUE}" stroke-width="1.3"/><circle cx="5" cy="4" r="0.9" fill="{ORA}"/><circle cx="8" cy="4" r="0.9" fill="{ORA}"/><circle cx="11" cy="4" r="0.9" fill="{ORA}"/>',
    "star": f'<path d="M8 1.5l1.9 4.2 4.6.5-3.4 3.1 1 4.5L8 11.5l-4.1 2.3 1-4.5L1.5 6.2l4.6-.5z" fill="{YEL}" {S}/>',
    "calendar": f'<rect x="1.5" y="2.5" width="13" height="12" fill="{PAPER}" {S}/><rect x="1.5" y="2.5" width="13" height="3" fill="{RED}" {S}/><path d="M4 8h2M7 8h2M10 8h2M4 10.5h2M7 10.5h2M10 10.5h2M4 13h2" stroke="{GRY}" stroke-width="1.2"/>',
    "flower": f'<circle cx="8" cy="4.5" r="2.3" fill="#ad7fa8" {S}/><circle cx="4.7" cy="7" r="2.3" fill="#ad7fa8" {S}/><circle cx="11.3" cy="7" r="2.3" fill="#ad7fa8" {S}/><circle cx="6" cy="10.5" r="2.3" fill="#ad7fa8" {S}/><circle cx="10" cy="10.5" r="2.3" fill="#ad7fa8" {S}/><circle cx="8" cy="7.7" r="1.7" fill="{YEL}" {S}/>',
    "key": f'<circle cx="5" cy="8" r="3.5" fill="{YEL}" {S}/><circle cx="4.3" cy="8" r="1" fill="{PAPER}" {S}/><path d="M8.5 7h6v2h-1.5v2h-2V9h-2.5z" fill="{YEL}" {S}/>',
    "notes": f'<path d="M3.5 1.5h9v13h-9z" fill="{YEL}" fill-opacity="0.6" {S}/><path d="M5 4.5h6M5 7h6M5 9.5h6M5 12h4" stroke="{GRY}"/>',
    "dossier": f'<path d="M1.5 3.5h5l1 1.5h7v9h-13z" fill="{YEL}" {S}/><path d="M3.5 7.5h9M3.5 10h9M3.5 12.5h6" stroke="{DYEL}" stroke-width="1.2"/>',
    "dossier-empty": f'<path d="M1.5 3.5h5l1 1.5h7v9h-13z" fill="{LGRY}" {S}/>',
    "caps": f'<text x="8" y="12.5" font-family="sans-serif" font-size="10" font-weight="bold" text-anchor="middle" fill="{BLUE}">AB</text>',
    "normalcase": f'<text x="8" y="12.5" font-family="sans-serif" font-size="10" text-anchor="middle" fill="{BLUE}">Ab</text>',
    "no": f'<circle cx="8" cy="8" r="5.5" fill="none" stroke="{DRED}" stroke-width="1.6"/><path d="M4 12L12 4" stroke="{DRED}" stroke-width="1.6"/>',
    "zone": f'<rect x="1.5" y="4.5" width="13" height="7" rx="1" fill="{PAPER}" {S}/><text x="8" y="10.3" font-family="sans-serif" font-size="6" font-weight="bold" text-anchor="middle" fill="{DGRN}">+33</text>',
    "longdistance": f'<path d="M2 8h10" stroke="{BLUE}" stroke-width="1.6"/><path d="M10 4.5l4 3.5-4 3.5" fill="none" stroke="{BLUE}" stroke-width="1.6" stroke-linejoin="round"/>',
    "asentered": f'<rect x="2.5" y="2.5" width="11" height="11" fill="{LGRY}" {S}/><text x="8" y="11" font-family="sans-serif" font-size="8" font-weight="bold" text-anchor="middle" fill="{LINE}">12</text>',
    "sortasc": f'<path d="M4 13V3M2 5l2-2 2 2" fill="none" stroke="{BLUE}" stroke-width="1.4" stroke-linecap="round"/><text x="11" y="7" font-family="sans-serif" font-size="6" text-anchor="middle" fill="{LINE}">A</text><text x="11" y="14" font-family="sans-serif" font-size="6" text-anchor="middle" fill="{LINE}">Z</text>',
    "sortdesc": f'<path d="M4 3v10M2 11l2 2 2-2" fill="none" stroke="{BLUE}" stroke-width="1.4" stroke-linecap="round"/><text x="11" y="7" font-family="sans-serif" font-size="6" text-anchor="middle" fill="{LINE}">Z</text><text x="11" y="14" font-family="sans-serif" font-size="6" text-anchor="middle" fill="{LINE}">A</text>',
    "columns": f'<rect x="1.5" y="2.5" width="13" height="11" fill="{PAPER}" {S}/><rect x="1.5" y="2.5" width="13" height="3" fill="{LBLUE}" {S}/><path d="M6 2.5v11M10.5 2.5v11" stroke="{LINE}"/>',
    "dot": f'<circle cx="8" cy="8" r="1.8" fill="{GRY}"/>',
    "antenna": f'<path d="M8 6v9M5 15h6" stroke="{LINE}" stroke-width="1.4" stroke-linecap="round"/><circle cx="8" cy="5" r="1.5" fill="{RED}" {S}/><path d="M4.5 2a5 5 0 0 0 0 6M11.5 2a5 5 0 0 1 0 6M2.5 0.5a7.5 7.5 0 0 0 0 9M13.5 0.5a7.5 7.5 0 0 1 0 9" fill="none" stroke="{BLUE}" stroke-width="1"/>',
    "globe-crossed": f'<circle cx="8" cy="8" r="6.5" fill="{LBLUE}" {S}/><path d="M4 4.5c2 0 2 2 3.5 2s1 2.5-.5 3-1 3-2 3.5M10 2.5c-1 1.5.5 3 2 3s1.5 2 .5 3.5-1 2.5 0 3" fill="{GRN}" stroke="{DGRN}" stroke-width="0.8"/><path d="M2.5 13.5l11-11" stroke="{DRED}" stroke-width="2" stroke-linecap="round"/>',
    "globe-arrow": f'<circle cx="7" cy="7" r="5.5" fill="{LBLUE}" {S}/><path d="M3.5 4c1.7 0 1.7 1.7 3 1.7s.8 2-.4 2.5-.8 2.5-1.7 3" fill="{GRN}" stroke="{DGRN}" stroke-width="0.7"/><path d="M9 14.5h6M12.5 12l2.5 2.5-2.5 2.5" fill="none" stroke="{DRED}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/>',
    "htmlpage": f'<path d="M3.5 1.5h6l3 3v10h-9z" fill="{PAPER}" {S}/><text x="8" y="11.5" font-family="sans-serif" font-size="5" font-weight="bold" text-anchor="middle" fill="{ORA}">&lt;/&gt;</text>',
    "mapmark": f'<path d="M8 14.5c-3-4-4.5-6-4.5-8a4.5 4.5 0 0 1 9 0c0 2-1.5 4-4.5 8z" fill="{RED}" {S}/><circle cx="8" cy="6.5" r="1.6" fill="{PAPER}"/>',
}


def scaled(name, x, y, k):
    return f'<g transform="translate({x} {y}) scale({k})">{SYM[name]}</g>'


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">'
            + body + '</svg>\n')


ICONS = {
    "blank": "",
    "print": SYM["printer"],
    # toolbar and menus
    "open": SYM["folder"],
    "new": SYM["paper"],
    "save": SYM["floppy"],
    "print-current": SYM["printer"] + scaled("person", 9, 0, 0.45),
    "print-selection": SYM["printer"] + scaled("lists", 9, 0, 0.45),
    "contact-new": scaled("person", 0, 0, 0.85) + SYM["plus"],
    "contact-edit": scaled("person", 0, 0, 0.85) + scaled("pencil", 6, 6, 0.6),
    "contact-delete": scaled("person", 0, 0, 0.85) + SYM["cross"],
    "sub-new": scaled("lists", 0, 0, 0.85) + SYM["plus"],
    "sub-edit": scaled("lists", 0, 0, 0.85) + scaled("pencil", 6, 6, 0.6),
    "sub-delete": scaled("lists", 0, 0, 0.85) + SYM["cross"],
    "sub-up": SYM["up"],
    "sub-down": SYM["down"],
    "call": SYM["handset"],
    "use-address": SYM["envelope"] + SYM["stamp"],
    "email": SYM["envelope"] + scaled("at", 8, 8, 0.5),
    "voice-play": SYM["speaker"],
    "alarms": SYM["bell"],
    "search": SYM["magnifier"],
    "lists": SYM["lists"] + scaled("persons", 7, 7, 0.55),
    "envelope-formats": SYM["envelope"] + scaled("gear", 8, 8, 0.5),
    "countries": SYM["globe"],
    "phone-settings": scaled("handset", 0, 0, 0.8) + scaled("gear", 7, 7, 0.55),
    "topmost": SYM["pin"],
    "preferences": SYM["gear"],
    "help": f'<circle cx="8" cy="8" r="6.5" fill="{BLUE}" {S}/><text x="8" y="12" font-family="sans-serif" font-size="10" font-weight="bold" text-anchor="middle" fill="{PAPER}">?</text>',
    "sort-ascending": SYM["sortasc"],
    "sort-descending": SYM["sortdesc"],
    "columns": SYM["columns"],
    "photo-none": SYM["person"],
    # phone types
    "ph-generic": SYM["handset"],
    "ph-home": SYM["house"],
    "ph-work": SYM["briefcase"],
    "ph-mobile": SYM["mobile"],
    "ph-pager": SYM["pager"],
    "ph-fax": SYM["fax"],
    "ph-answering": SYM["tape"],
    "ph-server": SYM["server"],
    "ph-command": SYM["terminal"],
    # address types
    "ad-postal": SYM["envelope"] + SYM["stamp"],
    "ad-home": SYM["house"],
    "ad-work": SYM["briefcase"],
    "ad-email": SYM["at"],
    "ad-web": SYM["globe"],
    # date types
    "dt-birth": SYM["cake"],
    "dt-feast": SYM["flower"],
    "dt-other": SYM["calendar"],
    "dt-otherfeast": SYM["star"],
    # numbering rules
    "nr-normal": SYM["dot"],
    "nr-asentered": SYM["globe-crossed"],
    "nr-longdistance": SYM["antenna"],
    # country at the end of an address
    "ce-no": SYM["dot"],
    "ce-normal": SYM["globe"],
    "ce-capitals": SYM["globe-arrow"],
    "ce-html": SYM["htmlpage"],
    "print-dot": SYM["dot"],
    "check": SYM["check"],
    # tabs
    "tab-phones": SYM["handset"],
    "tab-addresses": SYM["envelope"] + SYM["stamp"],
    "tab-alarms": SYM["bell"],
    "tab-dossier-empty": SYM["dossier-empty"],
    "tab-lists": SYM["lists"],
    "tab-keys": SYM["key"],
    "tab-dossier": SYM["dossier"],
}

# Reminder statuses: a single symbol fills the picture; combinations share it, each symbol in
# its own quarter (bell top left, candle top right, gift bottom left, light bottom right).
QUARTER = {"bell": (0, 0), "candle": (8, 0), "gift": (0, 8), "light": (8, 8)}
for name, parts in {
    "st-bell": ["bell"], "st-candle": ["candle"], "st-gift": ["gift"], "st-light": ["light"],
    "st-candle-bell": ["candle", "bell"], "st-gift-bell": ["gift", "bell"],
    "st-gift-candle": ["gift", "candle"], "st-gift-bell-candle": ["gift", "bell", "candle"],
    "st-light-candle": ["light", "candle"], "st-light-gift": ["light", "gift"],
    "st-light-gift-candle": ["light", "gift", "candle"], "st-light-bell": ["light", "bell"],
    "st-light-candle-bell": ["light", "candle", "bell"], "st-light-gift-bell": ["light", "gift", "bell"],
    "st-all": ["light", "gift", "candle", "bell"],
}.items():
    if len(parts) == 1:
        ICONS[name] = SYM[parts[0]]
    else:
        ICONS[name] = "".join(scaled(p, *QUARTER[p], 0.5) for p in parts)

for name, body in ICONS.items():
    with open(os.path.join(OUT, name + ".svg"), "w") as f:
        f.write(svg(body))
with open(os.path.join(OUT, "icons.qrc"), "w") as f:
    f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/icons">\n')
    for name in sorted(ICONS):
        f.write(f'    <file>{name}.svg</file>\n')
    f.write('</qresource>\n</RCC>\n')
