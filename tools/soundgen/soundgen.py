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


RECIPES = {
    "sounds/main_theme.mp3": music_munchora,
    "sounds/blipdash/antimatter.mp3": music_blipdash,
    "sounds/orbizoom/space_music.wav": music_orbizoom,
    "sounds/times_up.mp3": fx_times_up,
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
