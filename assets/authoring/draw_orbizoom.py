"""Orbizoom's round: the five scrolling space backgrounds (one strip that wraps round), the
ship, the falling bonuses, shield, asteroids and power-downs, the score panel, the hit and
explosion sheets and the tutorial page."""

import math
import random

import draw_games

SPACE = "#062A43"
SPACE_DEEP = "#041B2D"
CYAN = "#3FE0D0"
FLAME = "#FF7A2E"
W, H = 320, 568
SLICES = 5
STRIP = SLICES * H   # the five backgrounds stacked: fondo5 on top ... fondo1 at the bottom
LANES = (48, 160, 272)  # lane centres: 0.15 W, 0.5 W, 0.85 W


# ---- the scrolling strip -----------------------------------------------------------------

def strip_elements():
    """Everything on the strip as (y_top, y_bottom, svg) in strip coordinates."""
    rng = random.Random(2024)
    els = []
    # Nebulae: big soft clouds, each its own colour.
    for i, (col, op) in enumerate([(CYAN, 0.2), ("#8A5AE0", 0.28), ("#E05AA8", 0.18), (CYAN, 0.16),
                                   ("#8A5AE0", 0.24), ("#3F8FE0", 0.26), ("#E05AA8", 0.15), (CYAN, 0.18)]):
        cx = rng.choice([rng.uniform(-40, 90), rng.uniform(230, 360)]) if i % 3 else rng.uniform(60, 260)
        cy = (i + rng.uniform(0.1, 0.9)) * STRIP / 8
        rx, ry = rng.uniform(130, 200), rng.uniform(160, 260)
        gi = "neb%d" % i
        g = ('<radialGradient id="%s"><stop offset="0" stop-color="%s" stop-opacity="%g"/>'
             '<stop offset="0.55" stop-color="%s" stop-opacity="%g"/><stop offset="1" stop-color="%s" stop-opacity="0"/>'
             '</radialGradient>') % (gi, col, op, col, op * 0.45, col)
        els.append((cy - ry, cy + ry, '<defs>%s</defs><ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="url(#%s)" '
                    'transform="rotate(%d %.1f %.1f)"/>' % (g, cx, cy, rx, ry, gi, rng.randint(-30, 30), cx, cy)))
    # Far planets, muted and at the sides, so nothing in a lane looks like a hazard.
    for k, (x, y, r, col, ring) in enumerate([(22, 0.12, 30, "#7B6CBD", True), (300, 0.33, 18, "#3FA7A0", False),
                                              (292, 0.58, 34, "#C0607A", False), (30, 0.8, 14, "#D9B65A", True)]):
        yy = y * STRIP
        els.append((yy - r * 2, yy + r * 2, '<g opacity="0.55">%s</g>' % planet_far(x, yy, r, col, ring, 10 + k)))
    # Stars: many small ones, some bright with a twinkle.
    for _ in range(520):
        x, y = rng.uniform(0, W), rng.uniform(0, STRIP)
        r = rng.choice([0.5, 0.6, 0.7, 0.8, 1.0, 1.2, 1.5])
        col = rng.choice(["#FFFFFF", "#FFFFFF", "#FFFFFF", "#BFF6FF", "#FFE7A6"])
        els.append((y - 2, y + 2, '<circle cx="%.1f" cy="%.1f" r="%g" fill="%s" fill-opacity="%.2f"/>' % (
            x, y, r, col, rng.uniform(0.35, 0.9))))
    for _ in range(26):
        x, y = rng.uniform(0, W), rng.uniform(0, STRIP)
        r = rng.uniform(3, 6)
        els.append((y - r, y + r, sparkle(x, y, r, "#FFFFFF", 0.8) + '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF"/>' % (
            x, y, r * 0.22)))
    return els


def planet_far(cx, cy, r, col, ring, seed):
    rng = random.Random(seed)
    gid_ = "pl%d" % seed
    g = ('<radialGradient id="%s" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="%s"/>'
         '<stop offset="1" stop-color="%s"/></radialGradient>') % (gid_, D.shade(col, 0.35), D.shade(col, -0.45))
    out = '<defs>%s</defs>' % g
    if ring:
        out += ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="none" stroke="%s" stroke-width="%g" stroke-opacity="0.7" '
                'transform="rotate(-20 %g %g)"/>') % (cx, cy, r * 1.7, r * 0.45, D.shade(col, 0.5), r * 0.16, cx, cy)
    out += '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>' % (cx, cy, r, gid_)
    for _ in range(3):
        out += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" fill-opacity="0.3"/>' % (
            cx + rng.uniform(-0.4, 0.4) * r, cy + rng.uniform(-0.5, 0.5) * r, r * rng.uniform(0.5, 0.9), r * 0.12,
            D.shade(col, -0.4))
    if ring:
        out += ('<path d="M%g %g A%g %g 0 0 0 %g %g" fill="none" stroke="%s" stroke-width="%g" stroke-opacity="0.7" '
                'transform="rotate(-20 %g %g)"/>') % (cx - r * 1.7, cy, r * 1.7, r * 0.45, cx + r * 1.7, cy,
                                                     D.shade(col, 0.5), r * 0.16, cx, cy)
    return out


