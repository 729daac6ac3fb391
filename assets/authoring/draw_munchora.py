"""Munchora's round: the board's cookies with their crack stages, the trap, the time star
and the bomb, the header behind the clock and the score, the round background and the
tutorial page."""

import math
import random

import draw_games

# Per kind: base colour (top, bottom), rim, and what sits on top.
KINDS = {
    1: dict(top="#F6C27A", bottom="#D58E45", rim="#A8652B", chips="dark"),      # classic, chocolate chips
    2: dict(top="#9A5A34", bottom="#6A3719", rim="#4A230D", chips="white"),     # double chocolate, white chips
    3: dict(top="#6E4834", bottom="#3A2419", rim="#24140E", chips="sandwich"),  # cream sandwich
    4: dict(top="#F8CF8A", bottom="#DB9A50", rim="#A9692E", chips="frosted"),   # pink frosted, sprinkles
}
SPRINKLES = ["#FFFFFF", "#3FB4F5", "#FFC541", "#8DC63F", "#A35CFF", "#FF8A1F"]
CX, CY, R = 30.0, 28.5, 25.5  # cookie centre and radius in its 60 x 60 picture
LIP = 2.6                      # the cookie's baked side under its top


def silhouette(seed, r=R, cx=CX, cy=CY):
    rng = random.Random(seed)
    pts = []
    for i in range(16):
        a = 2 * math.pi * i / 16
        rr = r * (1 + 0.035 * math.sin(3 * a + seed) + rng.uniform(-0.025, 0.025))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return smooth_closed(pts)


def chip(x, y, r, seed, col, hi):
    return ('<path d="%s" fill="%s"/><ellipse cx="%.2f" cy="%.2f" rx="%.2f" ry="%.2f" fill="%s" fill-opacity="0.55"/>') % (
        blob(x, y, r, seed, n=7, jitter=0.22), col, x - r * 0.3, y - r * 0.35, r * 0.38, r * 0.22, hi)


def chip_spots(seed, n, rmin=0.09, rmax=0.15, spread=0.7):
    rng = random.Random(seed)
    spots, tries = [], 0
    while len(spots) < n and tries < 400:
        tries += 1
        a = rng.uniform(0, 2 * math.pi)
        d = math.sqrt(rng.uniform(0.02, 1)) * spread * R
        r = rng.uniform(rmin, rmax) * R
        x, y = CX + d * math.cos(a), CY + d * math.sin(a)
        if all((x - sx) ** 2 + (y - sy) ** 2 > (r + sr + 2.2) ** 2 for sx, sy, sr in spots):
            spots.append((x, y, r))
    return spots


def cracks(seed, stage):
    """Crack lines for a stage (1 light, 2 medium, 3 about to break); each stage holds
    the cracks of the one before and grows them, so a cookie visibly breaks up."""
    rng = random.Random(seed * 7 + 3)
    base = rng.uniform(0, 2 * math.pi)
    trunks, branches = [], []
    for i in range(4):
        a = base + i * (2 * math.pi / 4) + rng.uniform(-0.3, 0.3)
        x, y = CX + R * 1.08 * math.cos(a), CY + R * 1.08 * math.sin(a)
        pts = [(x, y)]
        heading = a + math.pi
        for s in range(7):
            # Wander, but keep heading for the middle so the cracks meet there.
            want = math.atan2(CY - y, CX - x)
            turn = (want - heading + math.pi) % (2 * math.pi) - math.pi
            heading += turn * 0.35 + rng.uniform(-0.5, 0.5)
            step = R * rng.uniform(0.13, 0.17)
            x, y = x + step * math.cos(heading), y + step * math.sin(heading)
            pts.append((x, y))
        trunks.append(pts)
        j = 2 + i % 2
        bx, by = pts[j]
        bh = math.atan2(pts[j][1] - pts[j - 1][1], pts[j][0] - pts[j - 1][0]) + (0.9 if i % 2 else -0.9)
        br = [(bx, by)]
        for s in range(2):
            bh += rng.uniform(-0.4, 0.4)
            bx, by = bx + R * 0.13 * math.cos(bh), by + R * 0.13 * math.sin(bh)
            br.append((bx, by))
        branches.append(br)
    plan = {0: [], 1: [(0, 4, False)], 2: [(0, 6, True), (1, 4, False)],
            3: [(0, 7, True), (1, 7, True), (2, 6, False), (3, 5, False)]}[stage]
    out = []
    for t, n, with_branch in plan:
        out.append((trunks[t][:n + 1], True))
        if with_branch and n > 3:
            out.append((branches[t], False))
    return out


