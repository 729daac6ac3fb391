"""The second-chance overlay's own pictures, per game: the offer tiles (share, video, buy time,
redeem code), their markers and cross, the lives counter, the share badges, the share panel's
Facebook, Twitter and back buttons, the redeem-code panel's built-in pictures, and the buy-time
panel's base, packs, buy and back buttons (shared with the life shop). Called by
draw_games.draw_all."""

import math

import draw_games

TILE = 58  # the offer tiles are squares of 58 units


def tile(path, colour, pressed, glyph):
    """An offer tile: a rounded square plate with a lip and a white rim; glyph(cx, cy, s)
    draws the white symbol on it."""
    defs, body, cy = pill(TILE, TILE, colour, pressed, r=14)
    body += ('<rect x="2" y="%g" width="%g" height="%g" rx="14" fill="none" stroke="#FFFFFF" '
             'stroke-width="2.5" stroke-opacity="0.9"/>') % ((TILE * 0.08 if pressed else 1) + 1, TILE - 4,
                                                                TILE - TILE * 0.08 - 4)
    body += glyph(TILE / 2, cy, TILE * 0.26)
    svg(path, TILE, TILE, body, defs=defs)


def g_share(cx, cy, s):
    """Three linked nodes."""
    a, b, c = (cx + s * 0.75, cy - s * 0.7), (cx - s * 0.8, cy), (cx + s * 0.75, cy + s * 0.7)
    out = '<path d="M%g %g L%g %g L%g %g" fill="none" stroke="#FFFFFF" stroke-width="%g" stroke-linecap="round"/>' % (
        a[0], a[1], b[0], b[1], c[0], c[1], s * 0.22)
    for x, y in (a, b, c):
        out += '<circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>' % (x, y, s * 0.36)
    return out


def g_video(cx, cy, s):
    """A screen with a play triangle."""
    return ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="#FFFFFF" stroke-width="%g"/>'
            '<path d="M%g %g L%g %g L%g %g Z" fill="#FFFFFF"/>') % (
        cx - s * 1.15, cy - s * 0.8, s * 2.3, s * 1.6, s * 0.3, s * 0.2,
        cx - s * 0.3, cy - s * 0.45, cx + s * 0.5, cy, cx - s * 0.3, cy + s * 0.45)


def g_clock_plus(cx, cy, s):
    """A clock with a plus: more time."""
    out = '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FFFFFF" stroke-width="%g"/>' % (
        cx - s * 0.15, cy + s * 0.05, s * 0.95, s * 0.22)
    out += '<path d="M%g %g V%g H%g" fill="none" stroke="#FFFFFF" stroke-width="%g" stroke-linecap="round"/>' % (
        cx - s * 0.15, cy - s * 0.5, cy + s * 0.05, cx + s * 0.3, s * 0.2)
    out += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#FFFFFF" stroke-width="%g"/>' % (
        cx + s * 0.85, cy - s * 0.75, s * 0.5, GOLD, s * 0.12)
    out += g_plus(cx + s * 0.85, cy - s * 0.75, s * 0.55, INK)
    return out


def g_ticket(cx, cy, s):
    """A ticket with a notch: a code to redeem."""
    w, h = s * 2.3, s * 1.4
    x0, y0 = cx - w / 2, cy - h / 2
    out = ('<path d="M%g %g H%g V%g A%g %g 0 0 0 %g %g V%g H%g V%g A%g %g 0 0 0 %g %g Z" fill="#FFFFFF"/>') % (
        x0, y0, x0 + w, cy - s * 0.25, s * 0.25, s * 0.25, x0 + w, cy + s * 0.25, y0 + h, x0,
        cy + s * 0.25, s * 0.25, s * 0.25, x0, cy - s * 0.25)
    for k in range(3):
        out += '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>' % (
            cx - s * 0.7 + k * s * 0.55, cy - s * 0.28, s * 0.3, s * 0.56, s * 0.08, GOLD_DARK)
    return out


def heart_strip(path, lit, total):
    """A marker of 54 x 18: `total` hearts, the first `lit` of them red."""
    body = '<rect x="1" y="1" width="52" height="16" rx="8" fill="#000000" fill-opacity="0.3"/>'
    xs = [27] if total == 1 else [12, 27, 42]
    for i, x in enumerate(xs):
        if i < lit:
            body += g_heart(x, 9.5, 5.4)
        else:
            body += g_heart(x, 9.5, 5.4, col="#3A3A46", stroke="#9A9AA8")
    svg(path, 54, 18, body)


