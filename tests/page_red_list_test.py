#!/usr/bin/python3
"""The page's red list on every core, opened from file:// in headless Chromium
and driven through its script's interface (VanterraRedList): the table, the
--excel table and the messages of vanterra-batch, the same for one worker and
for several; キャンセル that stops every worker within a taxon of two billion
runs; and a 50 MB file of bad rows read in slices, with the renderer's memory
and the longest pause of the page's own thread measured while it is read."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_test import run_tests, start_browser  # noqa: E402

ARGS = None


def renderers(root):
    """The renderer processes below process `root` (chromedriver)."""
    children = {}
    for name in os.listdir('/proc'):
        if name.isdigit():
            try:
                with open('/proc/%s/stat' % name) as f:
                    parent = int(f.read().rsplit(')', 1)[1].split()[1])
                children.setdefault(parent, []).append(int(name))
            except OSError:
                pass
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            todo.append(child)
            try:
                with open('/proc/%d/cmdline' % child, 'rb') as f:
                    if b'--type=renderer' in f.read():
                        found.append(child)
            except OSError:
                pass
    return found


def renderer_megabytes(root):
    """The renderers' memory, each shared page counted once (PSS), in MB."""
    total = 0
    for pid in renderers(root):
        try:
            with open('/proc/%d/smaps_rollup' % pid) as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith('Pss:'))
        except OSError:
            pass
    return total / 1024


