#!/usr/bin/env python3
"""Draws the app's SVG picture sources into assets/images/ (run it after changing the art).

Every picture here follows assets/README.md: the palette, the pill buttons with their
pressed look, the type. The SVG files it writes are the build's sources; edit this file,
not the SVGs, and run it again: python3 assets/authoring/draw.py
(--check changes nothing and fails when a source is not what this script draws.)
"""

import math
import os
import random
import sys

import draw_games

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
ROOT = os.path.join(ASSETS, "images")

# ---- palette (the app's own colours, see README) ------------------------------------------
BLUE = "#0C72BA"       # set 1 background
BLUE_BRIGHT = "#0A88DF"  # set 1 menu
SKY = "#3FB4F5"
VEIL = "#074375"       # busy veil
MARKER = "#0E7DCB"     # leaderboard marker blue
GOLD = "#FFC541"
GOLD_DARK = "#D99A12"
SILVER = "#C9CED6"
GREY = "#898989"
BRONZE = "#D2874A"
CRIMSON = "#9E0039"
GREEN = "#39B54A"
LIME = "#8DC63F"
TEAL = "#7ACCC8"
PURPLE = "#7B6CBD"
NIGHT = "#0B081E"      # set 2 background
DUSK = "#3B306A"       # set 2 menu
WHITE = "#FFFFFF"
INK = "#10233F"
FB = "#3B5998"
ORANGE = "#FF8A1F"
RED = "#F0324B"
DOT_BLUE = "#2FA8FF"
DOT_PURPLE = "#A35CFF"
COOKIE = "#E0A35A"
COOKIE_DARK = "#9C6130"
CHOC = "#4A2C17"

GAMES = {
    "munchora": dict(bg=BLUE, menu=BLUE_BRIGHT, accent=GOLD, accent_dark=GOLD_DARK,
                     play=GREEN, play_dark="#23803A", title="MUNCHORA", ink=CHOC),
    "blipdash": dict(bg=NIGHT, menu=DUSK, accent=ORANGE, accent_dark="#C85F00",
                     play=ORANGE, play_dark="#B85400", title="BLIPDASH", ink=NIGHT),
    "orbizoom": dict(bg="#062A43", menu="#0B5C6E", accent="#3FE0D0", accent_dark="#1C9C90",
                     play="#FF7A2E", play_dark="#B84A0E", title="ORBIZOOM", ink="#062A43"),
}

FONT = "Lato"
written = []
stale = []  # files that differ from what this script draws (--check)
CHECK = False


def shade(hex_colour, f):
    """Lighter (f > 0) or darker (f < 0) by a fraction towards white or black."""
    c = [int(hex_colour[i:i + 2], 16) for i in (1, 3, 5)]
    if f >= 0:
        c = [round(v + (255 - v) * f) for v in c]
    else:
        c = [round(v * (1 + f)) for v in c]
    return "#%02X%02X%02X" % tuple(c)


def svg(path, w, h, body, exact=False, defs=""):
    extra = ' data-variants="none"' if exact else ""
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g"%s>\n'
            '<!-- Drawn by assets/authoring/draw.py; edit that and run it again. -->\n'
            '<defs>%s</defs>\n%s\n</svg>\n') % (w, h, w, h, extra, defs, body)
    # "/name.svg" is a picture at the top of the resource folder (widget skins, the icon).
    full = os.path.join(ASSETS, "root", path[1:]) if path.startswith("/") else os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    # Leave unchanged files alone so the build re-renders only what changed.
    old = None
    if os.path.exists(full):
        with open(full, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        if CHECK:
            stale.append(path)
        else:
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
    written.append(path)
    _gid[0] = 0  # ids are per file, so a change in one picture leaves the others alone


_gid = [0]


def gid(prefix="g"):
    _gid[0] += 1
    return "%s%d" % (prefix, _gid[0])


def lin(top, bottom, id_=None, x2="0", y2="1"):
    id_ = id_ or gid("lg")
    return id_, ('<linearGradient id="%s" x1="0" y1="0" x2="%s" y2="%s">'
                 '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                 '</linearGradient>') % (id_, x2, y2, top, bottom)


def rad(inner, outer, id_=None, cx="0.5", cy="0.5", r="0.5", inner_op=1, outer_op=1):
    id_ = id_ or gid("rg")
    return id_, ('<radialGradient id="%s" cx="%s" cy="%s" r="%s">'
                 '<stop offset="0" stop-color="%s" stop-opacity="%g"/>'
                 '<stop offset="1" stop-color="%s" stop-opacity="%g"/></radialGradient>') % (
        id_, cx, cy, r, inner, inner_op, outer, outer_op)


def text(x, y, s, size, fill=WHITE, weight=900, anchor="middle", italic=False, extra=""):
    style = "font-style:italic;" if italic else ""
    s = s.replace("&", "&amp;").replace("<", "&lt;")
    return ('<text x="%g" y="%g" font-family="%s" font-weight="%d" font-size="%g" fill="%s" '
            'text-anchor="%s" style="%s" %s>%s</text>') % (x, y, FONT, weight, size, fill, anchor,
                                                           style, extra, s)


def label(x, y, s, size, fill=WHITE, shadow="#000000", op=0.25, **kw):
    """A caption with a soft drop shadow so it reads on any fill."""
    return (text(x, y + size * 0.08, s, size, fill=shadow, extra='fill-opacity="%g"' % op, **kw)
            + text(x, y, s, size, fill=fill, **kw))


def pill(w, h, colour, pressed, r=None, lip=None, inset=2):
    """The app's button body: a rounded plate with a darker lip; pressed drops onto the lip."""
    r = h * 0.3 if r is None else r
    lip = max(2.0, h * 0.08) if lip is None else lip
    top_c, bottom_c = (shade(colour, 0.22), colour) if not pressed else (colour, shade(colour, -0.12))
    gi, gdef = lin(top_c, bottom_c)
    body_h = h - lip - inset
    y0 = inset / 2 + (lip if pressed else 0)
    parts = []
    if not pressed:
        parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (
            inset / 2, inset / 2 + lip, w - inset, body_h, r, shade(colour, -0.35)))
    parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#%s)"/>' % (
        inset / 2, y0, w - inset, body_h, r, gi))
    # Gloss on the upper half.
    parts.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#FFFFFF" '
                 'fill-opacity="%g"/>' % (inset / 2 + r * 0.5, y0 + body_h * 0.08, w - inset - r,
                                          body_h * 0.38, body_h * 0.19, 0.10 if pressed else 0.22))
    return gdef, "\n".join(parts), y0 + body_h / 2


def button(path, w, h, colour, pressed, caption=None, size=None, icon=None, fg=WHITE, r=None):
    defs, body, cy = pill(w, h, colour, pressed, r=r)
    if icon:
        body += icon(cy)
    if caption:
        size = size or h * 0.36
        cx = w / 2 + (h * 0.3 if icon else 0)
        body += label(cx, cy + size * 0.36, caption, size, fill=fg)
    svg(path, w, h, body, defs=defs)


def button_pair(folder, base, w, h, colour, caption=None, states=("normal", "pressed"), **kw):
    for st in states:
        button("%s/%s_%s@2x.svg" % (folder, base, st), w, h, colour, st != "normal", caption, **kw)


def round_button(path, d, colour, pressed, glyph):
    """A round icon button; glyph(cx, cy, r) draws the white symbol."""
    lip = d * 0.07
    y = lip if pressed else 0
    gi, gdef = lin(shade(colour, 0.25 if not pressed else 0.05), shade(colour, 0 if not pressed else -0.15))
    r = (d - lip) / 2 - 1
    body = ""
    if not pressed:
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (d / 2, r + 1 + lip, r, shade(colour, -0.35))
    body += '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)" stroke="#FFFFFF" stroke-width="%g"/>' % (
        d / 2, r + 1 + y, r - 1, gi, max(1.5, d * 0.05))
    body += glyph(d / 2, r + 1 + y, r)
    svg(path, d, d, body, defs=gdef)


# ---- symbols -----------------------------------------------------------------------------

def g_arrow_left(cx, cy, r, col=WHITE):
    s = r * 0.45
    return ('<path d="M%g %g L%g %g L%g %g" fill="none" stroke="%s" stroke-width="%g" '
            'stroke-linecap="round" stroke-linejoin="round"/>') % (
        cx + s * 0.35, cy - s, cx - s * 0.65, cy, cx + s * 0.35, cy + s, col, r * 0.22)


def g_plus(cx, cy, r, col=WHITE):
    s = r * 0.5
    return ('<path d="M%g %g H%g M%g %g V%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>') % (
        cx - s, cy, cx + s, cx, cy - s, cy + s, col, r * 0.24)


def g_hamburger(cx, cy, s, col=WHITE):
    out = ""
    for k in (-1, 0, 1):
        out += '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (
            cx - s, cy + k * s * 0.62 - s * 0.13, 2 * s, s * 0.26, s * 0.13, col)
    return out


