#!/usr/bin/python3
"""Remakes docs/workbench.png: the page's 一括評価 in headless Firefox (Debian's
firefox-esr, driven over its own remote protocol, Marionette, so that no
driver program is needed) after a red list of tests/red-lists is dropped on
it, sorted by category, with one taxon's report open. The page is
opened from file:// with a fresh profile that reaches for no network.

    tools/workbench-screenshot.py [--page build/web-page/web/vanterra.html] [--out docs/workbench.png]
"""
import argparse
import base64
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(TREE, 'tests', 'red-lists', 'random-24.csv')
PORT = 28283
# A fresh profile that reaches for no network: every connection goes to a proxy that is not there.
PREFS = '''
user_pref("marionette.port", %d);
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
''' % PORT


def marionette():
    """The remote protocol's client of tools/page-firefox.py."""
    found = importlib.util.spec_from_file_location('page_firefox', os.path.join(TREE, 'tools', 'page-firefox.py'))
    client = importlib.util.module_from_spec(found)
    found.loader.exec_module(client)
    return client.Marionette


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--page', default=os.path.join(TREE, 'build', 'web-page', 'web', 'vanterra.html'))
    parser.add_argument('--out', default=os.path.join(TREE, 'docs', 'workbench.png'))
    args = parser.parse_args()
    firefox = shutil.which('firefox-esr') or shutil.which('firefox')
    if firefox is None:
        sys.exit('workbench-screenshot: needs Firefox (apt-get install firefox-esr)')
    profile = tempfile.mkdtemp()
    with open(os.path.join(profile, 'user.js'), 'w') as f:
        f.write(PREFS)
    browser = subprocess.Popen([firefox, '--headless', '--marionette', '--no-remote', '--profile', profile],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        m = marionette()(PORT)
        m.call('WebDriver:NewSession', {'capabilities': {}})
        m.call('WebDriver:SetWindowRect', {'width': 1120, 'height': 1200})
        m.call('WebDriver:Navigate', {'url': 'file://' + os.path.abspath(args.page)})
        m.wait("return document.body.dataset.ready === 'yes'", 'the engine')
        with open(LIST, 'rb') as f:
            text = f.read().decode('utf-8')
        # The list dropped on the page, as a user drops it.
        m.js("""
          document.getElementById('tab-batch').click();
          var data = new DataTransfer();
          data.items.add(new File([arguments[0]], 'red-list.csv', { type: 'text/csv' }));
          document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true }));
        """, text)
        m.wait("return Number(document.body.dataset.redLists || 0) > 0", 'the red list', 300)
        m.js("""
          document.querySelectorAll('#workbench th button')[1].click();
          document.querySelectorAll('#workbench tbody tr')[2].click();
        """)
        m.wait("return document.getElementById('details-report').srcdoc.length > 0", 'the report')
        m.js("document.getElementById('batch-options').scrollIntoView()")
        time.sleep(1)
        shot = base64.b64decode(m.call('WebDriver:TakeScreenshot', {'full': False})['value'])
        # Kept small: the page's few colours.
        subprocess.run(['convert', 'png:-', '-colors', '64', '-strip', args.out], input=shot, check=True)
        print('workbench-screenshot: wrote %s (%s)' % (args.out, m.js('return navigator.userAgent')))
        m.call('WebDriver:DeleteSession')
    finally:
        browser.terminate()
        browser.wait(30)
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
