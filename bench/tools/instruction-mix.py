#!/usr/bin/env python3
"""Instruction mix of one function from a callgrind profile.

usage: instruction-mix.py CALLGRIND_OUT BINARY FUNCTION_SUBSTRING [DIVISOR]

The profile must be taken with --dump-instr=yes. Counts the instructions the
function itself executed (not its callees), joins them with the binary's
disassembly and prints them by kind, divided by DIVISOR (for instance the
number of oversampled sub-steps the run made: blocks x frames x 4):

- float: arithmetic, compares, conversions, shuffles, blends and logic on
  vector registers (what the processor issues on its floating-point ports),
  split below into the float operations proper (arithmetic, compares,
  conversions, roundings) and the shuffles and logic;
- load/store: moves between memory and vector registers (a memory operand of
  an arithmetic instruction counts as float);
- vector move: register to register, and integer/vector transfers;
- other: integer work, addresses, branches.
"""
import re
import subprocess
import sys


def function_costs(path, needle):
    """Self cost per instruction address of the functions whose name holds needle."""
    costs = {}
    names = {}
    current = None
    addr = 0
    skip_next = False
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^fn=\((\d+)\)(?: (.*))?$", line)
            if m:
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                current = names.get(m.group(1), "")
                continue
            m = re.match(r"^cfn=\((\d+)\) (.*)$", line)
            if m:
                names[m.group(1)] = m.group(2)
                continue
            if line.startswith(("cfn=", "cfi=", "cob=", "fl=", "fi=", "fe=", "ob=")):
                continue
            if line.startswith("calls="):
                skip_next = True
                continue
            m = re.match(r"^(0x[0-9a-fA-F]+|[+-]\d+|\*)\s+(\S+)\s+(\d+)", line)
            if not m:
                continue
            a = m.group(1)
            if a.startswith("0x"):
                addr = int(a, 16)
            elif a != "*":
                addr += int(a)
            if skip_next:
                skip_next = False
                continue
            if current and needle in current:
                costs[addr] = costs.get(addr, 0) + int(m.group(3))
    return costs


def disassembly(binary, addresses):
    lo, hi = min(addresses), max(addresses) + 16
    out = subprocess.run(["objdump", "-d", "--no-show-raw-insn", f"--start-address={lo}",
                          f"--stop-address={hi}", binary], capture_output=True, text=True).stdout
    text = {}
    for line in out.splitlines():
        m = re.match(r"^\s*([0-9a-f]+):\s+(.*)$", line)
        if m:
            text[int(m.group(1), 16)] = m.group(2).strip()
    return text


FLOAT = re.compile(r"^v?(add|sub|mul|div|min|max|sqrt|rcp|rsqrt|cmp|cvt|shuf|unpck|perm|blend|and|andn|or|xor|"
                   r"round|hadd|hsub|dp|insert|extract|pshuf|punpck|pand|pandn|por|pxor|padd|psub|pcmp|psll|psrl|"
                   r"psra|movhlps|movlhps|movss|movsd|broadcast|ucomi|comi)")


def kind(insn):
    mnemonic, _, operands = insn.partition(" ")
    operands = operands.strip()
    memory = "(" in operands
    if not re.search(r"%[xy]mm", operands):
        return "other"
    if re.match(r"^v?(movaps|movups|movss|movsd|movd|movq|movlps|movhps|movdqa|movdqu|movapd|movupd)\b", mnemonic):
        if memory:
            return "load/store"
        if re.match(r"^v?(movss|movsd)$", mnemonic) and operands.count("%xmm") == 3:
            return "float"  # the three-operand blend form
        return "vector move"
    if re.match(r"^v?(movmsk|pextr|pinsr|extractps)", mnemonic):
        return "vector move"
    if FLOAT.match(mnemonic):
        return "float"
    return "other"


SHUFFLE = re.compile(r"^v?(shuf|unpck|perm|blend|and|andn|or|xor|insert|extract|pshuf|punpck|pand|pandn|por|"
                     r"pxor|movhlps|movlhps|movss|movsd|broadcast|psll|psrl|psra)")


def main():
    path, binary, needle = sys.argv[1:4]
    divisor = float(sys.argv[4]) if len(sys.argv) > 4 else 1.0
    costs = function_costs(path, needle)
    if not costs:
        sys.exit(f"no instructions of a function named like {needle!r} in {path}")
    text = disassembly(binary, costs.keys())
    totals = {}
    for addr, count in costs.items():
        insn = text.get(addr, "?")
        k = kind(insn)
        totals[k] = totals.get(k, 0) + count
        if k == "float":
            part = "  shuffle/logic" if SHUFFLE.match(insn.partition(" ")[0]) else "  operations"
            totals[part] = totals.get(part, 0) + count
    everything = sum(v for k, v in totals.items() if not k.startswith(" "))
    print(f"{'instructions':>12}: {everything / divisor:9.1f}")
    for k in ("float", "  operations", "  shuffle/logic", "load/store", "vector move", "other"):
        print(f"{k:>12}: {totals.get(k, 0) / divisor:9.1f}")


if __name__ == "__main__":
    main()
