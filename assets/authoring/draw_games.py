"""The pictures of the three rounds: what draw.py calls for the game screens.

draw.py hands itself in (draw_all(module)) so every picture goes through its svg() writer
and shares its palette and helpers; the games' own pieces live in draw_munchora.py,
draw_orbizoom.py and draw_blipdash.py, the pieces all rounds share (the tutorial gate's
checkbox and next button, the practice end overlay's button) here.
"""

import math
import random

D = None  # the draw module, set by draw_all


def use(module, namespace=None):
    """Give a game module (its globals as namespace) the draw module's names (palette,
    svg(), lin(), text()...) and this kit's helpers, so its drawing code reads plainly."""
    global D
    D = module
    if namespace is not None:
        for k, v in vars(module).items():
            if not k.startswith("__") and k != "main":
                namespace.setdefault(k, v)  # a game module's own colours come first
        for k in KIT:
            namespace[k] = globals()[k]
        namespace["D"] = module
    return module


# ---- drawing kit shared by the game modules -------------------------------------------------

def smooth_closed(pts):
    """A closed Catmull-Rom curve through pts, as an SVG path."""
    n = len(pts)
    out = "M%.2f %.2f" % pts[0]
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        out += " C%.2f %.2f %.2f %.2f %.2f %.2f" % (c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    return out + " Z"


def blob(cx, cy, r, seed, n=9, jitter=0.12, squash=1.0, rot=0.0):
    """An irregular rounded shape around (cx, cy): chips, rocks, puffs."""
    rng = random.Random(seed)
    pts = []
    for i in range(n):
        a = rot + 2 * math.pi * i / n
        rr = r * (1 + rng.uniform(-jitter, jitter))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * squash))
    return smooth_closed(pts)


def blur(id_, sd, extra=""):
    return ('<filter id="%s" x="-60%%" y="-60%%" width="220%%" height="220%%">'
            '<feGaussianBlur stdDeviation="%g"/>%s</filter>') % (id_, sd, extra)


def star_points(cx, cy, r, points=5, inner=0.45, rot=-90):
    pts = []
    for i in range(points * 2):
        a = math.radians(rot + i * 180.0 / points)
        rr = r if i % 2 == 0 else r * inner
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return pts


def round_star(cx, cy, r, points=5, inner=0.5, rot=-90, round_=0.18):
    """A star with rounded tips (a quadratic corner at every point)."""
    pts = star_points(cx, cy, r, points, inner, rot)
    n = len(pts)
    out = ""
    for i in range(n):
        p, q, nx = pts[i - 1], pts[i], pts[(i + 1) % n]
        a = (q[0] + (p[0] - q[0]) * round_, q[1] + (p[1] - q[1]) * round_)
        b = (q[0] + (nx[0] - q[0]) * round_, q[1] + (nx[1] - q[1]) * round_)
        out += ("M" if i == 0 else "L") + "%.2f %.2f Q%.2f %.2f %.2f %.2f " % (a[0], a[1], q[0], q[1], b[0], b[1])
    return out + "Z"


def sparkle(cx, cy, r, col="#FFFFFF", op=1.0):
    """A four-pointed twinkle."""
    return ('<path d="M%g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Q%g %g %g %g Z" fill="%s" fill-opacity="%g"/>') % (
        cx, cy - r, cx + r * 0.12, cy - r * 0.12, cx + r, cy, cx + r * 0.12, cy + r * 0.12, cx, cy + r,
        cx - r * 0.12, cy + r * 0.12, cx - r, cy, cx - r * 0.12, cy - r * 0.12, cx, cy - r, col, op)


def chevron_right(cx, cy, r, col="#FFFFFF"):
    s = r * 0.42
    return ('<path d="M%g %g L%g %g L%g %g" fill="none" stroke="%s" stroke-width="%g" '
            'stroke-linecap="round" stroke-linejoin="round"/>') % (
        cx - s * 0.45, cy - s, cx + s * 0.6, cy, cx - s * 0.45, cy + s, col, r * 0.24)


def sheet(path, w, h, frames, frame_fn, defs=""):
    """A sprite sheet at its pixel size: frame_fn(k, x, y, fw, fh) draws frame k (from 0)
    into its rectangle, clipped so nothing bleeds into a neighbour."""
    body = ""
    for k, (x, y, fw, fh) in enumerate(frames):
        cid = D.gid("fr")
        defs += '<clipPath id="%s"><rect x="%g" y="%g" width="%g" height="%g"/></clipPath>' % (cid, x, y, fw, fh)
        body += '<g clip-path="url(#%s)">%s</g>' % (cid, frame_fn(k, x, y, fw, fh))
    D.svg(path, w, h, body, exact=True, defs=defs)


