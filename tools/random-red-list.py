#!/usr/bin/env python3
"""Writes a red list of random but plausible taxa for timing vanterra-batch.

Most taxa are known from a few dozen meshes, a few from hundreds; the meshes
lean to the lower abundance classes; the change counts are a survey of about
as many meshes, leaning to decline or to stability by taxon; some taxa give a
generation length, a few have meshes of unknown class. With --protected,
each taxon's meshes lie in protected areas at a share of its own (none for
about a third of the taxa), written in protected_a1 ... protected_a4; the
taxa are the same as without it. The list depends only on the seed.

    tools/random-red-list.py 2000 --seed 16 > list.csv
    tools/random-red-list.py 2000 --seed 16 --protected > protected.csv
"""
import argparse
import random


def taxon(rng, index):
    meshes = max(1, min(600, round(rng.lognormvariate(3.0, 1.0))))
    lean = [rng.gammavariate(shape, 1.0) for shape in (3.0, 2.0, 1.2, 0.6)]
    abundance = [0, 0, 0, 0]
    for _ in range(meshes):
        abundance[rng.choices(range(4), weights=lean)[0]] += 1
    surveyed = max(1, round(meshes * rng.uniform(0.3, 1.2)))
    decline = rng.uniform(0.2, 3.0)
    change_weights = [decline * 0.3, decline * 0.5, decline, 1.5, 2.0, rng.uniform(1.0, 6.0)]
    changes = [0] * 6
    for _ in range(surveyed):
        changes[rng.choices(range(6), weights=change_weights)[0]] += 1
    generation = str(rng.randint(1, 30)) if rng.random() < 0.3 else ""
    unknown = rng.randint(1, max(1, meshes // 5)) if rng.random() < 0.1 else 0
    return [f"Taxon {index:04d}", *abundance, *changes, 10000, generation, unknown]


def protected(rng, abundance):
    share = 0.0 if rng.random() < 0.3 else rng.uniform(0.05, 0.6)
    return [sum(rng.random() < share for _ in range(count)) for count in abundance]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=16)
    parser.add_argument("--protected", action="store_true", help="write the protected meshes of each class too")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    # A stream of its own, so that the taxa are the same either way.
    protection = random.Random(args.seed + 1)
    header = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years,unknown"
    print(header + (",protected_a1,protected_a2,protected_a3,protected_a4" if args.protected else ""))
    for i in range(1, args.count + 1):
        fields = taxon(rng, i)
        if args.protected:
            fields += protected(protection, fields[1:5])
        print(",".join(str(field) for field in fields))


if __name__ == "__main__":
    main()
