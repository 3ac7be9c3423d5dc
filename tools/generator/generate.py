#!/usr/bin/env python3
"""Binding generator: turns a module description (auto/<module>.bind) into the
module's generated natives, function tables, class registrations and module
registration callback.

Usage: generate.py DESCRIPTION OUTPUT_DIR

Outputs (written only when their content changes, so unchanged units are not
recompiled):
  jsb_<module>_auto.h            declarations: prototype slots, registrations, natives
  jsb_<module>_auto_init.cpp     the prototype slots and the module callback
  jsb_<module>_auto_<n>.cpp      natives, tables and registrations, `units` files

The work is done by the package beside this file: jsbgen.parse reads the
description into the model of jsbgen.model, which checks it as a whole, and
jsbgen.emit writes it out. The emitted natives are short: every check,
conversion and report is a call into the shared templates of
manual/host/jsb_generated_support.h.
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from jsbgen.emit import generate  # noqa: E402
from jsbgen.model import DescError  # noqa: E402
from jsbgen.parse import parse  # noqa: E402


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    desc, out_dir = argv[1], argv[2]
    try:
        generate(parse(desc), out_dir)
    except DescError as e:
        print(f'generate.py: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
