#!/usr/bin/python3
"""The page's workbench and window as people use them, in headless Chromium,
opened from file:// with the network off: the red list's table for people (sorted,
filtered, a row's details), its downloads against vanterra-batch byte for
byte, the options, Japanese throughout and the English switch, and the
faults a new user met: the same file chosen again, a new file after an old
one, the progress bar's end, labels and fields that grow."""

import csv
import io
import os
import re
import subprocess

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from page_test import BrowserTest, run_tests

ARGS = None
SEVERITY = {'CR': 0, 'EN': 1, 'VU': 2, 'NT': 3, 'DD': 4, '-': 5}
# Japanese text: kana and kanji.
JAPANESE = re.compile('[\u3040-\u30ff\u3400-\u9fff\uff01-\uff5e]')
# Two taxa of the README's example, a third that needs many runs, and one
# to fail.
EXAMPLE = ('taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years,unknown\n'
           'Reference survey,100,50,30,20,6,10,20,30,50,100,2000,,\n'
           'Katakuri,12,5,2,0,3,1,2,4,6,9,2000,8,2\n'
           'Lilium,0,0,0,1,0,0,0,0,0,1,3000,5,\n'
           'Bad count,1,x,0,0,1,1,1,1,1,1,100,,\n')


class Workbench(BrowserTest):
    def tearDown(self):
        # Nothing the page did reached for the network, and no script of it, the workers' too, failed.
        fetched = self.js("return performance.getEntriesByType('resource').map(function (e) { return e.name; })"
                          ".filter(function (n) { return !/^(file|blob|data):/.test(n); });")
        self.assertEqual(fetched, [])
        self.assertEqual([e['message'] for e in self.driver.get_log('browser') if e['level'] == 'SEVERE'], [])

    # ---- driving the page ----
    def load(self, batch=True):
        self.open_page()
        if batch:
            self.by_id('tab-batch').click()

    def write(self, name, text):
        path = os.path.join(ARGS.work, name)
        with open(path, 'wb') as f:
            f.write(text.encode('utf-8') if isinstance(text, str) else text)
        return path

    def red_lists_done(self):
        return int(self.js('return Number(document.body.dataset.redLists || 0)'))

    def choose(self, path, wait=True):
        before = self.red_lists_done()
        self.by_id('batch-file').send_keys(path)
        if wait:
            self.wait(lambda: self.red_lists_done() > before, 120, 'the red list')

    def batch(self, path, *options):
        """vanterra-batch's table of the file at `path` as bytes, and as rows of cells."""
        out = subprocess.run([ARGS.batch, '--quiet', *options, os.path.basename(path)], cwd=os.path.dirname(path),
                             capture_output=True)
        return out.stdout, list(csv.reader(io.StringIO(out.stdout.decode('utf-8-sig'), newline='')))

    def shown_rows(self):
        """The workbench's rows as shown: the text of each cell."""
        return self.js("return Array.from(document.querySelectorAll('#workbench tbody tr')).map(function (tr) {"
                       "  return Array.from(tr.cells).map(function (td) { return td.textContent; }); });")

    def taxa_in_table(self):
        """The rows of the table of every column, its header left out."""
        return max(0, len(self.driver.find_elements(By.CSS_SELECTOR, '#batch-table tr')) - 1)

    def downloaded(self, button):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.by_id(button).click()

        # The browser may reserve the file's name with an empty file at the
        # start and write into a .crdownload beside it, renamed over it at the
        # end; every download here has something in it.
        def finished():
            names = os.listdir(self.downloads)
            if len(names) != 1 or names[0].endswith('.crdownload'):
                return None
            return names[0] if os.path.getsize(os.path.join(self.downloads, names[0])) > 0 else None
        # A report is assessed anew for the download: under load that takes
        # tens of seconds (a cancelled list's, 47 s at load 30).
        name = self.wait(finished, 120, 'the download')
        with open(os.path.join(self.downloads, name), 'rb') as f:
            return name, f.read()

    def overlaps(self, panel):
        """Pairs of the panel's controls that run into each other, and controls outside it."""
        return self.js("""
          var panel = document.getElementById(arguments[0]);
          var p = panel.getBoundingClientRect(), out = [];
          var items = Array.from(panel.children).filter(function (e) { return e.offsetWidth > 0; });
          items.forEach(function (a, i) {
            var r = a.getBoundingClientRect();
            if (r.left < p.left || r.right > p.right || r.top < p.top || r.bottom > p.bottom) out.push(a.id + ' outside');
            items.slice(i + 1).forEach(function (b) {
              var s = b.getBoundingClientRect();
              if (r.left < s.right && s.left < r.right && r.top < s.bottom && s.top < r.bottom) out.push(a.id + ' x ' + b.id);
            });
          });
          return out;""", panel)

    def panels_apart(self):
        return self.js("""
          var ids = ['AbundancePanel', 'ChangePanel', 'ControlPanel', 'Panel1'], out = [];
          ids.forEach(function (a, i) { ids.slice(i + 1).forEach(function (b) {
            var r = document.getElementById(a).getBoundingClientRect(), s = document.getElementById(b).getBoundingClientRect();
            if (r.left < s.right && s.left < r.right && r.top < s.bottom && s.top < r.bottom) out.push(a + ' x ' + b);
          }); });
          return out;""")

    # ---- the table for people ----
    def test_the_table_shows_the_listing_first_for_people(self):
        path = self.write('example.csv', EXAMPLE)
        _, cells = self.batch(path)
        header = cells[0]
        self.load()
        self.choose(path)
        self.assertEqual([th.text for th in self.driver.find_elements(By.CSS_SELECTOR, '#workbench th')],
                         ['分類群', '評価区分', '最良推定', '妥当な範囲', '該当する基準', '100年後の絶滅確率',
                          '絶滅までの中央値', '保護下の評価区分', '一段下げるのに守るメッシュ'])
        rows = self.shown_rows()
        self.assertEqual(len(rows), 3)
        for row, shown in zip(cells[1:], rows):
            cell = dict(zip(header, row))
            self.assertEqual(shown[:5], [cell['taxon'], cell['red_list_category'].replace('-', '－'),
                                         cell['red_list_best'].replace('-', '－'), cell['red_list_range'],
                                         cell['criteria']])
            self.assertEqual(shown[8], cell['protect_total'])
        # The listed category's badge, the best estimate's and the one under protection, on every row.
        badges = self.driver.find_elements(By.CSS_SELECTOR, '#workbench .badge')
        self.assertEqual([b.get_attribute('data-category') for b in badges],
                         [dict(zip(header, r))[c] for r in cells[1:]
                          for c in ('red_list_category', 'red_list_best', 'protected_red_list_category')])
        # Percentages in tenths with their interval, the ends said as bounds; years as years.
        katakuri = dict(zip(header, cells[2]))
        self.assertEqual((katakuri['exact_100'], katakuri['exact_lo_100'], katakuri['exact_hi_100']),
                         ('85.2206', '8.97344', '99.1987'))
        self.assertEqual(rows[1][5:7], ['85.2 %（9.0–99.2）', '71 年'])
        reference = dict(zip(header, cells[1]))
        self.assertEqual(reference['exact_100'], '3.16459e-05')
        self.assertEqual(rows[0][5], '< 0.0001 %（< 0.0001–0.034）')
        self.assertEqual(self.by_id('workbench-count').text, '3 分類群中 3 を表示')

    def sort_key(self, column, value):
        if column in (1, 2, 7):
            return SEVERITY[value]
        if column == 5:
            return float(value)
        if column == 6:
            return float('inf') if value.startswith('>') else float(value)
        if column == 8:
            return 1e18 if value == '' else float(value)
        return value

    def test_sorts_by_every_column_both_ways(self):
        path = os.path.join(ARGS.red_lists, 'random-24.csv')
        _, cells = self.batch(path)
        header = cells[0]
        names = ['taxon', 'red_list_category', 'red_list_best', 'red_list_range', 'criteria', 'exact_100',
                 'median_extinction_years', 'protected_red_list_category', 'protect_total']
        self.load()
        self.choose(path)
        file_order = [r[0] for r in self.shown_rows()]
        self.assertEqual(file_order, [r[0] for r in cells[1:]])
        for column, name in enumerate(names):
            at = header.index(name)
            for descending in (False, True):
                with self.subTest(column=name, descending=descending):
                    self.driver.find_elements(By.CSS_SELECTOR, '#workbench th button')[column].click()
                    # Ties keep the order of the column sorted by before (the one to the left, descending,
                    # as the loop left it), then the file's. Texts go by the browser's own collation.
                    before = header.index(names[column - 1]) if column > 0 else None
                    keys = [[self.sort_key(column, r[at]), self.sort_key(column - 1, r[before]) if column else 0,
                             r[0]] for r in cells[1:]]
                    expected = self.js("var rows = arguments[0], d = arguments[1] ? -1 : 1, text = arguments[2];"
                                       "function order(x, y) { return typeof x === 'string' ? x.localeCompare(y, 'ja')"
                                       "  : x < y ? -1 : x > y ? 1 : 0; }"
                                       "return rows.map(function (r, i) { return [r, i]; }).sort(function (a, b) {"
                                       "  return d * order(a[0][0], b[0][0]) || -order(a[0][1], b[0][1]) || a[1] - b[1];"
                                       "}).map(function (p) { return p[0][2]; });",
                                       keys, descending, name)
                    self.assertEqual([r[0] for r in self.shown_rows()], expected)
                    sort = self.driver.find_elements(By.CSS_SELECTOR, '#workbench th')[column].get_attribute('aria-sort')
                    self.assertEqual(sort, 'descending' if descending else 'ascending')

    def test_filters_by_category(self):
        path = os.path.join(ARGS.red_lists, 'random-24.csv')
        _, cells = self.batch(path)
        at = cells[0].index('red_list_category')
        categories = sorted({r[at] for r in cells[1:]}, key=SEVERITY.get)
        self.assertGreaterEqual(len(categories), 2, 'the list holds more than one category')
        self.load()
        self.choose(path)
        for category in categories + ['']:
            with self.subTest(category=category):
                Select(self.by_id('filter-category')).select_by_value(category)
                expected = [r[0] for r in cells[1:] if category in ('', r[at])]
                self.assertEqual([r[0] for r in self.shown_rows()], expected)
                self.assertEqual(self.by_id('workbench-count').text, '24 分類群中 %d を表示' % len(expected))

    def test_a_row_opens_its_details(self):
        path = self.write('example.csv', EXAMPLE)
        _, cells = self.batch(path)
        self.load()
        self.choose(path)
        self.assertFalse(self.by_id('details').is_displayed())
        for index, how in ((1, 'click'), (0, 'keyboard')):
            with self.subTest(how=how):
                row = self.driver.find_elements(By.CSS_SELECTOR, '#workbench tbody tr')[index]
                if how == 'click':
                    row.click()
                else:
                    self.js('arguments[0].focus()', row)
                    self.driver.switch_to.active_element.send_keys(Keys.ENTER)
                self.assertTrue(self.by_id('details').is_displayed())
                self.assertEqual(self.by_id('details-title').text, cells[index + 1][0] + ' の詳細')
                shown = self.js("return Array.from(document.querySelectorAll('#details-body tbody tr')).map("
                                "function (tr) { return [tr.cells[0].textContent, tr.cells[1].textContent]; });")
                self.assertEqual([s[0] for s in shown], cells[0])
                values = dict(shown)
                for name in ('taxon', 'exact_100', 'red_list_category', 'criteria', 'population', 'decided_by'):
                    self.assertEqual(values[name], cells[index + 1][cells[0].index(name)])
                self.assertEqual(row.get_attribute('aria-selected'), 'true')
        self.by_id('details-close').click()
        self.assertFalse(self.by_id('details').is_displayed())

    def report_cells(self, html):
        """The table's cells a report shows, by column: each marked data-csv="<column>"."""
        return self.js("var d = new DOMParser().parseFromString(arguments[0], 'text/html');"
                       "return Array.from(d.querySelectorAll('[data-csv]')).map(function (e) {"
                       "  return [e.dataset.csv, e.textContent]; });", html)

    def test_a_rows_details_show_its_report_by_the_report_code(self):
        path = self.write('example.csv', EXAMPLE)
        _, cells = self.batch(path, '--runs', '500', '--draws', '200', '--attitude', 'precautionary')
        self.load()
        self.set_options('500', '200', 'precautionary')
        self.choose(path)
        self.driver.find_elements(By.CSS_SELECTOR, '#workbench tbody tr')[1].click()
        report = self.wait(lambda: self.js("return document.getElementById('details-report').srcdoc"), 120, 'the report')
        self.assertEqual(self.by_id('details-state').text, '')
        row = dict(zip(cells[0], cells[2]))
        shown = self.report_cells(report)
        self.assertIn(['exact_100', row['exact_100']], shown)
        self.assertIn(['red_list_category', row['red_list_category']], shown)
        for column, text in shown:
            self.assertEqual(text, row[column], column)
        self.assertIn('--runs 500 --draws 200 --attitude precautionary', report)
        name, data = self.downloaded('download-taxon-report')
        self.assertEqual((name, data.decode('utf-8')), ('Katakuri.html', report))

    def test_a_report_asked_for_before_the_list_was_assessed_anew_is_not_shown(self):
        path = self.write('again.csv', EXAMPLE.replace(',2000,', ',,'))
        _, cells = self.batch(path, '--runs', '100000', '--draws', '50')
        self.load()
        self.set_options('500', '1000', 'best')
        self.choose(path)
        self.driver.find_elements(By.CSS_SELECTOR, '#workbench tbody tr')[1].click()
        # Assessed anew, with other options, while that report is being made.
        self.set_options('100000', '50', 'best')
        self.choose(path)
        self.driver.find_elements(By.CSS_SELECTOR, '#workbench tbody tr')[1].click()
        report = self.wait(lambda: self.js("return document.getElementById('details-report').srcdoc"), 120, 'the report')
        row = dict(zip(cells[0], cells[2]))
        for column, text in self.report_cells(report):
            self.assertEqual(text, row[column], column)

    def test_the_whole_lists_report_holds_every_taxon_on_a_sheet_of_its_own(self):
        path = self.write('example.csv', EXAMPLE)
        _, cells = self.batch(path)
        self.load()
        self.choose(path)
        name, data = self.downloaded('download-report')
        self.assertEqual(name, 'example-best-report.html')
        html = data.decode('utf-8')
        self.assertIn('.sheet + .sheet { break-before: page; }', html)
        self.assertEqual(self.js("return new DOMParser().parseFromString(arguments[0], 'text/html')"
                                 ".querySelectorAll('.sheet').length", html), 1 + len(cells) - 1)
        shown = [text for column, text in self.report_cells(html) if column == 'exact_100']
        for row in cells[1:]:
            self.assertIn(row[cells[0].index('exact_100')], shown)
        # The row that failed is named in the index.
        self.assertIn('Bad count', EXAMPLE)
        self.assertIn('not a whole number', html)

    # ---- downloads ----
    def test_the_csv_download_is_vanterra_batchs_table(self):
        path = self.write('example.csv', EXAMPLE)
        table, _ = self.batch(path)
        self.load()
        self.choose(path)
        name, data = self.downloaded('download-csv')
        self.assertEqual(name, 'example-best-assessed.csv')
        self.assertEqual(data, table)

    def test_the_excel_download_is_vanterra_batchs_excel_table(self):
        # A cell that a spreadsheet would take for a formula, beside the example's.
        path = self.write('excel.csv', EXAMPLE + '=SUM(A1),1,0,0,0,1,1,1,1,1,1,100,,\n')
        table, _ = self.batch(path, '--excel')
        self.assertTrue(table.startswith(b'\xef\xbb\xbf') and b"\r\n'=SUM(A1)," in table)
        self.load()
        self.choose(path)
        name, data = self.downloaded('download-excel')
        self.assertEqual(name, 'excel-best-assessed-excel.csv')
        self.assertEqual(data, table)

    def set_options(self, runs, draws, attitude, success='0.5'):
        for name, text in (('opt-runs', runs), ('opt-draws', draws), ('opt-protection', success)):
            self.js('arguments[0].value = arguments[1]', self.by_id(name), text)
        Select(self.by_id('opt-attitude')).select_by_value(attitude)

    def test_options_give_what_vanterra_batch_gives_with_them(self):
        # Rows without a runs value take the option's.
        # Katakuri has meshes in protected areas, so the protection's figures
        # depend on its success too.
        path = self.write('options.csv',
                          'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years,unknown,protected_a1,protected_a2\n'
                          'Reference survey,100,50,30,20,6,10,20,30,50,100,,,,,\n'
                          'Katakuri,12,5,2,0,3,1,2,4,6,9,,8,2,6,3\n'
                          'Lilium,0,0,0,1,0,0,0,0,0,1,,5,,,\n'
                          'Bad count,1,x,0,0,1,1,1,1,1,1,100,,,,\n')
        self.load()
        self.choose(path)
        for runs, draws, attitude, success in (('500', '100', 'precautionary', '0.9'), ('300', '0', 'evidentiary', '0'),
                                               ('10000', '1000', 'best', '.5'), ('2000', '100', 'best', '1')):
            with self.subTest(runs=runs, draws=draws, attitude=attitude, success=success):
                table, _ = self.batch(path, '--runs', runs, '--draws', draws, '--attitude', attitude,
                                      '--protection-success', success)
                self.set_options(runs, draws, attitude, success)
                before = self.red_lists_done()
                self.by_id('reassess').click()
                self.wait(lambda: self.red_lists_done() > before, 120, 'the red list')
                self.assertEqual(self.downloaded('download-csv')[1], table)

    def test_the_generation_column_named_is_read_as_vanterra_batch_reads_it(self):
        # The generation lengths under a name of the user's; generation_years
        # beside it is then one more column not read.
        path = self.write('gl.csv', 'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs,generation_years,GL\n'
                                    'Katakuri,12,5,2,0,3,1,2,4,6,9,2000,,8\n'
                                    'Lilium,0,0,0,1,0,0,0,0,0,1,3000,1,5\n')
        table, _ = self.batch(path, '--generation-column', 'gl')
        self.assertNotEqual(table, self.batch(path)[0])
        self.load()
        field = self.by_id('opt-generation')
        self.assertEqual(self.js('return arguments[0].scrollWidth <= arguments[0].clientWidth', field), True)
        # A long name is shown whole as it is typed.
        field.send_keys(' and the generation length in years of the taxon')
        self.assertEqual(self.js('return arguments[0].scrollWidth <= arguments[0].clientWidth', field), True)
        self.js('arguments[0].value = arguments[1]', field, ' gl ')
        self.choose(path)
        self.assertEqual(self.downloaded('download-csv')[1], table)

    def test_options_that_are_no_whole_numbers_are_refused(self):
        path = self.write('example.csv', EXAMPLE)
        self.load()
        protection = '保護の成功率（保護区内のメッシュ）'
        for runs, draws, success, field in (
                ('abc', '1000', '0.5', '計算回数（runs 列のない行）'), ('0', '1000', '0.5', '計算回数（runs 列のない行）'),
                ('100', '-1', '0.5', '不確かさの抽出回数'), ('100', '2147483648', '0.5', '不確かさの抽出回数'),
                ('100', '1000', '1.5', protection), ('100', '1000', '-0.1', protection), ('100', '1000', 'half', protection),
                ('100', '1000', '', protection)):
            with self.subTest(runs=runs, draws=draws, success=success):
                self.set_options(runs, draws, 'best', success)
                self.by_id('batch-file').send_keys(path)
                self.assertTrue(self.error_shown().startswith(field + ': '), self.error_shown())
                self.by_id('error-ok').click()
                self.assertEqual(self.red_lists_done(), 0)
                self.assertEqual(self.shown_rows(), [])

    # ---- words ----
    def visible_text(self):
        return self.js('return document.body.innerText')

    def test_english_switch_for_the_whole_page_for_the_visit(self):
        path = self.write('example.csv', EXAMPLE)
        self.load(batch=False)
        japanese = self.visible_text()
        self.assertTrue(JAPANESE.search(japanese))
        self.by_id('lang-en').click()
        self.assertEqual(self.js('return document.documentElement.lang'), 'en')
        self.assertEqual(self.by_id('tab-batch').text, 'Red list')
        self.assertEqual(self.by_id('Label13').text, 'Runs')
        self.assertEqual(self.by_id('CalcBtn').text, 'Calculate')
        self.assertEqual(self.by_id('RepEdit').get_attribute('aria-label'), 'Runs')
        self.assertEqual(self.driver.title, 'Extinction risk assessment')
        self.assertEqual(self.overlaps('ControlPanel') + self.overlaps('Panel1') + self.overlaps('rates'), [])
        self.assertEqual(self.panels_apart(), [])
        for name, text in zip(['AbundEdit1', 'ChangeEdit1', 'RepEdit'], ['1', '', '10']):
            self.by_id(name).send_keys(text)
        before = int(self.js('return Number(document.body.dataset.done || 0)'))
        self.by_id('CalcBtn').click()
        self.wait(lambda: int(self.js('return Number(document.body.dataset.done || 0)')) > before, 30, 'a Calculate')
        self.assertEqual(JAPANESE.findall(self.visible_text().replace('日本語', '')), [])
        self.assertIn('Surviving plants', ' '.join(t['text'] for t in self.js('return window.vanterraChartTexts')))
        self.by_id('tab-batch').click()
        self.choose(path)
        self.assertEqual(self.by_id('BatchProgressText').text, '3 / 3 taxa, rows not assessed: 1')
        self.assertEqual(JAPANESE.findall(self.visible_text().replace('日本語', '')), [])
        self.driver.find_elements(By.CSS_SELECTOR, '#workbench tbody tr')[0].click()
        self.assertEqual(self.by_id('details-title').text, 'Details of Reference survey')
        self.by_id('lang-ja').click()
        self.assertEqual(self.by_id('details-title').text, 'Reference survey の詳細')
        self.assertEqual(self.by_id('BatchProgressText').text, '3 / 3 分類群、評価できなかった行 1')
        self.by_id('tab-window').click()
        self.assertEqual(self.by_id('Label13').text, '計算回数')
        # The page keeps nothing: a new visit starts in Japanese.
        self.by_id('lang-en').click()
        self.load(batch=False)
        self.assertEqual(self.js('return document.documentElement.lang'), 'ja')
        self.assertEqual(self.visible_text(), japanese)

    def test_the_programs_messages_are_said_in_japanese(self):
        """Every message of the files in tests/red-lists, the rows' and the files' own."""
        self.load()
        english = re.compile(r'\b[a-z]{3,}\b')
        for name in sorted(os.listdir(ARGS.red_lists)):
            with self.subTest(file=name):
                self.choose(os.path.join(ARGS.red_lists, name))
                said = [li.text for li in self.driver.find_elements(By.CSS_SELECTOR, '#batch-errors li')]
                failure = self.error_shown()
                if failure:
                    said.append(failure)
                    self.by_id('error-ok').click()
                for text in said:
                    # The file's name, quoted texts and column names are the file's own.
                    words = re.sub(r'"[^"]*"|（"[^"]*"）', '', text.replace(name, ''))
                    words = re.sub(r'列 \S+:', '', words)
                    words = re.sub(r'UTF-8|UTF-16|CP932|Shift_JIS|Excel|zip|xlsx|xls|CSV|VU D2', '', words)
                    self.assertTrue(JAPANESE.search(text), text)
                    self.assertEqual(english.findall(words), [], text)

    # ---- the faults a new user met ----
    def test_says_red_list_as_botanists_say_it(self):
        self.load()
        self.assertIn('レッドリスト', self.visible_text())
        self.assertNotIn('赤リスト', self.js('return document.documentElement.outerHTML'))

    def test_the_same_file_chosen_again_is_assessed_again(self):
        path = self.write('mended.csv', EXAMPLE)
        self.load()
        self.choose(path)
        self.assertEqual(self.taxa_in_table(), 3)
        # Mended in a spreadsheet and chosen again under the same name.
        self.write('mended.csv', EXAMPLE.replace('Bad count,1,x', 'Bad count,1,1'))
        self.choose(path)
        self.assertEqual(self.taxa_in_table(), 4)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#batch-errors li'), [])

    def test_a_new_file_clears_the_last_ones_results_first(self):
        first = self.write('first.csv', EXAMPLE)
        slow = self.write('slow.csv', 'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n'
                          'Slow,100,50,30,20,6,10,20,30,50,100,2000000\n')
        failing = self.write('failing.csv', 'taxon,a1,a2,a3,c1,c2,c3,c4,c5,c6\nX,1,1,1,1,1,1,1,1,1\n')
        self.load()
        self.choose(first)
        self.assertEqual(self.taxa_in_table(), 3)
        self.choose(slow, wait=False)
        # While the new file is read and assessed, nothing of the last one is shown.
        self.assertEqual(self.taxa_in_table(), 0)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#batch-errors li, #batch-table tr'), [])
        self.assertFalse(self.by_id('download-csv').is_enabled())
        self.by_id('BatchCancelBtn').click()
        self.wait(lambda: self.red_lists_done() == 2, 60, 'the cancel')
        self.choose(first)
        self.choose(failing)
        self.assertEqual(self.error_shown(), '見出しに列 "a4" がありません'.join(['failing.csv 1行目: ', '']))
        self.by_id('error-ok').click()
        self.assertEqual(self.taxa_in_table(), 0)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, '#batch-table tr'), [])
        self.assertFalse(self.by_id('download-csv').is_enabled())

    def drop(self, name, text):
        """Drops a file of `text` named `name` on the drop box, as a file manager would."""
        self.js("var dt = new DataTransfer(); dt.items.add(new File([arguments[1]], arguments[0], {type: 'text/csv'}));"
                "document.getElementById('drop').dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true,"
                "  cancelable: true}));", name, text)

    SLOW = 'taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n' + ''.join(
        'Slow %02d,100,50,30,20,6,10,20,30,50,100,%d\n' % (i, 20 if i < 3 else 400000) for i in range(40))

    def test_a_file_dropped_while_a_list_runs_is_asked_about_and_taken_on_yes(self):
        slow = self.write('slow.csv', self.SLOW)
        self.load()
        self.choose(slow, wait=False)
        self.drop('example.csv', EXAMPLE)
        self.assertTrue(self.by_id('question-box').is_displayed())
        self.assertEqual(self.by_id('question-text').text,
                         '一覧を評価しているところです。取り消して example.csv を評価しますか？')
        self.by_id('question-no').click()
        self.assertTrue(self.js("return !document.getElementById('BatchCancelBtn').disabled"), 'the slow list goes on')
        self.drop('example.csv', EXAMPLE)
        self.by_id('question-yes').click()
        self.wait(lambda: self.red_lists_done() == 2, 120, 'the cancel and the example')
        self.assertEqual([r[0] for r in self.shown_rows()], ['Reference survey', 'Katakuri', 'Lilium'])
        self.assertEqual(self.by_id('BatchProgressText').text, '3 / 3 分類群、評価できなかった行 1')

    def test_a_cancelled_list_keeps_its_unbroken_start_and_says_so_everywhere(self):
        slow = self.write('slow.csv', self.SLOW)
        self.load()
        self.choose(slow, wait=False)
        # Rows are shown as they are assessed, before the list is done.
        self.wait(lambda: len(self.shown_rows()) >= 3, 120, 'the first rows')
        self.assertEqual(self.red_lists_done(), 0)
        self.by_id('BatchCancelBtn').click()
        self.wait(lambda: self.red_lists_done() == 1, 60, 'the cancel')
        shown = [r[0] for r in self.shown_rows()]
        held = len(shown)
        self.assertGreaterEqual(held, 3)
        self.assertLess(held, 40)
        self.assertEqual(shown, ['Slow %02d' % i for i in range(held)], 'the unbroken start of the list')
        read = int(re.search(r'(\d+) 分類群のうち', self.by_id('BatchProgressText').text).group(1))
        incomplete = '未完了: %d 分類群のうち %d' % (read, held)
        self.assertIn(incomplete, self.by_id('BatchProgressText').text)
        self.assertEqual(self.js("return document.querySelector('#batch-table caption').textContent"), incomplete)
        suffix = '-best-incomplete-%d-of-%d-taxa' % (held, read)
        name, data = self.downloaded('download-csv')
        self.assertEqual(name, 'slow' + suffix + '-assessed.csv')
        self.assertEqual(len(data.decode('utf-8').splitlines()), 1 + held)
        name, data = self.downloaded('download-report')
        self.assertEqual(name, 'slow' + suffix + '-report.html')
        html = data.decode('utf-8')
        self.assertEqual(self.js("var d = new DOMParser().parseFromString(arguments[0], 'text/html');"
                                 "return [d.querySelector('h1').textContent, d.querySelectorAll('.sheet').length];",
                                 html),
                         ['評価一覧 / Assessments — 未完了: 40 分類群のうち %d / incomplete: %d of 40 taxa' % (held, held),
                          1 + held])

    def test_the_progress_bar_ends_full(self):
        path = self.write('four.csv', EXAMPLE.replace('Bad count,1,x', 'Four,1,1'))
        self.load()
        self.choose(path)
        self.assertEqual(self.by_id('BatchProgressText').text, '4 / 4 分類群')
        value, most = self.js("var p = document.getElementById('BatchProgress'); return [p.value, p.max];")
        self.assertEqual(value, most)

    def test_the_window_keeps_its_places_while_the_texts_fit(self):
        self.load(batch=False)
        places = self.js("""return ['AbundancePanel', 'ChangePanel', 'ControlPanel', 'Panel1', 'Label14', 'IniPlantsLbl',
                                    'CumRunLbl', 'RepEdit', 'CalcBtn', 'EndBtn', 'AbundEdit4', 'ChangeEdit6'].map(
                                    function (id) { var e = document.getElementById(id);
                                                    return [id, e.offsetLeft, e.offsetWidth]; });""")
        self.assertEqual(places, [['AbundancePanel', 4, 329], ['ChangePanel', 336, 477], ['ControlPanel', 4, 409],
                                  ['Panel1', 416, 397], ['Label14', 202, places[4][2]], ['IniPlantsLbl', 316, places[5][2]],
                                  ['CumRunLbl', 144, places[6][2]], ['RepEdit', 90, 57], ['CalcBtn', 176, 65],
                                  ['EndBtn', 328, 65], ['AbundEdit4', 250, 57], ['ChangeEdit6', 402, 57]])

    def test_labels_that_grow_push_the_later_ones_right(self):
        # A million runs of one mesh of three plants, which dies out at once.
        self.load(batch=False)
        for name, text in zip(['AbundEdit1', 'RepEdit'], ['1', '1000000']):
            self.by_id(name).send_keys(text)
        before = int(self.js('return Number(document.body.dataset.done || 0)'))
        self.by_id('CalcBtn').click()
        self.wait(lambda: int(self.js('return Number(document.body.dataset.done || 0)')) > before, 240, 'a million runs')
        self.assertEqual(self.by_id('CumRunLbl').text, '1000000')
        self.assertEqual(self.overlaps('Panel1'), [])
        self.assertEqual(self.js("return document.getElementById('CumRunLbl').offsetLeft"), 144)
        self.assertGreater(self.js("return document.getElementById('Label14').offsetLeft"), 202)

    def test_fields_show_their_whole_text(self):
        self.load(batch=False)
        for name, text in (('RepEdit', '10000000'), ('AbundEdit1', '2147483647'), ('ChangeEdit6', '-2147483648')):
            with self.subTest(field=name):
                self.by_id(name).send_keys(text)
                self.assertEqual(self.js("var e = document.getElementById(arguments[0]);"
                                         "return [e.value, e.scrollWidth <= e.clientWidth];", name), [text, True])
        self.assertEqual(self.overlaps('AbundancePanel') + self.overlaps('ChangePanel') + self.overlaps('ControlPanel'),
                         [])
        self.assertEqual(self.panels_apart(), [])


if __name__ == '__main__':
    run_tests(('page', 'batch', 'red-lists', 'chromium', 'chromedriver', 'work'), ('page', 'batch', 'red_lists', 'work'))
