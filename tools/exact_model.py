#!/usr/bin/env python3
"""An independent model of one run, in exact rational arithmetic.

Every extended-precision step is rounded to a 64-bit significand and every
stored value to a 53-bit one, both to nearest with ties to even, so the
expected draws and trajectories in the tests come from arithmetic that shares
no code and no floating-point unit with the program.

usage: exact_model.py A1 A2 A3 A4 C1 C2 C3 C4 C5 C6 RUNS
  (change counts as entered; the died-out class gets its one extra mesh here)
"""
import sys
from fractions import Fraction

BOUNDS = [0.001, 0.01, 0.1, 0.5, 1.0, 1.0]
CLASS_PLANTS = [3, 31, 316, 3162]


def round_bits(x, bits):
    x = Fraction(x)
    if x == 0:
        return x
    sign = -1 if x < 0 else 1
    x = abs(x)
    e = x.numerator.bit_length() - x.denominator.bit_length()
    if Fraction(2) ** e > x:
        e -= 1
    scale = Fraction(2) ** (bits - 1 - e)
    m = x * scale
    f = m.numerator // m.denominator
    rest = m - f
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and f % 2 == 1):
        f += 1
    return sign * f / scale


def ext(x):
    return round_bits(x, 64)


def dbl(x):
    return round_bits(x, 53)


class Model:
    def __init__(self, counts):
        self.seed = 0
        self.bounds = [Fraction(b) for b in BOUNDS]
        total = sum(counts)
        cum = []
        for i, k in enumerate(counts):
            share = ext(Fraction(k, total))
            cum.append(dbl(share if i == 0 else share + cum[-1]))
        self.cum = cum

    def uniform(self):
        self.seed = (self.seed * 134775813 + 1) % 2**32
        return Fraction(self.seed, 2**32)

    def change(self, p):
        if p <= 0:
            return 0
        u = self.uniform()
        j = next((i for i, c in enumerate(self.cum) if u < c), len(self.cum) - 1)
        b = self.bounds
        if j == 0:
            ratio = Fraction(1)
            new = dbl(ext(p * b[0]))
        else:
            v = self.uniform()
            diff = ext(b[j] - b[j - 1])
            ratio = dbl(ext(b[j - 1] + ext(v * diff)))
            new = dbl(ext(p * ratio))
        if ext(new * ratio) >= 1:
            s = ext(new + Fraction(1, 2))
            return int(s)
        return 0


def main(argv):
    a = [int(x) for x in argv[0:4]]
    c = [int(x) for x in argv[4:10]]
    runs = int(argv[10])
    c[0] += 1
    model = Model(c)
    for _ in range(runs):
        meshes = [CLASS_PLANTS[k] for k in range(4) for _ in range(max(a[k], 0))]
        trajectory = [sum(meshes)]
        for _ in range(10):
            meshes = [model.change(p) for p in meshes]
            trajectory.append(sum(meshes))
        print(", ".join(str(t) for t in trajectory))
    print("seed", model.seed)


if __name__ == "__main__":
    main(sys.argv[1:])
