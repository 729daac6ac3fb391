"""Blipdash's round (and its practice round): neon dots on a night sky. The player, the blue
dots, the two enemy looks, the three power-ups, the background, the HUD bar, the explosion
and hand sheets, and the two tutorial pages."""

import math
import random

import draw_games

BLUE = "#2FA8FF"
ORANGE = "#FF8A1F"
PURPLE = "#A35CFF"
PINK = "#FF4FA3"
NIGHT = "#0B081E"
DUSK = "#3B306A"
FACE = "#1A1238"


def orb(cx, cy, r, col, glow=True):
    """A neon orb: a soft glow, a bright body lit from the top left, a white rim."""
    gi = D.gid("ob")
    fid = D.gid("gw")
    g = ('<radialGradient id="%s" cx="0.38" cy="0.32" r="0.8"><stop offset="0" stop-color="%s"/>'
         '<stop offset="0.55" stop-color="%s"/><stop offset="1" stop-color="%s"/></radialGradient>') % (
        gi, D.shade(col, 0.6), col, D.shade(col, -0.35))
    out = '<defs>%s%s</defs>' % (g, blur(fid, r * 0.14))
    if glow:
        out += '<circle cx="%g" cy="%g" r="%g" fill="%s" fill-opacity="0.85" filter="url(#%s)"/>' % (cx, cy, r * 1.12, col, fid)
    out += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>' % (cx, cy, r)
    out += '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>' % (cx, cy, r * 0.88, gi)
    out += '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#FFFFFF" fill-opacity="0.55" transform="rotate(-30 %g %g)"/>' % (
        cx - r * 0.36, cy - r * 0.42, r * 0.3, r * 0.16, cx - r * 0.36, cy - r * 0.42)
    return out


def happy_face(cx, cy, r):
    return ('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/><ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/><circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>'
            '<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
            '<circle cx="%g" cy="%g" r="%g" fill="#FF8FB5" fill-opacity="0.6"/><circle cx="%g" cy="%g" r="%g" fill="#FF8FB5" fill-opacity="0.6"/>') % (
        cx - r * 0.3, cy - r * 0.05, r * 0.11, r * 0.15, FACE, cx + r * 0.3, cy - r * 0.05, r * 0.11, r * 0.15, FACE,
        cx - r * 0.27, cy - r * 0.12, r * 0.04, cx + r * 0.33, cy - r * 0.12, r * 0.04,
        cx - r * 0.25, cy + r * 0.22, cx, cy + r * 0.45, cx + r * 0.25, cy + r * 0.22, FACE, r * 0.09,
        cx - r * 0.52, cy + r * 0.18, r * 0.1, cx + r * 0.52, cy + r * 0.18, r * 0.1)


def angry_face(cx, cy, r, teeth=False):
    out = ('<path d="M%g %g L%g %g M%g %g L%g %g" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
           '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/><circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>'
           '<circle cx="%g" cy="%g" r="%g" fill="%s"/><circle cx="%g" cy="%g" r="%g" fill="%s"/>') % (
        cx - r * 0.5, cy - r * 0.36, cx - r * 0.12, cy - r * 0.16, cx + r * 0.5, cy - r * 0.36, cx + r * 0.12, cy - r * 0.16,
        FACE, r * 0.12,
        cx - r * 0.28, cy + r * 0.0, r * 0.17, cx + r * 0.28, cy + r * 0.0, r * 0.17,
        cx - r * 0.24, cy + r * 0.04, r * 0.085, FACE, cx + r * 0.24, cy + r * 0.04, r * 0.085, FACE)
    if teeth:
        out += ('<path d="M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" fill="#FFFFFF" stroke="%s" stroke-width="%g" '
                'stroke-linejoin="round"/>') % (
            cx - r * 0.32, cy + r * 0.34, cx - r * 0.16, cy + r * 0.5, cx, cy + r * 0.36, cx + r * 0.16, cy + r * 0.5,
            cx + r * 0.32, cy + r * 0.34, cx, cy + r * 0.3, FACE, r * 0.07)
    else:
        out += '<path d="M%g %g Q%g %g %g %g" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>' % (
            cx - r * 0.24, cy + r * 0.46, cx, cy + r * 0.28, cx + r * 0.24, cy + r * 0.46, FACE, r * 0.1)
    return out


