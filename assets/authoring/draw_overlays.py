"""The end-of-round overlays' own pictures, per game: the use-a-life prompt's panel, lives
counter, big life, button and 3-second countdown sheet; the resume countdown's backdrop;
the final game-over card and its outline buttons; the gift doors' board, door, prize and
video button. Called by draw_games.draw_all."""

import math

import draw_games

FRAMES = 60          # the prompt's countdown: 60 frames of 110 x 110 px over 3 s
FRAME = 110


def card(w, h, top, bottom, rim=3, shadow=0.35, r=24):
    """An overlay card: a rounded plate in the game's colours, a white outline, a soft shadow."""
    gi, gdef = lin(top, bottom)
    body = ('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000000" fill-opacity="%g"/>'
            '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#%s)" stroke="#FFFFFF" stroke-width="%g"/>'
            ) % (rim, rim + 5, w - 2 * rim, h - 2 * rim - 5, r, shadow,
                 rim, rim, w - 2 * rim, h - 2 * rim - 5, r, gi, rim)
    return gdef, body


def draw_prompt(game):
    g = GAMES[game]
    folder = game + "/overlay/3_game_over_count"
    # The panel, 280 x 330: rows for the lives, the logo and countdown, the text and the button.
    gdef, body = card(280, 330, shade(g["menu"], 0.12), shade(g["bg"], -0.15))
    for y in (62, 148):
        body += '<rect x="26" y="%g" width="228" height="1.5" rx="0.75" fill="#FFFFFF" fill-opacity="0.35"/>' % y
    body += confetti(280, 330, 14, len(game) * 11, [GOLD, WHITE, g["accent"]], op=0.22, area=(14, 14, 252, 290))
    svg(folder + "/paused_base@2x.svg", 280, 330, body, defs=gdef)

    # Behind the lives figure, 76 x 34: a heart badge on a pill.
    fill = WHITE if game != "munchora" else "#000000"
    op = 0.9 if game != "munchora" else 0.3
    body = ('<rect x="1.5" y="1.5" width="73" height="31" rx="15.5" fill="%s" fill-opacity="%g" '
            'stroke="#FFFFFF" stroke-width="2"/>') % (fill, op)
    body += g_heart(17, 18, 11)
    svg(folder + "/live_counter@2x.svg", 76, 34, body)

    # The logo outside the brand look, as the menu's.
    svg(folder + "/logo.svg", 150, 44, game_title(game, 75, 32, 22))

    # A large life, 64 x 58, with a glow and a plus.
    gl, gldef = rad(GOLD, GOLD, inner_op=0.55, outer_op=0)
    body = '<ellipse cx="32" cy="30" rx="32" ry="28" fill="url(#%s)"/>' % gl
    body += g_heart(32, 31, 19)
    body += ('<circle cx="49" cy="14" r="9" fill="%s" stroke="#FFFFFF" stroke-width="2"/>' % GREEN)
    body += g_plus(49, 14, 8)
    svg(folder + "/live_big@2x.svg", 64, 58, body, defs=gldef)

    # The button, 230 x 58: a green pill; the prompt writes its label.
    for st in ("normal", "pressed"):
        defs, body, cy = pill(230, 58, GREEN, st != "normal")
        svg(folder + "/btn_end_%s@2x.svg" % st, 230, 58, body, defs=defs)

    # The countdown sheet: a ring that empties once a second round the big 3, 2 and 1.
    def frame(k, x, y, fw, fh):
        cx, cy, r = x + fw / 2, y + fh / 2, fw * 0.4
        second = k // 20                 # 0, 1, 2
        left = 1 - (k % 20) / 20.0       # of this second's ring still to run
        digit = str(3 - second)
        colour = (GOLD, ORANGE, RED)[second]
        out = '<circle cx="%g" cy="%g" r="%g" fill="#000000" fill-opacity="0.35"/>' % (cx, cy + 3, r + 6)
        out += '<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="#FFFFFF" stroke-width="4"/>' % (
            cx, cy, r + 4, shade(g["bg"], -0.2))
        out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="#FFFFFF" stroke-opacity="0.18" stroke-width="9"/>' % (
            cx, cy, r - 4)
        if left >= 0.999:
            out += '<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="9"/>' % (cx, cy, r - 4, colour)
        else:
            a = 2 * math.pi * left
            ex, ey = cx + (r - 4) * math.sin(a), cy - (r - 4) * math.cos(a)
            out += ('<path d="M%g %g A%g %g 0 %d 1 %.2f %.2f" fill="none" stroke="%s" stroke-width="9" '
                    'stroke-linecap="round"/>') % (cx, cy - (r - 4), r - 4, r - 4, 1 if left > 0.5 else 0, ex, ey, colour)
        # The digit pops a little at the start of its second.
        size = 58 * (1.12 - 0.12 * min(1.0, (k % 20) / 4.0))
        out += text(cx, cy + size * 0.36 + 2, digit, size, fill="#000000", extra='fill-opacity="0.3"')
        out += text(cx, cy + size * 0.36, digit, size, fill=WHITE)
        return out
    sheet(folder + "/counter_sprite@2x.svg", FRAME * FRAMES, FRAME, grid(FRAMES, 1, FRAME, FRAME), frame)