def lane_guides(y0, y1):
    """Faint dashed lines between the lanes; the dash period divides a screen height."""
    out = ""
    for x in (104, 216):
        out += ('<line x1="%d" y1="%g" x2="%d" y2="%g" stroke="%s" stroke-width="1.5" stroke-opacity="0.16" '
                'stroke-dasharray="14.2 14.2" stroke-linecap="butt"/>') % (x, y0, x, y1, CYAN)
    return out


def draw_strip():
    """fondo1 ... fondo5, 320 x 568 each: one tall picture that wraps round. The round stacks
    image k at y H (0.5 - (k - 1)) and moves them down, so fondo(k+1)'s bottom edge joins
    fondo k's top edge, and fondo1's bottom edge joins fondo5's top edge."""
    els = strip_elements()
    for k in range(1, SLICES + 1):
        off = (SLICES - k) * H   # slice k's top in strip coordinates
        body = '<rect width="%d" height="%d" fill="%s"/>' % (W, H, SPACE)
        parts = ""
        for shift in (-STRIP, 0, STRIP):
            for y0, y1, s in els:
                if y1 + shift > off - 2 and y0 + shift < off + H + 2:
                    parts += s if shift == 0 else '<g transform="translate(0 %d)">%s</g>' % (shift, s)
        # Clip ids and gradient ids repeat when an element is drawn twice; gradients are the same.
        body += '<g transform="translate(0 %d)">%s%s</g>' % (-off, parts, lane_guides(off - 30, off + H + 30))
        # A faint vignette at the sides keeps the lanes the brightest part of the screen.
        D.svg("orbizoom/scene/3_game/fondo%d.svg" % k, W, H, body + vignette())
        if k == 1:
            # The game folder's round background: the first screen, standing still.
            D.svg("orbizoom/scene/3_game/background.svg", W, H, body + vignette())


def vignette():
    return ('<defs><linearGradient id="vg" x1="0" y1="0" x2="1" y2="0">'
            '<stop offset="0" stop-color="%s" stop-opacity="0.45"/><stop offset="0.2" stop-color="%s" stop-opacity="0"/>'
            '<stop offset="0.8" stop-color="%s" stop-opacity="0"/><stop offset="1" stop-color="%s" stop-opacity="0.45"/>'
            '</linearGradient></defs><rect width="%d" height="%d" fill="url(#vg)"/>') % (
        SPACE_DEEP, SPACE_DEEP, SPACE_DEEP, SPACE_DEEP, W, H)


# ---- ship and falling objects ------------------------------------------------------------

def rocket(cx, cy, s, flame=True):
    """The ship, nose up, about 1.4 s wide and 2 s tall (centre of its body at cx, cy)."""
    def P(x, y):
        return "%.2f %.2f" % (cx + x * s, cy + y * s)
    body_path = "M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % (
        P(0, -1.0), P(0.34, -0.75), P(0.44, -0.35), P(0.42, 0.1), P(0.41, 0.4), P(0.36, 0.6), P(0.3, 0.72),
        P(0.15, 0.78), P(-0.15, 0.78), P(-0.3, 0.72), P(-0.36, 0.6), P(-0.41, 0.4), P(-0.42, 0.1),
        P(-0.44, -0.35), P(-0.34, -0.75), P(0, -1.0))
    fin_r = "M%s C%s %s %s L%s C%s %s %s Z" % (P(0.36, 0.05), P(0.62, 0.2), P(0.74, 0.5), P(0.72, 0.86),
                                                P(0.58, 0.8), P(0.5, 0.7), P(0.4, 0.64), P(0.3, 0.62))
    fin_l = "M%s C%s %s %s L%s C%s %s %s Z" % (P(-0.36, 0.05), P(-0.62, 0.2), P(-0.74, 0.5), P(-0.72, 0.86),
                                                P(-0.58, 0.8), P(-0.5, 0.7), P(-0.4, 0.64), P(-0.3, 0.62))
    gid_ = D.gid("rk")
    gb = ('<linearGradient id="%s" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#FFFFFF"/>'
          '<stop offset="0.55" stop-color="#E4F2FF"/><stop offset="1" stop-color="#A9C4DC"/></linearGradient>') % gid_
    gf = D.gid("rf")
    gff = ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFF6B0"/>'
           '<stop offset="0.45" stop-color="#FFC541"/><stop offset="1" stop-color="%s" stop-opacity="0"/></linearGradient>') % (gf, FLAME)
    out = '<defs>%s%s</defs>' % (gb, gff)
    if flame:
        fl = "M%s C%s %s %s C%s %s %s Z" % (P(-0.22, 0.74), P(-0.26, 1.05), P(-0.08, 1.25), P(0, 1.42),
                                             P(0.08, 1.25), P(0.26, 1.05), P(0.22, 0.74))
        out += '<path d="%s" fill="url(#%s)"/>' % (fl, gf)
        inner = "M%s C%s %s %s C%s %s %s Z" % (P(-0.11, 0.74), P(-0.13, 0.95), P(-0.04, 1.08), P(0, 1.18),
                                                P(0.04, 1.08), P(0.13, 0.95), P(0.11, 0.74))
        out += '<path d="%s" fill="#FFFFFF" fill-opacity="0.9"/>' % inner
    ol = 'fill="#FFFFFF" stroke="#FFFFFF" stroke-width="%g" stroke-linejoin="round"' % (s * 0.14)
    out += '<path d="%s" %s/><path d="%s" %s/><path d="%s" %s/>' % (fin_r, ol, fin_l, ol, body_path, ol)
    ink = "#0B2A3A"
    line = 'stroke="%s" stroke-width="%g" stroke-linejoin="round"' % (ink, s * 0.05)
    out += '<path d="%s" fill="%s" %s/><path d="%s" fill="%s" %s/>' % (fin_r, FLAME, line, fin_l, FLAME, line)
    # Nozzle.
    out += '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#5B6B7A" %s/>' % (
        cx - 0.2 * s, cy + 0.66 * s, 0.4 * s, 0.16 * s, 0.05 * s, line)
    out += '<path d="%s" fill="url(#%s)" %s/>' % (body_path, gid_, line)
    # Nose cone and band in the accent colours.
    cone = "M%s C%s %s %s Q%s %s Q%s %s C%s %s %s Z" % (
        P(0, -1.0), P(0.24, -0.83), P(0.34, -0.62), P(0.37, -0.5), P(0.18, -0.44), P(0, -0.44), P(-0.18, -0.44),
        P(-0.37, -0.5), P(-0.34, -0.62), P(-0.24, -0.83), P(0, -1.0))
    out += '<path d="%s" fill="%s" %s/>' % (cone, FLAME, line)
    out += '<path d="M%s Q%s %s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>' % (
        P(-0.42, 0.36), P(0, 0.46), P(0.42, 0.36), CYAN, s * 0.1)
    # Porthole.
    out += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" %s/>' % (cx, cy - 0.12 * s, 0.25 * s, line)
    gg = D.gid("gl")
    out += ('<defs><radialGradient id="%s" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="#BFFFF6"/>'
            '<stop offset="1" stop-color="#1C9C90"/></radialGradient></defs>') % gg
    out += '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)" %s/>' % (cx, cy - 0.12 * s, 0.18 * s, gg, line)
    out += '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#FFFFFF" fill-opacity="0.85" transform="rotate(-35 %g %g)"/>' % (
        cx - 0.06 * s, cy - 0.19 * s, 0.07 * s, 0.04 * s, cx - 0.06 * s, cy - 0.19 * s)
    # Body shine.
    out += '<path d="M%s C%s %s %s" fill="none" stroke="#FFFFFF" stroke-width="%g" stroke-linecap="round" stroke-opacity="0.9"/>' % (
        P(-0.26, -0.3), P(-0.3, 0.0), P(-0.3, 0.25), P(-0.26, 0.45), s * 0.06)
    return out


