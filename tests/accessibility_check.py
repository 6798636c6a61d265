#!/usr/bin/env python3
"""Reads the running window's accessibility tree over AT-SPI, as a screen
reader does, and checks that every field, button and result and the chart
are there under their names."""
import sys
import time

import pyatspi

EXPECTED = (
    [("text", f"現存株数 {c}") for c in ("～10", "～100", "～1000", "1000～")]
    + [("text", f"最近の変化 {c}") for c in ("絶滅", "～1/100", "～1/10", "～1/2", "～1", "維持")]
    + [("text", "計算回数")]
    + [("push button", n) for n in ("計算", "リセット", "終了")]
    + [("label", "延べ計算回数"), ("label", "初期個体数")]
    + [("label", f"{10 * i}年の絶滅率") for i in range(11)]
)
CHART = "計算結果のグラフ"


def application(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit(f"FAIL: no application {name!r} on the accessibility bus")


def walk(node, seen):
    for child in node:
        if child is None:
            continue
        seen.append((child.getRoleName(), child.name, child.description))
        walk(child, seen)


def main():
    app = application(sys.argv[1] if len(sys.argv) > 1 else "Vanterra")
    deadline = time.time() + 20
    while True:
        seen = []
        walk(app, seen)
        names = {(role, name) for role, name, _ in seen}
        missing = [e for e in EXPECTED if e not in names]
        chart = [d for _, name, d in seen if name == CHART]
        if not missing and chart or time.time() > deadline:
            break
        time.sleep(0.2)
    if missing:
        sys.exit(f"FAIL: not in the accessibility tree: {missing}; seen: {sorted(names)}")
    if not chart or not chart[0]:
        sys.exit("FAIL: the chart has no name or no description")
    print(f"{len(EXPECTED) + 1} named controls found; the chart reads: {chart[0]}")


main()
