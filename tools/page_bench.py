#!/usr/bin/python3
"""A Calculate of 10,000 runs of the reference survey in the browser page
(headless Chromium, from file://) against the same Calculate in the desktop
window, from a fresh start each: best of five interleaved repetitions each,
and their ratio, page over window."""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from page_test import start_browser  # noqa: E402

REFERENCE = ['100', '50', '30', '20', '6', '10', '20', '30', '50', '100']
FIELDS = ['AbundEdit1', 'AbundEdit2', 'AbundEdit3', 'AbundEdit4', 'ChangeEdit1', 'ChangeEdit2', 'ChangeEdit3',
          'ChangeEdit4', 'ChangeEdit5', 'ChangeEdit6', 'RepEdit']


def main():
    parser = argparse.ArgumentParser()
    for option in ('page', 'desktop', 'chromium', 'chromedriver'):
        parser.add_argument('--' + option, required=True)
    parser.add_argument('--runs', default='10000')
    parser.add_argument('--repetitions', type=int, default=5)
    args = parser.parse_args()
    work = tempfile.mkdtemp()
    driver = start_browser(args.chromium, args.chromedriver, os.path.join(work, 'profile'))
    page_ms, window_ms = [], []
    try:
        for _ in range(args.repetitions):
            line = subprocess.run([args.desktop, work, 'calc'] + REFERENCE + [args.runs], check=True,
                                  capture_output=True, text=True).stdout.splitlines()[0]
            window_ms.append(float(line.split('\t')[5]))

            driver.get('file://' + os.path.abspath(args.page))
            while driver.execute_script('return document.body.dataset.ready') != 'yes':
                time.sleep(0.02)
            for name, text in zip(FIELDS, REFERENCE + [args.runs]):
                driver.execute_script('document.getElementById(arguments[0]).value = arguments[1]', name, text)
            driver.execute_script("document.getElementById('CalcBtn').click()")
            while driver.execute_script('return document.body.dataset.done') != '1':
                time.sleep(0.02)
            page_ms.append(float(driver.execute_script('return document.body.dataset.lastMilliseconds')))
    finally:
        driver.quit()
    print('window: %s ms' % ' '.join('%.1f' % t for t in window_ms))
    print('page:   %s ms' % ' '.join('%.1f' % t for t in page_ms))
    print('page/window ratio: %.2f' % (min(page_ms) / min(window_ms)))


if __name__ == '__main__':
    main()
