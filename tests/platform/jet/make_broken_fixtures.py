#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Write the Jet files that an import must refuse, and one with a character
outside the Basic Multilingual Plane, with make_jet_fixture.py beside this
script. Reproducible byte for byte.

Usage: make_broken_fixtures.py [OUTDIR]"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_jet_fixture as jet  # noqa: E402


def table(name='tblMain', names=('ID', 'body', 'note', 'page', 'roman'), page_type=jet.T_INT):
    cols = [jet.Col(names[0], jet.T_LONG), jet.Col(names[1], jet.T_MEMO),
            jet.Col(names[2], jet.T_MEMO), jet.Col(names[3], page_type),
            jet.Col(names[4], jet.T_TEXT, 50)]
    return jet.Table(name, cols)


def rows(count=3):
    return [{'ID': i, 'page': 3 + i // 2, 'roman': 'Part One', 'body': 'Section %d.' % i,
             'note': None} for i in range(1, count + 1)]


def main(argv):
    outdir = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    cases = {}

    t = table(name='tblOther')
    t.rows = rows()
    cases['broken-no-tblmain.mdb'] = t

    t = table(names=('ID', 'body', 'note', 'page', 'rowan'))
    t.rows = [dict(r, rowan=r.pop('roman')) for r in rows()]
    cases['broken-renamed-field.mdb'] = t

    t = table()
    t.rows = rows()
    t.rows[2]['ID'] = 2
    cases['broken-duplicate-id.mdb'] = t

    t = table(page_type=jet.T_TEXT)
    t.rows = [dict(r, page=str(r['page'])) for r in rows()]
    t.rows[1]['page'] = '4a'
    cases['broken-page-not-whole.mdb'] = t

    t = table(names=('ID', 'BODY', 'Note', 'PAGE', 'Roman'))
    t.rows = [{'ID': 2, 'BODY': 'A star \U0001F31F in the body.', 'Note': 'A note with an emoji \U0001F600.',
               'PAGE': 3, 'Roman': 'Part \U0001D538'},
              {'ID': 1, 'BODY': 'First.', 'Note': ' ', 'PAGE': 3, 'Roman': None}]
    cases['morvak-jet4-astral.mdb'] = t

    for name, t in cases.items():
        jet.write(os.path.join(outdir, name), jet.build(4, t))
        print(name)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
