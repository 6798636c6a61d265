#!/usr/bin/python3
"""The browser page, opened from file:// in headless Chromium and driven as a
user would, against the desktop window (vanterra_desktop_figures) and
vanterra-batch of the same build: the same rate texts, run count, initial
total, rewritten fields, error box and chart line pixels after the same
actions from a fresh start; a cancelled Calculate that keeps its runs; End;
the keyboard; and the red-list view's CSV and messages byte for byte, also
on the files of tests/red-lists."""

import argparse
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ARGS = None
FIELDS = ['AbundEdit1', 'AbundEdit2', 'AbundEdit3', 'AbundEdit4', 'ChangeEdit1', 'ChangeEdit2', 'ChangeEdit3',
          'ChangeEdit4', 'ChangeEdit5', 'ChangeEdit6', 'RepEdit']
REFERENCE = ['100', '50', '30', '20', '6', '10', '20', '30', '50', '100']
WIDTH, HEIGHT = 720, 360


def start_browser(chromium, chromedriver, profile):
    """Headless Chromium with a profile of its own and the network off: no name is found and every
    connection goes to a proxy that is not there."""
    options = webdriver.ChromeOptions()
    for a in ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
              '--disable-component-update', '--no-first-run', '--window-size=1100,1000', '--user-data-dir=' + profile,
              '--host-resolver-rules=MAP * ~NOTFOUND', '--proxy-server=127.0.0.1:9', '--proxy-bypass-list=<-loopback>']:
        options.add_argument(a)
    options.binary_location = chromium
    return webdriver.Chrome(service=Service(chromedriver), options=options)


def desktop(*actions):
    """The desktop window's figures after `actions` from a fresh start, one dict an action."""
    out = tempfile.mkdtemp(dir=ARGS.work)
    argv = [ARGS.desktop, out]
    for a in actions:
        argv += ['calc'] + list(a) if isinstance(a, (list, tuple)) else [a]
    lines = subprocess.run(argv, check=True, capture_output=True, text=True).stdout.splitlines()
    figures = []
    for n, line in enumerate(lines):
        rates, runs, plants, fields, error, ms = line.split('\t')
        with open(os.path.join(out, 'step-%d.rgba' % n), 'rb') as f:
            chart = f.read()
        figures.append({'rates': rates.split(' '), 'runCount': runs, 'iniPlants': plants,
                        'fields': fields.split('|'), 'error': error, 'ms': float(ms), 'chart': chart})
    shutil.rmtree(out)
    return figures


class BrowserTest(unittest.TestCase):
    """Tests of the page in one headless Chromium a class, downloads kept in a folder of its own."""

    @classmethod
    def setUpClass(cls):
        cls.profile = tempfile.mkdtemp(dir=ARGS.work)
        cls.downloads = tempfile.mkdtemp(dir=ARGS.work)
        cls.driver = start_browser(ARGS.chromium, ARGS.chromedriver, cls.profile)
        cls.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': cls.downloads})
        cls.url = 'file://' + os.path.abspath(ARGS.page)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)
        shutil.rmtree(cls.downloads, ignore_errors=True)

    # ---- driving the page ----
    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait(self, condition, seconds=60, what='the page'):
        end = time.time() + seconds
        while time.time() < end:
            value = condition()
            if value:
                return value
            time.sleep(0.02)
        self.fail('timed out waiting for ' + what)

    def open_page(self, query=''):
        self.driver.get(self.url + query)
        self.wait(lambda: self.js('return document.body.dataset.ready') == 'yes', 30, 'the engine')

    def by_id(self, name):
        return self.driver.find_element(By.ID, name)

    def error_shown(self):
        return self.js("var b = document.getElementById('error-box');"
                       "return b.open ? document.getElementById('error-text').textContent : '';")