def player():
    """The player's dot, 24 x 24: white-hot with a purple neon ring, so it is never mistaken
    for a blue dot or an enemy."""
    c = 12
    fid = D.gid("gw")
    gi = D.gid("pl")
    out = '<defs>%s<radialGradient id="%s" cx="0.4" cy="0.35" r="0.75"><stop offset="0" stop-color="#FFFFFF"/>' \
          '<stop offset="0.6" stop-color="#F3E8FF"/><stop offset="1" stop-color="#C9A6FF"/></radialGradient></defs>' % (blur(fid, 1.2), gi)
    out += '<circle cx="%g" cy="%g" r="10.2" fill="none" stroke="%s" stroke-width="3" filter="url(#%s)"/>' % (c, c, PINK, fid)
    out += '<circle cx="%g" cy="%g" r="9.6" fill="%s"/>' % (c, c, PURPLE)
    out += '<circle cx="%g" cy="%g" r="7.6" fill="url(#%s)"/>' % (c, c, gi)
    out += ('<circle cx="9.4" cy="11.2" r="1.15" fill="%s"/><circle cx="14.6" cy="11.2" r="1.15" fill="%s"/>'
            '<path d="M9.6 14 Q12 16.2 14.4 14" fill="none" stroke="%s" stroke-width="1.1" stroke-linecap="round"/>') % (FACE, FACE, FACE)
    out += '<ellipse cx="8.4" cy="7.6" rx="2" ry="1.1" fill="#FFFFFF" transform="rotate(-30 8.4 7.6)"/>'
    return out


def blue_dot():
    return orb(24, 24, 20, BLUE) + happy_face(24, 25, 17)


def spiky(cx, cy, r, col, n=10):
    pts = star_points(cx, cy, r, points=n, inner=0.78, rot=-90)
    return "M" + " L".join("%.2f %.2f" % p for p in pts) + " Z"


def enemy_spiky():
    """Enemy, first look: a spiked orange mine with an angry face."""
    c = 24
    fid = D.gid("gw")
    gi = D.gid("en")
    g = ('<radialGradient id="%s" cx="0.38" cy="0.32" r="0.8"><stop offset="0" stop-color="#FFD08A"/>'
         '<stop offset="0.55" stop-color="%s"/><stop offset="1" stop-color="#C2410C"/></radialGradient>') % (gi, ORANGE)
    sp = spiky(c, c, 22, ORANGE, 11)
    out = '<defs>%s%s</defs>' % (g, blur(fid, 2.4))
    out += '<path d="%s" fill="#FF5A1F" filter="url(#%s)"/>' % (sp, fid)
    out += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="2.4" stroke-linejoin="round"/>' % sp
    out += '<path d="%s" fill="#E0561A"/>' % spiky(c, c, 20.4, ORANGE, 11)
    out += '<circle cx="%g" cy="%g" r="15" fill="url(#%s)"/>' % (c, c, gi)
    out += '<ellipse cx="18" cy="15" rx="4.2" ry="2.2" fill="#FFFFFF" fill-opacity="0.5" transform="rotate(-30 18 15)"/>'
    return out + angry_face(c, c + 1, 14)


def enemy_round():
    """Enemy, second look: a hot orange blob with a red ring, baring its teeth."""
    c = 24
    out = orb(c, c, 20, ORANGE)
    out += '<circle cx="%g" cy="%g" r="16.2" fill="none" stroke="%s" stroke-width="2.2" stroke-opacity="0.85"/>' % (c, c, "#F0324B")
    # Two little horns.
    for s in (-1, 1):
        out += ('<path d="M%g %g Q%g %g %g %g Q%g %g %g %g Z" fill="#F0324B" stroke="#FFFFFF" stroke-width="1.6" '
                'stroke-linejoin="round"/>') % (c + s * 7, c - 15, c + s * 12, c - 24, c + s * 15, c - 22,
                                                c + s * 13, c - 17, c + s * 12, c - 12)
    return out + angry_face(c, c + 2, 15, teeth=True)


