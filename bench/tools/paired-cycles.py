#!/usr/bin/env python3
"""Cycles a sub-step of korvane_bench binaries, timed in pairs.

usage: paired-cycles.py [--rounds N] [--cores A,B] [--filter REGEX] [--block N] BASE OTHER...

Each core of --cores (13,14) runs the binaries one after another, BASE first
on the first core and the order rotating each round (so that no binary always
follows the same one); the cores run at the same time. A run is the least of
8 repetitions of the benchmark (--filter, the Zedo 800's kernel by default) at
0.05 s, times the median BM_CycleClock of the same run (the clock's GHz), over
the block's sub-steps (--block, 512: 128 frames of four). Printed per core and
binary: the median, lower quartile and least of its runs, the median of its
paired ratios to BASE (each round's run over BASE's of the same round), and
the same over the runs at the machine's lower speed level alone (within 15 %
of the least run of any binary on that core): the shared machine moves
between two levels about 1.4x to 1.6x apart from run to run, and a ratio of
two runs at different levels says nothing of the binaries.
"""
import argparse
import json
import statistics
import subprocess
import threading


def one_run(binary, core, benchmark, block):
    out = subprocess.run(
        ['taskset', '-c', str(core), binary, '--benchmark_filter=' + benchmark + '|BM_CycleClock$',
         '--benchmark_repetitions=8', '--benchmark_min_time=0.05', '--benchmark_format=json'],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
    runs = [x for x in json.loads(out)['benchmarks'] if x.get('run_type') == 'iteration']
    ghz = [x['GHz'] for x in runs if x['name'] == 'BM_CycleClock']
    times = [x['real_time'] for x in runs if x['name'] != 'BM_CycleClock']
    return min(times) * statistics.median(ghz) / block


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--rounds', type=int, default=12)
    parser.add_argument('--cores', default='13,14')
    parser.add_argument('--filter', default='BM_TubeKernel<VaneJCM>/cabinet:0$')
    parser.add_argument('--block', type=int, default=512)
    parser.add_argument('binaries', nargs='+')
    args = parser.parse_args()
    bins = args.binaries
    cores = [int(c) for c in args.cores.split(',')]
    results = {c: [[] for _ in bins] for c in cores}

    def run_core(index, core):
        n = len(bins)
        for r in range(args.rounds):
            start = (r + index) % n
            for i in [(start + j) % n for j in range(n)]:
                results[core][i].append(one_run(bins[i], core, args.filter, args.block))
            print('core %d round %2d ' % (core, r) + ' '.join('%6.1f' % results[core][i][-1] for i in range(n)),
                  flush=True)

    threads = [threading.Thread(target=run_core, args=(i, c)) for i, c in enumerate(cores)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    for core in cores:
        runs = results[core]
        floor = min(min(v) for v in runs) * 1.15
        print('core %d:' % core)
        for b, v in zip(bins, runs):
            paired = statistics.median([x / y for x, y in zip(v, runs[0])])
            low = [x for x in v if x <= floor]
            low_paired = [x / y for x, y in zip(v, runs[0]) if x <= floor and y <= floor]
            print('  %-36s median %6.1f  q1 %6.1f  least %6.1f  paired %.3f | lower level: %2d runs, median %s,'
                  ' paired %s' % (b, statistics.median(v), sorted(v)[len(v) // 4], min(v), paired, len(low),
                                  '%6.1f' % statistics.median(low) if low else '-',
                                  '%.3f (%d)' % (statistics.median(low_paired), len(low_paired))
                                  if low_paired else '-'))


if __name__ == '__main__':
    main()
