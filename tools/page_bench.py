#!/usr/bin/python3
"""The browser page (headless Chromium, from file://) against the desktop, in
one run, each ratio on a line of its own at the end:

- a Calculate of 10,000 runs of the reference survey in the page and in the
  desktop window, from a fresh start each: best of five interleaved
  repetitions each, page over window;
- 一括評価 of a random red list (tools/random-red-list.py, 2,000 taxa) in the
  page against vanterra-batch -j 2 with its defaults, which must give the
  same table: page over vanterra-batch;
- the period step under node in the page's WebAssembly, wide over plain."""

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
    for option in ('page', 'desktop', 'batch', 'step_under_node', 'chromium', 'chromedriver'):
        parser.add_argument('--' + option.replace('_', '-'), required=True)
    parser.add_argument('--runs', default='10000')
    parser.add_argument('--repetitions', type=int, default=5)
    parser.add_argument('--taxa', type=int, default=2000)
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
        print('window: %s ms' % ' '.join('%.1f' % t for t in window_ms))
        print('page:   %s ms' % ' '.join('%.1f' % t for t in page_ms), flush=True)
        page_list_s, batch_list_s = red_list(driver, args, work)
    finally:
        driver.quit()
    print('red list of %d taxa: page %.1f s, vanterra-batch -j 2 %.1f s' % (args.taxa, page_list_s, batch_list_s))
    step = subprocess.run(['node', args.step_under_node], check=True, capture_output=True, text=True).stdout
    print(step.splitlines()[0])
    print('page/window ratio: %.2f' % (min(page_ms) / min(window_ms)))
    print('page/batch red-list ratio: %.2f' % (page_list_s / batch_list_s))
    print(step.splitlines()[-1])


def red_list(driver, args, work):
    """Seconds the page's 一括評価 and vanterra-batch -j 2 take for the same random list."""
    path = os.path.join(work, 'random-red-list.csv')
    with open(path, 'wb') as f:
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'random-red-list.py'),
                        str(args.taxa)], check=True, stdout=f)
    start = time.monotonic()
    batch = subprocess.run([args.batch, '-j', '2', '--quiet', path], check=True, capture_output=True).stdout
    batch_s = time.monotonic() - start
    driver.get('file://' + os.path.abspath(args.page))
    while driver.execute_script('return document.body.dataset.ready') != 'yes':
        time.sleep(0.02)
    driver.execute_script("document.getElementById('tab-batch').click()")
    driver.find_element('id', 'batch-file').send_keys(path)
    while driver.execute_script('return document.body.dataset.redLists') != '1':
        time.sleep(0.1)
    page_s = float(driver.execute_script('return document.body.dataset.lastRedListMilliseconds')) / 1000
    table = bytes(driver.execute_script('return Array.from(window.vanterraRedList.table)'))
    if table != batch:
        sys.exit('page-bench: the page\'s table differs from vanterra-batch\'s')
    return page_s, batch_s


if __name__ == '__main__':
    main()