def power_ring(col, icon):
    """A power-up: a glowing ring of its colour round a white icon, no face."""
    c = 24
    fid = D.gid("gw")
    gi = D.gid("pw")
    g = ('<radialGradient id="%s" cx="0.4" cy="0.35" r="0.8"><stop offset="0" stop-color="%s"/>'
         '<stop offset="1" stop-color="%s"/></radialGradient>') % (gi, D.shade(col, 0.35), D.shade(col, -0.22))
    out = '<defs>%s%s</defs>' % (g, blur(fid, 2.2))
    out += '<circle cx="%g" cy="%g" r="21" fill="%s" filter="url(#%s)"/>' % (c, c, col, fid)
    out += '<rect x="4" y="4" width="40" height="40" rx="13" fill="#FFFFFF" transform="rotate(45 24 24)"/>'
    out += '<rect x="6.2" y="6.2" width="35.6" height="35.6" rx="11" fill="url(#%s)" transform="rotate(45 24 24)"/>' % gi
    out += '<rect x="10" y="10" width="28" height="28" rx="8" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="1.2" transform="rotate(45 24 24)"/>'
    out += icon(c, c)
    out += '<ellipse cx="15" cy="12" rx="4" ry="2" fill="#FFFFFF" fill-opacity="0.5" transform="rotate(-45 15 12)"/>'
    return out


def icon_shield(cx, cy):
    d = ("M%g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g C%g %g %g %g %g %g Z" % (
        cx, cy - 11, cx + 3, cy - 9, cx + 7, cy - 8.5, cx + 9.5, cy - 8.5,
        cx + 10, cy + 1, cx + 5.5, cy + 7.5, cx, cy + 11.5,
        cx - 5.5, cy + 7.5, cx - 10, cy + 1, cx - 9.5, cy - 8.5,
        cx - 7, cy - 8.5, cx - 3, cy - 9, cx, cy - 11))
    return ('<path d="%s" fill="#FFFFFF"/><path d="M%g %g L%g %g L%g %g" fill="none" stroke="%s" stroke-width="2.6" '
            'stroke-linecap="round" stroke-linejoin="round"/>') % (d, cx - 4, cy, cx - 1, cy + 3.5, cx + 4.5, cy - 3.5, "#1F8F3A")


def icon_half(cx, cy):
    return ('<text x="%g" y="%g" font-family="Lato" font-weight="900" font-size="21" fill="#FFFFFF" text-anchor="middle">½</text>') % (
        cx, cy + 7.5)


def icon_flash(cx, cy):
    bolt = "M%g %g L%g %g L%g %g L%g %g L%g %g L%g %g Z" % (
        cx + 2.5, cy - 12, cx - 7, cy + 2, cx - 1, cy + 2, cx - 3.5, cy + 12, cx + 7, cy - 2.5, cx + 1, cy - 2.5)
    return '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="1.2" stroke-linejoin="round"/>' % bolt


def draw_objects():
    f = "blipdash/scene/3_game"
    D.svg(f + "/1.svg", 24, 24, player())
    D.svg(f + "/azul@3x.svg", 48, 48, blue_dot())
    D.svg(f + "/naranja2@3x.svg", 48, 48, enemy_spiky())
    D.svg(f + "/naranja1@3x.svg", 48, 48, enemy_round())
    D.svg(f + "/shield.svg", 48, 48, power_ring("#39B54A", icon_shield))
    D.svg(f + "/half.svg", 48, 48, power_ring("#F0324B", icon_half))
    D.svg(f + "/flash.svg", 48, 48, power_ring("#FFB000", icon_flash))


# ---- background and HUD ------------------------------------------------------------------