def bubble(cx, cy, r, col):
    """The soft bubble every pickup floats in."""
    gi = D.gid("bb")
    g = ('<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5"><stop offset="0.55" stop-color="%s" stop-opacity="0.05"/>'
         '<stop offset="0.92" stop-color="%s" stop-opacity="0.45"/><stop offset="1" stop-color="%s" stop-opacity="0.7"/>'
         '</radialGradient>') % (gi, col, col, col)
    return ('<defs>%s</defs><circle cx="%g" cy="%g" r="%g" fill="url(#%s)" stroke="#FFFFFF" stroke-width="1.6" stroke-opacity="0.85"/>'
            '<path d="M%g %g A%g %g 0 0 1 %g %g" fill="none" stroke="#FFFFFF" stroke-width="2.6" stroke-linecap="round" stroke-opacity="0.8"/>'
            ) % (g, cx, cy, r, gi, cx - r * 0.72, cy - r * 0.3, r * 0.78, r * 0.78, cx - r * 0.25, cy - r * 0.74)


def outlined(path_d, fill, width=3.2, extra=""):
    return ('<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="%g" stroke-linejoin="round"/>'
            '<path d="%s" fill="%s" %s/>') % (path_d, width, path_d, fill, extra)


def milk(cx, cy):
    """A milk carton."""
    x0, x1, y0, y1 = cx - 10, cx + 10, cy - 6, cy + 16
    ink = 'stroke="#1E4A66" stroke-width="1.4" stroke-linejoin="round"'
    out = ('<path d="M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="5" stroke-linejoin="round"/>') % (
        x0, y1, x0, y0, cx - 5, cy - 15, cx + 5, cy - 15, x1, y0, x1, y1)
    out += '<rect x="%g" y="%g" width="6" height="4" rx="1" fill="#FFFFFF" %s/>' % (cx - 3, cy - 19, ink)
    out += '<path d="M%g %g L%g %g L%g %g L%g %g Z" fill="#E9F6FF" %s/>' % (x0, y0, cx - 5, cy - 15, cx + 5, cy - 15, x1, y0, ink)
    out += '<path d="M%g %g L%g %g" %s/>' % (cx, cy - 15, cx, y0, ink)
    out += '<rect x="%g" y="%g" width="20" height="22" fill="#FFFFFF" %s/>' % (x0, y0, ink)
    out += '<rect x="%g" y="%g" width="20" height="10" fill="#2FA8FF"/>' % (x0, y0 + 7)
    out += '<rect x="%g" y="%g" width="20" height="22" fill="none" %s/>' % (x0, y0, ink)
    out += '<path d="M%g %g q2 -3 4 0 q2 3 4 0 q2 -3 4 0 q2 3 4 0 q2 -3 4 0" fill="none" stroke="#FFFFFF" stroke-width="1.6"/>' % (x0, y0 + 8)
    out += D.text(cx, y0 + 16.5, "MILK", 6.2, fill="#FFFFFF")
    out += '<rect x="%g" y="%g" width="3" height="16" rx="1.5" fill="#FFFFFF" fill-opacity="0.7"/>' % (x0 + 2, y0 + 3)
    return out