def draw_countdown_base(game):
    """The resume countdown's full-screen picture over its tinted veil: light rays and a ring
    where the big figure sits, mostly see-through so the veil's colour shows."""
    g = GAMES[game]
    cx, cy = 160, 324
    gl, gldef = rad("#FFFFFF", "#FFFFFF", cx="0.5", cy="0.57", r="0.55", inner_op=0.22, outer_op=0)
    body = '<rect width="320" height="568" fill="url(#%s)"/>' % gl
    for i in range(16):
        a0 = math.radians(i * 22.5)
        a1 = a0 + math.radians(9)
        body += '<path d="M%g %g L%.1f %.1f L%.1f %.1f Z" fill="#FFFFFF" fill-opacity="0.05"/>' % (
            cx, cy, cx + 600 * math.cos(a0), cy + 600 * math.sin(a0), cx + 600 * math.cos(a1), cy + 600 * math.sin(a1))
    body += confetti(320, 568, 36, len(game) * 5, [GOLD, WHITE, g["accent"]], op=0.35)
    body += '<circle cx="%g" cy="%g" r="92" fill="#000000" fill-opacity="0.2"/>' % (cx, cy + 6)
    body += '<circle cx="%g" cy="%g" r="88" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-opacity="0.85"/>' % (cx, cy)
    body += '<circle cx="%g" cy="%g" r="76" fill="none" stroke="%s" stroke-width="5" stroke-dasharray="10 9"/>' % (
        cx, cy, g["accent"])
    svg(game + "/overlay/3_game_over_count/countdown_base.svg", 320, 568, body, defs=gldef)


def draw_final_card(game):
    """The final game-over card (296 x 440; the second-chance overlay shares it) and its
    outline buttons (230 x 50), white rims that fill when pressed; the overlay writes the labels."""
    g = GAMES[game]
    folder = game + "/overlay/4_game_over_share_and_buy"
    gdef, body = card(296, 440, shade(g["menu"], 0.1), shade(g["bg"], -0.2), r=26)
    # A light band for the title (two lines).
    body += '<rect x="16" y="20" width="264" height="84" rx="18" fill="#FFFFFF" fill-opacity="0.94"/>'
    body += confetti(296, 440, 16, len(game) * 13, [GOLD, WHITE, g["accent"]], op=0.2, area=(16, 116, 264, 300))
    svg(folder + "/paused_base@2x.svg", 296, 440, body, defs=gdef)
    for st in ("normal", "pressed"):
        fill = ('<rect x="3" y="3" width="224" height="44" rx="22" fill="#FFFFFF" fill-opacity="0.28"/>'
                if st == "pressed" else
                '<rect x="3" y="3" width="224" height="44" rx="22" fill="#000000" fill-opacity="0.15"/>')
        svg("%s/outline_button_%s@2x.svg" % (folder, st), 230, 50,
            fill + '<rect x="3" y="3" width="224" height="44" rx="22" fill="none" stroke="#FFFFFF" stroke-width="3"/>')