def g_house(cx, cy, s, col=WHITE):
    return ('<path d="M%g %g L%g %g L%g %g Z" fill="%s"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="1" fill="#000" fill-opacity="0.25"/>') % (
        cx - s * 1.05, cy - s * 0.05, cx, cy - s * 1.0, cx + s * 1.05, cy - s * 0.05, col,
        cx - s * 0.72, cy - s * 0.15, s * 1.44, s * 1.05, s * 0.12, col,
        cx - s * 0.2, cy + s * 0.3, s * 0.4, s * 0.6)


def g_heart(cx, cy, s, col=RED, stroke=WHITE):
    return ('<path d="M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" fill="%s" stroke="%s" '
            'stroke-width="%g" stroke-linejoin="round"/>') % (
        cx, cy + s * 0.85,
        cx - s * 1.5, cy - s * 0.1, cx - s * 0.7, cy - s * 1.25, cx, cy - s * 0.45,
        cx + s * 0.7, cy - s * 1.25, cx + s * 1.5, cy - s * 0.1, cx, cy + s * 0.85,
        col, stroke, s * 0.14)


def g_trophy(cx, cy, s, col=WHITE):
    return ('<path d="M%g %g H%g V%g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" fill="%s"/>'
            '<path d="M%g %g C%g %g %g %g %g %g M%g %g C%g %g %g %g %g %g" fill="none" stroke="%s" stroke-width="%g"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>') % (
        cx - s * 0.6, cy - s * 0.8, cx + s * 0.6, cy - s * 0.3,
        cx + s * 0.6, cy + s * 0.15, cx + s * 0.25, cy + s * 0.35, cx, cy + s * 0.35,
        cx - s * 0.25, cy + s * 0.35, cx - s * 0.6, cy + s * 0.15, cx - s * 0.6, cy - s * 0.3, col,
        cx - s * 0.6, cy - s * 0.6, cx - s * 1.05, cy - s * 0.6, cx - s * 1.0, cy + s * 0.05, cx - s * 0.45, cy + s * 0.05,
        cx + s * 0.6, cy - s * 0.6, cx + s * 1.05, cy - s * 0.6, cx + s * 1.0, cy + s * 0.05, cx + s * 0.45, cy + s * 0.05,
        col, s * 0.16,
        cx - s * 0.12, cy + s * 0.3, s * 0.24, s * 0.35, col,
        cx - s * 0.5, cy + s * 0.62, s * 1.0, s * 0.25, s * 0.06, col)


def g_gift(cx, cy, s, col=WHITE, ribbon=None):
    ribbon = ribbon or col
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" fill="%s" fill-opacity="0.55"/>'
            '<path d="M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>') % (
        cx - s * 0.8, cy - s * 0.15, s * 1.6, s * 0.95, s * 0.1, col,
        cx - s * 0.95, cy - s * 0.5, s * 1.9, s * 0.4, s * 0.1, col,
        cx - s * 0.14, cy - s * 0.5, s * 0.28, s * 1.3, "#000000" if ribbon == col else ribbon,
        cx, cy - s * 0.5, cx - s * 0.7, cy - s * 1.2, cx - s * 0.8, cy - s * 0.45, cx, cy - s * 0.5,
        cx + s * 0.8, cy - s * 0.45, cx + s * 0.7, cy - s * 1.2, cx, cy - s * 0.5,
        col, s * 0.16)


def g_info(cx, cy, s, col=WHITE):
    return ('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="%g"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="%s"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>') % (
        cx, cy, s * 0.9, col, s * 0.16, cx, cy - s * 0.42, s * 0.13, col,
        cx - s * 0.11, cy - s * 0.18, s * 0.22, s * 0.72, s * 0.1, col)


def g_speaker(cx, cy, s, col=WHITE):
    return ('<path d="M%g %g H%g L%g %g V%g L%g %g H%g Z" fill="%s"/>'
            '<path d="M%g %g A%g %g 0 0 1 %g %g M%g %g A%g %g 0 0 1 %g %g" fill="none" stroke="%s" '
            'stroke-width="%g" stroke-linecap="round"/>') % (
        cx - s * 0.9, cy - s * 0.3, cx - s * 0.5, cx, cy - s * 0.75, cy + s * 0.75, cx - s * 0.5, cy + s * 0.3,
        cx - s * 0.9, col,
        cx + s * 0.3, cy - s * 0.35, s * 0.45, s * 0.45, cx + s * 0.3, cy + s * 0.35,
        cx + s * 0.55, cy - s * 0.7, s * 0.8, s * 0.8, cx + s * 0.55, cy + s * 0.7, col, s * 0.15)


def g_book(cx, cy, s, col=WHITE):
    return ('<path d="M%g %g C%g %g %g %g %g %g V%g C%g %g %g %g %g %g Z" fill="%s"/>'
            '<path d="M%g %g C%g %g %g %g %g %g V%g C%g %g %g %g %g %g Z" fill="%s"/>'
            '<text x="%g" y="%g" font-family="Lato" font-weight="900" font-size="%g" fill="#000" '
            'fill-opacity="0.35" text-anchor="middle">?</text>') % (
        cx - s * 0.05, cy - s * 0.6, cx - s * 0.35, cy - s * 0.85, cx - s * 0.75, cy - s * 0.85, cx - s * 1.0, cy - s * 0.7,
        cy + s * 0.75, cx - s * 0.75, cy + s * 0.6, cx - s * 0.35, cy + s * 0.6, cx - s * 0.05, cy + s * 0.8, col,
        cx + s * 0.05, cy - s * 0.6, cx + s * 0.35, cy - s * 0.85, cx + s * 0.75, cy - s * 0.85, cx + s * 1.0, cy - s * 0.7,
        cy + s * 0.75, cx + s * 0.75, cy + s * 0.6, cx + s * 0.35, cy + s * 0.6, cx + s * 0.05, cy + s * 0.8, col,
        cx + s * 0.5, cy + s * 0.3, s * 0.8)


def g_star(cx, cy, r, col, points=5, inner=0.45, rot=-90):
    pts = []
    for i in range(points * 2):
        a = math.radians(rot + i * 180.0 / points)
        rr = r if i % 2 == 0 else r * inner
        pts.append("%.2f,%.2f" % (cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return '<polygon points="%s" fill="%s"/>' % (" ".join(pts), col)


def g_person(cx, cy, s, col, female=False):
    body = ""
    hy = cy - s * 0.55
    if female:
        # Head with a bun on top, then a dress.
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, hy - s * 0.42, s * 0.2, col)
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, hy, s * 0.36, col)
        body += ('<polygon points="%g,%g %g,%g %g,%g %g,%g" fill="%s" stroke="%s" stroke-width="%g" '
                 'stroke-linejoin="round"/>') % (cx - s * 0.28, cy - s * 0.05, cx + s * 0.28, cy - s * 0.05,
                                                 cx + s * 0.72, cy + s * 0.78, cx - s * 0.72, cy + s * 0.78,
                                                 col, col, s * 0.14)
    else:
        body += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, hy, s * 0.38, col)
        body += ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (
            cx - s * 0.55, cy - s * 0.1, s * 1.1, s * 0.95, s * 0.3, col))
    return body


def cookie(cx, cy, r, seed=1, bite=False, tint=COOKIE):
    rng = random.Random(seed)
    cid = gid("ck")
    gi, gdef = rad(shade(tint, 0.25), shade(tint, -0.12), cx="0.4", cy="0.35", r="0.7")
    chips = ""
    for _ in range(7):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.1, 0.68) * r
        cr = rng.uniform(0.09, 0.14) * r
        chips += '<ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f" fill="%s"/>' % (
            cx + d * math.cos(a), cy + d * math.sin(a), cr, cr * 0.8, CHOC)
    mask = ""
    if bite:
        mask = ('<mask id="%s"><rect x="%g" y="%g" width="%g" height="%g" fill="#fff"/>'
                '<circle cx="%g" cy="%g" r="%g" fill="#000"/><circle cx="%g" cy="%g" r="%g" fill="#000"/></mask>') % (
            cid, cx - r - 2, cy - r - 2, 2 * r + 4, 2 * r + 4,
            cx + r * 0.85, cy - r * 0.7, r * 0.3, cx + r * 1.02, cy - r * 0.28, r * 0.26)
    m = ' mask="url(#%s)"' % cid if bite else ""
    return ('<defs>%s%s</defs><g%s><circle cx="%g" cy="%g" r="%g" fill="%s"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>%s'
            '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="%g" stroke-opacity="0.6"/></g>') % (
        gdef, mask, m, cx, cy + r * 0.06, r, shade(tint, -0.45), cx, cy, r, gi, chips,
        cx, cy, r * 0.96, shade(tint, -0.3), r * 0.05)