def helado(cx, cy):
    """An ice cream cone, two scoops and a cherry."""
    ink = 'stroke="#5A2A1A" stroke-width="1.3" stroke-linejoin="round"'
    cone = "M%g %g L%g %g L%g %g Z" % (cx - 9, cy + 1, cx, cy + 20, cx + 9, cy + 1)
    s1 = blob(cx, cy - 1, 10.5, 4, n=9, jitter=0.06, squash=0.8)
    s2 = blob(cx, cy - 11, 8.5, 7, n=9, jitter=0.06, squash=0.85)
    out = ('<path d="%s" fill="#FFF" stroke="#FFF" stroke-width="5" stroke-linejoin="round"/>'
           '<path d="%s" fill="#FFF" stroke="#FFF" stroke-width="5"/><path d="%s" fill="#FFF" stroke="#FFF" stroke-width="5"/>') % (cone, s1, s2)
    out += '<circle cx="%g" cy="%g" r="3.6" fill="#FFF" stroke="#FFF" stroke-width="4"/>' % (cx + 1, cy - 20)
    out += '<path d="%s" fill="#F2B45A" %s/>' % (cone, ink)
    for k in range(1, 4):
        out += '<path d="M%g %g L%g %g" stroke="#B86E2A" stroke-width="1"/>' % (cx - 9 + k * 4.5, cy + 1, cx - 4 + k * 2.2, cy + 12)
        out += '<path d="M%g %g L%g %g" stroke="#B86E2A" stroke-width="1"/>' % (cx + 9 - k * 4.5, cy + 1, cx + 4 - k * 2.2, cy + 12)
    out += '<path d="%s" fill="#FF8FB5" %s/>' % (s1, ink)
    out += '<path d="%s" fill="#FFF1D6" %s/>' % (s2, ink)
    out += '<ellipse cx="%g" cy="%g" rx="3.2" ry="1.8" fill="#FFFFFF" fill-opacity="0.8"/>' % (cx - 4, cy - 4)
    out += '<ellipse cx="%g" cy="%g" rx="2.6" ry="1.5" fill="#FFFFFF" fill-opacity="0.9"/>' % (cx - 3, cy - 13.5)
    out += '<circle cx="%g" cy="%g" r="3.2" fill="#F0324B" %s/>' % (cx + 1, cy - 20, ink)
    out += '<path d="M%g %g q1 -4 4 -5" fill="none" stroke="#5A2A1A" stroke-width="1.2"/>' % (cx + 1.5, cy - 23)
    return out


def queso(cx, cy):
    """A cheese wedge with holes."""
    ink = 'stroke="#8A5A00" stroke-width="1.4" stroke-linejoin="round"'
    top = "M%g %g L%g %g L%g %g L%g %g Z" % (cx - 15, cy - 2, cx + 8, cy - 13, cx + 16, cy - 6, cx - 7, cy + 3)
    front = "M%g %g L%g %g L%g %g L%g %g Z" % (cx - 15, cy - 2, cx - 7, cy + 3, cx - 7, cy + 16, cx - 15, cy + 10)
    side = "M%g %g L%g %g L%g %g L%g %g Z" % (cx - 7, cy + 3, cx + 16, cy - 6, cx + 16, cy + 7, cx - 7, cy + 16)
    out = "".join('<path d="%s" fill="#FFF" stroke="#FFF" stroke-width="5" stroke-linejoin="round"/>' % p for p in (top, front, side))
    out += '<path d="%s" fill="#FFE066" %s/><path d="%s" fill="#F5B82E" %s/><path d="%s" fill="#FFCB3D" %s/>' % (
        top, ink, front, ink, side, ink)
    for x, y, r in [(cx + 2, cy + 4, 2.6), (cx + 9, cy + 3, 1.8), (cx + 5, cy + 10, 1.6), (cx - 11, cy + 6, 1.6),
                    (cx + 1, cy - 5, 1.6)]:
        out += '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#D88F10"/>' % (x, y, r, r * 0.8)
    return out


def pickup(item, col="#3FE0D0"):
    c = 32
    return bubble(c, c, 28, col) + item(c, c + 1)


