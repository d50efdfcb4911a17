#!/usr/bin/env python3
"""Writes the notes of BM_SynthRender as a standard MIDI file (for comparing
with another renderer): every 1/8 s the next note of a C major scale on
channel 1 starts and the one before stops, with a bass drum on channel 10
every half second; ten seconds in all (or STEPS eighths).

    synth-notes.py FILE [STEPS]"""
import struct
import sys

scale = [60, 62, 64, 65, 67, 69, 71, 72]
events = bytearray()
events += b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")  # 120 per minute
steps = int(sys.argv[2]) if len(sys.argv) > 2 else 80
for step in range(steps):
    delta = 0 if step == 0 else 120  # 480 per quarter: 1/8 s is 120
    events += bytes([delta, 0x80, scale[(step + 7) % 8], 0])
    events += bytes([0, 0x90, scale[step % 8], 100])
    if step % 4 == 0:
        events += bytes([0, 0x99, 36, 100])
events += bytes([0x81, 0x00, 0xB0, 0x7B, 0x00])  # 128 ticks later: all notes off
events += b"\x00\xff\x2f\x00"
with open(sys.argv[1], "wb") as out:
    out.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
    out.write(b"MTrk" + struct.pack(">I", len(events)) + events)
