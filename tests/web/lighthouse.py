#!/usr/bin/python3
"""Lighthouse in its mobile mode on the page, served over HTTP on the
loopback as a static host would.

    lighthouse.py PAGE LIGHTHOUSE [--performance]

Accessibility and best practices must each score 100. Performance, which
is timed, is reported, and judged only with --performance, as the
benchmark does: a test never asserts on time.
"""
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

import chromium

CATEGORIES = ('accessibility', 'best-practices', 'performance')


def main():
    page, lighthouse = sys.argv[1:3]
    judged = CATEGORIES if '--performance' in sys.argv[3:] else CATEGORIES[:2]
    folder = os.path.dirname(os.path.abspath(page))

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *arguments, **options):
            super().__init__(*arguments, directory=folder, **options)

        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = 'http://127.0.0.1:%d/%s' % (server.server_port, os.path.basename(page))
    report = os.path.join(tempfile.mkdtemp(prefix='lighthouse-'), 'report.json')
    command = [lighthouse, url, '--quiet', '--output=json', '--output-path=' + report,
               '--only-categories=' + ','.join(CATEGORIES),
               '--chrome-flags=' + ' '.join(chromium.arguments())]
    try:
        subprocess.run(command, check=True, env=dict(os.environ, CHROME_PATH=chromium.BINARY))
    finally:
        server.shutdown()
        server.server_close()
    with open(report, encoding='utf-8') as result:
        result = json.load(result)
    status = 0
    for name in CATEGORIES:
        category = result['categories'][name]
        print(f'{name}: {round(category["score"] * 100)}')
        if category['score'] == 1:
            continue
        failed = name in judged
        status |= failed
        for reference in category['auditRefs']:
            audit = result['audits'][reference['id']]
            if reference['weight'] > 0 and audit['score'] is not None and audit['score'] < 1:
                print(f'  {"FAIL" if failed else "below 100"} {audit["id"]}: {audit["title"]}'
                      f' {audit.get("displayValue", "")}')
    if status:
        print('repro: ' + ' '.join(command[:2]) + ' --view  (with the page served from ' + folder + ')')
    return status


if __name__ == '__main__':
    sys.exit(main())