def draw_gift_doors(game):
    """The gift doors (6_show_gift): the board the three doors stand on (300 x 250), a door
    that is a wrapped present (72 x 92), the life behind it (56 x 56) and the video button
    (210 x 54) that unlocks a second pick."""
    g = GAMES[game]
    folder = game + "/overlay/6_show_gift"
    # The board: a card with a title band and three lit pads where the doors stand
    # (their centres at 80, 160 and 240 of the content width; the board is centred).
    gdef, body = card(300, 250, shade(g["menu"], 0.1), shade(g["bg"], -0.2), r=26)
    body += '<rect x="16" y="16" width="268" height="46" rx="16" fill="#FFFFFF" fill-opacity="0.94"/>'
    body += g_gift(38, 42, 13, col=g["accent"], ribbon=RED)
    body += g_gift(262, 42, 13, col=g["accent"], ribbon=RED)
    body += text(150, 48, "¡ELIGE UN REGALO!", 19, fill=g["ink"])
    pads = ""
    for cx in (70, 150, 230):
        gl, gldef = rad("#FFFFFF", "#FFFFFF", inner_op=0.35, outer_op=0)
        gdef += gldef
        pads += '<ellipse cx="%g" cy="150" rx="44" ry="66" fill="url(#%s)"/>' % (cx, gl)
        pads += '<ellipse cx="%g" cy="200" rx="38" ry="9" fill="#000000" fill-opacity="0.28"/>' % cx
    body += pads
    body += confetti(300, 250, 18, len(game) * 17, [GOLD, WHITE, g["accent"]], op=0.25, area=(14, 70, 272, 160))
    svg(folder + "/fondo@2x.svg", 300, 250, body, defs=gdef)

    # The door: a present with a bow and a big question mark.
    box_top, box_bottom = shade(g["accent"], 0.25), shade(g["accent"], -0.2)
    gi, gd = lin(box_top, box_bottom)
    body = '<rect x="4" y="30" width="64" height="60" rx="8" fill="#000000" fill-opacity="0.25"/>'
    body += '<rect x="4" y="26" width="64" height="62" rx="8" fill="url(#%s)" stroke="#FFFFFF" stroke-width="2.5"/>' % gi
    body += '<rect x="1.5" y="18" width="69" height="18" rx="6" fill="%s" stroke="#FFFFFF" stroke-width="2.5"/>' % (
        shade(g["accent"], 0.1))
    body += '<rect x="29" y="18" width="14" height="70" fill="%s"/>' % RED
    body += '<rect x="29" y="18" width="14" height="70" fill="none" stroke="#FFFFFF" stroke-width="1.5"/>'
    body += ('<path d="M36 18 C22 2 8 8 14 16 C18 21 30 19 36 18 Z M36 18 C50 2 64 8 58 16 C54 21 42 19 36 18 Z" '
             'fill="%s" stroke="#FFFFFF" stroke-width="2"/>') % RED
    body += '<circle cx="36" cy="17" r="5" fill="%s" stroke="#FFFFFF" stroke-width="2"/>' % shade(RED, -0.15)
    body += '<circle cx="36" cy="62" r="14" fill="#FFFFFF" fill-opacity="0.92"/>'
    body += text(36, 71, "?", 26, fill=g["ink"])
    body += '<rect x="9" y="40" width="6" height="30" rx="3" fill="#FFFFFF" fill-opacity="0.3"/>'
    svg(folder + "/regalo@2x.svg", 72, 92, body, defs=gd)

    # The prize: a life with a glow and rays.
    gl, gldef = rad(GOLD, GOLD, inner_op=0.7, outer_op=0)
    body = '<circle cx="28" cy="28" r="28" fill="url(#%s)"/>' % gl
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        body += '<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="2" stroke-linecap="round"/>' % (
            28 + 17 * math.cos(a), 28 + 17 * math.sin(a), 28 + 25 * math.cos(a), 28 + 25 * math.sin(a))
    body += g_heart(28, 29, 15)
    body += '<circle cx="43" cy="14" r="8" fill="%s" stroke="#FFFFFF" stroke-width="2"/>' % GREEN
    body += g_plus(43, 14, 7)
    svg(folder + "/1_vida.svg", 56, 56, body, defs=gldef)

    # The video button: a pill with a play badge and its caption.
    for st in ("normal", "pressed"):
        defs, body, cy = pill(210, 54, g["play"], st != "normal")
        body += '<circle cx="30" cy="%g" r="15" fill="#FFFFFF"/>' % cy
        body += '<path d="M25 %g L38 %g L25 %g Z" fill="%s"/>' % (cy - 8, cy, cy + 8, g["play"])
        body += label(120, cy + 7, "VER VIDEO", 19)
        svg("%s/btn_video_%s@2x.svg" % (folder, st), 210, 54, body, defs=defs)


def draw(module):
    draw_games.use(module, globals())
    for game in GAMES:
        draw_prompt(game)
        draw_countdown_base(game)
        draw_final_card(game)
        draw_gift_doors(game)
