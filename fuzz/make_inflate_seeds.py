#!/usr/bin/env python3
"""Writes the seed corpus of the inflaters' fuzz target (fuzz/corpus/inflate).

    make_inflate_seeds.py OUTPUT_DIR

Each seed is one selector byte (the room; see inflate_fuzzer.cpp) and a zlib
stream: streams of Python's zlib at several levels and strategies, and
hand-built streams that zlib's uncompress refuses for a fault that a
decompressor may easily let pass (symbols that no code may send, too many
codeword lengths, a repeat past the last length, the unused half of a
one-symbol code), each with the Adler-32 of what it would inflate to if the
fault were let pass, so that only the fault decides.
"""
import math
import os
import random
import sys
import zlib


r = random.Random(11)
words = b"the quick brown fox jumps over a lazy dog installer package harbek plugin skin ".split()
text = b" ".join(r.choice(words) for _ in range(600))
noise = bytes(r.randrange(256) for _ in range(300))


def compressed(data, strategy=zlib.Z_DEFAULT_STRATEGY, flush_at=None, zdict=None):
    c = zlib.compressobj(6, zlib.DEFLATED, 15, 8, strategy, **({"zdict": zdict} if zdict else {}))
    if flush_at:
        return (c.compress(data[:flush_at]) + c.flush(zlib.Z_FULL_FLUSH) +
                c.compress(data[flush_at:]) + c.flush())
    return c.compress(data) + c.flush()


# Selector and stream of each seed that zlib accepts (or refuses for a preset dictionary).
plain = {
    "empty": (0, zlib.compress(b"")),
    "hello": (0, zlib.compress(b"hello")),
    "text_level9": (0, zlib.compress(text, 9)),
    "text_level1_short_room": (1, zlib.compress(text, 1)),
    "repeats_far": (2 + 4 * 5, zlib.compress((text[:700] + noise) * 40)),
    "noise_stored": (0, zlib.compress(noise, 0)),
    "noise_level6": (0, zlib.compress(noise)),
    "fixed_huffman": (0, compressed(text[:500], strategy=zlib.Z_FIXED)),
    "huffman_only": (0, compressed(text[:800], strategy=zlib.Z_HUFFMAN_ONLY)),
    "rle": (0, compressed(b"a" * 300 + text[:200], strategy=zlib.Z_RLE)),
    "two_blocks": (0, compressed(text, flush_at=1000)),
    "no_room": (3, zlib.compress(b"x" * 50)),
    "trailing_bytes": (0, zlib.compress(b"behind the end") + b"tail"),
    "preset_dictionary": (0, compressed(b"hello hello", zdict=b"hello")),
}


class Bits:
    def __init__(self): self.out = bytearray(); self.acc = 0; self.n = 0
    def put(self, value, count):  # LSB first
        for i in range(count):
            self.acc |= ((value >> i) & 1) << self.n; self.n += 1
            if self.n == 8: self.out.append(self.acc); self.acc = 0; self.n = 0
    def code(self, code, length):  # Huffman code, MSB first
        for i in range(length - 1, -1, -1): self.put((code >> i) & 1, 1)
    def align(self):
        if self.n: self.out.append(self.acc); self.acc = 0; self.n = 0
    def data(self): self.align(); return bytes(self.out)

def canonical(lens):
    maxl = max(lens) if lens else 0
    bl = [0] * (maxl + 2)
    for l in lens:
        if l: bl[l] += 1
    code = 0; nxt = [0] * (maxl + 2)
    for b in range(1, maxl + 1):
        code = (code + bl[b - 1]) << 1 if b > 1 else 0
        nxt[b] = code
    codes = {}
    for s, l in enumerate(lens):
        if l: codes[s] = (nxt[l], l); nxt[l] += 1
    return codes

FIXED_LIT = [8] * 144 + [9] * 112 + [7] * 24 + [8] * 8
FIXED_DIST = [5] * 32
ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]

def dynamic_header(b, lit, dist, presyms=None, pre_lens=None):
    """presyms: list of (symbol, extra_value, extra_bits) for the lengths; default plain."""
    if presyms is None: presyms = [(l, 0, 0) for l in lit + dist]
    used = sorted(set(s for s, _, _ in presyms))
    if pre_lens is None:
        # a complete code over the used presymbols
        n = len(used); pre_lens = {}
        if n == 1: pre_lens[used[0]] = 1  # incomplete
        else:
            depth = max(1, math.ceil(math.log2(n)))
            short = 2 ** depth - n  # symbols that get depth-1
            for i, s in enumerate(used): pre_lens[s] = depth - 1 if i < short else depth
    pl = [pre_lens.get(i, 0) for i in range(19)]
    hclen = max(i for i in range(19) if pl[ORDER[i]]) + 1
    hclen = max(hclen, 4)
    b.put(len(lit) - 257, 5); b.put(len(dist) - 1, 5); b.put(hclen - 4, 4)
    for i in range(hclen): b.put(pl[ORDER[i]], 3)
    pc = canonical(pl)
    for s, ev, eb in presyms:
        b.code(*pc[s]); b.put(ev, eb)