def shield_badge():
    c = 32
    gi = D.gid("sh")
    g = ('<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5"><stop offset="0.6" stop-color="%s" stop-opacity="0"/>'
         '<stop offset="1" stop-color="%s" stop-opacity="0.55"/></radialGradient>') % (gi, CYAN, CYAN)
    out = '<defs>%s</defs><circle cx="%g" cy="%g" r="30" fill="url(#%s)"/>' % (g, c, c, gi)
    sh = "M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
        c, c - 20, c + 6, c - 16, c + 12, c - 15, c + 17, c - 15,
        c + 18, c + 2, c + 10, c + 13, c, c + 21,
        c - 10, c + 13, c - 18, c + 2, c - 17, c - 15)
    sh = ("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
        c, c - 20, c + 6, c - 16, c + 12, c - 15, c + 17, c - 15,
        c + 18, c + 2, c + 10, c + 13, c, c + 21,
        c - 10, c + 13, c - 18, c + 2, c - 17, c - 15,
        c - 12, c - 15, c - 6, c - 16, c, c - 20))
    gs = D.gid("sg")
    gsd = ('<linearGradient id="%s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#7DF5E8"/>'
           '<stop offset="1" stop-color="#129C9A"/></linearGradient>') % gs
    out += '<defs>%s</defs>' % gsd
    out += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="5" stroke-linejoin="round"/>' % sh
    out += '<path d="%s" fill="#0B5C6E" transform="translate(0 1.5)"/>' % sh
    out += '<path d="%s" fill="url(#%s)"/>' % (sh, gs)
    out += '<path d="M%g %g V%g" stroke="#FFFFFF" stroke-width="1.2" stroke-opacity="0.45"/>' % (c, c - 18, c + 19)
    out += round_star(c, c - 1, 9, inner=0.48, round_=0.15).join(['<path d="', '" fill="#FFFFFF"/>'])
    out += sparkle(c + 22, c - 20, 4.5) + sparkle(c - 23, c + 18, 3.2)
    return out


def asteroid(seed, base, dark):
    c = 32
    rock = blob(c, c, 23, seed, n=9, jitter=0.13, rot=seed)
    gi = D.gid("as")
    g = ('<radialGradient id="%s" cx="0.35" cy="0.3" r="0.85"><stop offset="0" stop-color="%s"/>'
         '<stop offset="1" stop-color="%s"/></radialGradient>') % (gi, D.shade(base, 0.3), dark)
    glow = D.gid("ag")
    gd = ('<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5"><stop offset="0.7" stop-color="#FF5A3C" stop-opacity="0.5"/>'
          '<stop offset="1" stop-color="#FF5A3C" stop-opacity="0"/></radialGradient>') % glow
    out = '<defs>%s%s</defs><circle cx="%g" cy="%g" r="31" fill="url(#%s)"/>' % (g, gd, c, c, glow)
    out += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="3.4" stroke-linejoin="round"/>' % rock
    out += '<path d="%s" fill="url(#%s)"/>' % (rock, gi)
    cid = D.gid("ac")
    out += '<defs><clipPath id="%s"><path d="%s"/></clipPath></defs><g clip-path="url(#%s)">' % (cid, rock, cid)
    out += '<path d="%s" fill="%s" fill-opacity="0.55" transform="translate(5 6)"/>' % (blob(c, c, 23, seed, n=9, jitter=0.13, rot=seed), dark)
    rng = random.Random(seed)
    for _ in range(5):
        x, y = c + rng.uniform(-13, 13), c + rng.uniform(-13, 13)
        r = rng.uniform(2.4, 5.2)
        out += ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="0.8"/>'
                '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="0.5"/>') % (
            x, y, r, dark, x + r * 0.2, y + r * 0.25, r * 0.75, D.shade(base, 0.15))
    out += '</g>'
    out += '<ellipse cx="%g" cy="%g" rx="6" ry="3" fill="#FFFFFF" fill-opacity="0.3" transform="rotate(-35 %g %g)"/>' % (c - 9, c - 11, c - 9, c - 11)
    return out


def danger_aura(col):
    """Spiky red-hot ring of the power-downs: they are hazards too."""
    c = 32
    pts = star_points(c, c, 30, points=12, inner=0.8, rot=-90)
    gi = D.gid("dz")
    g = ('<radialGradient id="%s" cx="0.5" cy="0.5" r="0.5"><stop offset="0.5" stop-color="%s" stop-opacity="0.1"/>'
         '<stop offset="1" stop-color="%s" stop-opacity="0.65"/></radialGradient>') % (gi, col, col)
    path = "M" + " L".join("%.2f %.2f" % p for p in pts) + " Z"
    return ('<defs>%s</defs><path d="%s" fill="url(#%s)" stroke="%s" stroke-width="1.6" stroke-linejoin="round"/>') % (
        g, path, gi, D.shade(col, 0.4))


def quasmo():
    """Power-down 1 (faster fall): a crackling purple energy orb with a lightning bolt."""
    c = 32
    out = danger_aura("#C03CFF")
    gi = D.gid("qo")
    g = ('<radialGradient id="%s" cx="0.4" cy="0.35" r="0.75"><stop offset="0" stop-color="#F1C8FF"/>'
         '<stop offset="0.5" stop-color="#A35CFF"/><stop offset="1" stop-color="#4B1390"/></radialGradient>') % gi
    out += '<defs>%s</defs><circle cx="%g" cy="%g" r="19" fill="#FFFFFF"/><circle cx="%g" cy="%g" r="17" fill="url(#%s)"/>' % (
        g, c, c, c, c, gi)
    bolt = "M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
        c + 3, c - 15, c - 8, c + 2, c - 1, c + 2, c - 4, c + 15, c + 8, c - 3, c + 1, c - 3)
    out += '<path d="%s" fill="#FFE066" stroke="#FFFFFF" stroke-width="2" stroke-linejoin="round"/>' % bolt
    out += '<ellipse cx="%g" cy="%g" rx="5" ry="2.6" fill="#FFFFFF" fill-opacity="0.5" transform="rotate(-35 %g %g)"/>' % (
        c - 8, c - 9, c - 8, c - 9)
    return out