def poly(pts):
    return "M" + " L".join("%.2f %.2f" % p for p in pts)


def topping(kind, seed):
    k = KINDS[kind]
    out = ""
    rng = random.Random(seed)
    # Baked texture: a few light and dark specks.
    for _ in range(22):
        a, d = rng.uniform(0, 2 * math.pi), math.sqrt(rng.random()) * R * 0.85
        out += '<circle cx="%.2f" cy="%.2f" r="%.2f" fill="%s" fill-opacity="%.2f"/>' % (
            CX + d * math.cos(a), CY + d * math.sin(a), rng.uniform(0.4, 0.9),
            rng.choice(["#FFFFFF", k["rim"]]), rng.uniform(0.15, 0.35))
    if k["chips"] in ("dark", "white"):
        col, hi = (CHOC, "#8A5A3A") if k["chips"] == "dark" else ("#FFF3DA", "#FFFFFF")
        shade_col = "#000000"
        for i, (x, y, r) in enumerate(chip_spots(seed, 9, 0.12, 0.18)):
            out += '<path d="%s" fill="%s" fill-opacity="0.25"/>' % (blob(x + 0.5, y + 0.9, r, seed + i, n=7, jitter=0.22), shade_col)
            out += chip(x, y, r, seed + i, col, hi)
    elif k["chips"] == "sandwich":
        # Embossed top: a ring of dots near the rim and a four-petal mark in the middle.
        for i in range(18):
            a = 2 * math.pi * i / 18
            x, y = CX + R * 0.8 * math.cos(a), CY + R * 0.8 * math.sin(a)
            out += '<circle cx="%.2f" cy="%.2f" r="1.3" fill="#000000" fill-opacity="0.35"/>' % (x, y + 0.4)
            out += '<circle cx="%.2f" cy="%.2f" r="1.1" fill="#8A6048"/>' % (x, y)
        out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#7A5340" stroke-width="1.2"/>' % (CX, CY, R * 0.64)
        for i in range(4):
            a = math.radians(45 + i * 90)
            x, y = CX + 7 * math.cos(a), CY + 7 * math.sin(a)
            out += ('<ellipse cx="%.2f" cy="%.2f" rx="6" ry="3.4" fill="#7A5340" transform="rotate(%d %.2f %.2f)"/>'
                    '<ellipse cx="%.2f" cy="%.2f" rx="4.2" ry="1.8" fill="#9C7058" transform="rotate(%d %.2f %.2f)"/>') % (
                x, y, 45 + i * 90, x, y, x, y - 0.5, 45 + i * 90, x, y - 0.5)
        out += '<circle cx="%g" cy="%g" r="2.2" fill="#9C7058"/>' % (CX, CY)
    else:  # frosted: a pink icing pool with sprinkles
        icing = blob(CX, CY - 0.5, R * 0.8, seed + 40, n=12, jitter=0.07)
        out += '<path d="%s" fill="#C2406E" transform="translate(0 1.2)"/>' % icing
        gi, gdef = rad("#FFB3CD", "#FF5C93", cx="0.38", cy="0.3", r="0.75")
        out += '<defs>%s</defs><path d="%s" fill="url(#%s)"/>' % (gdef, icing, gi)
        for i, (x, y, r) in enumerate(chip_spots(seed + 5, 14, 0.05, 0.06, 0.62)):
            ang = rng.randint(0, 180)
            out += '<rect x="%.2f" y="%.2f" width="4.2" height="1.7" rx="0.85" fill="%s" transform="rotate(%d %.2f %.2f)"/>' % (
                x - 2.1, y - 0.85, SPRINKLES[i % len(SPRINKLES)], ang, x, y)
        out += '<ellipse cx="%g" cy="%g" rx="8" ry="3.5" fill="#FFFFFF" fill-opacity="0.45" transform="rotate(-30 %g %g)"/>' % (
            CX - 8, CY - 10, CX - 8, CY - 10)
    return out