def draw_background():
    """320 x 568: a night sky over a neon grid; a faint dashed line at 0.3 H, where falling
    things are counted."""
    W, H = 320, 568
    gi, gdef = lin("#160F3A", NIGHT)
    body = '<rect width="%d" height="%d" fill="url(#%s)"/>' % (W, H, gi)
    fid = D.gid("bk")
    defs = gdef + blur(fid, 9)
    rng = random.Random(41)
    # Bokeh: big soft neon lights far away.
    for _ in range(16):
        x, y = rng.uniform(0, W), rng.uniform(0, H * 0.75)
        body += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="%.2f" filter="url(#%s)"/>' % (
            x, y, rng.uniform(10, 26), rng.choice([BLUE, PURPLE, PINK, ORANGE]), rng.uniform(0.12, 0.25), fid)
    for _ in range(110):
        x, y = rng.uniform(0, W), rng.uniform(0, H * 0.8)
        body += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF" fill-opacity="%.2f"/>' % (
            x, y, rng.choice([0.5, 0.7, 0.9, 1.2]), rng.uniform(0.25, 0.8))
    for _ in range(7):
        body += sparkle(rng.uniform(10, W - 10), rng.uniform(10, H * 0.7), rng.uniform(2.5, 4.5), "#FFFFFF", 0.7)
    # Horizon glow and a perspective grid on the floor.
    hz = H * 0.8
    gh, ghdef = lin(PURPLE, NIGHT)
    defs += ghdef
    body += '<rect x="0" y="%g" width="%d" height="%g" fill="url(#%s)" fill-opacity="0.45"/>' % (hz, W, H - hz, gh)
    body += '<rect x="0" y="%g" width="%d" height="2" fill="%s" fill-opacity="0.8"/>' % (hz - 1, W, PINK)
    gid2 = D.gid("bk")
    defs += blur(gid2, 3)
    body += '<rect x="0" y="%g" width="%d" height="6" fill="%s" fill-opacity="0.5" filter="url(#%s)"/>' % (hz - 3, W, PINK, gid2)
    vx = W / 2
    for i in range(-9, 10):
        body += '<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="1" stroke-opacity="0.35"/>' % (
            vx + i * 6, hz, vx + i * 60, H, PINK)
    y, step = hz, 5
    while y < H:
        body += '<line x1="0" y1="%.1f" x2="%d" y2="%.1f" stroke="%s" stroke-width="1" stroke-opacity="0.3"/>' % (y, W, y, PINK)
        step *= 1.45
        y += step
    # Counting line.
    cy = H * 0.3
    body += ('<line x1="6" y1="%g" x2="314" y2="%g" stroke="#FFFFFF" stroke-opacity="0.16" stroke-width="1.5" '
             'stroke-dasharray="6 7" stroke-linecap="round"/>') % (cy, cy)
    for x in (6, 314):
        body += '<circle cx="%g" cy="%g" r="2.5" fill="#FFFFFF" fill-opacity="0.3"/>' % (x, cy)
    D.svg("blipdash/scene/3_game/background.svg", W, H, body, defs=defs)