class Page(BrowserTest):
    def load(self, query=''):
        self.open_page(query)

    def done_count(self):
        return int(self.js('return Number(document.body.dataset.done || 0)'))

    def press(self, button):
        before = self.done_count()
        self.by_id(button).click()
        self.wait(lambda: self.done_count() > before, 120, button)

    def calculate(self, fields):
        for name, text in zip(FIELDS, fields):
            self.js('arguments[0].value = arguments[1]', self.by_id(name), text)
        self.press('CalcBtn')

    def shown(self):
        return {'rates': [self.by_id('ExtinctLbl%03d' % (10 * i)).text for i in range(11)],
                'runCount': self.by_id('CumRunLbl').text, 'iniPlants': self.by_id('IniPlantsLbl').text,
                'fields': [self.by_id(f).get_attribute('value') for f in FIELDS]}

    def chart(self):
        data = self.js("var c = document.getElementById('chart');"
                       "var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
                       "var s = ''; for (var i = 0; i < d.length; i += 8192)"
                       "  s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));"
                       "return btoa(s);")
        return base64.b64decode(data)

    def assert_same_lines(self, page, desk):
        """Every pixel but those of the axis texts, which the browser draws with its own fonts."""
        self.assertEqual(len(page), len(desk))
        # The desktop's fonts may run a few pixels wider than the browser's.
        boxes = [(t['x'] - 2, t['y'] - 2, t['x'] + t['width'] + 6, t['y'] + t['height'] + 4)
                 for t in self.js('return window.vanterraChartTexts')]
        differ = []
        for y in range(HEIGHT):
            row = y * WIDTH * 4
            if page[row:row + WIDTH * 4] == desk[row:row + WIDTH * 4]:
                continue
            for x in range(WIDTH):
                i = row + 4 * x
                if page[i:i + 3] != desk[i:i + 3] and not any(l <= x < r and t <= y < b for l, t, r, b in boxes):
                    differ.append((x, y, tuple(page[i:i + 3]), tuple(desk[i:i + 3])))
        self.assertEqual(differ[:10], [], '%d line pixels differ' % len(differ))

    def assert_like_desktop(self, desk, with_chart=True):
        page = self.shown()
        for key in ('rates', 'runCount', 'iniPlants', 'fields'):
            self.assertEqual(page[key], desk[key], key)
        self.assertEqual(self.error_shown(), desk['error'])
        if with_chart:
            self.assert_same_lines(self.chart(), desk['chart'])

    # ---- the window ----
    def test_starts_as_the_window_starts(self):
        self.load()
        self.assertEqual(self.driver.title, '絶滅リスク評価')
        self.assertEqual(self.by_id('CumRunLbl').text, '0')
        self.assertEqual([self.by_id('ExtinctLbl%03d' % (10 * i)).text for i in range(11)], ['0.0'] * 11)
        self.assertEqual(self.by_id('YrLbl100').text, '100年')
        self.assertEqual(self.js('return document.body.dataset.engine'), 'worker')
        empty = desktop('reset')[0]
        self.assert_same_lines(self.chart(), empty['chart'])

    def test_calculates_resets_and_reads_fields_as_the_window(self):
        actions = [REFERENCE + ['1000'],
                   ['10', '2', '0', '0', '3', '2', '2', '1', '1', '1', '300'],  # adds to the tallies
                   'reset',
                   ['', '', '', '1', '', '', '', '', '', '', '10'],
                   [' 0x1A', '$ff', '+3', 'abc', '-1', '5 ', 'X10', '0XFFFFFFFF', '2147483648', '１', ' 25'],
                   ['3', '-2', '', '1', '1', '1', '1', '1', '1', '1', '-5'],
                   ['0', '0', '4', '0', '2147483647', '1', '0', '0', '0', '0', '7']]
        figures = desktop(*actions)
        self.load()
        for action, desk in zip(actions, figures):
            with self.subTest(action=action):
                if action == 'reset':
                    self.press('ResetBtn')
                else:
                    self.calculate(action)
                self.assert_like_desktop(desk, with_chart=action in (actions[1], actions[2], actions[3], actions[6]))

    def test_runs_in_the_page_where_no_worker_can_start(self):
        action = REFERENCE + ['300']
        desk = desktop(action)[0]
        self.load('?engine=page')
        self.assertEqual(self.js('return document.body.dataset.engine'), 'page')
        self.calculate(action)
        self.assert_like_desktop(desk)

    def test_the_engines_warm_up_changes_no_figure(self):
        # The engine's runs of its own after the load, on a form of its own:
        # none, cut short by a Calculate (a warm-up longer than the test), or
        # done before it; then a Calculate in the page's own engine as well.
        action = REFERENCE + ['1000']
        desk = desktop(action, action)
        long_warm_up = 1000000000
        for query in ('?warmUp=0', '?warmUp=%d' % long_warm_up, '', '?engine=page'):
            with self.subTest(query=query):
                self.load(query)
                if query == '':
                    self.wait(lambda: self.js('return document.body.dataset.warmedUp'), 30, 'the warm-up')
                self.calculate(action)
                self.assert_like_desktop(desk[0])
                self.calculate(action)
                self.assert_like_desktop(desk[1])
                if query != '?warmUp=0':
                    made = int(self.wait(lambda: self.js('return document.body.dataset.warmedUp'), 30,
                                         'the warm-up to end'))
                    self.assertGreater(made, 0)
                    self.assertLess(made, long_warm_up)

    def test_all_zero_abundance_shows_the_error_box(self):
        action = ['', '', '', '', '1', '', '', '', '', '', '10']
        desk = desktop(action)[0]
        self.assertNotEqual(desk['error'], '')
        self.load()
        self.calculate(action)
        self.assertEqual(self.error_shown(), desk['error'])
        self.assertEqual(self.js('return document.activeElement.id'), 'error-ok')
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait(lambda: self.error_shown() == '', 5, 'the error box to close')
        desk['error'] = ''
        self.assert_like_desktop(desk)

    def test_a_cancelled_calculate_keeps_the_runs_it_made(self):
        self.load()
        for name, text in zip(FIELDS, REFERENCE + ['1000000']):
            self.js('arguments[0].value = arguments[1]', self.by_id(name), text)
        before = self.done_count()
        self.by_id('CalcBtn').click()
        self.wait(lambda: int(self.by_id('CumRunLbl').text or 0) >= 500, 60, 'runs to be made')
        # The page keeps reacting while the runs go on.
        self.assertEqual(self.js('return document.body.dataset.calculating'), 'yes')
        self.assertTrue(self.by_id('CalcBtn').get_attribute('disabled'))
        self.by_id('CancelBtn').click()
        self.wait(lambda: self.done_count() > before, 30, 'the cancel')
        made = int(self.by_id('CumRunLbl').text)
        self.assertGreater(made, 0)
        self.assertLess(made, 1000000)
        # Those runs are the first `made` of the same sequence: a Calculate of
        # that many on the desktop shows the same rates and chart.
        desk = desktop(REFERENCE + [str(made)])[0]
        desk['fields'][10] = '1000000'
        self.assert_like_desktop(desk)

    def test_end_asks_and_returns_the_page_to_its_start_state(self):
        action = ['10', '2', '0', '0', '3', '2', '2', '1', '1', '1', '100']
        desk = desktop(action)[0]
        self.load()
        self.calculate(action)
        self.by_id('EndBtn').click()
        self.assertEqual(self.by_id('question-text').text, '終了しますか？')
        self.assertEqual(self.js('return document.activeElement.id'), 'question-yes')
        self.by_id('question-no').click()
        self.assert_like_desktop(desk)
        before = self.done_count()
        self.by_id('EndBtn').click()
        self.by_id('question-yes').click()
        self.wait(lambda: self.done_count() > before, 30, 'the restart')
        self.assertEqual(self.shown()['fields'], [''] * 11)
        self.assertEqual(self.by_id('CumRunLbl').text, '0')
        self.calculate(action)  # the random source is back at its start
        self.assert_like_desktop(desk)

    def test_keyboard_alone(self):
        self.load()
        self.by_id('AbundEdit1').click()
        order = []
        for _ in range(len(FIELDS) + 3):
            order.append(self.js('return document.activeElement.id'))
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
        self.assertEqual(order, FIELDS + ['CalcBtn', 'ResetBtn', 'EndBtn'])
        for name, text in zip(FIELDS, REFERENCE + ['20']):
            self.js('arguments[0].value = arguments[1]', self.by_id(name), text)
        for key, runs in ((Keys.ENTER, '20'), (Keys.SPACE, '40')):
            before = self.done_count()
            self.js("document.getElementById('CalcBtn').focus()")
            self.driver.switch_to.active_element.send_keys(key)
            self.wait(lambda: self.done_count() > before, 30, 'a Calculate from the keyboard')
            self.assertEqual(self.by_id('CumRunLbl').text, runs)

    def test_every_control_and_result_has_a_name(self):
        self.load()
        unnamed = self.js("""
          var out = [];
          document.querySelectorAll('input, button, .result, canvas').forEach(function (e) {
            var name = e.getAttribute('aria-label') || (e.labels && e.labels.length ? e.labels[0].textContent : '')
                       || e.textContent.trim();
            if (!name) out.push(e.id || e.outerHTML.slice(0, 60));
          });
          return out;""")
        self.assertEqual(unnamed, [])
        self.assertEqual(self.by_id('chart').get_attribute('role'), 'img')

    # ---- 一括評価 ----
    def assess(self, name, text):
        path = os.path.join(ARGS.work, name)
        with open(path, 'wb') as f:
            f.write(text.encode('utf-8'))
        batch = subprocess.run([ARGS.batch, '--quiet', name], cwd=ARGS.work, capture_output=True)
        self.load()
        self.by_id('tab-batch').click()
        self.by_id('lang-en').click()  # where the page shows the program's own words
        return batch, self.assess_in_page(path)

    def assess_in_page(self, path):
        """The red-list view's table, messages and failure for the file at `path`."""
        before = int(self.js('return Number(document.body.dataset.redLists || 0)'))
        self.by_id('batch-file').send_keys(path)
        self.wait(lambda: int(self.js('return Number(document.body.dataset.redLists || 0)')) > before, 120,
                  'the red list')
        return self.js('var r = window.vanterraRedList;'
                       'return {table: btoa(String.fromCharCode.apply(null, r.table)), errors: r.errors,'
                       '        failure: r.failure};')

    def test_red_list_view_says_what_vanterra_batch_says_of_every_file(self):
        """The files of tests/red-lists: rows with bytes that are no text, bad headers, workbooks, CP932."""
        self.load()
        self.by_id('tab-batch').click()
        self.by_id('lang-en').click()
        names = sorted(os.listdir(ARGS.red_lists))
        self.assertGreaterEqual(len(names), 10)
        for name in names:
            with self.subTest(file=name):
                batch = subprocess.run([ARGS.batch, '--quiet', name], cwd=ARGS.red_lists, capture_output=True)
                page = self.assess_in_page(os.path.join(ARGS.red_lists, name))
                said = ''.join(e + '\n' for e in page['errors'])
                table = base64.b64decode(page['table'])
                if page['failure']:
                    said += 'vanterra-batch: ' + page['failure'] + '\n(see vanterra-batch --help)\n'
                    self.assertEqual(self.error_shown(), page['failure'])
                    self.by_id('error-ok').click()
                    self.assertEqual(batch.returncode, 2)
                    self.assertEqual(table, b'')
                else:
                    self.assertEqual(table, batch.stdout)
                self.assertEqual(said, batch.stderr.decode('utf-8'))

    def test_red_list_view_gives_what_vanterra_batch_gives(self):
        text = ('taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years\n'
                'Reference survey,100,50,30,20,6,10,20,30,50,100,2000,\n'
                '"Lilium sp. ""A""",0,0,0,1,0,0,0,0,0,1,3000,5\n'
                'カタクリ,10,2,0,0,3,2,2,1,1,1,1000,\n'
                'Bad count,1,x,0,0,1,1,1,1,1,1,100,\n'
                ',1,0,0,0,1,1,1,1,1,1,100,\n'
                'No change,1,0,0,0,0,0,0,0,0,0,100,\n'
                '\n'
                '"Quoted, name",3,0,0,0,1,0,0,0,0,2,500,33.3\n'
                'Long generation,0,1,1,0,1,1,0,0,0,1,500,40\n')
        batch, page = self.assess('redlist.csv', text)
        self.assertEqual(batch.returncode, 1)
        self.assertEqual(page['failure'], '')
        self.assertEqual(base64.b64decode(page['table']), batch.stdout)
        self.assertEqual(page['errors'], batch.stderr.decode('utf-8').splitlines())
        shown = self.driver.find_elements(By.CSS_SELECTOR, '#batch-table tr')
        self.assertEqual(len(shown), batch.stdout.count(b'\n'))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#batch-errors li')), len(page['errors']))

    def test_red_list_without_a_required_column_is_refused_as_vanterra_batch_refuses_it(self):
        batch, page = self.assess('nocolumn.csv', 'taxon,a1,a2,a3,c1,c2,c3,c4,c5,c6\nX,1,1,1,1,1,1,1,1,1\n')
        self.assertEqual(batch.returncode, 2)
        self.assertEqual('vanterra-batch: ' + page['failure'], batch.stderr.decode('utf-8').splitlines()[0])
        self.assertEqual(self.error_shown(), page['failure'])


def run_tests(options, paths):
    """Reads the test program's options (--name VALUE for each of `options`; those in `paths` made absolute) into
    its ARGS and runs its tests; fails where none ran."""
    parser = argparse.ArgumentParser()
    for option in options:
        parser.add_argument('--' + option, required=True)
    args, rest = parser.parse_known_args()
    for option in paths:
        setattr(args, option, os.path.abspath(getattr(args, option)))
    os.makedirs(args.work, exist_ok=True)
    global ARGS
    program = sys.modules['__main__']
    program.ARGS = ARGS = args
    result = unittest.main(module=program, argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    if result.testsRun == 0:
        sys.exit('FAIL: no test ran')
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == '__main__':
    run_tests(('page', 'desktop', 'batch', 'red-lists', 'chromium', 'chromedriver', 'work'),
              ('page', 'desktop', 'batch', 'red_lists', 'work'))