def grid(cols, rows, fw, fh, count=None):
    """Frame rectangles of a uniform sheet, row by row."""
    count = count or cols * rows
    return [((k % cols) * fw, (k // cols) * fh, fw, fh) for k in range(count)]


def page_card(w, h, top, bottom, title=None, title_size=20):
    """An instruction page: a rounded card with a white outline and a title band."""
    gi, gdef = D.lin(top, bottom)
    body = ('<rect x="4" y="8" width="%g" height="%g" rx="22" fill="#000000" fill-opacity="0.3"/>'
            '<rect x="4" y="4" width="%g" height="%g" rx="22" fill="url(#%s)" stroke="#FFFFFF" stroke-width="3"/>') % (
        w - 8, h - 10, w - 8, h - 10, gi)
    if title:
        body += D.label(w / 2, 16 + title_size, title, title_size)
    return gdef, body


# ---- pieces every round shares -------------------------------------------------------------

def draw_next_buttons(game, colour):
    """The tutorial's next button: a square of 0.15 W (48 units), round, an arrow to the right."""
    folder = "%s/scene/3_game" % game
    for st in ("normal", "pressed"):
        D.round_button("%s/btn_next_%s@2x.svg" % (folder, st), 48, colour, st != "normal", chevron_right)


def draw_checkbox():
    """The tutorial checkbox of all three games: two frames of 215 x 56 pixels side by side,
    off then on, its label drawn in (the gate writes no text)."""
    def frame(k, x, y, fw, fh):
        on = k == 1
        out = ('<rect x="%g" y="%g" width="%g" height="%g" rx="26" fill="#FFFFFF" fill-opacity="0.12" '
               'stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="2"/>') % (x + 2, y + 2, fw - 4, fh - 4)
        bx, by, bs = x + 10, y + 10, 36
        if on:
            out += '<rect x="%g" y="%g" width="%g" height="%g" rx="9" fill="%s"/>' % (bx, by + 2, bs, bs, D.shade(D.GREEN, -0.4))
            out += '<rect x="%g" y="%g" width="%g" height="%g" rx="9" fill="%s" stroke="#FFFFFF" stroke-width="3"/>' % (
                bx, by, bs, bs, D.GREEN)
            out += ('<path d="M%g %g L%g %g L%g %g" fill="none" stroke="#FFFFFF" stroke-width="5.5" '
                    'stroke-linecap="round" stroke-linejoin="round"/>') % (
                bx + 8, by + 19, bx + 15, by + 26, bx + 28, by + 10)
        else:
            out += '<rect x="%g" y="%g" width="%g" height="%g" rx="9" fill="#000000" fill-opacity="0.35" stroke="#FFFFFF" stroke-width="3"/>' % (
                bx, by, bs, bs)
        out += D.label(x + 55, y + 34, "NO MOSTRAR MÁS", 16, anchor="start", op=0.4)
        return out
    sheet("blipdash/scene/3_game/btn_mostrar@2x.svg", 430, 56, grid(2, 1, 215, 56), frame)


def draw_outline_buttons():
    """The practice end overlay's button, 230 x 50: an outline only, since the overlay draws
    "TERMINAR" beneath it; pressed fills it."""
    for st in ("normal", "pressed"):
        fill = ('<rect x="3" y="3" width="224" height="44" rx="22" fill="#FFFFFF" fill-opacity="0.25"/>'
                if st == "pressed" else "")
        D.svg("munchora/overlay/5_game_over_final/outline_button_%s@2x.svg" % st, 230, 50,
              fill + '<rect x="3" y="3" width="224" height="44" rx="22" fill="none" stroke="#FFFFFF" stroke-width="3"/>')


KIT = ("smooth_closed", "blob", "blur", "star_points", "round_star", "sparkle", "chevron_right",
       "sheet", "grid", "page_card", "draw_next_buttons")


def draw_all(module):
    use(module)
    import draw_blipdash
    import draw_munchora
    import draw_orbizoom
    import draw_overlays
    import draw_second_chance
    draw_checkbox()
    draw_outline_buttons()
    for game_module in (draw_munchora, draw_orbizoom, draw_blipdash, draw_overlays, draw_second_chance):
        game_module.draw(module)
    # Two drawings of one file would leave the source flip-flopping between them.
    seen, twice = set(), set()
    for path in module.written:
        (twice if path in seen else seen).add(path)
    if twice:
        raise SystemExit("draw.py: drawn more than once: " + ", ".join(sorted(twice)))