class PageRedList(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(dir=ARGS.work)
        cls.driver = start_browser(ARGS.chromium, ARGS.chromedriver, os.path.join(cls.work, 'profile'))
        cls.url = 'file://' + os.path.abspath(ARGS.page)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.work, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def load(self, query=''):
        self.driver.get(self.url + query)
        end = time.time() + 30
        while self.js('return document.body.dataset.ready') != 'yes':
            self.assertLess(time.time(), end, 'the page did not start')
            time.sleep(0.02)
        # A file input of the test's own, whatever the page's view shows.
        self.js("""var input = document.createElement('input'); input.type = 'file'; input.id = 'test-file';
                   document.body.appendChild(input);
                   window.testResult = null; window.testProgress = 0;""")

    def write(self, name, text):
        path = os.path.join(self.work, name)
        with open(path, 'wb') as f:
            f.write(text if isinstance(text, bytes) else text.encode('utf-8'))
        return path

    def start(self, path, workers, **options):
        self.choose(path)
        self.begin(workers, **options)

    def choose(self, path):
        self.driver.find_element('id', 'test-file').send_keys(path)

    def begin(self, workers, **options):
        options['workers'] = workers
        self.js("""VanterraRedList.start(document.getElementById('test-file').files[0], arguments[0], {
                     progress: function (p) { window.testProgress++; window.testFraction = p.fraction; },
                     done: function (r) { window.testResult = r; window.testDone = performance.now(); }});""",
                options)

    def result(self, seconds=300):
        end = time.time() + seconds
        while not self.js('return window.testResult !== null'):
            self.assertLess(time.time(), end, 'the red list did not end')
            time.sleep(0.05)
        return self.js("""var r = window.testResult;
          function text(bytes) { var s = ''; for (var i = 0; i < bytes.length; i += 8192)
            s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)); return btoa(s); }
          return {failure: r.failure, cancelled: r.cancelled, read: r.read, assessed: r.assessed, failed: r.failed,
                  errors: r.errors, errorsLeftOut: r.errorsLeftOut, table: text(r.table), excel: text(r.excel),
                  cells: r.cells.length, counts: r.counts};""")

    def batch(self, path, *options):
        return subprocess.run([ARGS.batch, '--quiet', *options, os.path.basename(path)], cwd=os.path.dirname(path),
                              capture_output=True)

    def test_gives_vanterra_batchs_tables_whatever_the_number_of_workers(self):
        import base64
        listed = subprocess.run([sys.executable, ARGS.random_red_list, '40', '--seed', '5'], check=True,
                                capture_output=True, text=True).stdout.replace(',10000,', ',400,')
        listed += ('"=HYPERLINK(""http://x"")",3,0,0,0,1,0,0,0,0,2,300,,0\n'
                   'Bad,1,x,0,0,1,1,1,1,1,1,100,,0\n'
                   '@SUM(1+1),1,2,0,0,1,0,0,0,0,3,300,,0\n')
        path = self.write('list.csv', listed)
        plain, excel = self.batch(path), self.batch(path, '--excel')
        self.assertEqual(plain.returncode, 1)
        for workers in (1, 2, 5):
            with self.subTest(workers=workers):
                self.load()
                self.start(path, workers)
                page = self.result()
                self.assertEqual(page['failure'], '')
                self.assertFalse(page['cancelled'])
                self.assertEqual((page['read'], page['assessed'], page['failed']), (42, 42, 1))
                self.assertEqual(base64.b64decode(page['table']), plain.stdout)
                self.assertEqual(base64.b64decode(page['excel']), excel.stdout)
                self.assertEqual(page['errors'], plain.stderr.decode('utf-8').splitlines())
                self.assertEqual(page['cells'], 43)
                self.assertGreater(self.js('return window.testProgress'), 0)

    def test_takes_vanterra_batchs_options(self):
        import base64
        listed = subprocess.run([sys.executable, ARGS.random_red_list, '12', '--seed', '9'], check=True,
                                capture_output=True, text=True).stdout.replace(',10000,', ',,')
        path = self.write('options.csv', listed)
        batch = self.batch(path, '--runs', '300', '--draws', '50', '--attitude', 'precautionary')
        self.load()
        self.start(path, 3, runs=300, draws=50, attitude='precautionary')
        page = self.result()
        self.assertEqual(base64.b64decode(page['table']), batch.stdout)
        self.assertEqual(page['errors'], batch.stderr.decode('utf-8').splitlines())
        # The page's counts are the summary's: the listed categories, then criterion E's.
        summary = subprocess.run([ARGS.batch, '--runs', '300', '--draws', '50', '--attitude', 'precautionary', path],
                                 capture_output=True, text=True).stderr.splitlines()[-1]
        listed, by_e = summary.split('; ', 1)[1].split('; criterion E: ')
        by_e = by_e.split('; under protection ')[0]  # what protection would change follows the counts
        self.assertEqual(', '.join('%s %d' % (c['category'], c['listed']) for c in page['counts']), listed)
        self.assertEqual(', '.join('%s %d' % (c['category'], c['criterionE']) for c in page['counts']), by_e)
        self.load()
        self.start(path, 2, attitude='hopeful')
        self.assertEqual(self.result()['failure'], 'unknown attitude "hopeful"')

    def test_a_file_is_read_in_the_encoding_of_all_its_slices(self):
        """CP932 rows past the first slice of a megabyte: the encoding is the whole file's."""
        import base64
        head = 'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n'
        ascii_rows = ''.join('Bad %d,1,x,0,0,1,1,1,1,1,1,10\n' % i for i in range(60000))
        text = (head + ascii_rows + 'ミスミソウ,3,0,0,0,1,0,0,0,0,2,200\n').encode('cp932')
        self.assertGreater(len(text), 1 << 20)
        path = self.write('cp932.csv', text)
        batch = self.batch(path)
        self.load()
        self.start(path, 2)
        page = self.result()
        self.assertEqual(base64.b64decode(page['table']), batch.stdout)
        self.assertIn('ミスミソウ'.encode('utf-8'), batch.stdout)
        self.assertEqual(page['errors'], batch.stderr.decode('utf-8').splitlines()[:1000])

    def test_cancel_stops_every_worker_within_a_taxon(self):
        import base64
        head = 'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n'
        path = self.write('long.csv', head + ''.join('Long %d,100,50,30,20,6,10,20,30,50,100,2000000000\n' % i
                                                     for i in range(3)))
        self.load()
        self.start(path, 2)
        time.sleep(1.5)
        asked = self.js('VanterraRedList.cancel(); return performance.now();')
        page = self.result(30)
        took = self.js('return window.testDone') - asked
        print('cancel to done: %.0f ms' % took)
        # A taxon of two billion runs takes hours: the cancel was heard within it.
        self.assertLess(took, 1000)
        self.assertTrue(page['cancelled'])
        self.assertEqual(page['assessed'], 0)
        self.assertFalse(self.js('return VanterraRedList.running()'))
        # The next list runs on fresh workers.
        short = self.write('short.csv', head + 'Short,1,0,0,0,1,0,0,0,0,1,50\n')
        self.js('window.testResult = null;')
        self.driver.find_element('id', 'test-file').clear()
        self.start(short, 2)
        page = self.result(60)
        self.assertFalse(page['cancelled'])
        self.assertEqual(base64.b64decode(page['table']), self.batch(short).stdout)

    def test_a_long_name_is_shown_shortened_and_saved_whole(self):
        import base64
        name = 'N' * 300000
        path = self.write('long.csv', 'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n' + name + ',3,1,0,0,2,1,1,1,1,1,20\n')
        self.load()
        self.start(path, 1)
        page = self.result()
        self.assertEqual(base64.b64decode(page['table']), self.batch(path).stdout)
        self.assertEqual(self.js('return window.testResult.cells[1][0]'), 'N' * 199 + '\u2026')

    def test_a_file_of_bad_rows_is_read_in_slices(self):
        row = b'Bad count,1,x,0,0,1,1,1,1,1,1\n'
        rows = 50 * 1000 * 1000 // len(row)
        path = self.write('bad.csv', b'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6\n' + row * rows)
        self.load()
        root = self.driver.service.process.pid
        before = renderer_megabytes(root)
        # The page's own thread ticks every 10 ms; the longest pause between
        # ticks, from after the file is chosen (the driver's part).
        self.choose(path)
        self.js("""window.longestPause = 0; var last = performance.now();
                   setInterval(function () { var now = performance.now();
                     window.longestPause = Math.max(window.longestPause, now - last); last = now; }, 10);""")
        time.sleep(0.5)
        self.begin(0)
        started = time.time()
        peak = before
        while not self.js('return window.testResult !== null'):
            peak = max(peak, renderer_megabytes(root))
            self.assertLess(time.time() - started, 300, 'the red list did not end')
            time.sleep(0.1)
        seconds = time.time() - started
        pause = self.js('return window.longestPause')
        page = self.result()
        print('50 MB of bad rows (%d): %.1f s, renderers %.0f MB before, %.0f MB at most; longest pause %.0f ms' %
              (rows, seconds, before, peak, pause))
        self.assertEqual(page['failure'], '')
        self.assertEqual(len(page['errors']), 1000)
        self.assertEqual(page['errors'][0], 'bad.csv:2: column a2: not a whole number: "x"')
        self.assertEqual(page['errors'][-1], 'bad.csv:1001: column a2: not a whole number: "x"')
        self.assertEqual(page['errorsLeftOut'], rows - 1000)
        self.assertEqual(page['failed'], rows)
        self.assertLess(peak, 500)
        # Read whole in the page's thread, this file froze it for minutes;
        # a second allows for a machine busy with other builds.
        self.assertLess(pause, 1000)


if __name__ == '__main__':
    run_tests(('page', 'batch', 'random-red-list', 'chromium', 'chromedriver', 'work'),
              ('page', 'batch', 'random_red_list', 'work'))