def board_cookie(kind, left):
    """Cookie of `kind` (1 to 4) with `left` hits still needed: cracks grow as it is hit."""
    k = KINDS[kind]
    seed = kind * 11
    damage = kind - left                       # hits taken so far
    stage = 0 if damage == 0 else (3 if left == 1 else (1 if (kind == 4 and damage == 1) else 2))
    sil = silhouette(seed)
    defs = ""
    gi, gdef = rad(k["top"], k["bottom"], cx="0.4", cy="0.32", r="0.75")
    defs += gdef
    body = ""
    # White outline around top and side, then the side, then the top.
    body += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round" transform="translate(0 %g)"/>' % (sil, LIP)
    body += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round"/>' % sil
    if kind == 3:
        # Sandwich: biscuit, cream and biscuit, seen a little from above.
        body += '<path d="%s" fill="%s" transform="translate(0 %g)"/>' % (sil, k["rim"], LIP)
        body += '<path d="%s" fill="#FFF6E8" transform="translate(0 %g)"/>' % (silhouette(seed, R * 0.99), LIP * 0.55)
    else:
        body += '<path d="%s" fill="%s" transform="translate(0 %g)"/>' % (sil, k["rim"], LIP)
    body += '<path d="%s" fill="url(#%s)"/>' % (sil, gi)
    cid = D.gid("cl")
    defs += '<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, sil)
    inner = '<path d="%s" fill="none" stroke="%s" stroke-width="3.2" stroke-opacity="0.45"/>' % (sil, k["rim"])
    inner += topping(kind, seed)
    inner += '<ellipse cx="%g" cy="%g" rx="11" ry="6" fill="#FFFFFF" fill-opacity="0.18" transform="rotate(-35 %g %g)"/>' % (
        CX - 9, CY - 11, CX - 9, CY - 11)
    lines = cracks(seed, stage)
    dark = D.shade(k["rim"], -0.55)
    light = "#FFFFFF"
    for pts, trunk in lines:
        w = (0, 1.8, 2.3, 2.8)[stage] * (1.0 if trunk else 0.7)
        inner += '<path d="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"/>' % (
            poly(pts), dark, w)
        if stage < 3:
            inner += ('<path d="%s" fill="none" stroke="%s" stroke-width="0.9" stroke-opacity="%g" '
                      'stroke-linejoin="round" transform="translate(0.9 0.9)"/>') % (
                poly(pts), light, 0.75 if kind in (2, 3) else 0.45)
    body += '<g clip-path="url(#%s)">%s</g>' % (cid, inner)
    if stage == 3:
        # About to break: the cracks open into gaps, a chunk has come off and crumbs fall.
        rng = random.Random(seed + 99)
        mid = D.gid("mk")
        a = rng.uniform(0, 2 * math.pi)
        chunk = blob(CX + R * 1.02 * math.cos(a), CY + R * 1.02 * math.sin(a), R * 0.34, seed + 5, n=8, jitter=0.3)
        cuts = "".join('<path d="%s" fill="none" stroke="#000" stroke-width="%g" stroke-linejoin="round" '
                       'stroke-linecap="round"/>' % (poly(p), 1.4) for p, trunk in lines if trunk)
        defs += ('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="60" height="60">'
                 '<rect width="60" height="60" fill="#fff"/>%s<path d="%s" fill="#000"/></mask>') % (mid, cuts, chunk)
        body = '<g mask="url(#%s)">%s</g>' % (mid, body)
        for j in range(4):
            ca = a + rng.uniform(-0.6, 0.6)
            d = R * rng.uniform(1.1, 1.3)
            cx, cy = CX + d * math.cos(ca), CY + d * math.sin(ca) + 2
            if 2 < cx < 58 and 2 < cy < 58:
                body += '<path d="%s" fill="%s" stroke="#FFFFFF" stroke-width="0.8"/>' % (
                    blob(cx, cy, rng.uniform(1.5, 2.4), seed + j, n=5, jitter=0.3), k["top"])
    return defs, body


