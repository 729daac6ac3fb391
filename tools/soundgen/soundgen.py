#!/usr/bin/env python3
"""Synthesises the app's own sounds (effects and short music loops) at build time.

Standard library only; MP3 files are encoded from the synthesised PCM with LAME.
Usage: soundgen.py --list | --sound sounds/x.mp3 --output FILE [--lame PATH]
Adding a sound: write a recipe function and list it in RECIPES under its resource path.
"""

import argparse
import array
import math
import os
import random
import subprocess
import sys
import tempfile
import wave

RATE = 44100

# Loudness targets (RMS, dBFS): music sits under the effects so effects stay audible.
MUSIC_RMS_DB = -20.0
EFFECT_RMS_DB = -15.0
PEAK_LIMIT = 0.89  # about -1 dBFS


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


class Track:
    """A mono float buffer; notes that run past the end wrap round when `loop` is set."""

    def __init__(self, seconds, loop=False):
        self.n = int(round(seconds * RATE))
        self.buf = array.array("d", bytes(8 * self.n))
        self.loop = loop

    def add(self, start_s, samples, gain=1.0):
        i0 = int(round(start_s * RATE))
        buf, n = self.buf, self.n
        for k, v in enumerate(samples):
            i = i0 + k
            if i >= n:
                if not self.loop:
                    break
                i %= n
            buf[i] += v * gain