def draw_card_pieces(game):
    g = GAMES[game]
    folder = game + "/overlay/4_game_over_share_and_buy"
    for st in ("normal", "pressed"):
        p = st != "normal"
        tile("%s/btn_share_%s@2x.svg" % (folder, st), SKY, p, g_share)
        tile("%s/btn_ad_%s@2x.svg" % (folder, st), PURPLE, p, g_video)
        tile("%s/btn_buy_%s@2x.svg" % (folder, st), GREEN, p, g_clock_plus)
        tile("%s/btn_code_%s@2x.svg" % (folder, st), GOLD_DARK, p, g_ticket)

    heart_strip(folder + "/heart_on@2x.svg", 1, 1)
    heart_strip(folder + "/heart_off@2x.svg", 0, 1)
    for n in range(4):
        heart_strip("%s/heart%d@2x.svg" % (folder, n), n, 3)

    # The cross over a used-up offer: a dark veil and a red X with a white rim.
    body = ('<rect x="2" y="2" width="54" height="54" rx="14" fill="#000000" fill-opacity="0.35"/>'
            '<path d="M17 17 L41 41 M41 17 L17 41" stroke="#FFFFFF" stroke-width="11" stroke-linecap="round"/>'
            '<path d="M17 17 L41 41 M41 17 L17 41" stroke="%s" stroke-width="6.5" stroke-linecap="round"/>') % RED
    svg(folder + "/x@2x.svg", TILE, TILE, body)

    # The lives counter behind "x N", as the use-a-life prompt's.
    fill, op = (WHITE, 0.9) if game != "munchora" else ("#000000", 0.3)
    body = ('<rect x="1.5" y="1.5" width="73" height="31" rx="15.5" fill="%s" fill-opacity="%g" '
            'stroke="#FFFFFF" stroke-width="2"/>') % (fill, op)
    body += g_heart(17, 18, 11)
    svg(folder + "/live_counter@2x.svg", 76, 34, body)

    # Share badges, 28 x 28: a calendar (today) and a game pad (this game).
    body = ('<rect x="3" y="5" width="22" height="20" rx="4" fill="#FFFFFF"/>'
            '<rect x="3" y="5" width="22" height="7" rx="3" fill="%s"/>'
            '<rect x="8" y="2" width="3" height="6" rx="1.5" fill="%s"/><rect x="17" y="2" width="3" height="6" rx="1.5" fill="%s"/>'
            ) % (RED, INK, INK)
    body += text(14, 23, "1", 10, fill=INK)
    svg(folder + "/dia@2x.svg", 28, 28, body)
    body = ('<path d="M6 9 H22 C26 9 27 14 27 18 C27 23 23 24 21 21 L19 19 H9 L7 21 C5 24 1 23 1 18 C1 14 2 9 6 9 Z" '
            'fill="#FFFFFF"/>'
            '<path d="M6 13 V17 M4 15 H8" stroke="%s" stroke-width="2" stroke-linecap="round"/>'
            '<circle cx="20" cy="13.5" r="1.8" fill="%s"/><circle cx="22.5" cy="16.5" r="1.8" fill="%s"/>'
            ) % (INK, RED, g["accent"])
    svg(folder + "/partida@2x.svg", 28, 28, body)
    if game == "blipdash":
        # The campaign badge, the same in every game: a flag.
        body = ('<rect x="5" y="3" width="2.6" height="23" rx="1.3" fill="#FFFFFF"/>'
                '<path d="M7.6 4 C12 1.5 15 6.5 23 3.5 V14 C15 17 12 12 7.6 14.5 Z" fill="%s" stroke="#FFFFFF" '
                'stroke-width="1.6" stroke-linejoin="round"/>') % GOLD
        svg(folder + "/campana@2x.svg", 28, 28, body)

    # The share panel's buttons, 120 x 46, and its back button.
    button("%s/fb_share_normal@2x.svg" % folder, 120, 46, FB, False, "Facebook", 15, icon=fb_icon)
    button("%s/fb_share_pressed@2x.svg" % folder, 120, 46, FB, True, "Facebook", 15, icon=fb_icon)
    button("%s/tw_share_normal@2x.svg" % folder, 120, 46, "#1DA1F2", False, "Twitter", 15, icon=tw_icon)
    button("%s/tw_share_pressed@2x.svg" % folder, 120, 46, "#1DA1F2", True, "Twitter", 15, icon=tw_icon)
    for st in ("normal", "pressed"):
        round_button("%s/back_button_%s@2x.svg" % (folder, st), 36, g["menu"], st != "normal", g_arrow_left)

    draw_redeem(game, folder)


def fb_icon(cy):
    return ('<circle cx="20" cy="%g" r="11" fill="#FFFFFF"/>' % cy) + text(21, cy + 6.5, "f", 17, fill=FB)