def dot(cx, cy, r, col, face=True):
    gi, gdef = rad(shade(col, 0.45), col, cx="0.38", cy="0.32", r="0.75")
    out = ('<defs>%s</defs><circle cx="%g" cy="%g" r="%g" fill="%s"/>'
           '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>'
           '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#fff" fill-opacity="0.45"/>') % (
        gdef, cx, cy + r * 0.07, r, shade(col, -0.45), cx, cy, r, gi,
        cx - r * 0.32, cy - r * 0.42, r * 0.32, r * 0.18)
    if face:
        out += ('<circle cx="%g" cy="%g" r="%g" fill="#fff"/><circle cx="%g" cy="%g" r="%g" fill="#fff"/>'
                '<circle cx="%g" cy="%g" r="%g" fill="%s"/><circle cx="%g" cy="%g" r="%g" fill="%s"/>'
                '<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>') % (
            cx - r * 0.3, cy - r * 0.05, r * 0.2, cx + r * 0.3, cy - r * 0.05, r * 0.2,
            cx - r * 0.27, cy - r * 0.02, r * 0.1, NIGHT, cx + r * 0.33, cy - r * 0.02, r * 0.1, NIGHT,
            cx - r * 0.3, cy + r * 0.35, cx, cy + r * 0.6, cx + r * 0.3, cy + r * 0.35, NIGHT, r * 0.1)
    return out


def ship(cx, cy, s, body="#E9F4FF", accent="#FF7A2E", glass="#3FE0D0"):
    """The orbizoom ship, nose up, about 1.6 s wide and 2.1 s tall."""
    def pts(seq):
        return " ".join("%.2f,%.2f" % (cx + x * s, cy + y * s) for x, y in seq)
    hull = [(0, -1), (0.22, -0.72), (0.34, -0.15), (0.34, 0.3), (0.8, 0.62), (0.8, 0.85), (0.3, 0.72),
            (-0.3, 0.72), (-0.8, 0.85), (-0.8, 0.62), (-0.34, 0.3), (-0.34, -0.15), (-0.22, -0.72)]
    out = '<polygon points="%s" fill="#FFC541"/>' % pts([(-0.2, 0.72), (0, 1.15), (0.2, 0.72)])
    out += '<polygon points="%s" fill="%s" stroke="#0B2A3A" stroke-width="%g" stroke-linejoin="round"/>' % (
        pts(hull), body, s * 0.06)
    out += '<polygon points="%s" fill="%s"/>' % (pts([(0.34, 0.3), (0.8, 0.62), (0.8, 0.85), (0.34, 0.66)]), accent)
    out += '<polygon points="%s" fill="%s"/>' % (pts([(-0.34, 0.3), (-0.8, 0.62), (-0.8, 0.85), (-0.34, 0.66)]), accent)
    out += '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s" stroke="#0B2A3A" stroke-width="%g"/>' % (
        cx, cy - s * 0.3, s * 0.16, s * 0.28, glass, s * 0.04)
    return out


def planet(cx, cy, r, col, ring=True, seed=3):
    rng = random.Random(seed)
    gi, gdef = rad(shade(col, 0.4), shade(col, -0.3), cx="0.35", cy="0.3", r="0.8")
    craters = "".join('<circle cx="%.2f" cy="%.2f" r="%.2f" fill="%s" fill-opacity="0.5"/>' % (
        cx + rng.uniform(-0.5, 0.5) * r, cy + rng.uniform(-0.5, 0.5) * r, rng.uniform(0.08, 0.18) * r,
        shade(col, -0.35)) for _ in range(4))
    out = '<defs>%s</defs>' % gdef
    if ring:
        out += ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="none" stroke="%s" stroke-width="%g" '
                'transform="rotate(-18 %g %g)"/>') % (cx, cy, r * 1.55, r * 0.42, "#FFE7A6", r * 0.14, cx, cy)
    out += '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>%s' % (cx, cy, r, gi, craters)
    if ring:  # front half of the ring over the planet
        out += ('<path d="M%g %g A%g %g 0 0 0 %g %g" fill="none" stroke="%s" stroke-width="%g" '
                'transform="rotate(-18 %g %g)"/>') % (cx - r * 1.55, cy, r * 1.55, r * 0.42, cx + r * 1.55, cy,
                                                      "#FFE7A6", r * 0.14, cx, cy)
    return out


def confetti(w, h, n, seed, colours, op=0.5, area=None):
    rng = random.Random(seed)
    out = ""
    x0, y0, x1, y1 = area or (0, 0, w, h)
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        c = rng.choice(colours)
        k = rng.random()
        if k < 0.4:
            out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="%g"/>' % (x, y, rng.uniform(2, 6), c, op)
        elif k < 0.75:
            out += ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="1.5" fill="%s" fill-opacity="%g" '
                    'transform="rotate(%d %.1f %.1f)"/>') % (x, y, rng.uniform(6, 12), rng.uniform(3, 5), c, op,
                                                             rng.randint(0, 180), x, y)
        else:
            out += g_star(x, y, rng.uniform(4, 8), c).replace("/>", ' fill-opacity="%g"/>' % op)
    return out


def wordmark(cx, cy, size, word="PLINKORA",
             colours=(GOLD, "#FF6B9A", SKY, LIME, ORANGE, "#B58CFF", GOLD, SKY)):
    """The name in chunky letters, each its own colour, on a white outline."""
    widths = {"P": .64, "L": .56, "I": .34, "N": .74, "K": .68, "O": .78, "R": .66, "A": .70,
              "M": .86, "U": .72, "C": .68, "H": .74, "B": .66, "D": .74, "S": .6, "Z": .62}
    track = 0.04
    total = sum(widths.get(ch, .68) + track for ch in word) - track
    x = cx - size * total / 2
    out = ""
    for i, ch in enumerate(word):
        adv = widths.get(ch, .68) * size
        lx = x + adv / 2
        rot = (-6, 4, -3, 5, -4, 3, -5, 4)[i % 8]
        t = ('font-family="%s" font-weight="900" font-size="%g" text-anchor="middle" '
             'transform="rotate(%d %g %g)"') % (FONT, size, rot, lx, cy)
        out += ('<text x="%g" y="%g" %s fill="%s" fill-opacity="0.35">%s</text>' % (lx, cy + size * 0.1, t, INK, ch))
        out += ('<text x="%g" y="%g" %s fill="none" stroke="#FFFFFF" stroke-width="%g" '
                'stroke-linejoin="round">%s</text>' % (lx, cy, t, size * 0.16, ch))
        out += '<text x="%g" y="%g" %s fill="%s">%s</text>' % (lx, cy, t, colours[i % len(colours)], ch)
        x += adv + track * size
    return out


# ---- screen backgrounds ------------------------------------------------------------------

W, H = 320, 568  # full-screen pictures are drawn for the tallest phone shape and stretched


def sky_background(top=SKY, bottom=BLUE, seed=5, rays=True):
    gi, gdef = lin(top, bottom)
    gl, gldef = rad("#FFFFFF", "#FFFFFF", cx="0.5", cy="0.32", r="0.6", inner_op=0.35, outer_op=0)
    body = '<rect width="%d" height="%d" fill="url(#%s)"/>' % (W, H, gi)
    if rays:
        ray = ""
        for k in range(16):
            a0 = math.radians(k * 22.5)
            a1 = math.radians(k * 22.5 + 9)
            cx, cy, R = W / 2, H * 0.32, 700
            ray += '<path d="M%g %g L%.1f %.1f L%.1f %.1f Z" fill="#FFFFFF" fill-opacity="0.06"/>' % (
                cx, cy, cx + R * math.cos(a0), cy + R * math.sin(a0), cx + R * math.cos(a1), cy + R * math.sin(a1))
        body += ray
    body += '<rect width="%d" height="%d" fill="url(#%s)"/>' % (W, H, gl)
    body += confetti(W, H, 26, seed, [GOLD, "#FF6B9A", LIME, WHITE, ORANGE], op=0.55, area=(0, 0, W, H * 0.18))
    body += confetti(W, H, 22, seed + 1, [GOLD, "#FF6B9A", LIME, WHITE, TEAL], op=0.45, area=(0, H * 0.88, W, H))
    return gdef + gldef, body


def hills(col, y, amp, op=1.0):
    return ('<path d="M0 %g C80 %g 120 %g 200 %g C250 %g 290 %g 320 %g V568 H0 Z" fill="%s" fill-opacity="%g"/>') % (
        y, y - amp, y + amp * 0.4, y - amp * 0.2, y - amp * 0.6, y + amp * 0.3, y - amp * 0.1, col, op)


def draw_plinkora_backgrounds():
    defs, body = sky_background()
    svg("plinkora/scene/2_home/base.svg", W, H, body, defs=defs)

    defs, body = sky_background(seed=9)
    body += hills(shade(BLUE, -0.2), H * 0.86, 24, 0.6)
    body += wordmark(W / 2, H * 0.30, 50)
    body += text(W / 2, H * 0.30 + 44, "¡JUEGA Y GANA!", 20, fill=WHITE, weight=900)
    # The three built-in games, side by side under the name.
    body += cookie(78, H * 0.52, 30, seed=2)
    body += dot(160, H * 0.50, 32, RED)
    body += '<circle cx="242" cy="%g" r="32" fill="%s" stroke="#FFFFFF" stroke-width="3"/>' % (H * 0.52, "#062A43")
    body += ship(242, H * 0.52, 20)
    # A soft stage where the step pictures and captions of the loader sit (0.75 H).
    gs, gsdef = rad("#FFFFFF", "#FFFFFF", inner_op=0.35, outer_op=0)
    body += '<ellipse cx="%g" cy="%g" rx="120" ry="70" fill="url(#%s)"/>' % (W / 2, H * 0.75, gs)
    svg("plinkora/scene/1_loading/splash.svg", W, H, body, defs=defs + gsdef)