def env_adsr(length, attack, decay, sustain, release):
    """Per-sample envelope of `length` samples (release included at the end)."""
    a = max(1, int(attack * RATE))
    d = max(1, int(decay * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(length):
        if i < a:
            e = i / a
        elif i < a + d:
            e = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            e = sustain
        left = length - i
        if left < r:
            e *= left / r
        out.append(e)
    return out


def tone(freq, seconds, wave_kind="sine", attack=0.005, decay=0.08, sustain=0.6,
         release=0.05, vibrato=0.0, slide_to=None):
    n = max(1, int(seconds * RATE))
    env = env_adsr(n, attack, decay, sustain, release)
    out = [0.0] * n
    phase = 0.0
    two_pi = 2.0 * math.pi
    for i in range(n):
        t = i / RATE
        f = freq if slide_to is None else freq * (slide_to / freq) ** (i / n)
        if vibrato:
            f *= 1.0 + 0.006 * math.sin(two_pi * vibrato * t)
        phase += f / RATE
        p = phase - math.floor(phase)
        if wave_kind == "sine":
            v = math.sin(two_pi * p)
        elif wave_kind == "triangle":
            v = 4.0 * abs(p - 0.5) - 1.0
        elif wave_kind == "square":
            # Three odd harmonics: a soft square without harsh aliasing.
            v = (math.sin(two_pi * p) + math.sin(3 * two_pi * p) / 3.0
                 + math.sin(5 * two_pi * p) / 5.0) * 0.8
        elif wave_kind == "saw":
            v = sum(math.sin(h * two_pi * p) / h for h in range(1, 6)) * 0.6
        elif wave_kind == "bell":
            v = (math.sin(two_pi * p) + 0.35 * math.sin(2 * two_pi * p * 2.76)
                 * math.exp(-6.0 * t))
        else:
            raise ValueError(wave_kind)
        out[i] = v * env[i]
    return out


def kick(seconds=0.3):
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 50.0 + 110.0 * math.exp(-t * 28.0)
        phase += f / RATE
        out.append(math.sin(2 * math.pi * phase) * math.exp(-t * 9.0))
    return out


def noise_hit(seconds, decay, rng, bright=True, tone_hz=0.0):
    n = int(seconds * RATE)
    out, prev = [], 0.0
    for i in range(n):
        t = i / RATE
        w = rng.uniform(-1.0, 1.0)
        v = (w - prev) if bright else (w + prev) * 0.5
        prev = w
        if tone_hz:
            v = 0.6 * v + 0.5 * math.sin(2 * math.pi * tone_hz * t)
        out.append(v * math.exp(-t * decay))
    return out


def finish(track, rms_db):
    """Scale to the RMS target, then limit peaks softly."""
    buf = track.buf
    rms = math.sqrt(sum(v * v for v in buf) / max(1, len(buf))) or 1.0
    gain = (10.0 ** (rms_db / 20.0)) / rms
    out = array.array("d")
    for v in buf:
        v *= gain
        a = abs(v)
        if a > 0.7:  # soft knee towards PEAK_LIMIT
            v = math.copysign(0.7 + (PEAK_LIMIT - 0.7) * math.tanh((a - 0.7) / (PEAK_LIMIT - 0.7)), v)
        out.append(v)
    if not track.loop:  # short fades so effects never click
        f = min(len(out) // 4, int(0.004 * RATE))
        for i in range(f):
            out[i] *= i / f
            out[-1 - i] *= i / f
    return out


# ---- music -------------------------------------------------------------------------------

def music_munchora():
    """Bouncy major-key loop for the cookie game: 8 bars at 128 bpm."""
    bpm, bars = 128, 8
    beat = 60.0 / bpm
    tr = Track(bars * 4 * beat, loop=True)
    rng = random.Random(11)
    chords = [(60, 64, 67), (57, 60, 64), (65, 69, 72), (67, 71, 74)] * 2  # C Am F G
    melody = [72, None, 76, 79, 76, None, 74, 72, 69, None, 72, 76, 74, None, 72, None,
              77, None, 76, 74, 72, None, 69, 72, 74, None, 76, 74, 71, None, 67, None]
    eighth = beat / 2
    for bar, ch in enumerate(chords):
        t0 = bar * 4 * beat
        for b in range(4):
            tr.add(t0 + b * beat, tone(midi_hz(ch[0] - 24), beat * 0.9, "triangle",
                                       decay=0.1, sustain=0.7), 0.55)
            for note in ch:
                tr.add(t0 + b * beat + beat / 2, tone(midi_hz(note), beat * 0.35, "square",
                                                      decay=0.05, sustain=0.4), 0.07)
            tr.add(t0 + b * beat, kick(), 0.7 if b % 2 == 0 else 0.45)
            if b % 2 == 1:
                tr.add(t0 + b * beat, noise_hit(0.18, 22, rng, tone_hz=190), 0.28)
            for h in range(2):
                tr.add(t0 + b * beat + h * eighth, noise_hit(0.04, 90, rng), 0.10)
        for s in range(4 * 2):
            note = melody[(bar * 8 + s) % len(melody)]
            if note is not None:
                tr.add(t0 + s * eighth, tone(midi_hz(note), eighth * 0.95, "bell",
                                             decay=0.15, sustain=0.35, release=0.06), 0.32)
    return tr, MUSIC_RMS_DB


def music_blipdash():
    """Driving minor-key synth loop: 8 bars at 140 bpm."""
    bpm, bars = 140, 8
    beat = 60.0 / bpm
    tr = Track(bars * 4 * beat, loop=True)
    rng = random.Random(23)
    roots = [45, 45, 41, 41, 48, 48, 43, 44]  # A A F F C C G G#
    arp = [0, 7, 12, 15, 12, 7, 3, 7]
    six = beat / 4
    for bar, root in enumerate(roots):
        t0 = bar * 4 * beat
        for s in range(16):
            t = t0 + s * six
            if s % 2 == 0:
                tr.add(t, tone(midi_hz(root), six * 1.8, "saw", decay=0.08, sustain=0.5,
                               release=0.03), 0.30)
            tr.add(t, tone(midi_hz(root + 24 + arp[s % 8]), six * 0.9, "square",
                           decay=0.04, sustain=0.3, release=0.02), 0.10)
            if s % 4 == 0:
                tr.add(t, kick(0.25), 0.8)
            if s % 8 == 4:
                tr.add(t, noise_hit(0.2, 18, rng, tone_hz=210), 0.32)
            if s % 2 == 1:
                tr.add(t, noise_hit(0.03, 120, rng), 0.12)
        lead = [root + 36, None, root + 39, None, root + 43, root + 41, None, root + 39]
        for k, note in enumerate(lead):
            if note is not None and bar % 2 == 1:
                tr.add(t0 + k * beat / 2, tone(midi_hz(note), beat * 0.45, "triangle",
                                               vibrato=5.5, decay=0.1, sustain=0.6), 0.22)
    return tr, MUSIC_RMS_DB


def music_orbizoom():
    """Floating space loop: slow pads under a bell arpeggio, 8 bars at 100 bpm."""
    bpm, bars = 100, 8
    beat = 60.0 / bpm
    tr = Track(bars * 4 * beat, loop=True)
    rng = random.Random(37)
    chords = [(50, 57, 62, 65), (46, 53, 58, 62), (48, 55, 60, 64), (45, 52, 57, 60)] * 2
    eighth = beat / 2
    for bar, ch in enumerate(chords):
        t0 = bar * 4 * beat
        for note in ch:
            tr.add(t0, tone(midi_hz(note), 4 * beat * 1.1, "triangle", attack=0.6,
                            decay=0.5, sustain=0.7, release=0.8, vibrato=0.3), 0.09)
        tr.add(t0, tone(midi_hz(ch[0] - 12), 4 * beat, "sine", attack=0.05, decay=0.6,
                        sustain=0.6, release=0.4), 0.35)
        order = [0, 1, 2, 3, 2, 1, 3, 2]
        for s in range(8):
            note = ch[order[s]] + 12
            tr.add(t0 + s * eighth, tone(midi_hz(note), eighth * 1.6, "bell", decay=0.3,
                                         sustain=0.2, release=0.2), 0.16)
        for b in range(4):
            tr.add(t0 + b * beat, kick(0.35), 0.35 if b % 2 == 0 else 0.0)
            tr.add(t0 + b * beat + eighth, noise_hit(0.05, 70, rng), 0.05)
    return tr, MUSIC_RMS_DB


# ---- effects -----------------------------------------------------------------------------

def fx_times_up():
    """A three-note falling buzzer: the round is over."""
    tr = Track(1.3)
    for k, (note, dur) in enumerate([(76, 0.22), (72, 0.22), (64, 0.7)]):
        tr.add(k * 0.24, tone(midi_hz(note), dur, "square", decay=0.05, sustain=0.75,
                              release=0.12, vibrato=7.0 if k == 2 else 0.0), 0.5)
        tr.add(k * 0.24, tone(midi_hz(note - 12), dur, "triangle", sustain=0.8), 0.3)
    return tr, EFFECT_RMS_DB


def lowpass(samples, cutoff_hz):
    """One-pole low-pass: softens noise into a thud or a rumble."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff_hz / RATE)
    out, y = [], 0.0
    for v in samples:
        y += a * (v - y)
        out.append(y)
    return out


def fx_cookie_tap():
    """A crunchy pop for every tap on a cookie: crumbly noise over a short rising blip."""
    tr = Track(0.26)
    rng = random.Random(5)
    crunch = noise_hit(0.09, 45, rng, bright=True)
    tr.add(0.0, lowpass(crunch, 3500), 0.9)
    tr.add(0.004, noise_hit(0.05, 70, rng, bright=True), 0.25)
    tr.add(0.0, tone(520, 0.11, "sine", attack=0.002, decay=0.05, sustain=0.3, release=0.04, slide_to=980), 0.55)
    tr.add(0.03, tone(1568, 0.12, "bell", attack=0.002, decay=0.06, sustain=0.15, release=0.05), 0.18)
    return tr, EFFECT_RMS_DB


def fx_star():
    """The time star: a bright rising arpeggio of bells with a shimmer on top."""
    tr = Track(0.85)
    for k, note in enumerate([72, 76, 79, 84]):
        tr.add(k * 0.07, tone(midi_hz(note), 0.45, "bell", attack=0.003, decay=0.12, sustain=0.35, release=0.2), 0.45)
        tr.add(k * 0.07, tone(midi_hz(note + 12), 0.2, "sine", attack=0.002, decay=0.05, sustain=0.2, release=0.1), 0.12)
    tr.add(0.28, tone(midi_hz(96), 0.5, "sine", attack=0.01, decay=0.2, sustain=0.3, release=0.25, vibrato=9.0), 0.12)
    return tr, EFFECT_RMS_DB


def fx_trap():
    """A trap or a bomb: a sad wobbling fall, "wah-wah", over a soft thud."""
    tr = Track(0.9)
    for k, (a, b) in enumerate([(62, 60), (59, 53)]):
        dur = 0.26 if k == 0 else 0.55
        tr.add(k * 0.28, tone(midi_hz(a), dur, "square", attack=0.02, decay=0.1, sustain=0.7, release=0.12,
                              vibrato=6.0 if k else 0.0, slide_to=midi_hz(b)), 0.42)
        tr.add(k * 0.28, tone(midi_hz(a - 12), dur, "triangle", attack=0.02, decay=0.1, sustain=0.7, release=0.12,
                              slide_to=midi_hz(b - 12)), 0.35)
    tr.add(0.0, kick(0.3), 0.5)
    return tr, EFFECT_RMS_DB


def fx_miss():
    """A tap beside the cookies: a short, dull bonk (pitched high enough for a phone speaker)."""
    tr = Track(0.3)
    tr.add(0.0, tone(440, 0.2, "triangle", attack=0.002, decay=0.07, sustain=0.35, release=0.09, slide_to=250), 0.8)
    tr.add(0.0, tone(220, 0.16, "square", attack=0.002, decay=0.05, sustain=0.25, release=0.08, slide_to=140), 0.18)
    tr.add(0.0, lowpass(noise_hit(0.05, 80, random.Random(9), bright=False), 1500), 0.5)
    return tr, EFFECT_RMS_DB


def fx_ticks():
    """The last seconds of the clock: tick and tock, one second that plays again while time
    runs out; a little under the other effects, since it repeats under the play."""
    tr = Track(1.0)
    rng = random.Random(13)
    for k, f in enumerate([1900.0, 1400.0]):
        t0 = k * 0.5
        tr.add(t0, lowpass(noise_hit(0.012, 300, rng, bright=True), 6000), 0.3)
        tr.add(t0, tone(f, 0.09, "sine", attack=0.0008, decay=0.07, sustain=0.0, release=0.02), 0.7)
        tr.add(t0, tone(f * 1.5, 0.05, "sine", attack=0.0008, decay=0.04, sustain=0.0, release=0.01), 0.25)
    return tr, EFFECT_RMS_DB - 3.0


def fx_bonus():
    """Orbizoom's bonus: a bright two-note bloop upwards."""
    tr = Track(0.32)
    tr.add(0.0, tone(midi_hz(76), 0.09, "triangle", attack=0.002, decay=0.04, sustain=0.5, release=0.03, slide_to=midi_hz(79)), 0.6)
    tr.add(0.07, tone(midi_hz(83), 0.22, "sine", attack=0.002, decay=0.06, sustain=0.4, release=0.12, vibrato=7.0), 0.6)
    tr.add(0.07, tone(midi_hz(95), 0.18, "bell", attack=0.002, decay=0.05, sustain=0.2, release=0.1), 0.18)
    return tr, EFFECT_RMS_DB


def fx_power_down():
    """Orbizoom's power-downs: a warbling synth that sinks."""
    tr = Track(0.62)
    n = int(0.58 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 620.0 * (180.0 / 620.0) ** (t / 0.58) * (1.0 + 0.06 * math.sin(2 * math.pi * 11 * t))
        phase += f / RATE
        p = phase - math.floor(phase)
        v = sum(math.sin(h * 2 * math.pi * p) / h for h in range(1, 5)) * 0.6
        env = min(1.0, t / 0.01) * (1.0 - t / 0.58) ** 0.6
        out.append(v * env)
    tr.add(0.0, lowpass(out, 2400), 1.0)
    return tr, EFFECT_RMS_DB


def fx_crash():
    """An asteroid hits the ship: a thump and a crumbling burst of rock."""
    tr = Track(0.75)
    rng = random.Random(21)
    tr.add(0.0, kick(0.4), 0.9)
    tr.add(0.0, lowpass(noise_hit(0.6, 7, rng, bright=False), 1200), 1.0)
    tr.add(0.0, lowpass(noise_hit(0.15, 30, rng, bright=True), 5000), 0.35)
    for k in range(4):
        tr.add(0.08 + k * 0.07, lowpass(noise_hit(0.05, 60, rng, bright=True), 2500), 0.3 - k * 0.05)
    return tr, EFFECT_RMS_DB


def fx_power_up():
    """The shield: a sweep upwards that lands on a sparkling chord."""
    tr = Track(0.85)
    tr.add(0.0, tone(300, 0.3, "triangle", attack=0.01, decay=0.1, sustain=0.8, release=0.06, slide_to=1200), 0.45)
    for k, note in enumerate([72, 76, 79, 84]):
        tr.add(0.22 + k * 0.05, tone(midi_hz(note), 0.5, "bell", attack=0.003, decay=0.15, sustain=0.3, release=0.25), 0.3)
    tr.add(0.3, tone(midi_hz(60), 0.5, "square", attack=0.02, decay=0.2, sustain=0.4, release=0.25), 0.12)
    return tr, EFFECT_RMS_DB


def fx_die():
    """Blipdash's player bursts: a zap that falls away into a crackle."""
    tr = Track(0.8)
    rng = random.Random(33)
    tr.add(0.0, tone(1400, 0.38, "square", attack=0.002, decay=0.1, sustain=0.6, release=0.1, slide_to=70), 0.5)
    tr.add(0.0, lowpass(noise_hit(0.7, 6, rng, bright=True), 3000), 0.55)
    tr.add(0.0, kick(0.35), 0.6)
    return tr, EFFECT_RMS_DB


def fx_cash_in():
    """Blipdash's cash-in: a coin chime, a fourth up, with a glitter."""
    tr = Track(0.46)
    tr.add(0.0, tone(midi_hz(83), 0.08, "square", attack=0.001, decay=0.03, sustain=0.5, release=0.02), 0.35)
    tr.add(0.075, tone(midi_hz(88), 0.38, "square", attack=0.001, decay=0.1, sustain=0.35, release=0.2), 0.35)
    tr.add(0.075, tone(midi_hz(100), 0.3, "bell", attack=0.002, decay=0.1, sustain=0.2, release=0.15), 0.2)
    return tr, EFFECT_RMS_DB


def fx_gift():
    """The gift doors: a drum roll swelling under a rising harp run, then a sparkling major
    chord as the prizes show; about three seconds, so it carries the reveal."""
    tr = Track(3.2)
    rng = random.Random(21)
    # The roll: soft snare hits that come closer and louder.
    t, k = 0.0, 0
    while t < 1.45:
        tr.add(t, lowpass(noise_hit(0.07, 40, rng, bright=True), 5000), 0.12 + 0.25 * (t / 1.45))
        t += 0.075 - 0.035 * (t / 1.45)
        k += 1
    # The run: C major arpeggio upwards, bell-like.
    for i, note in enumerate([60, 64, 67, 72, 76, 79, 84, 88]):
        tr.add(0.15 * i, tone(midi_hz(note), 0.5, "bell", attack=0.003, decay=0.15, sustain=0.3,
                              release=0.2), 0.28)
    # The reveal: a bright chord with a shimmer that fades out.
    for note in (72, 76, 79, 84):
        tr.add(1.5, tone(midi_hz(note), 1.6, "triangle", attack=0.01, decay=0.4, sustain=0.45,
                         release=0.8, vibrato=5.0), 0.22)
    for i, note in enumerate([96, 100, 103, 108, 103, 100]):
        tr.add(1.55 + 0.09 * i, tone(midi_hz(note), 0.35, "bell", attack=0.002, decay=0.1,
                                     sustain=0.2, release=0.15), 0.1)
    tr.add(1.5, kick(0.35), 0.35)
    return tr, EFFECT_RMS_DB


RECIPES = {
    "sounds/main_theme.mp3": music_munchora,
    "sounds/blipdash/antimatter.mp3": music_blipdash,
    "sounds/orbizoom/space_music.wav": music_orbizoom,
    "sounds/times_up.mp3": fx_times_up,
    "sounds/win.mp3": fx_cookie_tap,
    "sounds/super_win.mp3": fx_star,
    "sounds/super_fail.mp3": fx_trap,
    "sounds/fail.mp3": fx_miss,
    "sounds/ticks.mp3": fx_ticks,
    "sounds/orbizoom/bonusSound.wav": fx_bonus,
    "sounds/orbizoom/badSound.wav": fx_power_down,
    "sounds/orbizoom/crashSound.wav": fx_crash,
    "sounds/orbizoom/powerUp.wav": fx_power_up,
    "sounds/blipdash/die.mp3": fx_die,
    "sounds/blipdash/good.mp3": fx_cash_in,
    "sounds/soundGift.wav": fx_gift,
}


def write_wav(path, samples):
    pcm = array.array("h", (int(max(-1.0, min(1.0, v)) * 32767) for v in samples))
    if sys.byteorder == "big":
        pcm.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--list", action="store_true", help="print every sound path, one a line")
    ap.add_argument("--sound", help="resource path of the sound to make")
    ap.add_argument("--output", help="file to write")
    ap.add_argument("--lame", default="lame", help="the LAME encoder, for .mp3 outputs")
    args = ap.parse_args()
    if args.list:
        print("\n".join(sorted(RECIPES)))
        return 0
    if args.sound not in RECIPES or not args.output:
        ap.error("--sound must be one of --list, with --output")
    track, rms_db = RECIPES[args.sound]()
    samples = finish(track, rms_db)
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    if args.sound.endswith(".wav"):
        write_wav(args.output, samples)
        return 0
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "pcm.wav")
        write_wav(wav, samples)
        # Encode to a temporary name first so a failed run never leaves a half file behind.
        part = args.output + ".part"
        subprocess.run([args.lame, "--quiet", "-b", "128", "-m", "m", wav, part], check=True)
        os.replace(part, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
