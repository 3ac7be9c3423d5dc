"""The generator refuses descriptions it cannot turn into sound bindings, with
the file and line of the offending statement."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tools', 'generator'))
sys.dont_write_bytecode = True

from jsbgen.emit import generate  # noqa: E402
from jsbgen.model import DescError  # noqa: E402
from jsbgen.parse import parse  # noqa: E402

HEAD = '''module t
namespace t
init t_init
class Thing t::Thing new
  get() -> int
'''


class Refusals(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.dir.name, name + '.bind')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def refused(self, text, line, message):
        path = self.write('t', text)
        with self.assertRaises(DescError) as caught:
            parse(path)
        self.assertIn(f'{path}:{line}:', str(caught.exception))
        self.assertIn(message, str(caught.exception))

    def test_accepts_every_statement(self):
        self.write('t', HEAD + '''  set(int)
  set(string)
  onEvent(fn<bool(Thing*, Vec2*)>)
functions t.fn
  add=t_add(int, int) -> int
constants t.consts
  A = 1
enum t.Kind t::Kind
  one = ONE
cstruct Box t_Box new(float)=t_BoxNew free=t_BoxFree
  size=t_BoxSize() -> float
cstruct BigBox t_Box : Box refusing
rows t_rows
on t.Thing.prototype
  extra manual=t_extra #1
on t.Thing
  make manual=t_make #0
define t t_define_more
''')
        module = parse(os.path.join(self.dir.name, 't.bind'))
        self.assertEqual(len(module.blocks), 5)
        self.assertEqual([r.owner for r in module.rows], ['prototype', 'constructor', 'define'])

    def test_cases(self):
        cases = [
            # A second line with the same parameters could never be reached.
            (HEAD + '  set(int)\n  set(int)\n', 7, 'duplicate signature of set(int); the first is at'),
            (HEAD + '  set([int])\n  set( [int] )\n', 7, 'duplicate signature'),
            (HEAD + 'functions t.fn\n  f=c_f(int)\n  f=c_g(int)\n', 8, 'duplicate signature'),
            (HEAD + '  set(Widget)\n', 6, 'unknown parameter kind "Widget"'),
            (HEAD + '  set(fn<void(Widget)>)\n', 6, 'unknown type "Widget" in a relay signature'),
            (HEAD + '  get2() -> fn<void()>\n', 6, 'a callback cannot be a result'),
            (HEAD + 'rows r\non t.Missing.prototype\n  x manual=x #0\n', 8, 'no class t.Missing'),
            (HEAD + 'rows r\non t\n  x manual=x #0\n  x manual=y #0\n', 9, 't.x is already defined at'),
            (HEAD + 'on t\n  x manual=x\n', 7, 'a row needs manual=<native> and #<declared count>'),
            (HEAD + 'rows r\non t attrs=hidden\n', 7, 'unknown attribute "hidden"'),
            (HEAD + 'on t\n  x manual=x #0\n', None, 'rows need a "rows <routine>" statement'),
            (HEAD + 'constants t.c\n  A = 1\n  A = 2\n', 8, 't.c.A is already defined at'),
            (HEAD + 'constants t.c\n  A 1\n', 7, 'a value reads "<name> = <value>"'),
            (HEAD + 'cstruct Box t_Box : Nothing refusing\n', 6, 'parent Nothing must be a C-structure class'),
            (HEAD + 'cstruct Box t_Box\n', 6, 'needs new(<kinds>)=<function> or refusing'),
            (HEAD + 'functions t.fn\n  static f=c_f()\n', 7, 'static, manual=, result policies'),
            (HEAD + 'functions t.fn\n  f(int) manual=x #0\n', 7, 'a hand-written entry takes no signature'),
            (HEAD + 'cstruct Box t_Box refusing free=f finalize=g\n', 6, 'takes free= or finalize=, not both'),
            (HEAD + 'class T2 t::T2 new\n  g=get([int]) -> int guard=ok\n', 7, 'a guarded member has no optional parameters'),
            (HEAD + 'functions t.fn\n  f=c_f(int) check=ok\n', 7, 'check= is for class members'),
            ('module t\nmessages loud\n', 2, 'messages reads "messages bare"'),
            ('module t\nnamespace t\ninit i\nmessages bare\nfunctions t.fn\n  f=c_f(int) -> int\n'
             '  f=c_f(int, int) -> int\n', 6, 'one signature'),
            (HEAD + 'functions t.fn\n  f=ns::f(int)\n', 7, 'a qualified C function needs native=<name>'),
            (HEAD + 'functions t.fn\n  f=c_f(ok)\n', 7, '"ok" is a result kind only'),
            # Nothing would free what the factory made.
            (HEAD + 'class Plain t::Plain noref new\n  static make() -> Plain* @new\n', 7,
             '@new needs a reference-counted or unowned class'),
        ]
        for text, line, message in cases:
            with self.subTest(message=message):
                if line is None:
                    path = self.write('t', text)
                    with self.assertRaises(DescError) as caught:
                        parse(path)
                    self.assertIn(message, str(caught.exception))
                else:
                    self.refused(text, line, message)

    def test_rows_name_classes_of_a_used_module(self):
        self.write('base', HEAD)
        path = self.write('extra', 'module extra\nrows extra_rows\nuses base\non t.Thing.prototype\n  more manual=m #2\n')
        module = parse(path)
        self.assertEqual(module.rows[0].proto, 'jsb_proto_t_Thing')

    def test_kind_table_lines(self):
        from jsbgen.kinds import _load
        kinds = _load('''
plain: int32_t
narrow: uint16_t -> unsigned char
text: std::string -> {}.c_str() => const char* (parameter)
count: ssize_t with JsbCountKind
''')
        self.assertEqual((kinds['plain'].reader(), kinds['plain'].maker()),
                         ('jsb_gen_read<int32_t>', 'jsb_gen_ret<int32_t>'))
        self.assertEqual(kinds['narrow'].engine_value('a0'), 'static_cast<unsigned char>(a0)')
        self.assertEqual(kinds['text'].engine_value('a0'), 'a0.c_str()')
        self.assertEqual((kinds['text'].maker(), kinds['text'].parameter_only), ('jsb_gen_ret<const char*>', True))
        self.assertEqual((kinds['count'].reader(), kinds['count'].maker()),
                         ('jsb_gen_read<ssize_t, JsbCountKind>', 'jsb_gen_ret<ssize_t, JsbCountKind>'))

    def test_a_module_of_free_functions_only(self):
        path = self.write('gl', 'module gl\ninit gl_init\nfunctions gl\n  viewport=glViewport(int, int)\n'
                                'constants gl\n  TEXTURE_2D = 0x0DE1\n')
        generate(parse(path), self.dir.name)
        with open(os.path.join(self.dir.name, 'jsb_gl_auto_init.cpp'), encoding='utf-8') as f:
            init = f.read()
        self.assertNotIn('jsb_obtain_namespace_object', init)
        self.assertIn('jsb_define_functions_at(cx, global, "gl"', init)
        self.assertIn('{"TEXTURE_2D", static_cast<double>(0x0DE1)}', init)


if __name__ == '__main__':
    unittest.main()
