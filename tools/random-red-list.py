#!/usr/bin/env python3
"""Writes a red list of random but plausible taxa for timing vanterra-batch.

Most taxa are known from a few dozen meshes, a few from hundreds; the meshes
lean to the lower abundance classes; the change counts are a survey of about
as many meshes, leaning to decline or to stability by taxon; some taxa give a
generation length, a few have meshes of unknown class. The list depends only
on the seed.

    tools/random-red-list.py 2000 --seed 16 > list.csv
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("count", type=int)
    parser.add_argument("--seed", type=int, default=16)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    print("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years,unknown")
    for i in range(1, args.count + 1):
        print(",".join(str(field) for field in taxon(rng, i)))


if __name__ == "__main__":
    main()