def badge(path, d, colour, inner):
    """A round 3-D badge with a white rim; inner(cx, cy, r) draws its symbol."""
    gi, gdef = rad(shade(colour, 0.35), shade(colour, -0.1), cx="0.4", cy="0.35", r="0.7")
    c = d / 2
    body = ('<circle cx="%g" cy="%g" r="%g" fill="%s"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>') % (
        c, c + d * 0.03, d * 0.47, shade(colour, -0.5), c, c, d * 0.47, c, c, d * 0.41, gi)
    body += inner(c, c, d * 0.41)
    body += '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#FFFFFF" fill-opacity="0.25"/>' % (
        c, c - d * 0.2, d * 0.28, d * 0.12)
    svg(path, d, d, body, defs=gdef)


def g_bulb(cx, cy, r):
    return ('<path d="M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" fill="#FFF3B0"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="2" fill="#FFFFFF"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="2" fill="#FFFFFF"/>') % (
        cx - r * 0.22, cy + r * 0.25, cx - r * 0.75, cy - r * 0.1, cx - r * 0.45, cy - r * 0.85, cx, cy - r * 0.82,
        cx + r * 0.45, cy - r * 0.85, cx + r * 0.75, cy - r * 0.1, cx + r * 0.22, cy + r * 0.25,
        cx - r * 0.25, cy + r * 0.32, r * 0.5, r * 0.14, cx - r * 0.2, cy + r * 0.52, r * 0.4, r * 0.12)


def g_pencil(cx, cy, r):
    return ('<g transform="rotate(45 %g %g)"><rect x="%g" y="%g" width="%g" height="%g" fill="#FFFFFF"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" fill="#FF6B9A"/>'
            '<path d="M%g %g L%g %g L%g %g Z" fill="#FFE2B8"/><path d="M%g %g L%g %g L%g %g Z" fill="%s"/></g>') % (
        cx, cy, cx - r * 0.18, cy - r * 0.7, r * 0.36, r * 1.05, cx - r * 0.18, cy - r * 0.85, r * 0.36, r * 0.2,
        cx - r * 0.18, cy + r * 0.35, cx + r * 0.18, cy + r * 0.35, cx, cy + r * 0.78,
        cx - r * 0.07, cy + r * 0.6, cx + r * 0.07, cy + r * 0.6, cx, cy + r * 0.78, INK)


def g_code(cx, cy, r):
    w = r * 0.16
    return ('<path d="M%g %g L%g %g L%g %g M%g %g L%g %g L%g %g M%g %g L%g %g" fill="none" stroke="#FFFFFF" '
            'stroke-width="%g" stroke-linecap="round" stroke-linejoin="round"/>') % (
        cx - r * 0.3, cy - r * 0.4, cx - r * 0.7, cy, cx - r * 0.3, cy + r * 0.4,
        cx + r * 0.3, cy - r * 0.4, cx + r * 0.7, cy, cx + r * 0.3, cy + r * 0.4,
        cx + r * 0.12, cy - r * 0.55, cx - r * 0.12, cy + r * 0.55, w)


def g_pad(cx, cy, r):
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#FFFFFF"/>'
            '<path d="M%g %g H%g M%g %g V%g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="%s"/><circle cx="%g" cy="%g" r="%g" fill="%s"/>') % (
        cx - r * 0.8, cy - r * 0.38, r * 1.6, r * 0.8, r * 0.38,
        cx - r * 0.6, cy + r * 0.02, cx - r * 0.2, cx - r * 0.4, cy - r * 0.18, cy + r * 0.22, INK, r * 0.12,
        cx + r * 0.3, cy + r * 0.08, r * 0.1, RED, cx + r * 0.52, cy - r * 0.1, r * 0.1, GREEN)


def draw_plinkora_steps():
    # Step pictures of the startup loader, shown 4, 3, 2, 1 as its captions go by.
    badge("plinkora/scene/1_loading/4.svg", 60, GOLD_DARK, g_bulb)
    badge("plinkora/scene/1_loading/3.svg", 60, "#E0457B", g_pencil)
    badge("plinkora/scene/1_loading/2.svg", 60, PURPLE, g_code)
    badge("plinkora/scene/1_loading/1.svg", 60, GREEN, g_pad)


def burst_frame(cx, cy, k, palette, rng_seed, crumbs=False):
    """Frame k (0..7) of the plop: a pop that swells, throws bits outwards and fades."""
    t = k / 7.0
    out = ""
    op = 1.0 - t * 0.6
    if k <= 2:
        r = (18, 40, 50)[k]
        out += g_star(cx, cy, r, palette[0], points=10, inner=0.62, rot=-90 + k * 9).replace(
            "/>", ' fill-opacity="%g"/>' % (1.0, 1.0, 0.9)[k])
        out += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" fill-opacity="%g"/>' % (
            cx, cy, (12, 26, 30)[k], (1.0, 0.95, 0.7)[k])
    if k >= 1:
        out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FFFFFF" stroke-width="%g" stroke-opacity="%g"/>' % (
            cx, cy, 30 + 34 * t, max(1.0, 5 * (1 - t)), op * 0.7)
    rng = random.Random(rng_seed)
    if k >= 1:
        for i in range(14):
            a = math.radians(i * (360 / 14) + rng.uniform(-10, 10))
            d = 22 + 42 * ((k - 1) / 6.0) ** 0.75 * rng.uniform(0.85, 1.05)
            x, y = cx + d * math.cos(a), cy + d * math.sin(a) + 8 * t * t
            size = 17 * (1 - 0.5 * t) + 2
            col = palette[1 + i % (len(palette) - 1)]
            if crumbs:
                out += ('<path d="M%.1f %.1f l%.1f %.1f l%.1f %.1f l%.1f %.1f Z" fill="%s" fill-opacity="%g" '
                        'transform="rotate(%d %.1f %.1f)"/>') % (
                    x - size / 2, y, size * 0.5, -size * 0.5, size * 0.6, size * 0.3, -size * 0.3, size * 0.6,
                    col, op, i * 37 + k * 25, x, y)
            elif i % 2 == 0:
                out += g_star(x, y, size * 0.8, col, rot=k * 15).replace("/>", ' fill-opacity="%g"/>' % op)
            else:
                out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="%g"/>' % (x, y, size * 0.45, col, op)
    return out


PLOP_FRAMES = [(142, 2, 137, 140), (141, 144, 137, 140), (2, 144, 137, 140), (281, 142, 140, 136),
               (2, 2, 138, 140), (2, 286, 140, 134), (281, 2, 140, 138), (144, 286, 138, 134)]


def plop_sheet(path, palette, crumbs):
    defs, body = "", ""
    for k, (x, y, w, h) in enumerate(PLOP_FRAMES):
        cid = gid("clip")
        defs += '<clipPath id="%s"><rect x="%d" y="%d" width="%d" height="%d"/></clipPath>' % (cid, x, y, w, h)
        body += '<g clip-path="url(#%s)">%s</g>' % (cid, burst_frame(x + w / 2, y + h / 2, k, palette, 40 + k, crumbs))
    svg(path, 423, 423, body, exact=True, defs=defs)