def draw_hud():
    """HUD bar, 266 x 54 (0.83 W by 0.17 W, centred at 0.58 W, 0.06 H). The round writes the
    dots counter at x 43, the enemies counter at x 107 and the score at x 203, all at y 30 of
    the bar: dots x enemies = points is what a cash-in adds."""
    w, h = 266, 54
    gi, gdef = lin(D.shade(DUSK, 0.15), D.shade(NIGHT, 0.1))
    body = ('<rect x="2" y="5" width="262" height="47" rx="23.5" fill="#000000" fill-opacity="0.4"/>'
            '<rect x="2" y="3" width="262" height="47" rx="23.5" fill="url(#%s)" stroke="#FFFFFF" stroke-width="2.5"/>'
            '<rect x="14" y="6" width="238" height="9" rx="4.5" fill="#FFFFFF" fill-opacity="0.1"/>') % gi
    slots = [(18, 68, BLUE), (86, 128, ORANGE), (156, 250, "#FFC541")]
    for x0, x1, col in slots:
        body += '<rect x="%g" y="17" width="%g" height="26" rx="13" fill="%s" fill-opacity="0.85"/>' % (x0, x1 - x0, NIGHT)
        body += '<rect x="%g" y="17" width="%g" height="26" rx="13" fill="none" stroke="%s" stroke-width="1.6"/>' % (x0, x1 - x0, col)
    # Badges on the slots' corners: a blue dot, an enemy, a star.
    body += '<circle cx="17" cy="17" r="7.5" fill="#FFFFFF"/><circle cx="17" cy="17" r="6" fill="%s"/>' % BLUE
    body += '<circle cx="15" cy="15" r="1.8" fill="#FFFFFF" fill-opacity="0.7"/>'
    body += '<path d="%s" fill="#FFFFFF"/><circle cx="86" cy="17" r="5.6" fill="%s"/>' % (spiky(86, 17, 8.6, ORANGE, 9), ORANGE)
    body += round_star(156, 17, 8.5, inner=0.5, round_=0.15).join(['<path d="', '" fill="#FFC541" stroke="#FFFFFF" stroke-width="1.6" stroke-linejoin="round"/>'])
    body += D.text(77, 35, "×", 16, fill="#FFFFFF")
    body += D.text(142, 35, "=", 16, fill="#FFFFFF")
    D.svg("blipdash/scene/3_game/timer_game@2x.svg", w, h, body, defs=gdef)


# ---- sheets ------------------------------------------------------------------------------

def boom_frame(k, x, y, fw, fh):
    """The player's explosion, frame k of 6: a white flash, a neon ring, sparks of every
    dot colour flying out and fading."""
    cx, cy = x + fw / 2, y + fh / 2
    t = k / 5.0
    out = ""
    fid = "bg%d" % k
    out += '<defs>%s</defs>' % blur(fid, 6)
    if k <= 2:
        r = (30, 46, 40)[k]
        out += '<circle cx="%g" cy="%g" r="%g" fill="%s" fill-opacity="0.8" filter="url(#%s)"/>' % (cx, cy, r * 1.4, PINK, fid)
        out += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" fill-opacity="%g"/>' % (cx, cy, r, (1, 0.9, 0.5)[k])
    if k == 0:
        out += sparkle(cx, cy, 80, "#FFFFFF", 0.9)
    if k >= 1:
        rr = 28 + 64 * t
        out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="%g" stroke-opacity="%g" filter="url(#%s)"/>' % (
            cx, cy, rr, PURPLE, 10 * (1 - t) + 2, 1 - t * 0.8, fid)
        out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FFFFFF" stroke-width="%g" stroke-opacity="%g"/>' % (
            cx, cy, rr, 4 * (1 - t) + 1, 1 - t * 0.9)
    cols = [ORANGE, "#F0324B", BLUE, PURPLE, PINK, "#FFFFFF"]
    rng = random.Random(55)
    for i in range(12):
        a = i * 2 * math.pi / 12 + rng.uniform(-0.15, 0.15)
        sp = rng.uniform(0.45, 1.0)
        d = (14 + 78 * t ** 0.7) * sp
        px, py = cx + d * math.cos(a), cy + d * math.sin(a)
        r = (15 if i % 2 else 11) * (1 - 0.55 * t)
        op = 1 if k < 4 else (0.75 if k == 4 else 0.4)
        col = cols[i % 6]
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="%g" filter="url(#%s)"/>' % (px, py, r * 1.3, col, op * 0.7, fid)
        if i % 3 == 0:
            # A streak pointing outwards.
            out += '<path d="M%.1f %.1f L%.1f %.1f" stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-opacity="%g"/>' % (
                px - 22 * (1 - t) * math.cos(a), py - 22 * (1 - t) * math.sin(a), px, py, col, r * 0.9, op)
        else:
            out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" fill-opacity="%g"/>' % (px, py, r, col, op)
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF" fill-opacity="%g"/>' % (px, py, r * 0.4, op * 0.8)
    return out


