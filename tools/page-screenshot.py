#!/usr/bin/python3
"""Makes docs/page-screenshot.png: the browser page in headless Chromium after
a Calculate of 1000 runs of the reference survey.
usage: page-screenshot.py PAGE OUTPUT"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from page_test import start_browser  # noqa: E402

FIELDS = ['AbundEdit1', 'AbundEdit2', 'AbundEdit3', 'AbundEdit4', 'ChangeEdit1', 'ChangeEdit2', 'ChangeEdit3',
          'ChangeEdit4', 'ChangeEdit5', 'ChangeEdit6', 'RepEdit']
VALUES = ['100', '50', '30', '20', '6', '10', '20', '30', '50', '100', '1000']

driver = start_browser('/usr/bin/chromium', '/usr/bin/chromedriver', tempfile.mkdtemp())
try:
    driver.set_window_size(900, 820)
    driver.get('file://' + os.path.abspath(sys.argv[1]))
    while driver.execute_script('return document.body.dataset.ready') != 'yes':
        time.sleep(0.05)
    for name, text in zip(FIELDS, VALUES):
        driver.execute_script('document.getElementById(arguments[0]).value = arguments[1]', name, text)
    driver.execute_script("document.getElementById('CalcBtn').click()")
    while driver.execute_script('return document.body.dataset.done') != '1':
        time.sleep(0.05)
    driver.execute_script('document.activeElement.blur()')
    driver.save_screenshot(sys.argv[2])
finally:
    driver.quit()
