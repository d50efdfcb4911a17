#!/usr/bin/python3
"""Reads an exported setup SMF with mido, a reader of its own, and checks it:

    smf_setup_check.py SETUP.mid SETUP.syx

One track "GS setup" at 120 bpm in 4/4; the GS reset first; each message
after the one before by that one's time on the cable (10 bits a byte at 31250
baud) plus 50 ms after the reset and 20 ms after a data set, never a tick
more than that needs; Roland checksums right; no data byte at or above 80h;
the track ends on a bar line after the last message has gone; and the data
sets are the .syx file's, each once. Exit status 0 passed, 1 failed, 77 when
mido is missing.
"""
import math
import sys

try:
    import mido
except ImportError:
    print("skipped: python3-mido is not installed", file=sys.stderr)
    sys.exit(77)

RESET = bytes.fromhex("F0 41 10 42 12 40 00 7F 00 41 F7")


def fail(text):
    print("FAILED: " + text, file=sys.stderr)
    sys.exit(1)


def busy_microseconds(message):
    us = len(message) * 10 * 1000000 / 31250
    if message[0] == 0xF0:
        us += 50000 if message == RESET else 20000
    return us


def main():
    smf = mido.MidiFile(sys.argv[1])
    with open(sys.argv[2], "rb") as f:
        syx = f.read()
    if smf.type != 1 or len(smf.tracks) != 1:
        fail("type %d with %d tracks" % (smf.type, len(smf.tracks)))
    track = smf.tracks[0]
    tpq = smf.ticks_per_beat
    tick = 0
    messages = []  # (tick, bytes)
    end = None
    for event in track:
        tick += event.time
        if event.is_meta:
            if event.type == "track_name" and event.name != "GS setup":
                fail("track name " + event.name)
            if event.type == "set_tempo" and event.tempo != 500000:
                fail("tempo %d" % event.tempo)
            if event.type == "time_signature" and (event.numerator, event.denominator) != (4, 4):
                fail("time signature")
            if event.type == "end_of_track":
                end = tick
            continue
        messages.append((tick, bytes(event.bin())))
    if not messages or messages[0][1] != RESET or messages[0][0] != 0:
        fail("the GS reset is not first, at tick 0")
    for (t0, m0), (t1, m1) in zip(messages, messages[1:]):
        need = math.ceil(busy_microseconds(m0) * tpq / 500000 - 1e-9)
        if t1 - t0 != need:
            fail("%s at %d after %s at %d: %d ticks, not %d" % (m1.hex(), t1, m0.hex(), t0, t1 - t0, need))
    for _, m in messages:
        body = m[1:-1] if m[0] == 0xF0 else m[1:]
        if any(b >= 0x80 for b in body):
            fail("a data byte at or above 80h in " + m.hex())
        if m[0] == 0xF0 and m[1] == 0x41 and m[4] == 0x12 and sum(m[5:-1]) % 128 != 0:
            fail("checksum of " + m.hex())
    last_tick, last = messages[-1]
    gone = last_tick + busy_microseconds(last) * tpq / 500000
    if end is None or end % (4 * tpq) != 0 or end < gone or end - gone >= 4 * tpq:
        fail("the track ends at %s, the setup has gone at %.1f" % (end, gone))
    exclusive = [m for _, m in messages if m[0] == 0xF0]
    from_syx = [b"\xF0" + part + b"\xF7" for part in syx.strip(b"\xF0\xF7").split(b"\xF7\xF0")]
    if sorted(exclusive) != sorted(from_syx):
        fail("the data sets are not the .syx file's (%d and %d)" % (len(exclusive), len(from_syx)))
    channel = len(messages) - len(exclusive)
    print("passed: %d messages (%d data sets, %d channel messages) in %d ticks" %
          (len(messages), len(exclusive), channel, end))


main()
