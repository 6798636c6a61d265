#!/usr/bin/python3
"""The browser page (headless Chromium, from file://) against the desktop, in
one run, each ratio on a line of its own at the end:

- a Calculate of 10,000 runs of the reference survey in the page and in the
  desktop window, from a fresh start each: best of five interleaved
  repetitions each, page over window;
- 一括評価 of a random red list (tools/random-red-list.py, 2,000 taxa) in the
  page against vanterra-batch -j 2 with its defaults, which must give the
  same table: the page on one worker a core (navigator.hardwareConcurrency)
  and on two, the ratio page on two over vanterra-batch;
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
    print('load average at the start: %.1f %.1f %.1f on %d cores' % (os.getloadavg() + (os.cpu_count(),)))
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
        batch_list_s = batch_red_list(args, work)
        print('red list of %d taxa: vanterra-batch -j 2 %.1f s' % (args.taxa, batch_list_s), flush=True)
        page_list_s = {}
        for workers in (0, 2):
            page_list_s[workers], used = red_list(driver, args, workers)
            print('red list of %d taxa: page on %d workers %.1f s' % (args.taxa, used, page_list_s[workers]),
                  flush=True)
    finally:
        driver.quit()
    print('load average at the end: %.1f %.1f %.1f on %d cores' % (os.getloadavg() + (os.cpu_count(),)))
    step = subprocess.run(['node', args.step_under_node], check=True, capture_output=True, text=True).stdout
    print(step.splitlines()[0])
    print('page/window ratio: %.2f' % (min(page_ms) / min(window_ms)))
    print('page/batch red-list ratio (2 workers each): %.2f' % (page_list_s[2] / batch_list_s))
    print(step.splitlines()[-1])


def red_list(driver, args, workers):
    """Seconds the page's 一括評価 on `workers` workers (0: one a core) takes for
    the list at args' path, and the workers it used."""
    driver.get('file://' + os.path.abspath(args.page))
    while driver.execute_script('return document.body.dataset.ready') != 'yes':
        time.sleep(0.02)
    driver.execute_script("var input = document.createElement('input'); input.type = 'file'; input.id = 'bench-file';"
                          "document.body.appendChild(input); window.benchResult = null;")
    driver.find_element('id', 'bench-file').send_keys(args.list_path)
    driver.execute_script("""window.benchStarted = performance.now();
      VanterraRedList.start(document.getElementById('bench-file').files[0], {workers: arguments[0]}, {
        done: function (r) { window.benchSeconds = (performance.now() - window.benchStarted) / 1000;
                             window.benchResult = r; }});""", workers)
    while not driver.execute_script('return window.benchResult !== null'):
        time.sleep(0.1)
    page_s = driver.execute_script('return window.benchSeconds')
    table = bytes(driver.execute_script('return Array.from(window.benchResult.table)'))
    if table != args.batch_table:
        sys.exit('page-bench: the page\'s table differs from vanterra-batch\'s')
    return page_s, workers or driver.execute_script('return navigator.hardwareConcurrency')


def batch_red_list(args, work):
    """Writes the random list and times vanterra-batch -j 2 on it."""
    args.list_path = os.path.join(work, 'random-red-list.csv')
    with open(args.list_path, 'wb') as f:
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'random-red-list.py'),
                        str(args.taxa)], check=True, stdout=f)
    start = time.monotonic()
    args.batch_table = subprocess.run([args.batch, '-j', '2', '--quiet', args.list_path], check=True,
                                      capture_output=True).stdout
    return time.monotonic() - start


if __name__ == '__main__':
    main()
