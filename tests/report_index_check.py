#!/usr/bin/env python3
"""The index of vanterra-batch --report where scripts run: headless Chromium, with the network off,
opens it from file:// and sorts it by a click on a column, the assessed rows by that column (up, then
down on a second click) and the failed rows after them in line order; no script of the page fails."""
import argparse
import csv
import os
import shutil
import subprocess
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def main():
    parser = argparse.ArgumentParser()
    for a in ['--batch', '--list', '--chromium', '--chromedriver', '--work']:
        parser.add_argument(a, required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    report, table = os.path.join(args.work, 'report'), os.path.join(args.work, 'table.csv')
    subprocess.run([args.batch, '--quiet', '--runs', '300', '--draws', '20', '--report', report, '-o', table, args.list],
                   stderr=subprocess.DEVNULL, check=False)
    with open(table, encoding='utf-8') as f:
        rows = list(csv.DictReader(f))
    exact = {r['line']: float(r['exact_100']) for r in rows}

    options = webdriver.ChromeOptions()
    for a in ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--no-first-run',
              '--user-data-dir=' + os.path.join(args.work, 'profile'), '--host-resolver-rules=MAP * ~NOTFOUND',
              '--proxy-server=127.0.0.1:9', '--proxy-bypass-list=<-loopback>']:
        options.add_argument(a)
    options.binary_location = args.chromium
    browser = webdriver.Chrome(service=Service(args.chromedriver), options=options)
    try:
        browser.get('file://' + os.path.join(os.path.abspath(report), 'index.html'))

        def lines():
            return [(r.find_element(By.TAG_NAME, 'td').text, 'failed' in (r.get_attribute('class') or ''))
                    for r in browser.find_elements(By.CSS_SELECTOR, 'tbody tr')]

        before = lines()
        failed = [line for line, is_failed in before if is_failed]
        assert failed, 'the list has failed rows'
        assert [int(line) for line, _ in before] == sorted(int(line) for line, _ in before), before
        header = browser.find_elements(By.CSS_SELECTOR, 'th[data-sort]')[6]  # P(100 y)
        for up in (True, False):
            header.click()
            after = lines()
            assessed = [line for line, is_failed in after if not is_failed]
            assert sorted(assessed) == sorted(exact), after
            assert [exact[line] for line in assessed] == sorted(exact.values(), reverse=not up), (up, after)
            assert [line for line, is_failed in after if is_failed] == failed, after
            assert after[-len(failed):] == [(line, True) for line in failed], after
        errors = [e for e in browser.get_log('browser') if e['level'] == 'SEVERE']
        assert not errors, errors
    finally:
        browser.quit()
    print('report_index_check: %d assessed rows sorted both ways, %d failed rows after them' % (len(rows), len(failed)))


if __name__ == '__main__':
    sys.exit(main())