def draw_entry_buttons():
    base = "plinkora/scene/2_home"
    # The no-connection screen's wide button; the screen writes its caption in blue.
    for st in ("normal", "pressed"):
        button("%s/white_button_%s@2x.svg" % (base, st), 260, 52, WHITE if st == "normal" else "#DCE8F2",
               st != "normal")
    # Its emblem: the signal waves on a white badge, with a red cross at its corner.
    cx, cy = 56, 80
    waves = ""
    for r in (14, 28, 42):
        d = r * math.sqrt(0.5)
        waves += ('<path d="M%.2f %.2f A%d %d 0 0 1 %.2f %.2f" fill="none" stroke="%s" stroke-width="9" '
                  'stroke-linecap="round"/>') % (cx - d, cy - d, r, r, cx + d, cy - d, VEIL)
    body = ('<circle cx="60" cy="62" r="56" fill="%s" fill-opacity="0.35"/>'
            '<circle cx="60" cy="58" r="56" fill="#FFFFFF"/>' % INK + waves
            + '<circle cx="%d" cy="%d" r="7" fill="%s"/>' % (cx, cy, VEIL)
            + '<circle cx="88" cy="84" r="17" fill="#FFFFFF"/><circle cx="88" cy="84" r="14" fill="%s"/>' % RED
            + '<path d="M82 78 L94 90 M94 78 L82 90" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>')
    svg("%s/sin_conexion@2x.svg" % base, 120, 120, body)

    def fb_badge(cy):
        return ('<rect x="14" y="%g" width="28" height="28" rx="7" fill="#FFFFFF"/>'
                '<text x="29" y="%g" font-family="Lato" font-weight="900" font-size="26" fill="%s" '
                'text-anchor="middle">f</text>') % (cy - 14, cy + 11, FB)
    for st in ("normal", "highlighted"):
        button("%s/login_button_%s@2x.svg" % (base, st), 260, 52, FB, st != "normal",
               "ENTRAR CON FACEBOOK", size=15, icon=fb_badge)
    button_pair(base, "practice_button", 220, 48, ORANGE, "MODO PRÁCTICA", size=17)

    reg = "register"
    button_pair(reg, "btn_registro", 144, 46, GREEN, "REGISTRARSE", size=14)
    button_pair(reg, "btn_sesion", 144, 46, GOLD, "INICIAR SESIÓN", size=14, fg=INK)
    button_pair(reg, "btn_send", 200, 48, GREEN, "ENVIAR", size=19)
    for st in ("normal", "pressed"):
        round_button("%s/btn_back_%s@2x.svg" % (reg, st), 44, ORANGE, st != "normal", g_arrow_left)
    # The registration logo: the wordmark on a ribbon.
    body = ('<path d="M20 54 H220 L210 68 L220 82 H20 L30 68 Z" fill="%s"/>' % shade(BLUE, -0.25)
            + wordmark(120, 50, 34) + text(120, 80, "TU CUENTA", 11, fill=WHITE, weight=900,
                                           extra='letter-spacing="3"'))
    svg("%s/logo_registro@2x.svg" % reg, 240, 90, body)

    button("plinkora/scene/1_loading/aceptar.svg", 120, 40, GREEN, False, "ACEPTAR", size=15)

    for name, col, female, cap in (("hombre", DOT_BLUE, False, "HOMBRE"), ("mujer", "#FF6B9A", True, "MUJER")):
        gi, gdef = rad(shade(col, 0.35), col, cx="0.4", cy="0.35", r="0.7")
        body = ('<circle cx="35" cy="36" r="31" fill="%s"/><circle cx="35" cy="34" r="31" fill="#FFFFFF"/>'
                '<circle cx="35" cy="34" r="27" fill="url(#%s)"/>') % (shade(col, -0.4), gi)
        body += g_person(35, 38, 18, WHITE, female)
        body += label(35, 82, cap, 12, fill=WHITE, op=0.4)
        svg("plinkora/scene/%s.svg" % name, 70, 86, body, defs=gdef)


def draw_widgets():
    # Spinner: twelve dots, brightest at twelve o'clock; the widget turns it a step at a time.
    body = ""
    for i in range(12):
        a = math.radians(-90 - i * 30)
        x, y = 40 + 29 * math.cos(a), 40 + 29 * math.sin(a)
        body += '<circle cx="%.2f" cy="%.2f" r="%.2f" fill="#FFFFFF" fill-opacity="%.2f"/>' % (
            x, y, 6.5 - i * 0.3, 1.0 - i * 0.075)
    svg("/widget-spinner.svg", 80, 80, body)

    # Picker wheel skin, in pixels (2 per unit): background 640x444 at (0,0), overlay 640x444
    # at (0,444), column separator 8x444 at (640,0).
    gb, gbdef = lin("#F4F8FC", "#FFFFFF")
    fade_top = ('<linearGradient id="ft" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF" stop-opacity="1"/>'
                '<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>')
    fade_bot = ('<linearGradient id="fb" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF" stop-opacity="0"/>'
                '<stop offset="1" stop-color="#FFFFFF" stop-opacity="1"/></linearGradient>')
    sep = ('<linearGradient id="sp" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s" stop-opacity="0"/>'
           '<stop offset="0.5" stop-color="%s" stop-opacity="0.6"/><stop offset="1" stop-color="%s" stop-opacity="0"/>'
           '</linearGradient>') % (BLUE, BLUE, BLUE)
    body = '<rect x="0" y="0" width="640" height="444" fill="url(#%s)"/>' % gb
    body += '<rect x="0" y="0" width="640" height="6" fill="%s"/>' % BLUE
    oy = 444
    body += '<rect x="0" y="%d" width="640" height="150" fill="url(#ft)"/>' % oy
    body += '<rect x="0" y="%d" width="640" height="150" fill="url(#fb)"/>' % (oy + 294)
    body += ('<rect x="8" y="%d" width="624" height="80" rx="16" fill="%s" fill-opacity="0.12" '
             'stroke="%s" stroke-width="4" stroke-opacity="0.7"/>') % (oy + 182, SKY, BLUE)
    body += '<rect x="641" y="0" width="6" height="444" fill="url(#sp)"/>'
    svg("/widget-pickerwheel-standard.svg", 648, 888, body, exact=True, defs=gbdef + fade_top + fade_bot + sep)


def draw_prize_placeholder():
    # The prize list's picture of a prize whose own picture did not come: a gold card with a gift.
    g, gdef = lin(GOLD, GOLD_DARK)
    body = '<rect x="6" y="12" width="188" height="184" rx="22" fill="#000000" fill-opacity="0.3"/>'
    body += '<rect x="6" y="6" width="188" height="184" rx="22" fill="url(#%s)" stroke="#FFFFFF" stroke-width="3"/>' % g
    for i, (x, y, r) in enumerate(((40, 40, 6), (160, 52, 5), (34, 150, 4), (166, 156, 7), (100, 30, 4))):
        body += '<circle cx="%d" cy="%d" r="%d" fill="%s" fill-opacity="0.8"/>' % (x, y, r, (CRIMSON, WHITE, SKY)[i % 3])
    body += g_gift(100, 118, 56, WHITE, CRIMSON)
    svg("plinkora/scene/7_prizes/prize_placeholder@2x.svg", 200, 200, body, defs=gdef)


# ---- campaign list ------------------------------------------------------------------------

def game_art(game, cx, cy, s):
    """The emblem of a built-in game at scale s (about 2 s across)."""
    if game == "munchora":
        return cookie(cx - s * 0.35, cy + s * 0.1, s * 0.7, seed=3, bite=True) + cookie(
            cx + s * 0.55, cy - s * 0.35, s * 0.42, seed=8, tint="#C98446")
    if game == "blipdash":
        return (dot(cx - s * 0.75, cy - s * 0.45, s * 0.28, ORANGE, face=False)
                + dot(cx + s * 0.8, cy - s * 0.6, s * 0.22, DOT_BLUE, face=False)
                + dot(cx + s * 0.7, cy + s * 0.55, s * 0.2, DOT_PURPLE, face=False)
                + dot(cx, cy + s * 0.05, s * 0.62, RED))
    return planet(cx - s * 0.7, cy + s * 0.45, s * 0.38, "#B58CFF", seed=4) + ship(cx + s * 0.2, cy - s * 0.05, s * 0.75)


def game_title(game, cx, cy, size):
    cols = {"munchora": (GOLD, COOKIE, "#FF6B9A", GOLD, COOKIE, LIME, GOLD, "#FF6B9A"),
            "blipdash": (ORANGE, RED, DOT_BLUE, DOT_PURPLE),
            "orbizoom": ("#3FE0D0", "#FF7A2E", "#FFC541", "#B58CFF")}[game]
    return wordmark(cx, cy, size, word=GAMES[game]["title"], colours=cols)