def tijeras():
    """Power-down 2 (score halved): open scissors in a red danger ring."""
    c = 32
    out = danger_aura("#FF3B3B")
    out += '<circle cx="%g" cy="%g" r="19" fill="#FFFFFF"/><circle cx="%g" cy="%g" r="17" fill="%s"/>' % (c, c, c, c, "#D8203A")
    out += '<circle cx="%g" cy="%g" r="17" fill="none" stroke="#FF8A8A" stroke-width="1.5"/>' % (c, c)
    ink = 'stroke="#1E2A36" stroke-width="1.3" stroke-linejoin="round"'
    px, py = c, c + 2          # the pivot
    for side in (-1, 1):
        a = math.radians(-90 + side * 24)
        tip = (px + 19 * math.cos(a), py + 19 * math.sin(a))
        n = (math.cos(a + math.pi / 2), math.sin(a + math.pi / 2))
        base = [(px + 3.2 * n[0] - 2 * math.cos(a), py + 3.2 * n[1] - 2 * math.sin(a)),
                (px - 3.2 * n[0] - 2 * math.cos(a), py - 3.2 * n[1] - 2 * math.sin(a))]
        blade_d = "M%.2f %.2f Q%.2f %.2f %.2f %.2f L%.2f %.2f Z" % (
            base[0][0], base[0][1], tip[0] + 3.5 * n[0] * 0.2, tip[1] + 3.5 * n[1] * 0.2, tip[0], tip[1], base[1][0], base[1][1])
        out += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round"/>' % blade_d
        out += '<path d="%s" fill="#E8EEF4" %s/>' % (blade_d, ink)
        out += '<path d="M%.2f %.2f L%.2f %.2f" stroke="#FFFFFF" stroke-width="1" stroke-linecap="round"/>' % (
            px + 0.8 * n[0], py + 0.8 * n[1], tip[0] - 2 * math.cos(a), tip[1] - 2 * math.sin(a))
        # Handle: a ring below the pivot on the other side.
        ha = math.radians(90 - side * 32)
        hx, hy = px + 10 * math.cos(ha), py + 10 * math.sin(ha)
        out += '<path d="M%.2f %.2f L%.2f %.2f" stroke="#1E2A36" stroke-width="3.2" stroke-linecap="round"/>' % (px, py, hx, hy)
        out += '<circle cx="%.2f" cy="%.2f" r="5" fill="none" stroke="#FFFFFF" stroke-width="5"/>' % (hx, hy + 2)
        out += '<circle cx="%.2f" cy="%.2f" r="5" fill="none" stroke="#1E2A36" stroke-width="3"/>' % (hx, hy + 2)
    out += '<circle cx="%g" cy="%g" r="1.8" fill="#FFC541" stroke="#1E2A36" stroke-width="0.8"/>' % (px, py)
    out += D.text(c + 11, c - 4, "½", 9, fill="#FFFFFF")
    return out


def draw_objects():
    obj = "orbizoom/objects"
    D.svg(obj + "/nave@2x.svg", 80, 80, rocket(40, 30, 27))
    D.svg(obj + "/milk.svg", 64, 64, pickup(milk))
    D.svg(obj + "/helado.svg", 64, 64, pickup(helado, "#FF8FB5"))
    D.svg(obj + "/queso.svg", 64, 64, pickup(queso, "#FFC541"))
    D.svg(obj + "/shield.svg", 64, 64, shield_badge())
    D.svg(obj + "/asteroid_1.svg", 64, 64, asteroid(3, "#8A7A6A", "#4A3A30"))
    D.svg(obj + "/asteroid_2.svg", 64, 64, asteroid(8, "#7A7890", "#3A3850"))
    D.svg(obj + "/powerdown_1.svg", 64, 64, quasmo())
    D.svg(obj + "/powerdown_2.svg", 64, 64, tijeras())


# ---- score panel, sheets, tutorial -------------------------------------------------------

def draw_panel():
    """Score panel, 208 x 48 (0.65 W by 0.15 W, centred at 0.658 W, 0.06 H). The round writes
    the lives centred at (23, 27) and the score at (101, 34) of the panel."""
    w, h = 208, 48
    gi, gdef = lin(D.shade("#0B5C6E", 0.1), D.shade(SPACE, -0.1))
    body = ('<rect x="2" y="4" width="204" height="43" rx="21.5" fill="#000000" fill-opacity="0.35"/>'
            '<rect x="2" y="2" width="204" height="43" rx="21.5" fill="url(#%s)" stroke="#FFFFFF" stroke-width="2.5"/>') % gi
    body += '<rect x="12" y="5" width="184" height="10" rx="5" fill="#FFFFFF" fill-opacity="0.12"/>'
    # Lives: a heart behind the number.
    body += D.g_heart(23, 29, 17, col=RED, stroke=WHITE)
    # Score slot.
    body += '<rect x="46" y="20" width="112" height="24" rx="12" fill="%s" fill-opacity="0.75"/>' % SPACE_DEEP
    body += '<rect x="46" y="20" width="112" height="24" rx="12" fill="none" stroke="%s" stroke-width="1.4" stroke-opacity="0.8"/>' % CYAN
    body += D.text(102, 15.5, "PUNTOS", 8, fill=CYAN, extra='letter-spacing="1.5"')
    body += '<g transform="translate(182 24) scale(0.55) translate(-32 -33)">%s</g>' % pickup(queso, "#FFC541")
    D.svg("orbizoom/scene/3_game/timer_game@2x.svg", w, h, body, defs=gdef)