def bad_cookie():
    """The trap (kind 5): a burnt, mouldy cookie with a cross face and an hourglass badge."""
    sil = silhouette(57)
    gi, gdef = rad("#A7AE6A", "#5F6B33", cx="0.4", cy="0.32", r="0.75")
    cid = D.gid("cl")
    defs = gdef + '<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, sil)
    body = '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round" transform="translate(0 %g)"/>' % (sil, LIP)
    body += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4" stroke-linejoin="round"/>' % sil
    body += '<path d="%s" fill="#3A3F1E" transform="translate(0 %g)"/>' % (sil, LIP)
    body += '<path d="%s" fill="url(#%s)"/>' % (sil, gi)
    inner = '<path d="%s" fill="none" stroke="#2E2A14" stroke-width="5" stroke-opacity="0.6"/>' % sil
    rng = random.Random(5)
    for i, (x, y) in enumerate([(16, 18), (44, 40), (40, 14), (14, 40)]):
        r = rng.uniform(3.2, 5)
        inner += '<path d="%s" fill="#7CC444" fill-opacity="0.85"/>' % blob(x, y, r, 60 + i, n=8, jitter=0.3)
        inner += '<circle cx="%g" cy="%g" r="%g" fill="#C9F08C" fill-opacity="0.8"/>' % (x - r * 0.2, y - r * 0.2, r * 0.35)
    for i, (x, y, r) in enumerate(chip_spots(9, 4, 0.08, 0.11, 0.72)):
        if abs(x - CX) > 9 or abs(y - CY) > 9:
            inner += chip(x, y, r, 70 + i, "#2A2112", "#5A4A30")
    body += '<g clip-path="url(#%s)">%s</g>' % (cid, inner)
    # Cross face.
    body += ('<path d="M18 20 L26 24 M42 20 L34 24" stroke="#1E1A0C" stroke-width="2.6" stroke-linecap="round"/>'
             '<circle cx="23.5" cy="28" r="3.6" fill="#FFFFFF"/><circle cx="36.5" cy="28" r="3.6" fill="#FFFFFF"/>'
             '<circle cx="24.3" cy="28.6" r="1.9" fill="#1E1A0C"/><circle cx="35.7" cy="28.6" r="1.9" fill="#1E1A0C"/>'
             '<path d="M22 38.5 Q26 34.5 30 37.5 Q34 34.5 38 38.5" fill="none" stroke="#1E1A0C" stroke-width="2.4" '
             'stroke-linecap="round" stroke-linejoin="round"/>')
    # Hourglass badge: it eats your time.
    bx, by = 47.5, 46.5
    body += ('<circle cx="%g" cy="%g" r="9.5" fill="#9E0039"/><circle cx="%g" cy="%g" r="9" fill="%s" stroke="#FFFFFF" stroke-width="2"/>'
             '<path d="M%g %g H%g L%g %g L%g %g H%g L%g %g Z" fill="#FFFFFF"/>'
             '<path d="M%g %g L%g %g L%g %g Z" fill="%s"/>') % (
        bx, by + 1, bx, by, RED,
        bx - 4.2, by - 5, bx + 4.2, bx + 0.8, by, bx + 4.2, by + 5, bx - 4.2, bx - 0.8, by,
        bx - 2.6, by + 4, bx + 2.6, by + 4, bx, by + 1.2, RED)
    return defs, body


def time_star():
    """The time star (kind 6): a shiny gold star holding a clock face."""
    path = round_star(30, 31, 27, inner=0.55, round_=0.22)
    gi, gdef = rad("#FFF2A6", "#FFB000", cx="0.42", cy="0.3", r="0.8")
    body = '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4.5" stroke-linejoin="round" transform="translate(0 2.2)"/>' % path
    body += '<path d="%s" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="4.5" stroke-linejoin="round"/>' % path
    body += '<path d="%s" fill="#C97800" transform="translate(0 2.2)"/>' % path
    body += '<path d="%s" fill="url(#%s)"/>' % (path, gi)
    body += '<path d="%s" fill="none" stroke="#FFE680" stroke-width="1.2" transform="translate(30 31) scale(0.82) translate(-30 -31)"/>' % path
    body += ('<circle cx="30" cy="32" r="10.5" fill="#C97800"/><circle cx="30" cy="31" r="10.5" fill="#FFFFFF"/>'
             '<circle cx="30" cy="31" r="8.6" fill="none" stroke="%s" stroke-width="1" stroke-opacity="0.3"/>') % INK
    for i in range(12):
        a = math.radians(i * 30)
        r0 = 7.4 if i % 3 else 6.4
        body += '<path d="M%.2f %.2f L%.2f %.2f" stroke="%s" stroke-width="%g" stroke-linecap="round"/>' % (
            30 + r0 * math.cos(a), 31 + r0 * math.sin(a), 30 + 8.4 * math.cos(a), 31 + 8.4 * math.sin(a), INK,
            1.3 if i % 3 == 0 else 0.8)
    body += ('<path d="M30 31 V24.8 M30 31 L34.2 33.4" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
             '<circle cx="30" cy="31" r="1.5" fill="%s"/>') % (INK, GREEN)
    body += '<ellipse cx="21" cy="17" rx="4" ry="2" fill="#FFFFFF" fill-opacity="0.7" transform="rotate(-40 21 17)"/>'
    body += sparkle(51, 10, 4.5) + sparkle(8, 47, 3.2)
    return gdef, body


