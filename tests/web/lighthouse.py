#!/usr/bin/python3
"""Lighthouse in its mobile mode on the page, served over HTTP on the
loopback as a static host would.

    lighthouse.py PAGE LIGHTHOUSE [--performance]

Accessibility and best practices must each score 100. Performance, which
is timed, is reported, and judged only with --performance, as the
benchmark does: a test never asserts on time.
"""
import json
import os
import subprocess
import sys
import tempfile

import chromium

CATEGORIES = ('accessibility', 'best-practices', 'performance')


def main():
    page, lighthouse = sys.argv[1:3]
    judged = CATEGORIES if '--performance' in sys.argv[3:] else CATEGORIES[:2]
    report = os.path.join(tempfile.mkdtemp(prefix='lighthouse-'), 'report.json')
    with chromium.static_host(page) as url:
        command = [lighthouse, url, '--quiet', '--output=json', '--output-path=' + report,
                   '--only-categories=' + ','.join(CATEGORIES),
                   '--chrome-flags=' + ' '.join(chromium.arguments())]
        subprocess.run(command, check=True, env=dict(os.environ, CHROME_PATH=chromium.BINARY))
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
        print('repro: ' + ' '.join(command[:2]) + ' --view  (with the page served from ' + os.path.dirname(os.path.abspath(page)) + ')')
    return status


if __name__ == '__main__':
    sys.exit(main())