def fire_frame(k, x, y, fw, fh):
    """Ship explosion, frame k of 6: a flash, a fireball that swells and breaks into smoke."""
    cx, cy = x + fw / 2, y + fh / 2
    t = k / 5.0
    rng = random.Random(90 + k)
    out = ""
    # Smoke from frame 2 on.
    if k >= 2:
        for i in range(9):
            a = i * 2 * math.pi / 9 + 0.3
            d = 30 + 34 * t
            r = 16 + 11 * t
            out += '<path d="%s" fill="#5A4A5A" fill-opacity="%.2f"/>' % (
                blob(cx + d * math.cos(a), cy + d * math.sin(a) - 6 * t, r, 300 + i, n=7, jitter=0.2), 0.55 * (1.15 - t))
    fr = (26, 52, 66, 68, 60, 46)[k]
    op = (1, 1, 1, 0.85, 0.6, 0.3)[k]
    out += '<path d="%s" fill="#FF3B1F" fill-opacity="%g"/>' % (blob(cx, cy, fr, 200 + k, n=12, jitter=0.18), op)
    out += '<path d="%s" fill="#FF8A1F" fill-opacity="%g"/>' % (blob(cx, cy, fr * 0.78, 210 + k, n=11, jitter=0.18), op)
    out += '<path d="%s" fill="#FFC541" fill-opacity="%g"/>' % (blob(cx, cy, fr * 0.55, 220 + k, n=10, jitter=0.2), op)
    if k <= 2:
        out += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" fill-opacity="%g"/>' % (cx, cy, fr * 0.35, (1, 0.9, 0.6)[k])
    if k <= 1:
        out += round_star(cx, cy, 95 if k else 60, points=10, inner=0.35, round_=0.05).join(
            ['<path d="', '" fill="#FFF6B0" fill-opacity="%g"/>' % (0.55 if k else 0.8)])
    # Debris: ship bits flying out.
    if k >= 1:
        for i in range(7):
            a = i * 2 * math.pi / 7 + 0.5
            d = 40 + 55 * t
            px, py = cx + d * math.cos(a), cy + d * math.sin(a)
            col = ("#E9F4FF", FLAME, CYAN)[i % 3]
            out += '<rect x="%.1f" y="%.1f" width="9" height="6" rx="1.5" fill="%s" fill-opacity="%g" stroke="#0B2A3A" stroke-width="1" transform="rotate(%d %.1f %.1f)"/>' % (
                px - 4.5, py - 3, col, 1 - t * 0.6, i * 50 + k * 40, px, py)
    return out


def smoke_frame(k, x, y, fw, fh):
    """Asteroid hit, frame k of 6: a dust cloud that billows and thins, with rock chips."""
    cx, cy = x + fw / 2, y + fh / 2
    t = k / 5.0
    rng = random.Random(400)
    out = ""
    for i in range(11):
        a = rng.uniform(0, 2 * math.pi)
        d = rng.uniform(0.1, 1.0) * (10 + 48 * t ** 0.7)
        r = rng.uniform(0.7, 1.0) * (16 + 22 * t)
        col = ("#C9B8A4", "#A8927C", "#E3D6C6")[i % 3]
        out += '<path d="%s" fill="%s" fill-opacity="%.2f"/>' % (
            blob(cx + d * math.cos(a), cy + d * math.sin(a) - 8 * t, r, 400 + i, n=7, jitter=0.18), col, 0.95 * (1.08 - t) ** 1.2)
    if k <= 1:
        out += round_star(cx, cy, 46 + 22 * k, points=8, inner=0.42, round_=0.05).join(
            ['<path d="', '" fill="#FFFFFF" fill-opacity="%g"/>' % (0.85 - 0.35 * k)])
    for i in range(7):
        a = i * 2 * math.pi / 7 + 0.6
        d = 26 + 64 * t
        out += '<path d="%s" fill="#6A5A4A" fill-opacity="%g" stroke="#FFFFFF" stroke-width="1.6" stroke-opacity="%g"/>' % (
            blob(cx + d * math.cos(a), cy + d * math.sin(a) + 10 * t * t, 8 - 3.5 * t, 470 + i, n=5, jitter=0.3), 1 - t * 0.6, 1 - t * 0.8)
    return out