def bomb():
    """The bomb (kind 7): a round black bomb, its fuse alight."""
    gi, gdef = rad("#5A6278", "#12141D", cx="0.36", cy="0.3", r="0.75")
    cx, cy, r = 28, 34, 20
    body = ('<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>'
            '<rect x="32" y="8.5" width="13" height="11" rx="2.5" fill="#FFFFFF" transform="rotate(40 38.5 14)"/>') % (cx, cy + 1.2, r + 2.2)
    body += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>' % (cx, cy, r + 2.2)
    body += '<rect x="33.5" y="10" width="10" height="8" rx="1.6" fill="#3A4052" stroke="#1A1D28" stroke-width="1" transform="rotate(40 38.5 14)"/>'
    body += '<circle cx="%g" cy="%g" r="%g" fill="#08090D"/>' % (cx, cy + 1.6, r)
    body += '<circle cx="%g" cy="%g" r="%g" fill="url(#%s)"/>' % (cx, cy, r, gi)
    body += '<ellipse cx="20" cy="25" rx="6.5" ry="3.8" fill="#FFFFFF" fill-opacity="0.35" transform="rotate(-38 20 25)"/>'
    body += '<circle cx="16.5" cy="30.5" r="1.6" fill="#FFFFFF" fill-opacity="0.5"/>'
    body += '<path d="M41 10.5 Q44 3.5 50.5 6.5" fill="none" stroke="#FFFFFF" stroke-width="4.2" stroke-linecap="round"/>'
    body += '<path d="M41 10.5 Q44 3.5 50.5 6.5" fill="none" stroke="#C58B4A" stroke-width="2.2" stroke-linecap="round"/>'
    body += round_star(51.5, 6.8, 6.2, points=8, inner=0.45, round_=0.1).join(['<path d="', '" fill="#FF8A1F"/>'])
    body += round_star(51.5, 6.8, 3.6, points=8, inner=0.5, round_=0.1).join(['<path d="', '" fill="#FFE066"/>'])
    body += '<circle cx="51.5" cy="6.8" r="1.4" fill="#FFFFFF"/>'
    return gdef, body


def object_picture(kind, left):
    if kind <= 4:
        return board_cookie(kind, left)
    return {5: bad_cookie, 6: time_star, 7: bomb}[kind]()


def draw_objects():
    folder = "munchora/objects"
    for kind in range(1, 8):
        hits = kind if kind <= 4 else 1
        for left in range(hits, 0, -1):
            defs, body = object_picture(kind, left)
            D.svg("%s/cookie%d-%d.svg" % (folder, kind, left), 60, 60, body, defs=defs)


# ---- header, background, tutorial ----------------------------------------------------------

