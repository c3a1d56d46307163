#!/usr/bin/env python3
"""Writes the measuring program's three wave files: short sine tones, 16-bit
mono PCM at 22050 frames per second, each note faded in and out so that it
does not click. Run from this folder; the output is the same at every run."""

import math
import struct
import wave

RATE = 22050


def note(freq, seconds, volume=0.5):
    n = int(RATE * seconds)
    fade = min(n // 4, int(RATE * 0.01))
    samples = []
    for i in range(n):
        env = min(1.0, i / fade, (n - 1 - i) / fade) if fade else 1.0
        samples.append(int(round(32767 * volume * env * math.sin(2 * math.pi * freq * i / RATE))))
    return samples


def write(name, notes):
    samples = []
    for freq, seconds in notes:
        samples += note(freq, seconds)
    with wave.open(name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


write("Change.wav", [(880.0, 0.08)])                                # changing measure: one short blip
write("All.wav", [(523.25, 0.12), (659.25, 0.12), (783.99, 0.2)])  # all measures done: a rising chord
write("Export.wav", [(659.25, 0.1), (440.0, 0.14)])                # an export written: two falling notes