def stars_frame(k, x, y, fw, fh):
    """Pickup hit, frame k of 6: a flash, then chunky stars and sparkles flying out."""
    cx, cy = x + fw / 2, y + fh / 2
    t = k / 5.0
    out = ""
    if k <= 3:
        out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FFFFFF" stroke-width="%g" stroke-opacity="%g"/>' % (
            cx, cy, 26 + 70 * t, 10 * (1 - t) + 1, 0.9 - 0.25 * k)
    if k == 0:
        out += sparkle(cx, cy, 70, "#FFF6B0", 0.9)
        out += '<circle cx="%g" cy="%g" r="30" fill="#FFFFFF"/>' % (cx, cy)
    cols = [GOLD, CYAN, "#FF8FB5", "#FFFFFF", "#B58CFF"]
    rng = random.Random(77)
    for i in range(9):
        a = i * 2 * math.pi / 9 + rng.uniform(-0.2, 0.2)
        speed = rng.uniform(0.75, 1.05)
        d = (16 + 74 * t ** 0.75) * speed
        px, py = cx + d * math.cos(a), cy + d * math.sin(a) + 14 * t * t
        r = (20 if i % 3 else 14) * (1 - 0.5 * t)
        op = 1.0 if k < 4 else (0.7 if k == 4 else 0.35)
        out += round_star(px, py, r, inner=0.5, rot=-90 + k * 24 * (1 if i % 2 else -1), round_=0.18).join(
            ['<path d="', '" fill="%s" fill-opacity="%g" stroke="#FFFFFF" stroke-width="2.4" stroke-opacity="%g" stroke-linejoin="round"/>' % (
                cols[i % 5], op, op)])
    for i in range(6):
        a = i * 2 * math.pi / 6 + 0.5
        d = 30 + 50 * t
        out += sparkle(cx + d * math.cos(a), cy + d * math.sin(a), 9 * (1 - t) + 2, "#FFFFFF", 1 - t)
    return out


def draw_sheets():
    """Hit sprites and the ship's explosion: 600 x 400 pixels, six frames of 200 x 200,
    three to a row, played 1 to 6 left to right, top row first."""
    frames = grid(3, 2, 200, 200)
    sheet("orbizoom/anim_objects/fuego.svg", 600, 400, frames, fire_frame)
    sheet("orbizoom/anim_objects/humo.svg", 600, 400, frames, smoke_frame)
    sheet("orbizoom/anim_objects/estrellas.svg", 600, 400, frames, stars_frame)


def draw_tutorial():
    """The tutorial page, 288 x 282: lanes, pickups and hazards."""
    w, h = 288, 282
    defs, body = page_card(w, h, D.shade("#0B5C6E", 0.2), D.shade(SPACE, 0.05), "¡VUELA ENTRE CARRILES!", 18)
    # Lanes with the ship and taps.
    body += '<rect x="16" y="50" width="256" height="92" rx="16" fill="#000000" fill-opacity="0.22"/>'
    for x in (101, 187):
        body += '<line x1="%d" y1="58" x2="%d" y2="134" stroke="%s" stroke-width="1.5" stroke-opacity="0.5" stroke-dasharray="6 6"/>' % (x, x, CYAN)
    body += '<g transform="translate(144 92) scale(0.85) translate(-40 -40)">%s</g>' % rocket(40, 30, 27)
    body += ('<path d="M118 100 h-38 M170 100 h38" stroke="#FFFFFF" stroke-width="3.5" stroke-linecap="round"/>'
             '<path d="M86 92 l-8 8 l8 8 M202 92 l8 8 l-8 8" fill="none" stroke="#FFFFFF" stroke-width="3.5" stroke-linecap="round" stroke-linejoin="round"/>')
    body += D.text(58, 80, "TOCA", 10, fill=CYAN) + D.text(230, 80, "TOCA", 10, fill=CYAN)
    body += D.text(144, 156, "TOCA UN CARRIL PARA MOVER TU NAVE", 11, weight=900)
    items = [(pickup(milk), "+1 PUNTO", GREEN), (shield_badge(), "ESCUDO", "#129C9A"),
             (asteroid(3, "#8A7A6A", "#4A3A30"), "−1 VIDA", RED), (quasmo(), "¡RÁPIDO!", "#8A3CD0"),
             (tijeras(), "½ PUNTOS", RED)]
    for i, (art, caption, col) in enumerate(items):
        x = 34 + i * 55
        body += '<rect x="%g" y="170" width="50" height="84" rx="12" fill="#000000" fill-opacity="0.18"/>' % (x - 25)
        body += '<g transform="translate(%g 200) scale(0.62) translate(-32 -32)">%s</g>' % (x, art)
        body += '<rect x="%g" y="230" width="48" height="17" rx="8.5" fill="%s" stroke="#FFFFFF" stroke-width="1.4"/>' % (x - 24, col)
        body += D.text(x, 242, caption, 8.2)
    body += D.text(144, 270, "¡ATRAPA LA COMIDA Y ESQUIVA LO DEMÁS!", 10.5, weight=900, fill="#FFE7A6")
    D.svg("orbizoom/scene/3_game/buenos@2x.svg", w, h, body, defs=defs)


def draw(module):
    draw_games.use(module, globals())
    draw_strip()
    draw_objects()
    draw_panel()
    draw_sheets()
    draw_tutorial()
    draw_next_buttons("orbizoom", FLAME)
