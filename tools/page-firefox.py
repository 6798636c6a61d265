#!/usr/bin/python3
"""The browser page in headless Firefox (Debian's firefox-esr), opened from
file:// and driven over Firefox's own remote protocol (Marionette), which
needs no driver program: a Calculate of 1000 runs of the reference survey,
whose picture it saves, then a red list on every core whose table must be
vanterra-batch's.
usage: page-firefox.py PAGE VANTERRA-BATCH RED-LIST OUTPUT.png"""

import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

FIELDS = ['AbundEdit1', 'AbundEdit2', 'AbundEdit3', 'AbundEdit4', 'ChangeEdit1', 'ChangeEdit2', 'ChangeEdit3',
          'ChangeEdit4', 'ChangeEdit5', 'ChangeEdit6', 'RepEdit']
VALUES = ['100', '50', '30', '20', '6', '10', '20', '30', '50', '100', '1000']
PORT = 2830


class Marionette:
    """Commands to Firefox's remote protocol: each message is its length in
    decimal, a colon and JSON; a command is [0, id, name, parameters], its
    answer [1, id, error, result]."""

    def __init__(self, port):
        end = time.time() + 60
        while True:
            try:
                self.socket = socket.create_connection(('127.0.0.1', port))
                break
            except OSError:
                if time.time() > end:
                    raise
                time.sleep(0.1)
        self.buffer = b''
        self.last = 0
        self.read()  # the greeting

    def read(self):
        while b':' not in self.buffer:
            self.buffer += self.socket.recv(65536)
        length, rest = self.buffer.split(b':', 1)
        while len(rest) < int(length):
            rest += self.socket.recv(1 << 20)
        self.buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def call(self, name, parameters=None):
        self.last += 1
        data = json.dumps([0, self.last, name, parameters or {}]).encode()
        self.socket.sendall(str(len(data)).encode() + b':' + data)
        while True:
            message = self.read()
            if message[0] == 1 and message[1] == self.last:
                if message[2]:
                    raise RuntimeError('%s: %s' % (name, message[2]))
                return message[3]

    def js(self, script, *args):
        return self.call('WebDriver:ExecuteScript', {'script': script, 'args': list(args)})['value']

    def wait(self, script, what, seconds=120):
        end = time.time() + seconds
        while not self.js(script):
            if time.time() > end:
                sys.exit('page-firefox: timed out waiting for ' + what)
            time.sleep(0.05)


def main():
    page, batch, red_list, output = (os.path.abspath(a) for a in sys.argv[1:5])
    profile = tempfile.mkdtemp()
    with open(os.path.join(profile, 'user.js'), 'w') as f:
        f.write('user_pref("marionette.port", %d);\n' % PORT)
    firefox = subprocess.Popen(['firefox-esr', '--headless', '--marionette', '--no-remote', '--profile', profile,
                                '--width=900', '--height=820'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        browser = Marionette(PORT)
        browser.call('WebDriver:NewSession', {'capabilities': {}})
        browser.call('WebDriver:Navigate', {'url': 'file://' + os.path.abspath(page)})
        browser.wait("return document.body.dataset.ready === 'yes'", 'the engine')
        print('page-firefox: %s, engine in a %s' % (browser.js('return navigator.userAgent'),
                                                    browser.js('return document.body.dataset.engine')))
        for name, text in zip(FIELDS, VALUES):
            browser.js('document.getElementById(arguments[0]).value = arguments[1]', name, text)
        browser.js("document.getElementById('CalcBtn').click()")
        browser.wait("return document.body.dataset.done === '1'", 'the Calculate')
        browser.js('document.activeElement.blur()')
        with open(output, 'wb') as f:
            f.write(base64.b64decode(browser.call('WebDriver:TakeScreenshot', {'full': False})['value']))
        with open(red_list, 'rb') as f:
            listed = f.read()
        browser.js("""window.listDone = null;
          var bytes = Uint8Array.from(atob(arguments[0]), function (c) { return c.charCodeAt(0); });
          VanterraRedList.start(new File([bytes], arguments[1]), {}, {done: function (r) { window.listDone = r; }});""",
                   base64.b64encode(listed).decode(), os.path.basename(red_list))
        browser.wait('return window.listDone !== null', 'the red list', 600)
        table = bytes(browser.js('return Array.from(window.listDone.table)'))
        expected = subprocess.run([batch, '--quiet', os.path.basename(red_list)], cwd=os.path.dirname(red_list) or '.',
                                  capture_output=True).stdout
        workers = browser.js('return navigator.hardwareConcurrency')
        if table != expected:
            sys.exit('page-firefox: the red list\'s table differs from vanterra-batch\'s')
        print('page-firefox: the red list on %d workers gave vanterra-batch\'s table; picture %s' % (workers, output))
    finally:
        firefox.kill()
        firefox.wait()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == '__main__':
    main()
