#!/usr/bin/env python3
"""Latency-only schedule of a loop body: the length of its loop-carried chains.
usage: latency-chain.py BODY.asm [FRAMES]
BODY.asm is the loop's straight-line body as objdump prints it (AT&T syntax,
--no-show-raw-insn), from the back edge's target to the back edge (branches to
cold paths fall through): for a tube kernel's hot loop, the lines of
`objdump -d --no-show-raw-insn -C` of its object file, in its runBufferAvx,
between the target of the first backward jump that spans a whole frame
(some 1000 instructions for the Zedo 800) and that jump. The body is unrolled FRAMES times (8) and every
instruction starts when its operands are there: registers, and memory with a
store and a later load of the same bytes forwarded (the load waits for the
store's data and FWD cycles more); unlimited ports, no front end. Printed: the
end of each iteration and its growth (the steady growth is the longest
loop-carried chain a pass of the body), then that chain through the last two
passes. Latencies (environment overrides): add, sub, mul, conversions 3; div
DIV (11); max, min 2; shuffles and logic 1; register moves 0; cvttss2si CVT
(6); a load into a vector register LOADFP (7), into an integer one 4;
transfers between the two 3; forwarding FWD (7)."""
import collections
import os
import re
import sys

FWD = int(os.environ.get("FWD", 7))
CVT = int(os.environ.get("CVT", 6))
LOADFP = int(os.environ.get("LOADFP", 7))
LOADINT = 4
DIV = int(os.environ.get("DIV", 11))
INTEGER = ("mov", "movl", "movq", "add", "sub", "cmp", "movslq", "lea", "shr", "shl", "and", "or", "xor")


def parse(path):
    insts = []
    for line in open(path):
        m = re.match(r"\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line.rstrip())
        if not m:
            continue
        addr, mnemonic, ops = m.groups()
        ops = re.sub(r"\s*<.*>", "", re.sub(r"\s+#.*", "", ops))
        parts, depth, cur = [], 0, ""
        for ch in ops:
            depth += (ch == "(") - (ch == ")")
            if ch == "," and depth == 0:
                parts.append(cur.strip())
                cur = ""
            else:
                cur += ch
        if cur.strip():
            parts.append(cur.strip())
        insts.append((addr, mnemonic, parts, line.strip()))
    return insts


GPR = {}
for n in "abcd":
    for f in ("r%sx", "e%sx", "%sx", "%sl"):
        GPR[f % n] = "r%sx" % n
for n in ("si", "di", "bp", "sp"):
    for f in ("r" + n, "e" + n, n, n + "l"):
        GPR[f] = "r" + n
for i in range(8, 16):
    for suffix in ("", "d", "w", "b"):
        GPR["r%d%s" % (i, suffix)] = "r%d" % i


def register(r):
    r = r.lstrip("%")
    if r.startswith(("xmm", "ymm", "zmm")):
        return "x" + r[3:]
    return GPR.get(r, r)


def memory(o):
    m = re.match(r"^(-?0x[0-9a-f]+|-?\d+)?\(([^)]*)\)$", o)
    if not m:
        return None
    offset = int(m.group(1), 0) if m.group(1) else 0
    regs = [register(x) for x in m.group(2).split(",") if x.strip().startswith("%")]
    return offset, regs, m.group(2)


def width(mnemonic):
    if mnemonic.endswith("ss") or mnemonic in ("vmovd", "vbroadcastss"):
        return 4
    if mnemonic.endswith("sd") or mnemonic in ("vmovq", "vmovlps", "vmovhps"):
        return 8
    return 8 if mnemonic in INTEGER else 16


def latency(mnemonic):
    if re.match(r"^v(add|sub|mul)[sp]s$|^vcvt(dq2ps|tps2dq|si2ss)|^vround", mnemonic):
        return 3
    if mnemonic in ("vdivps", "vdivss"):
        return DIV
    if re.match(r"^v(max|min)[sp]s$", mnemonic):
        return 2
    if mnemonic in ("vcvttss2si", "vcvtss2si"):
        return CVT
    if mnemonic in ("vmovaps", "vmovups", "vmovdqa", "vmovdqu", "vmovdqa64", "mov", "movl", "movq"):
        return 0
    if mnemonic in ("vmovd", "vmovq"):
        return 3
    return 1


# A destination that the instruction reads as well (two-operand integer forms).
def reads_destination(mnemonic):
    return not mnemonic.startswith("v") and mnemonic not in ("mov", "movl", "movq", "lea", "movslq")


def schedule(insts, frames):
    ready = collections.defaultdict(float)
    origin = {}
    stored = {}
    times, preds, info = [], [], []
    for frame in range(frames):
        for addr, mnemonic, ops, text in insts:
            if not ops or mnemonic.startswith(("j", "nop")) or mnemonic in ("cmp", "cmpb", "test", "vcomiss",
                                                                             "vucomiss"):
                continue
            dst, srcs = ops[-1], ops[:-1]
            if mnemonic in ("vxorps", "vpxor") and len(set(ops)) == 1:
                srcs = []
            store = memory(dst) is not None
            operands = []
            for o in srcs:
                if o.startswith("$"):
                    continue
                m = memory(o)
                if m is None:
                    operands.append((ready[register(o)], origin.get(register(o))))
                    continue
                offset, regs, raw = m
                load = LOADINT if mnemonic in INTEGER else LOADFP
                operands += [(ready[r] + load, origin.get(r)) for r in regs]
                if mnemonic != "lea":
                    for b in range(width(mnemonic)):
                        if (raw, offset + b) in stored:
                            t, p = stored[(raw, offset + b)]
                            operands.append((t + FWD, p))
            if not store and reads_destination(mnemonic):
                operands.append((ready[register(dst)], origin.get(register(dst))))
            start, pred = max(operands, key=lambda c: c[0]) if operands else (0.0, None)
            me = len(times)
            info.append((frame, text))
            preds.append(pred)
            if store:
                times.append(start)
                offset, regs, raw = memory(dst)
                for b in range(width(mnemonic)):
                    stored[(raw, offset + b)] = (start, me)
            else:
                end = start + (1 if mnemonic == "lea" else latency(mnemonic))
                times.append(end)
                ready[register(dst)] = end
                origin[register(dst)] = me
    return times, preds, info


def main():
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    times, preds, info = schedule(parse(sys.argv[1]), frames)
    ends = collections.defaultdict(float)
    for t, (frame, _) in zip(times, info):
        ends[frame] = max(ends[frame], t)
    for frame in range(frames):
        growth = ends[frame] - ends[frame - 1] if frame else 0.0
        print("pass %d ends at %.0f, growth %.0f" % (frame, ends[frame], growth))
    last = max((i for i in range(len(times)) if info[i][0] == frames - 1), key=lambda i: times[i])
    path = []
    while last is not None:
        path.append(last)
        last = preds[last]
    print("the longest chain through the last two passes:")
    for i in reversed(path):
        if info[i][0] >= frames - 2:
            print("%2d %7.0f  %s" % (info[i][0], times[i], info[i][1]))


if __name__ == "__main__":
    main()