def draw_header():
    """Header behind the round clock and the score, 320 x 68 (full width by 0.12 H, its middle
    at 0.066 H). Clear where the time bar shows (y 45 to 64 of the picture, x 14 to 318), so
    the bar drawn under it shows through its slot."""
    w, h = 320, 68
    gi, gdef = lin(BLUE_BRIGHT, D.shade(BLUE, -0.15))
    sid = D.gid("mk")
    slot = (14, 46, 304, 17)
    defs = gdef + ('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d"><rect width="%d" height="%d" fill="#fff"/>'
                   '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000"/></mask>') % (
        sid, w, h, w, h, slot[0], slot[1], slot[2], slot[3], slot[3] / 2)
    plate = ('<path d="M0 0 H320 V62 Q320 68 314 68 H6 Q0 68 0 62 Z" fill="%s"/>'
             '<path d="M0 0 H320 V59 Q320 65 314 65 H6 Q0 65 0 59 Z" fill="url(#%s)"/>') % (D.shade(BLUE, -0.45), gi)
    plate += D.confetti(320, 40, 10, 31, [GOLD, WHITE, "#FF6B9A"], op=0.25, area=(120, 4, 320, 36))
    plate += '<rect x="0" y="0" width="320" height="3" fill="#FFFFFF" fill-opacity="0.18"/>'
    # Time box: the clock writes "10.00s" in dark red centred at x 47, y 26.
    plate += ('<rect x="7" y="9" width="88" height="30" rx="15" fill="%s"/>'
              '<rect x="7" y="7" width="88" height="30" rx="15" fill="#FFFFFF" stroke="%s" stroke-width="2"/>') % (
        D.shade(BLUE, -0.45), GOLD)
    # Stopwatch badge beside it.
    plate += ('<circle cx="103" cy="24" r="12" fill="%s"/><circle cx="103" cy="23" r="12" fill="%s" stroke="#FFFFFF" stroke-width="2.2"/>'
              '<rect x="100.5" y="7.5" width="5" height="4" rx="1" fill="#FFFFFF"/>'
              '<circle cx="103" cy="23.5" r="7" fill="#FFFFFF"/>'
              '<path d="M103 23.5 V19 M103 23.5 L106.5 25.5" stroke="%s" stroke-width="1.8" stroke-linecap="round"/>') % (
        D.shade(GOLD_DARK, -0.3), GOLD, INK)
    # Score plate: white label ("PUNTUACIÓN") at y 15 and score at y 28, centred at x 176.
    plate += ('<rect x="122" y="3" width="108" height="37" rx="12" fill="#000000" fill-opacity="0.22"/>'
              '<rect x="122" y="3" width="108" height="37" rx="12" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="1.5"/>')
    # Cookie emblem at the right.
    plate += '<g transform="translate(272 22) scale(0.62) translate(-30 -28.5)">%s</g>' % board_cookie(1, 1)[1]
    plate += '<g transform="translate(300 14) scale(0.36) translate(-30 -28.5)">%s</g>' % board_cookie(4, 4)[1]
    defs += board_cookie(1, 1)[0] + board_cookie(4, 4)[0]
    body = '<g mask="url(#%s)">%s</g>' % (sid, plate)
    # The slot's rim, drawn around the clear window.
    body += '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="#FFFFFF" stroke-width="2.5"/>' % (
        slot[0] - 1.25, slot[1] - 1.25, slot[2] + 2.5, slot[3] + 2.5, slot[3] / 2 + 1.25)
    D.svg("munchora/scene/3_game/header_base.svg", w, h, body, defs=defs)