def hand(cx, cy, press):
    """A pointing hand whose fingertip is at (cx, cy); press (0 to 1) pushes it down a little."""
    s = 1.2 - 0.06 * press
    ox, oy = 3 * press, 4 * press
    shapes = [
        # Index finger, palm, curled fingers, thumb, in a frame with the fingertip at (0, 0).
        '<rect x="-11" y="-2" width="22" height="74" rx="11"/>',
        '<path d="M-11 44 C-12 70 -6 104 18 110 C44 116 66 104 70 80 L72 52 C72 44 60 42 58 50 '
        'C58 42 46 38 42 48 C42 38 28 34 26 46 L26 40 C26 34 12 32 11 40 Z"/>',
        '<path d="M-8 58 C-24 50 -38 56 -36 66 C-34 76 -20 80 -6 92 Z"/>',
        '<rect x="2" y="108" width="76" height="30" rx="8" transform="rotate(8 40 123)"/>',
    ]
    inner = '<g transform="translate(%g %g) rotate(-28) scale(%g)">' % (cx + ox, cy + oy, s)
    outline = "".join(sh.replace("/>", ' fill="#FFFFFF" stroke="#FFFFFF" stroke-width="16" stroke-linejoin="round"/>') for sh in shapes)
    ink = "".join(sh.replace("/>", ' fill="%s" stroke="%s" stroke-width="8" stroke-linejoin="round"/>' % (FACE, FACE)) for sh in shapes)
    fill = "".join(sh.replace("/>", ' fill="#FFD7B5"/>') for sh in shapes[:3])
    cuff = shapes[3].replace("/>", ' fill="%s"/>' % PURPLE)
    details = ('<path d="M26 46 C27 58 26 62 24 66 M42 48 C43 60 42 64 40 68 M58 50 C59 60 58 66 56 70" fill="none" '
               'stroke="%s" stroke-width="5" stroke-linecap="round"/>'
               '<path d="M-4 8 C-2 4 2 4 4 8" fill="none" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" stroke-opacity="0.8"/>'
               '<rect x="-5" y="10" width="8" height="10" rx="4" fill="#FFFFFF" fill-opacity="0.35"/>'
               '<path d="M8 120 L72 128" stroke="#FFFFFF" stroke-width="4" stroke-opacity="0.35" stroke-linecap="round"/>') % FACE
    return inner + outline + ink + fill + cuff + details + '</g>'


def hand_frame(k, x, y, fw, fh):
    """Frame k of 14 (one second, looped): the finger held on the screen, rings rippling
    out from its tip, the hand pressing in and easing off."""
    tx, ty = x + 112, y + 96       # the fingertip
    p = k / 14.0
    press = 0.5 - 0.5 * math.cos(2 * math.pi * p)
    out = ""
    for j in range(2):
        q = (p + j * 0.5) % 1.0
        r = 18 + 70 * q
        out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FFFFFF" stroke-width="%g" stroke-opacity="%g"/>' % (
            tx, ty, r, 7 * (1 - q) + 1, 0.85 * (1 - q))
    out += '<circle cx="%g" cy="%g" r="%g" fill="%s" fill-opacity="%g"/>' % (tx, ty, 14 + 4 * press, PINK, 0.55 + 0.3 * press)
    out += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF" fill-opacity="0.9"/>' % (tx, ty, 6 + 2 * press)
    out += hand(tx, ty, press)
    return out


def draw_sheets():
    sheet("blipdash/anim_objects/explosion@2x.svg", 600, 400, grid(3, 2, 200, 200), boom_frame)
    sheet("blipdash/anim_objects/manita.svg", 2030, 580, grid(7, 2, 290, 290), hand_frame)


# ---- tutorial pages ----------------------------------------------------------------------

def mini(art, size, cx, cy, native):
    return '<g transform="translate(%g %g) scale(%g) translate(%g %g)">%s</g>' % (cx, cy, size / native, -native / 2, -native / 2, art)