def draw_list():
    base = "plinkora/scene/2_home"
    # Header across the top of the campaign list: a wavy banner with the name at the right.
    gi, gdef = lin(BLUE_BRIGHT, BLUE)
    body = ('<path d="M0 0 H320 V96 C250 112 200 88 150 100 C100 112 50 92 0 104 Z" fill="%s"/>'
            '<path d="M0 0 H320 V90 C250 106 200 82 150 94 C100 106 50 86 0 98 Z" fill="url(#%s)"/>') % (
        shade(BLUE, -0.35), gi)
    body += confetti(320, 100, 16, 21, [GOLD, "#FF6B9A", LIME, WHITE], op=0.35, area=(0, 0, 320, 80))
    body += wordmark(250, 34, 20)
    svg(base + "/header@2x.svg", 320, 110, body, defs=gdef)

    # Ring drawn over the player's round picture (62 units across inside).
    body = ('<circle cx="36" cy="36" r="33" fill="none" stroke="%s" stroke-width="6"/>'
            '<circle cx="36" cy="36" r="33" fill="none" stroke="#FFFFFF" stroke-width="2.5"/>') % GOLD
    body += g_star(62, 12, 8, GOLD)
    svg(base + "/profile pic@2x.svg", 72, 72, body)

    lg = ('<linearGradient id="ln" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#FFFFFF" stop-opacity="0"/>'
          '<stop offset="0.5" stop-color="#FFFFFF" stop-opacity="0.55"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>')
    svg(base + "/line.svg", 320, 4, '<rect x="10" y="1" width="300" height="2" rx="1" fill="url(#ln)"/>', defs=lg)

    # Countdown clock: six digit places in pairs (days, hours, minutes); see README for centres.
    body = '<rect x="1" y="1" width="298" height="54" rx="14" fill="%s" stroke="#FFFFFF" stroke-width="2"/>' % shade(NIGHT, 0.12)
    body += ('<circle cx="27" cy="28" r="17" fill="#FFFFFF"/><circle cx="27" cy="28" r="13.5" fill="%s"/>'
             '<path d="M27 19 V28 L33 32" fill="none" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round"/>') % ORANGE
    for x in reloj_boxes():
        body += '<rect x="%g" y="8" width="32" height="40" rx="7" fill="#FFFFFF"/>' % x
        body += '<rect x="%g" y="27.5" width="32" height="1" fill="%s" fill-opacity="0.25"/>' % (x, INK)
    for x in (136, 220):
        body += '<circle cx="%g" cy="21" r="3" fill="#FFFFFF"/><circle cx="%g" cy="35" r="3" fill="#FFFFFF"/>' % (x, x)
    svg(base + "/reloj@2x.svg", 300, 56, body)

    # Built-in game tiles of the list.
    for game, g in GAMES.items():
        for st in ("normal", "pressed"):
            pressed = st == "pressed"
            gi, gdef = lin(shade(g["menu"], 0.15 if not pressed else 0.0), shade(g["bg"], 0.0 if not pressed else -0.15))
            y = 4 if pressed else 0
            body = ""
            if not pressed:
                body += '<rect x="4" y="8" width="292" height="170" rx="22" fill="#000000" fill-opacity="0.35"/>'
            body += '<rect x="4" y="%g" width="292" height="168" rx="22" fill="url(#%s)" stroke="#FFFFFF" stroke-width="3"/>' % (2 + y, gi)
            body += confetti(300, 180, 12, sum(map(ord, game)), [GOLD, WHITE, g["accent"]], op=0.3, area=(10, 10 + y, 290, 160 + y))
            body += game_art(game, 232, 84 + y, 42)
            body += game_title(game, 100, 72 + y, 23)
            dfs, pb, pcy = pill(120, 40, g["play"], pressed)
            body += '<g transform="translate(42 %g)">%s%s</g>' % (104 + y, pb, label(60, pcy + 6, "JUGAR", 17))
            gdef += dfs
            if pressed:
                body += '<rect x="4" y="%g" width="292" height="168" rx="22" fill="#000000" fill-opacity="0.12"/>' % (2 + y)
            svg("%s/%s_%s@2x.svg" % (base, game, st), 300, 180, body, defs=gdef)

    # The app's own tile of a campaign whose pictures are missing, by status: the list writes
    # the campaign's name over its left half. "unknown" is a status none of the four.
    states = {"active": (GREEN, WHITE, "¡JUEGA YA!", False), "notactive": (WHITE, BLUE, "PRÓXIMAMENTE", False),
              "ended": ("#D5D9DE", INK, "VER GANADORES", True), "suspended": (RED, WHITE, "SUSPENDIDO", True),
              "unknown": (None, None, None, True)}
    for kind, (pc, fg, caption, grey) in states.items():
        for st in ("normal", "pressed"):
            pressed = st == "pressed"
            gi, gdef = lin(shade(SKY, 0.05 if not pressed else -0.05), shade(BLUE, 0.0 if not pressed else -0.15))
            y = 4 if pressed else 0
            body = ""
            if not pressed:
                body += '<rect x="4" y="8" width="292" height="170" rx="22" fill="#000000" fill-opacity="0.35"/>'
            body += '<rect x="4" y="%g" width="292" height="168" rx="22" fill="url(#%s)"/>' % (2 + y, gi)
            body += confetti(300, 180, 14, sum(map(ord, kind)), [GOLD, WHITE, LIME], op=0.3,
                             area=(14, 12 + y, 290, 160 + y))
            body += '<circle cx="232" cy="%g" r="48" fill="#FFFFFF" fill-opacity="0.16"/>' % (80 + y)
            body += g_trophy(232, 84 + y, 34, GOLD) + g_star(272, 44 + y, 10, WHITE) + g_star(196, 126 + y, 7, GOLD)
            if caption:
                dfs, pb, pcy = pill(132, 36, pc, pressed)
                gdef += dfs
                body += '<g transform="translate(18 %g)">%s%s</g>' % (124 + y, pb, text(66, pcy + 5, caption, 14, fill=fg))
            if grey:
                body += '<rect x="4" y="%g" width="292" height="168" rx="22" fill="#2A2F38" fill-opacity="0.45"/>' % (2 + y)
            if pressed:
                body += '<rect x="4" y="%g" width="292" height="168" rx="22" fill="#000000" fill-opacity="0.12"/>' % (2 + y)
            body += ('<rect x="4" y="%g" width="292" height="168" rx="22" fill="none" stroke="#FFFFFF" '
                     'stroke-width="3"/>') % (2 + y)
            svg("%s/campaign_%s_%s@2x.svg" % (base, kind, st), 300, 180, body, defs=gdef)

    # Over an active campaign's tile until the player likes its page (when the campaign sent
    # no picture of its own for it).
    dfs, pb, pcy = pill(150, 44, FB, False)
    body = '<rect x="4" y="2" width="292" height="168" rx="22" fill="#0B1633" fill-opacity="0.78"/>'
    body += text(150, 62, "Dale «Me gusta» a la marca", 15, weight=700) + text(150, 82, "para desbloquear este reto", 15, weight=700)
    thumb = ('<g transform="translate(24 %g) scale(0.62)"><path d="M0 0 h6 v16 h-6 Z M8 0 l7 -10 c2 -3 6 -2 6 2 '
             'l-1 6 h8 c3 0 5 3 4 6 l-3 10 c-1 2 -3 3 -5 3 h-16 Z" fill="#FFFFFF"/></g>') % (pcy - 3)
    body += '<g transform="translate(75 100)">%s%s%s</g>' % (pb, thumb, text(86, pcy + 6, "ME GUSTA", 16))
    svg(base + "/like_veil@2x.svg", 300, 180, body, defs=dfs)

    svg("plinkora/objects/cookie1-1.svg", 60, 60, cookie(30, 29, 27, seed=1))

    gi, gdef = lin(SKY, BLUE)
    body = '<rect x="4" y="4" width="88" height="88" rx="22" fill="url(#%s)"/>' % gi
    body += confetti(96, 96, 8, 4, [GOLD, WHITE, LIME], op=0.5, area=(10, 10, 86, 40))
    body += ('<text x="48" y="72" font-family="Lato" font-weight="900" font-size="64" text-anchor="middle" fill="none" '
             'stroke="#FFFFFF" stroke-width="9" stroke-linejoin="round" transform="rotate(-6 48 50)">P</text>'
             '<text x="48" y="72" font-family="Lato" font-weight="900" font-size="64" text-anchor="middle" fill="%s" '
             'transform="rotate(-6 48 50)">P</text>') % GOLD
    svg("/Icon-xhdpi.svg", 96, 96, body, defs=gdef)

    # Clip of the leaderboard list: white where rows show.
    svg("menu/mask-320x448.svg", 320, 448, '<rect width="320" height="448" fill="#FFFFFF"/>')


def reloj_boxes():
    """Left edges of the six digit places of reloj@2x.png (32 wide, 8 to 48 high)."""
    xs = []
    for pair in range(3):
        x0 = 60 + pair * 84
        xs += [x0, x0 + 36]
    return xs


# ---- game screens -------------------------------------------------------------------------

TUTORIALS = {
    "munchora": [
        ("¡TOCA LAS GALLETAS!", ["Toca cada galleta hasta", "romperla y suma puntos."]),
        ("GANA TIEMPO", ["Las estrellas te dan", "2 segundos más. Limpia", "el tablero y sube de nivel."]),
        ("¡CUIDADO!", ["Las trampas te quitan la", "mitad del tiempo y las", "bombas, la mitad de tus puntos."]),
        ("NO FALLES", ["Tocar fuera de una galleta", "te resta 25 puntos."]),
        ("¡GANA PREMIOS!", ["Tu mejor puntuación entra", "a la tabla. ¡Juega y gana!"]),
    ],
    "blipdash": [
        ("ARRASTRA TU PUNTO", ["Mueve tu punto con", "el dedo por la pantalla."]),
        ("ATRAPA PUNTOS", ["Junta los puntos que", "caen para sumar."]),
        ("ESQUIVA ENEMIGOS", ["Si un enemigo te toca,", "pierdes una vida."]),
        ("NO DESPEGUES EL DEDO", ["Si levantas el dedo,", "¡pierdes la partida!"]),
        ("¡GANA PREMIOS!", ["Tu mejor puntuación entra", "a la tabla. ¡Juega y gana!"]),
    ],
    "orbizoom": [
        ("CAMBIA DE CARRIL", ["Toca uno de los tres", "carriles para mover tu nave."]),
        ("ESQUIVA ASTEROIDES", ["Cada choque te quita", "una vida."]),
        ("ATRAPA BONOS", ["Los bonos suman puntos", "y el escudo te protege."]),
        ("¡AGUANTA!", ["Mientras más lejos llegues,", "más puntos ganas."]),
        ("¡GANA PREMIOS!", ["Tu mejor puntuación entra", "a la tabla. ¡Juega y gana!"]),
    ],
}