def zlib_wrap(deflate, output):
    return b"\x78\x9c" + deflate + zlib.adler32(output).to_bytes(4, "big")

seeds = {}

# Fixed block: 'a', then litlen symbol 286 with distance 1.
b = Bits(); b.put(1, 1); b.put(1, 2); lc = canonical(FIXED_LIT); dc = canonical(FIXED_DIST)
b.code(*lc[ord('a')]); b.code(*lc[286]); b.code(*dc[0]); b.code(*lc[256])
seeds["fixed_litlen_286"] = zlib_wrap(b.data(), b"a" * 259)

# A fixed block: 'a' and 96 copies of 258 bytes at distance 1, then 3 bytes at
# distance code 30 (24,577 back).
b = Bits(); b.put(1, 1); b.put(1, 2); b.code(*lc[ord('a')])
for _ in range(96):
    b.code(*lc[285]); b.code(*dc[0])
b.code(*lc[257]); b.code(*dc[30]); b.put(0, 13); b.code(*lc[256])
seeds["fixed_distance_30"] = zlib_wrap(b.data(), b"a" * (1 + 96 * 258 + 3))

# Dynamic block with 288 litlen codes (HLIT 31): 224 of length 8, 64 of length 9.
lit = [8] * 224 + [9] * 64
dist = [1]
b = Bits(); b.put(1, 1); b.put(2, 2); dynamic_header(b, lit, dist)
c = canonical(lit); b.code(*c[ord('Q')]); b.code(*c[256])
seeds["dynamic_288_litlen_codes"] = zlib_wrap(b.data(), b"Q")

# Dynamic block with 32 distance codes (HDIST 31).
lit = [0] * 258; lit[ord('a')] = 2; lit[256] = 2; lit[257] = 1
dist = [5] * 32
b = Bits(); b.put(1, 1); b.put(2, 2); dynamic_header(b, lit, dist)
c = canonical(lit); d = canonical(dist)
b.code(*c[ord('a')]); b.code(*c[257]); b.code(*d[0]); b.code(*c[256])
seeds["dynamic_32_distance_codes"] = zlib_wrap(b.data(), b"aaaa")

# A zero-length repeat that runs 10 lengths past the last one.
lit = [0] * 257; lit[ord('a')] = 1; lit[256] = 1
pres = [(18, 97 - 11, 7), (1, 0, 0), (18, 138 - 11, 7), (18, 158 - 138 - 11, 7), (1, 0, 0),
        (18, 0, 7)]
b = Bits(); b.put(1, 1); b.put(2, 2); dynamic_header(b, lit, [0], presyms=pres)
c = canonical(lit); b.code(*c[ord('a')]); b.code(*c[256])
seeds["dynamic_repeat_past_the_end"] = zlib_wrap(b.data(), b"a")

# A litlen code of end-of-block alone (length 1), sent as the unused codeword '1'.
lit = [0] * 257; lit[256] = 1
pres = [(18, 138 - 11, 7), (18, 118 - 11, 7), (1, 0, 0), (0, 0, 0)]
b = Bits(); b.put(1, 1); b.put(2, 2); dynamic_header(b, lit, [0], presyms=pres)
b.put(1, 1)
seeds["single_litlen_code_unused_codeword"] = zlib_wrap(b.data(), b"")

# An empty distance code, used by a match.
lit = [0] * 258; lit[ord('a')] = 2; lit[256] = 2; lit[257] = 1
b = Bits(); b.put(1, 1); b.put(2, 2); dynamic_header(b, lit, [0])
c = canonical(lit); b.code(*c[ord('a')]); b.code(*c[257]); b.put(0, 1); b.code(*c[256])
seeds["empty_distance_code_used"] = zlib_wrap(b.data(), b"aaaa")

# A distance code of one symbol (length 1), sent as the unused codeword '1'.
b = Bits(); b.put(1, 1); b.put(2, 2); dynamic_header(b, lit, [1])
b.code(*c[ord('a')]); b.code(*c[257]); b.put(1, 1); b.code(*c[256])
seeds["single_distance_code_unused_codeword"] = zlib_wrap(b.data(), b"aaaa")

# The refused streams, each with selector 0.
outdir = sys.argv[1]
for name, data in seeds.items():
    try:
        zlib.decompress(data)
        sys.exit("make_inflate_seeds: zlib accepts %s" % name)
    except zlib.error:
        pass
    plain[name] = (0, data)
for name, (selector, data) in plain.items():
    with open(os.path.join(outdir, name + ".zz"), "wb") as f:
        f.write(bytes([selector]) + data)