def draw_background():
    """The round's background, 320 x 568: a bright kitchen wall, calm where the board sits
    (0.3 H to 0.8 H), a gingham tablecloth at the foot."""
    W, H = 320, 568
    gi, gdef = lin(SKY, D.shade(BLUE, -0.1))
    gl, gldef = rad("#FFFFFF", "#FFFFFF", cx="0.5", cy="0.55", r="0.55", inner_op=0.22, outer_op=0)
    body = '<rect width="%d" height="%d" fill="url(#%s)"/>' % (W, H, gi)
    # Wallpaper: rows of little cookies and stars, faint.
    rng = random.Random(17)
    for row in range(15):
        for col in range(6):
            x = col * 64 + (32 if row % 2 else 0) + rng.uniform(-3, 3)
            y = 20 + row * 40
            if row % 2:
                body += '<circle cx="%.1f" cy="%.1f" r="7" fill="#FFFFFF" fill-opacity="0.07"/>' % (x, y)
                for k in range(3):
                    a = rng.uniform(0, 2 * math.pi)
                    body += '<circle cx="%.1f" cy="%.1f" r="1.3" fill="#FFFFFF" fill-opacity="0.08"/>' % (
                        x + 3.5 * math.cos(a), y + 3.5 * math.sin(a))
            else:
                body += D.g_star(x, y, 5, WHITE).replace("/>", ' fill-opacity="0.07"/>')
    body += '<rect width="%d" height="%d" fill="url(#%s)"/>' % (W, H, gl)
    # Tablecloth: white and sky checks under a scalloped edge.
    top = 508
    cloth = '<rect x="0" y="%d" width="320" height="%d" fill="#FFFFFF"/>' % (top, H - top)
    for i in range(0, 20):
        cloth += '<rect x="%d" y="%d" width="8" height="%d" fill="%s" fill-opacity="0.45"/>' % (i * 16, top, H - top, SKY)
    for j in range(0, 5):
        cloth += '<rect x="0" y="%d" width="320" height="8" fill="%s" fill-opacity="0.45"/>' % (top + 6 + j * 16, SKY)
    scallop = "M0 %d " % top + "".join("Q%d %d %d %d " % (i * 20 + 10, top + 12, i * 20 + 20, top) for i in range(16))
    scallop += "V%d H0 Z" % H
    cid = D.gid("cl")
    defs = gdef + gldef + '<clipPath id="%s"><path d="%s"/></clipPath>' % (cid, scallop)
    body += '<path d="%s" fill="#000000" fill-opacity="0.18" transform="translate(0 -4)"/>' % scallop
    body += '<g clip-path="url(#%s)">%s</g>' % (cid, cloth)
    body += '<path d="%s" fill="none" stroke="%s" stroke-width="2" transform="translate(0 0)"/>' % (
        "M0 %d " % top + "".join("Q%d %d %d %d " % (i * 20 + 10, top + 12, i * 20 + 20, top) for i in range(16)), D.shade(SKY, -0.2))
    D.svg("munchora/scene/3_game/background.svg", W, H, body, defs=defs)


def mini(kind, left, cx, cy, size):
    """A board picture drawn at `size` units wide, centred."""
    defs, body = object_picture(kind, left)
    return defs, '<g transform="translate(%g %g) scale(%g) translate(-30 -30)">%s</g>' % (cx, cy, size / 60.0, body)


def draw_tutorial():
    """The tutorial page, 288 x 282 (0.9 W by 0.88 W): what every object does."""
    w, h = 288, 282
    defs, body = page_card(w, h, D.shade(BLUE_BRIGHT, 0.2), D.shade(BLUE, -0.05), "¡ROMPE LAS GALLETAS!", 19)
    # Cookies 1 to 4 with their taps and points.
    body += '<rect x="16" y="52" width="256" height="100" rx="16" fill="#FFFFFF" fill-opacity="0.14"/>'
    for i in range(4):
        x = 50 + i * 63
        d, b = mini(i + 1, i + 1, x, 84, 46)
        defs += d
        body += b
        for t in range(i + 1):
            tx = x - (i * 4.5) + t * 9
            body += '<circle cx="%g" cy="115" r="3.2" fill="#FFFFFF"/>' % tx
        body += D.label(x, 138, "+%d" % (100 * (i + 1)), 15, fill=GOLD)
    body += D.text(144, 168, "TOCA CADA GALLETA HASTA ROMPERLA", 11.5, weight=900)
    # The specials.
    items = [(6, "+2 SEG", GREEN), (5, "½ TIEMPO", RED), (7, "½ PUNTOS", RED)]
    for i, (kind, caption, col) in enumerate(items):
        x = 56 + i * 88
        body += '<rect x="%g" y="180" width="78" height="70" rx="14" fill="#000000" fill-opacity="0.16"/>' % (x - 39)
        d, b = mini(kind, 1, x, 208, 40)
        defs += d
        body += b
        body += ('<rect x="%g" y="234" width="66" height="18" rx="9" fill="%s" stroke="#FFFFFF" stroke-width="1.5"/>') % (x - 33, col)
        body += D.text(x, 247.5, caption, 10.5)
    body += D.text(144, 271, "TOCAR FUERA DE UNA GALLETA: −25", 10.5, weight=900, fill="#FFE7A6")
    D.svg("munchora/scene/3_game/buenos@2x.svg", w, h, body, defs=defs)


def draw(module):
    draw_games.use(module, globals())
    draw_objects()
    draw_header()
    draw_background()
    draw_tutorial()
    draw_next_buttons("munchora", GREEN)