def tw_icon(cy):
    # A speech bubble: a short post.
    return ('<path d="M10 %g H30 V%g H19 L14 %g V%g H10 Z" fill="#FFFFFF" stroke-linejoin="round"/>') % (
        cy - 8, cy + 5, cy + 10, cy + 5)


def draw_redeem(game, folder):
    """The redeem-code panel's own pictures, shown where a campaign's are missing: a top
    picture with a ticket and the call to redeem, the plate behind the field, the button."""
    g = GAMES[game]
    gi, gdef = lin(shade(g["menu"], 0.15), shade(g["bg"], -0.1))
    body = ('<rect x="3" y="6" width="274" height="171" rx="22" fill="#000000" fill-opacity="0.3"/>'
            '<rect x="3" y="3" width="274" height="171" rx="22" fill="url(#%s)" stroke="#FFFFFF" stroke-width="3"/>') % gi
    body += confetti(280, 180, 14, len(game) * 7, [GOLD, WHITE, g["accent"]], op=0.3, area=(14, 14, 252, 150))
    body += '<g transform="rotate(-8 140 72)">%s</g>' % g_ticket(140, 72, 38)
    body += label(140, 150, "¿TIENES UN CÓDIGO?", 20)
    svg(folder + "/redeem_top@2x.svg", 280, 180, body, defs=gdef)
    svg(folder + "/redeem_bottom@2x.svg", 280, 64,
        '<rect x="2" y="4" width="276" height="58" rx="16" fill="#000000" fill-opacity="0.25"/>'
        '<rect x="2" y="2" width="276" height="56" rx="16" fill="#FFFFFF" stroke="%s" stroke-width="3"/>' % GOLD)
    button_pair(folder, "btn_redeem", 200, 52, GREEN, "CANJEAR", size=20)


def draw_iap(game):
    """The packs' panel (the buy-time panel, the life shop): a full-screen base with a light
    band for the title and a body for the packs, the packs' pictures, the buy and back buttons."""
    g = GAMES[game]
    folder = game + "/overlay/2_iap_home"
    gi, gdef = lin(shade(g["menu"], 0.1), shade(g["bg"], -0.25))
    body = ('<rect x="14" y="70" width="292" height="440" rx="26" fill="#000000" fill-opacity="0.35"/>'
            '<rect x="14" y="64" width="292" height="440" rx="26" fill="url(#%s)" stroke="#FFFFFF" stroke-width="3"/>'
            '<rect x="28" y="78" width="264" height="56" rx="18" fill="#FFFFFF" fill-opacity="0.95"/>') % gi
    body += confetti(320, 568, 18, len(game) * 17, [GOLD, WHITE, g["accent"]], op=0.18, area=(30, 150, 260, 340))
    for y in (160, 326):
        body += '<rect x="30" y="%d" width="260" height="150" rx="18" fill="#000000" fill-opacity="0.18"/>' % y
    svg(folder + "/base.svg", 320, 568, body, defs=gdef)

    # Pack pictures, 110 x 76: ever bigger piles of clocks and hearts.
    def pile(n, seed):
        out = ""
        spots = [(55, 44)] if n == 1 else [(36, 46), (74, 46), (55, 30)][:n] if n <= 3 else \
            [(24, 52), (55, 52), (86, 52), (40, 30), (70, 30), (55, 12)]
        for k, (x, y) in enumerate(spots):
            if k % 2 == 0:
                out += ('<circle cx="%g" cy="%g" r="15" fill="%s" stroke="#FFFFFF" stroke-width="2.5"/>'
                        '<path d="M%g %g V%g H%g" fill="none" stroke="#FFFFFF" stroke-width="2.6" stroke-linecap="round"/>'
                        ) % (x, y + 6, g["accent"], x, y - 2, y + 6, x + 6)
            else:
                out += g_heart(x, y + 8, 12)
        return out
    for pack, n in ((2, 1), (10, 2), (20, 3), (40, 6)):
        gl, gldef = rad(GOLD, GOLD, inner_op=0.45, outer_op=0)
        body = '<ellipse cx="55" cy="42" rx="55" ry="34" fill="url(#%s)"/>' % gl + pile(n, pack)
        svg("%s/livesx%d@2x.svg" % (folder, pack), 110, 76, body, defs=gldef)

    button_pair(folder, "btn_buy", 104, 36, GREEN, "COMPRAR", size=14)
    for st in ("normal", "pressed"):
        round_button("%s/back_button_%s@2x.svg" % (folder, st), 40, g["menu"], st != "normal", g_arrow_left)


def draw(module):
    draw_games.use(module, globals())
    for game in GAMES:
        draw_card_pieces(game)
        draw_iap(game)