def blip_player(cx, cy, r):
    """Blipdash's player as its round draws it (white-hot, a purple ring, a pink glow), so the
    pages never show it in the enemies' orange."""
    gi, gdef = rad("#FFFFFF", "#C9A6FF", cx="0.4", cy="0.35", r="0.75")
    face = "#1A1238"
    out = '<defs>%s</defs>' % gdef
    out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FF4FA3" stroke-width="%g" stroke-opacity="0.85"/>' % (
        cx, cy, r * 1.08, r * 0.26)
    out += '<circle cx="%g" cy="%g" r="%g" fill="#A35CFF"/>' % (cx, cy, r)
    out += '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>' % (cx, cy, r * 0.79, gi)
    out += ('<circle cx="%g" cy="%g" r="%g" fill="%s"/><circle cx="%g" cy="%g" r="%g" fill="%s"/>'
            '<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>') % (
        cx - r * 0.27, cy - r * 0.07, r * 0.12, face, cx + r * 0.27, cy - r * 0.07, r * 0.12, face,
        cx - r * 0.25, cy + r * 0.2, cx, cy + r * 0.42, cx + r * 0.25, cy + r * 0.2, face, r * 0.11)
    out += '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#FFFFFF" transform="rotate(-30 %g %g)"/>' % (
        cx - r * 0.37, cy - r * 0.46, r * 0.21, r * 0.11, cx - r * 0.37, cy - r * 0.46)
    return out


