"""scrypt (RFC 7914) layer by layer, in plain Python: what an implementer
whose scrypt fails only at large r compares against, one layer at a time.

Only PBKDF2 and SHA-256 come from hashlib; ROMix, BlockMix and Salsa20/8
are written out here from RFC 7914 sections 3 to 5, and the output they
lead to is checked against hashlib.scrypt before anything is kept, so a
mistake here cannot reach the vectors.
"""
import hashlib
import struct

MASK = 0xFFFFFFFF
WORDS = struct.Struct("<16I")

# Salsa20/8 four columns at a time: a 64-byte sub-block is held as four
# ints of four 64-bit lanes, each lane one 32-bit word (the upper half of a
# lane stays zero, so a sum never carries into the next lane):
#   a = x0 x5 x10 x15,  b = x4 x9 x14 x3,  c = x8 x13 x2 x7,  d = x12 x1 x6 x11
# (lane 0 first). A column round is then one quarter-round on whole ints;
# turning the lanes of b, c and d lines the rows up for the row round.
LANES = 0x00000000FFFFFFFF_00000000FFFFFFFF_00000000FFFFFFFF_00000000FFFFFFFF
ALL = (1 << 256) - 1
LAYOUT = ((0, 5, 10, 15), (4, 9, 14, 3), (8, 13, 2, 7), (12, 1, 6, 11))


def salsa20_8(a, b, c, d):
    """Salsa20/8 core (RFC 7914 section 3) of a sub-block in lanes. Each
    double round is a column round, the lanes turned so that the rows line
    up (b takes x1 x6 x11 x12 from d, c x2 x7 x8 x13, d x3 x4 x9 x14 from
    b), a row round, and the lanes turned back; written out in full, as
    calls would cost more than the work."""
    L, W = LANES, ALL
    a0, b0, c0, d0 = a, b, c, d
    for _ in range(8):
        t = (a + d) & L; b ^= ((t << 7) | (t >> 25)) & L
        t = (b + a) & L; c ^= ((t << 9) | (t >> 23)) & L
        t = (c + b) & L; d ^= ((t << 13) | (t >> 19)) & L
        t = (d + c) & L; a ^= ((t << 18) | (t >> 14)) & L
        b, c, d = (((d >> 64) | (d << 192)) & W, ((c >> 128) | (c << 128)) & W,
                   ((b >> 192) | (b << 64)) & W)
    return (a + a0) & L, (b + b0) & L, (c + c0) & L, (d + d0) & L


def from_bytes(data):
    """A 64-byte sub-block in lanes."""
    words = WORDS.unpack(data)
    return tuple(sum(words[w] << (64 * lane) for lane, w in enumerate(row)) for row in LAYOUT)


def to_sub_bytes(block):
    words = [0] * 16
    for row, value in zip(LAYOUT, block):
        for lane, w in enumerate(row):
            words[w] = (value >> (64 * lane)) & MASK
    return WORDS.pack(*words)


def block_mix(block):
    """BlockMix (RFC 7914 section 4) of a block given as its 2r sub-blocks:
    the even outputs first, then the odd ones."""
    xa, xb, xc, xd = block[-1]
    out = []
    for sa, sb, sc, sd in block:
        x = salsa20_8(xa ^ sa, xb ^ sb, xc ^ sc, xd ^ sd)
        xa, xb, xc, xd = x
        out.append(x)
    return out[0::2] + out[1::2]


def xor_blocks(one, two):
    return [(a ^ e, b ^ f, c ^ g, d ^ h) for (a, b, c, d), (e, f, g, h) in zip(one, two)]


def to_sub_blocks(data):
    return [from_bytes(data[i:i + 64]) for i in range(0, len(data), 64)]


def to_bytes(block):
    return b"".join(to_sub_bytes(sub) for sub in block)


def layers(password, salt, n, r, dk_len=32):
    """One scrypt with p = 1, layer by layer: a dict of PBKDF2's B, the
    first BlockMix of B, the SHA-256 of V after ROMix's first loop, of X at
    that point and after the second loop, the first indices j, and the
    output. Raises when the output is not hashlib.scrypt's."""
    b = hashlib.pbkdf2_hmac("sha256", password, salt, 1, 128 * r)
    x = to_sub_blocks(b)
    v = hashlib.sha256()
    table = []
    for _ in range(n):
        table.append(x)
        v.update(to_bytes(x))
        x = block_mix(x)
    first_mix = to_bytes(table[1]) if n > 1 else to_bytes(x)
    x_after_first = hashlib.sha256(to_bytes(x)).hexdigest()
    indices = []
    for _ in range(n):
        j = (x[-1][0] & MASK) % n
        indices.append(j)
        x = block_mix(xor_blocks(x, table[j]))
    mixed = to_bytes(x)
    output = hashlib.pbkdf2_hmac("sha256", password, mixed, 1, dk_len)
    expected = hashlib.scrypt(password, salt=salt, n=n, r=r, p=1, dklen=dk_len,
                              maxmem=2 * 128 * r * n + (1 << 20))
    if output != expected:
        raise AssertionError("the layered scrypt does not give hashlib.scrypt's output")
    return {
        "b": b,
        "first_block_mix": first_mix,
        "v_sha256": v.hexdigest(),
        "x_after_first_loop_sha256": x_after_first,
        "first_indices": indices[:8],
        "x_after_second_loop_sha256": hashlib.sha256(mixed).hexdigest(),
        "output": output,
    }