def draw_tutorial():
    """Two pages of 288 x 144 (0.9 W by 0.45 W): what to catch, and what to avoid."""
    w, h = 288, 144
    defs, body = page_card(w, h, D.shade(DUSK, 0.25), D.shade(NIGHT, 0.15), "¡ATRAPA!", 18)
    # A blue dot makes the counted dots times the counted enemies.
    body += mini(blue_dot(), 40, 40, 74, 48)
    body += D.text(40, 112, "PUNTO AZUL", 9.5, fill=BLUE)
    body += '<rect x="70" y="50" width="136" height="50" rx="14" fill="#000000" fill-opacity="0.3"/>'
    body += mini(blue_dot(), 20, 90, 70, 48) + D.text(90, 92, "PASAN", 7.5, fill="#FFFFFF")
    body += D.text(112, 76, "×", 16)
    body += mini(enemy_spiky(), 20, 134, 70, 48) + D.text(134, 92, "PASAN", 7.5, fill="#FFFFFF")
    body += D.text(156, 76, "=", 16)
    body += round_star(184, 70, 11, inner=0.5, round_=0.15).join(['<path d="', '" fill="#FFC541" stroke="#FFFFFF" stroke-width="1.6"/>'])
    body += D.text(184, 92, "PUNTOS", 7.5, fill="#FFC541")
    body += D.text(138, 116, "¡JUNTA Y ATRAPA UN AZUL!", 9.5)
    body += mini(power_ring("#39B54A", icon_shield), 38, 246, 72, 48)
    body += D.text(246, 104, "ESCUDO", 9.5, fill="#8DE08F")
    body += D.text(246, 116, "TE PROTEGE", 8, fill="#FFFFFF")
    body += D.text(144, 133, "LOS QUE CRUZAN LA LÍNEA CUENTAN", 8.5, fill="#FFE7A6")
    D.svg("blipdash/scene/3_game/buenos@2x.svg", w, h, body, defs=defs)

    defs, body = page_card(w, h, D.shade(DUSK, 0.25), D.shade(NIGHT, 0.15), "¡CUIDADO!", 18)
    items = [(enemy_spiky(), "ENEMIGOS", "ESQUÍVALOS", ORANGE),
             (power_ring("#F0324B", icon_half), "MITAD", "DE TUS PUNTOS", "#FF7A8C"),
             (power_ring("#FFB000", icon_flash), "RAYO", "CAE MÁS RÁPIDO", "#FFC541")]
    for i, (art, t1, t2, col) in enumerate(items):
        x = 40 + i * 64
        body += mini(art, 36, x, 72, 48)
        body += D.text(x, 104, t1, 9.5, fill=col)
        body += D.text(x, 116, t2, 7.2, fill="#FFFFFF")
    # Lifting the finger loses.
    body += '<rect x="217" y="48" width="62" height="76" rx="12" fill="#F0324B" fill-opacity="0.25" stroke="#F0324B" stroke-width="1.5"/>'
    body += '<g transform="translate(236 59) scale(0.2)">%s</g>' % hand(0, 0, 0)
    body += ('<path d="M236 66 l14 14 M250 66 l-14 14" stroke="#FFFFFF" stroke-width="6.5" stroke-linecap="round"/>'
             '<path d="M236 66 l14 14 M250 66 l-14 14" stroke="#F0324B" stroke-width="4" stroke-linecap="round"/>')
    body += D.text(248, 104, "NO SUELTES", 8.5, fill="#FF7A8C")
    body += D.text(248, 116, "EL DEDO", 8.5, fill="#FFFFFF")
    body += D.text(144, 133, "SI UN ENEMIGO TE TOCA, PIERDES", 8.5, fill="#FFE7A6")
    D.svg("blipdash/scene/3_game/malos@2x.svg", w, h, body, defs=defs)


def draw(module):
    draw_games.use(module, globals())
    draw_objects()
    draw_background()
    draw_hud()
    draw_sheets()
    draw_tutorial()
    draw_next_buttons("blipdash", ORANGE)