def tutorial_scene(game, n, cx, cy):
    """The illustration of page n: the game's own pieces doing what the page says."""
    g = GAMES[game]
    hand = ('<g transform="translate(%g %g) rotate(-20)"><path d="M-7 0 V-24 C-7 -30 3 -30 3 -24 V-8 L13 -6 '
            'C19 -5 21 0 20 6 L17 22 H-5 L-15 4 C-18 -1 -11 -5 -7 0 Z" fill="#FFE2C4" stroke="%s" stroke-width="2.5" '
            'stroke-linejoin="round"/></g>')
    out = ""
    if game == "munchora":
        if n == 1:
            out += cookie(cx, cy, 50, seed=2) + hand % (cx + 30, cy + 45, INK)
        elif n == 2:
            out += g_star(cx - 40, cy, 34, GOLD) + text(cx + 40, cy + 14, "+2s", 40, fill=WHITE)
        elif n == 3:
            out += cookie(cx - 45, cy, 34, seed=5, tint="#7A7A7A") + '<circle cx="%g" cy="%g" r="32" fill="%s"/>' % (
                cx + 45, cy + 4, INK) + '<path d="M%g %g q10 -18 22 -10" stroke="%s" stroke-width="4" fill="none"/>' % (
                cx + 60, cy - 22, GOLD) + g_star(cx + 84, cy - 30, 8, ORANGE)
        elif n == 4:
            out += text(cx, cy + 16, "-25", 54, fill=RED) + hand % (cx + 50, cy + 50, INK)
        else:
            out += g_trophy(cx, cy, 46, GOLD)
    elif game == "blipdash":
        if n == 1:
            out += blip_player(cx, cy, 34) + hand % (cx + 14, cy + 52, INK) + (
                '<path d="M%g %g h-60" stroke="#FFFFFF" stroke-width="4" stroke-dasharray="8 8" stroke-linecap="round"/>' % (cx - 44, cy))
        elif n == 2:
            out += blip_player(cx, cy + 30, 30) + dot(cx - 50, cy - 40, 14, DOT_BLUE, False) + dot(
                cx + 40, cy - 55, 12, DOT_PURPLE, False) + dot(cx + 10, cy - 20, 10, LIME, False)
        elif n == 3:
            out += blip_player(cx - 40, cy + 20, 30) + g_star(cx + 45, cy - 25, 30, RED, points=8, inner=0.5) + (
                '<path d="M%g %g l30 -26" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % (cx - 5, cy + 5, RED))
        elif n == 4:
            out += blip_player(cx, cy - 10, 30) + hand % (cx + 8, cy + 70, INK) + (
                '<path d="M%g %g l30 30 M%g %g l-30 30" stroke="%s" stroke-width="7" stroke-linecap="round"/>' % (
                    cx + 40, cy + 20, cx + 70, cy + 20, RED))
        else:
            out += g_trophy(cx, cy, 46, GOLD)
    else:
        lanes = "".join('<rect x="%g" y="%g" width="2" height="150" fill="#FFFFFF" fill-opacity="0.35"/>' % (
            cx + dx, cy - 75) for dx in (-40, 40))
        if n == 1:
            out += lanes + ship(cx - 80, cy + 30, 26) + (
                '<path d="M%g %g h60" stroke="#FFFFFF" stroke-width="4" stroke-dasharray="8 8" stroke-linecap="round"/>' % (cx - 50, cy + 30))
        elif n == 2:
            out += lanes + planet(cx, cy - 40, 24, "#8A7A6A", ring=False, seed=6) + ship(cx, cy + 40, 26)
        elif n == 3:
            out += lanes + g_star(cx - 80, cy - 30, 20, GOLD) + '<circle cx="%g" cy="%g" r="34" fill="none" stroke="#3FE0D0" stroke-width="5"/>' % (
                cx, cy + 30) + ship(cx, cy + 30, 24)
        elif n == 4:
            out += lanes + ship(cx, cy + 20, 32) + "".join(
                '<path d="M%g %g v28" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" stroke-opacity="0.6"/>' % (cx + dx, cy - 60)
                for dx in (-90, -60, 60, 90))
        else:
            out += g_trophy(cx, cy, 46, GOLD)
    return out


def draw_game(game):
    g = GAMES[game]
    home = game + "/scene/2_home"
    menu = game + "/overlay/1_menu"

    # Campaign loader: the game's splash and four turning pieces.
    gi, gdef = lin(shade(g["menu"], 0.2), g["bg"])
    gl, gldef = rad("#FFFFFF", "#FFFFFF", cx="0.5", cy="0.3", r="0.6", inner_op=0.22, outer_op=0)
    body = '<rect width="320" height="568" fill="url(#%s)"/><rect width="320" height="568" fill="url(#%s)"/>' % (gi, gl)
    body += confetti(320, 568, 40, len(game) * 7, [GOLD, WHITE, g["accent"]], op=0.3)
    body += game_art(game, 160, 160, 78)
    body += game_title(game, 160, 285, 40)
    gs, gsdef = rad("#FFFFFF", "#FFFFFF", inner_op=0.3, outer_op=0)
    body += '<ellipse cx="160" cy="426" rx="110" ry="64" fill="url(#%s)"/>' % gs
    svg(game + "/scene/1_loading/splash.svg", 320, 568, body, defs=gdef + gldef + gsdef)
    for k in range(1, 5):
        if game == "munchora":
            piece = cookie(30, 30, 27, seed=k * 3, tint=("#E0A35A", "#B9733A", "#F2B7C3", "#B7D27A")[k - 1])
        elif game == "blipdash":
            piece = dot(30, 30, 26, (ORANGE, RED, DOT_BLUE, DOT_PURPLE)[k - 1])
        else:
            piece = planet(30, 30, 17, ("#B58CFF", "#FF7A2E", "#3FE0D0", "#FFC541")[k - 1], ring=k % 2 == 1, seed=k)
        svg("%s/scene/1_loading/%d.svg" % (game, k), 60, 60, piece)

    # Campaign home.
    def play_icon(cy):
        return '<path d="M34 %g L58 %g L34 %g Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round"/>' % (
            cy - 14, cy, cy + 14)
    for st in ("normal", "highlighted"):
        button("%s/training_%s@2x.svg" % (home, st), 220, 70, g["play"], st != "normal", "JUGAR", size=30, icon=play_icon)

    def icon_at(fn, **kw):
        return lambda cy: fn(26, cy, 11, **kw)
    button_pair(home, "btn_prizelist", 150, 48, GOLD, "PREMIOS", size=15, fg=INK,
                icon=lambda cy: g_gift(24, cy + 2, 12, col=INK, ribbon=RED))
    button_pair(home, "btn_leaderboards", 150, 48, SKY, "PUNTUACIONES", size=12.5, icon=icon_at(g_trophy))
    for st in ("normal", "pressed"):
        op = 0.16 if st == "normal" else 0.28
        body = ('<rect x="2" y="2" width="296" height="92" rx="18" fill="#FFFFFF" fill-opacity="%g" stroke="#FFFFFF" '
                'stroke-width="2" stroke-opacity="0.8"/>'
                '<circle cx="50" cy="48" r="34" fill="#000000" fill-opacity="0.2"/>'
                '<rect x="198" y="20" width="1.5" height="56" fill="#FFFFFF" fill-opacity="0.6"/>') % op
        svg("%s/btn_profile_%s@2x.svg" % (home, st), 300, 96, body)
    for name, col, n in (("golden", GOLD, 1), ("silver", SILVER, 2), ("bronze", BRONZE, 3)):
        body = ('<path d="M12 0 H20 L24 18 H16 Z" fill="%s"/><path d="M28 0 H20 L16 18 H24 Z" fill="%s"/>'
                '<circle cx="20" cy="31" r="15" fill="%s"/><circle cx="20" cy="30" r="15" fill="%s" stroke="#FFFFFF" stroke-width="2"/>'
                '<circle cx="20" cy="30" r="10.5" fill="none" stroke="%s" stroke-width="1.5"/>') % (
            RED, DOT_BLUE, shade(col, -0.4), col, shade(col, -0.25))
        body += text(20, 36, str(n), 15, fill=shade(col, -0.55))
        svg("%s/medal_%s@2x.svg" % (home, name), 40, 48, body)
    svg("%s/profile_mask@4x.svg" % home, 100, 100,
        '<rect width="100" height="100" fill="#000000"/><circle cx="50" cy="50" r="46" fill="#FFFFFF"/>')
    svg("%s/live_icon@2x.svg" % home, 36, 34, g_heart(18, 17, 14))
    svg("%s/live_bg.svg" % home, 120, 38, '<rect x="1" y="1" width="118" height="36" rx="18" fill="#000000" '
        'fill-opacity="0.3" stroke="#FFFFFF" stroke-width="2" stroke-opacity="0.7"/>')
    for st in ("normal", "pressed"):
        round_button("%s/btn_buylives_%s@2x.svg" % (home, st), 44, GREEN, st != "normal", g_plus)
        round_button("%s/btn_regresar_%s@2x.svg" % (home, st), 44, g["accent_dark"], st != "normal", g_arrow_left)
    svg("%s/plinkora@2x.svg" % home, 110, 36, wordmark(55, 26, 18))
    if game == "blipdash":  # munchora's board pictures are drawn with its round
        svg(game + "/objects/cookie1-1.svg", 60, 60, dot(30, 30, 27, ORANGE))
    elif game == "orbizoom":
        gi, gdef = rad(shade(g["menu"], 0.3), g["bg"])
        svg(game + "/objects/cookie1-1.svg", 60, 60, '<circle cx="30" cy="30" r="28" fill="url(#%s)"/>' % gi + ship(30, 28, 18), defs=gdef)

    # Top bar and menu panel.
    def bar_button(path, pressed, glyph):
        op = 0.18 if not pressed else 0.35
        body = '<rect x="2" y="2" width="40" height="32" rx="9" fill="#FFFFFF" fill-opacity="%g"/>' % op
        svg(path, 44, 36, body + glyph(22, 18 + (1 if pressed else 0), 9))
    for st in ("normal", "pressed"):
        bar_button("%s/menu_button_%s@2x.svg" % (menu, st), st != "normal", g_hamburger)
        bar_button("%s/home_button_%s@2x.svg" % (menu, st), st != "normal", g_house)
        if game == "blipdash":  # the final top bar's back button lives here for every game
            bar_button("%s/btn_regresar_%s@2x.svg" % (menu, st), st != "normal",
                       lambda cx, cy, s: g_arrow_left(cx, cy, s * 1.6))
    # logo.png for the panel; its 2x variant is the bar's logo@2x.png.
    svg("%s/logo.svg" % menu, 150, 44, game_title(game, 75, 32, 22))
    icons = {"tutorial_icon": g_book, "leaderboard_icon": g_trophy, "icon_gift": g_gift,
             "info_icon": g_info, "settings_icon": g_speaker}
    for name, fn in icons.items():
        svg("%s/%s.svg" % (menu, name), 32, 32, fn(16, 16, 12))
    for st in ("normal", "highlighted"):
        button("%s/blue_button_%s@2x.svg" % (menu, st), 96, 40, MARKER, st != "normal")

    # Instructions pages and their page marks.
    ins = game + "/scene/4_instructions"
    for n, (title, lines) in enumerate(TUTORIALS[game], 1):
        gi, gdef = lin(shade(g["menu"], 0.25), shade(g["bg"], 0.05))
        body = ('<rect x="4" y="8" width="280" height="386" rx="24" fill="#000000" fill-opacity="0.3"/>'
                '<rect x="4" y="4" width="280" height="386" rx="24" fill="url(#%s)" stroke="#FFFFFF" stroke-width="3"/>') % gi
        body += '<circle cx="144" cy="54" r="24" fill="%s" stroke="#FFFFFF" stroke-width="3"/>' % g["accent"]
        body += text(144, 64, str(n), 28, fill=g["ink"] if g["accent"] != ORANGE else WHITE)
        body += '<circle cx="144" cy="190" r="92" fill="#FFFFFF" fill-opacity="0.1"/>'
        body += tutorial_scene(game, n, 144, 190)
        body += label(144, 314, title, 21 if len(title) < 17 else 17)
        for k, line in enumerate(lines):
            body += text(144, 340 + k * 18, line, 14, fill=WHITE, weight=700)
        svg("%s/tutorial_%d@2x.svg" % (ins, n), 288, 398, body, defs=gdef)
        marks = ""
        for k in range(5):
            on = k + 1 == n
            marks += '<circle cx="%g" cy="8" r="%g" fill="%s" fill-opacity="%g"/>' % (
                10 + k * 20, 6 if on else 4.5, g["accent"] if on else WHITE, 1 if on else 0.5)
        svg("%s/indicator_%db@2x.svg" % (ins, n), 100, 16, marks)

    # About and sound settings.
    for st in ("normal", "pressed"):
        fill = '' if st == "normal" else '<rect x="3" y="3" width="224" height="44" rx="22" fill="#FFFFFF" fill-opacity="0.25"/>'
        svg("%s/scene/8_about/outline_button_%s@2x.svg" % (game, st), 230, 50,
            fill + '<rect x="3" y="3" width="224" height="44" rx="22" fill="none" stroke="#FFFFFF" stroke-width="3"/>')
    snd = game + "/scene/9_sounds"
    body = ('<rect x="2" y="6" width="276" height="212" rx="24" fill="#000000" fill-opacity="0.3"/>'
            '<rect x="2" y="2" width="276" height="212" rx="24" fill="#FFFFFF" fill-opacity="0.14" stroke="#FFFFFF" stroke-width="2"/>'
            '<rect x="20" y="108" width="240" height="1.5" fill="#FFFFFF" fill-opacity="0.5"/>')
    body += g_speaker(42, 60, 14) + text(70, 67, "MÚSICA", 20, anchor="start")
    body += ('<rect x="30" y="140" width="22" height="34" rx="5" fill="none" stroke="#FFFFFF" stroke-width="3"/>'
             '<path d="M24 148 v18 M58 148 v18" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round"/>')
    body += text(70, 165, "VIBRACIÓN", 20, anchor="start")
    svg(snd + "/base.svg", 280, 216, body)
    for name, on in (("btn_switch_normal", True), ("btn_switch_pressed", False)):
        col = GREEN if on else "#7D8791"
        body = ('<rect x="2" y="4" width="80" height="36" rx="18" fill="%s"/>'
                '<rect x="2" y="2" width="80" height="36" rx="18" fill="%s" stroke="#FFFFFF" stroke-width="2"/>') % (shade(col, -0.4), col)
        kx = 62 if on else 22
        body += text(28 if on else 56, 26, "SÍ" if on else "NO", 14)
        body += '<circle cx="%g" cy="21" r="15" fill="%s"/><circle cx="%g" cy="20" r="15" fill="#FFFFFF"/>' % (kx, shade(col, -0.4), kx)
        svg("%s/%s.svg" % (snd, name), 84, 42, body)


def main():
    global CHECK
    # --check: change nothing, fail when a source differs from what this script draws.
    CHECK = "--check" in sys.argv[1:]
    draw_plinkora_backgrounds()
    draw_plinkora_steps()
    plop_sheet("plinkora/anim_objects/plop_anim.svg", [GOLD, "#FF6B9A", SKY, LIME, ORANGE, "#B58CFF"], False)
    plop_sheet("munchora/anim_objects/plop_anim.svg", [COOKIE, COOKIE, COOKIE_DARK, CHOC, "#F4C98A"], True)
    draw_entry_buttons()
    draw_widgets()
    draw_prize_placeholder()
    draw_list()
    for game in GAMES:
        draw_game(game)
    draw_games.draw_all(sys.modules[__name__])
    if CHECK:
        for path in stale:
            print("draw.py: out of date: " + path)
        print("draw.py: %d pictures, %d out of date" % (len(written), len(stale)))
        return 1 if stale else 0
    print("wrote %d pictures" % len(written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
