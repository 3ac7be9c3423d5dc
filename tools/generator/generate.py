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

The emitted natives are short: every check, conversion and report is a call
into the shared templates of manual/host/jsb_generated_support.h.
"""

import os
import re
import sys


class DescError(Exception):
    pass


# ---------------------------------------------------------------------------
# Parameter and result kinds

# kind -> (C++ storage type, reader function). Readers return 0 on success and
# JSB_GEN_BAD when the value cannot be converted; they never end the native.
ARG_KINDS = {
    'float': ('float', 'jsb_gen_float'),
    'double': ('double', 'jsb_gen_double'),
    'int': ('int32_t', 'jsb_gen_int32'),
    'uint': ('uint32_t', 'jsb_gen_uint32'),
    'ushort': ('uint16_t', 'jsb_gen_uint16'),
    'uchar': ('uint16_t', 'jsb_gen_uint16'),
    'char': ('int32_t', 'jsb_gen_int32'),
    'ssize': ('ssize_t', 'jsb_gen_ssize'),
    'string': ('std::string', 'jsb_gen_string'),
    'cstring': ('std::string', 'jsb_gen_string'),
    'Vec2': ('cocos2d::Vec2', 'jsb_gen_vec2'),
    'Vec3': ('cocos2d::Vec3', 'jsb_gen_vec3'),
    'Size': ('cocos2d::Size', 'jsb_gen_size'),
    'Rect': ('cocos2d::Rect', 'jsb_gen_rect'),
    'Color3B': ('cocos2d::Color3B', 'jsb_gen_color3b'),
    'Color4B': ('cocos2d::Color4B', 'jsb_gen_color4b'),
    'Color4F': ('cocos2d::Color4F', 'jsb_gen_color4f'),
    'BlendFunc': ('cocos2d::BlendFunc', 'jsb_gen_blend_func'),
    'Mat4': ('cocos2d::Mat4', 'jsb_gen_matrix'),
    'Acceleration': ('cocos2d::Acceleration', 'jsb_gen_acceleration'),
    'Quaternion': ('cocos2d::Quaternion', 'jsb_gen_quaternion'),
    'AffineTransform': ('cocos2d::AffineTransform', 'jsb_gen_affine_transform'),
    'FontDefinition': ('cocos2d::FontDefinition', 'jsb_gen_font_definition'),
    'Value': ('cocos2d::Value', 'jsb_gen_value'),
    'ValueMap': ('cocos2d::ValueMap', 'jsb_gen_value_map'),
    'ValueVector': ('cocos2d::ValueVector', 'jsb_gen_value_vector'),
    'StringVector': ('std::vector<std::string>', 'jsb_gen_string_vector'),
}

# Casts applied when a converted value is handed to the engine.
ARG_CASTS = {
    'uchar': 'static_cast<unsigned char>({})',
    'char': 'static_cast<char>({})',
    'cstring': '{}.c_str()',
}

# result kind -> maker function (context, result slot, value)
RESULT_KINDS = {
    'bool': 'jsb_gen_ret_bool',
    'int': 'jsb_gen_ret_int32',
    'uint': 'jsb_gen_ret_uint',
    'ushort': 'jsb_gen_ret_uint',
    'uchar': 'jsb_gen_ret_uint',
    'ssize': 'jsb_gen_ret_ssize',
    'long': 'jsb_gen_ret_long',
    'float': 'jsb_gen_ret_number',
    'double': 'jsb_gen_ret_number',
    'string': 'jsb_gen_ret_string',
    'Vec2': 'jsb_gen_ret_vec2',
    'Vec3': 'jsb_gen_ret_vec3',
    'Size': 'jsb_gen_ret_size',
    'Rect': 'jsb_gen_ret_rect',
    'Color3B': 'jsb_gen_ret_color3b',
    'Color4B': 'jsb_gen_ret_color4b',
    'Color4F': 'jsb_gen_ret_color4f',
    'BlendFunc': 'jsb_gen_ret_blend_func',
    'Mat4': 'jsb_gen_ret_matrix',
    'Acceleration': 'jsb_gen_ret_acceleration',
    'Quaternion': 'jsb_gen_ret_quaternion',
    'AffineTransform': 'jsb_gen_ret_affine_transform',
    'FontDefinition': 'jsb_gen_ret_font_definition',
    'Value': 'jsb_gen_ret_value',
    'ValueMap': 'jsb_gen_ret_value_map',
    'ValueVector': 'jsb_gen_ret_value_vector',
    'StringVector': 'jsb_gen_ret_string_vector',
}

POLICIES = ('wrap', 'new', 'shared')


class Kind:
    """One parameter or result kind, resolved against the module's classes."""

    def __init__(self, text, module, where, is_result=False):
        self.text = text
        self.name = text          # 'float', 'int', 'object', 'vector', 'fn', 'opaque', ...
        self.engine = None        # engine class of object and vector kinds
        self.cast = None          # engine type of int:TYPE kinds
        self.relay = None         # relay maker of fn:NAME kinds
        if text.startswith('int:'):
            self.name = 'int'
            self.cast = text[4:]
        elif text.startswith('fn:'):
            if is_result:
                raise DescError(f'{where}: a callback cannot be a result')
            self.name = 'fn'
            self.relay = text[3:]
        elif text == 'opaque' or text.startswith('opaque:'):
            self.name = 'opaque'
        elif text.startswith('Vector<') and text.endswith('*>'):
            self.name = 'vector'
            self.engine = module.resolve_engine(text[7:-2])
        elif text.endswith('*'):
            self.name = 'object'
            self.engine = module.resolve_engine(text[:-1])
        elif is_result:
            if text not in RESULT_KINDS:
                raise DescError(f'{where}: unknown result kind "{text}"')
        elif text not in ARG_KINDS and text != 'bool':
            raise DescError(f'{where}: unknown parameter kind "{text}"')


class Param:
    def __init__(self, kind, optional):
        self.kind = kind
        self.optional = optional


class Signature:
    def __init__(self, engine_method, params, result, policy, line):
        self.engine_method = engine_method
        self.params = params
        self.result = result      # Kind or None (void)
        self.policy = policy      # None, 'wrap', 'new', 'shared'
        self.line = line

    @property
    def min_count(self):
        n = 0
        for p in self.params:
            if p.optional:
                break
            n += 1
        return n

    @property
    def max_count(self):
        return len(self.params)


class Member:
    def __init__(self, script, static, line):
        self.script = script
        self.static = static
        self.sigs = []
        self.declared = None
        self.native = None
        self.manual = None
        self.replaceable = False
        self.message = None       # the name its messages carry, when not its own
        self.is_ctor = False
        self.line = line

    def declared_count(self):
        if self.declared is not None:
            return self.declared
        if self.is_ctor or not self.sigs:
            return 0
        return min(s.min_count for s in self.sigs)


class ClassDesc:
    def __init__(self, script, slot, engine, parent, line):
        self.script = script
        self.slot = slot
        self.engine = engine
        self.parent = parent
        self.line = line
        self.ref = True
        self.construct = None     # 'new', 'silent', 'refusing'
        self.construct_args = []  # Kinds of a 'new(...)' constructor
        self.unowned = False
        self.has_ctor = False
        self.extend = False
        self.finalize = None      # a finalizer of the class's own
        self.class_name_override = None
        self.members = []         # in table order; the ctor entry is a Member with is_ctor

    @property
    def engine_short(self):
        return self.engine.split('::')[-1]

    @property
    def class_name(self):
        return self.class_name_override or self.engine_short


class Module:
    def __init__(self, name):
        self.name = name
        self.word = name
        self.namespace = None
        self.init = None
        self.units = 1
        self.includes = []
        self.order = []
        self.classes = {}         # slot -> ClassDesc
        self.class_list = []
        self.pending_kinds = []   # (kind text, holder, attr, where, is_result), resolved later

    # Short engine names ("Node") resolve against the module's classes;
    # anything else is taken in the engine's namespace.
    def resolve_engine(self, name):
        if '::' in name:
            return name
        for c in self.class_list:
            if c.engine_short == name:
                return c.engine
        return 'cocos2d::' + name

    def prefix(self):
        return f'js_{self.word}_'

    def find_class_by_engine(self, engine):
        return next((c for c in self.class_list if c.engine == engine), None)


# ---------------------------------------------------------------------------
# Parsing

MEMBER_RE = re.compile(
    r'^(?P<static>static\s+)?(?P<script>[A-Za-z_$][\w$]*)'
    r'(?:=(?P<engine>[A-Za-z_]\w*))?'
    r'(?:\((?P<params>[^)]*)\))?'
    r'(?:\s*->\s*(?P<result>[^\s@#]+))?'
    r'(?P<rest>.*)$')


def split_params(text):
    text = text.strip()
    if not text:
        return []
    out, depth, cur = [], 0, ''
    for ch in text:
        if ch == '<':
            depth += 1
        elif ch == '>':
            depth -= 1
        if ch == ',' and depth == 0:
            out.append(cur.strip())
            cur = ''
        else:
            cur += ch
    out.append(cur.strip())
    return out


def parse(path):
    with open(path, encoding='utf-8') as f:
        raw_lines = f.read().split('\n')

    module = None
    current = None
    in_order = False
    deferred = []  # (lambda) kind resolutions after every class is known

    for number, raw in enumerate(raw_lines, 1):
        where = f'{path}:{number}'
        # '#' starts a comment unless it is a declared count ("#2").
        line = re.sub(r'(^|\s)#(?!\d)(.*)$', '', raw)
        if not line.strip():
            continue
        indented = line[0] in ' \t'
        text = line.strip()

        if indented and in_order:
            module.order.extend(text.split())
            continue
        in_order = False

        if not indented:
            current = None
            words = text.split()
            key = words[0]
            if key == 'module':
                module = Module(words[1])
            elif module is None:
                raise DescError(f'{where}: the description must start with "module"')
            elif key == 'namespace':
                module.namespace = words[1]
            elif key == 'word':
                module.word = words[1]
            elif key == 'init':
                module.init = words[1]
            elif key == 'units':
                module.units = max(1, int(words[1]))
            elif key == 'include':
                module.includes.append(words[1])
            elif key == 'order':
                module.order.extend(words[1:])
                in_order = True
            elif key == 'class':
                current = parse_class(module, words[1:], where)
            else:
                raise DescError(f'{where}: unknown statement "{key}"')
            continue

        if current is None:
            raise DescError(f'{where}: member line outside a class')
        deferred.append(parse_member(module, current, text, where))

    if module is None:
        raise DescError(f'{path}: empty description')
    for resolve in deferred:
        resolve()
    finish(module, path)
    return module


def parse_class(module, words, where):
    if len(words) < 2:
        raise DescError(f'{where}: class needs a script name and an engine class')
    script, _, slot = words[0].partition('/')
    slot = slot or script
    engine = words[1]
    rest = words[2:]
    parent = None
    if rest and rest[0] == ':':
        if len(rest) < 2:
            raise DescError(f'{where}: parent slot missing after ":"')
        parent = rest[1]
        rest = rest[2:]
    c = ClassDesc(script, slot, engine, parent, where)
    flags = ' '.join(rest)
    for m in re.finditer(r'new\(([^)]*)\)|\S+', flags):
        tok = m.group(0)
        if tok.startswith('new('):
            c.construct = 'new'
            c.construct_args = split_params(m.group(1))
        elif tok in ('new', 'silent', 'refusing'):
            c.construct = tok
        elif tok == 'noref':
            c.ref = False
        elif tok == 'unowned':
            c.unowned = True
        elif tok == 'ctor':
            c.has_ctor = True
        elif tok == 'extend':
            c.extend = True
        elif tok.startswith('finalize='):
            c.finalize = tok[9:]
        elif tok.startswith('classname='):
            c.class_name_override = tok[10:]
        else:
            raise DescError(f'{where}: unknown class flag "{tok}"')
    if c.construct is None:
        raise DescError(f'{where}: class {script} needs a constructor kind (new, silent or refusing)')
    if slot in module.classes:
        raise DescError(f'{where}: prototype slot {slot} defined twice')
    module.classes[slot] = c
    module.class_list.append(c)
    return c


def parse_member(module, cls, text, where):
    if text == 'ctor':
        m = Member('ctor', False, where)
        m.is_ctor = True
        cls.members.append(m)
        cls.has_ctor = True
        return lambda: None

    mm = MEMBER_RE.match(text)
    if not mm:
        raise DescError(f'{where}: cannot read member "{text}"')
    static = bool(mm.group('static'))
    script = mm.group('script')
    rest = mm.group('rest').split()
    declared = None
    native = None
    manual = None
    policy = None
    replaceable = False
    message = None
    for tok in rest:
        if tok.startswith('#'):
            declared = int(tok[1:])
        elif tok.startswith('@'):
            policy = tok[1:]
            if policy not in POLICIES:
                raise DescError(f'{where}: unknown result policy "{tok}"')
        elif tok.startswith('native='):
            native = tok[7:]
        elif tok.startswith('manual='):
            manual = tok[7:]
        elif tok == 'replaceable':
            replaceable = True
        elif tok.startswith('message='):
            message = tok[8:]
        else:
            raise DescError(f'{where}: unknown member option "{tok}"')

    member = None
    for existing in cls.members:
        if existing.script == script and existing.static == static and not existing.is_ctor:
            member = existing
    if member is None:
        member = Member(script, static, where)
        cls.members.append(member)
    if declared is not None:
        member.declared = declared
    if native:
        member.native = native
    if replaceable:
        member.replaceable = True
    if message:
        member.message = message

    if manual:
        if mm.group('params') is not None:
            raise DescError(f'{where}: a hand-written entry takes no signature')
        if member.sigs:
            raise DescError(f'{where}: {script} is both generated and hand-written')
        member.manual = manual
        return lambda: None
    if member.manual:
        raise DescError(f'{where}: {script} is both generated and hand-written')
    if mm.group('params') is None:
        raise DescError(f'{where}: member {script} needs a parameter list')

    engine_method = mm.group('engine') or script
    params_text = split_params(mm.group('params'))
    result_text = mm.group('result')
    if policy and not (result_text and result_text.endswith('*')):
        raise DescError(f'{where}: a result policy needs an object result')

    sig = Signature(engine_method, [], None, policy, where)
    member.sigs.append(sig)

    def resolve():
        seen_optional = False
        for p in params_text:
            optional = p.startswith('[') and p.endswith(']')
            if optional:
                p = p[1:-1].strip()
                seen_optional = True
            elif seen_optional:
                raise DescError(f'{where}: a required parameter follows an optional one')
            sig.params.append(Param(Kind(p, module, where), optional))
        if result_text and result_text != 'void':
            sig.result = Kind(result_text, module, where, is_result=True)

    return resolve


def finish(module, path):
    if module.namespace is None or module.init is None:
        raise DescError(f'{path}: "namespace" and "init" are required')
    for c in module.class_list:
        if c.has_ctor and not any(m.is_ctor for m in c.members):
            m = Member('ctor', False, c.line)
            m.is_ctor = True
            c.members.append(m)
        c.construct_args = [Kind(k, module, c.line) for k in c.construct_args]
        if c.parent is not None and c.parent not in module.classes:
            raise DescError(f'{c.line}: unknown parent slot {c.parent}')
        if c.unowned and c.ref:
            raise DescError(f'{c.line}: only classes that are not reference counted are unowned')
    # Registration order: every class exactly once, parents first.
    if not module.order:
        module.order = [c.slot for c in module.class_list]
    seen = set()
    for slot in module.order:
        if slot not in module.classes:
            raise DescError(f'{path}: order names unknown slot {slot}')
        if slot in seen:
            raise DescError(f'{path}: order names {slot} twice')
        parent = module.classes[slot].parent
        if parent is not None and parent not in seen:
            raise DescError(f'{path}: {slot} is registered before its parent {parent}')
        seen.add(slot)
    missing = [c.slot for c in module.class_list if c.slot not in seen]
    if missing:
        raise DescError(f'{path}: order misses {", ".join(missing)}')
    # Native names must be unique in the module.
    names = {}
    for c in module.class_list:
        for m in c.members:
            n = native_name(module, c, m)
            if m.manual or m.is_ctor:
                continue
            if n in names:
                raise DescError(f'{m.line}: native {n} also defined at {names[n]}')
            names[n] = m.line


# ---------------------------------------------------------------------------
# Emission

def native_name(module, cls, member):
    if member.manual:
        return member.manual
    if member.is_ctor:
        return f'{module.prefix()}{cls.engine_short}_ctor'
    if member.native:
        return member.native
    if not member.sigs:
        raise DescError(f'{member.line}: {member.script} has no signature')
    return f'{module.prefix()}{cls.engine_short}_{member.sigs[0].engine_method}'


def constructor_name(module, cls):
    if cls.construct == 'silent':
        return 'js_cocos2dx_constructor_unavailable'
    if cls.construct == 'refusing':
        return f'jsb_refusing_constructor<{cls.engine}>'
    return f'{module.prefix()}{cls.engine_short}_constructor'


def cstr(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def storage_decl(kind, var):
    if kind.name == 'object':
        return f'{kind.engine}* {var} = nullptr;'
    if kind.name == 'vector':
        return f'cocos2d::Vector<{kind.engine}*> {var};'
    if kind.name == 'bool':
        return None
    ctype = ARG_KINDS[kind.name][0]
    return f'{ctype} {var}{{}};'


def call_arg(kind, var):
    if kind.cast:
        return f'static_cast<{kind.cast}>({var})'
    if kind.name in ARG_CASTS:
        return ARG_CASTS[kind.name].format(var)
    return var


class NativeWriter:
    """Writes one native; `out` collects lines."""

    def __init__(self, module, cls, member, out):
        self.module = module
        self.cls = cls
        self.member = member
        self.out = out
        self.name = native_name(module, cls, member)
        # The name that prefixes the native's messages.
        self.label = member.message or self.name
        self.site = f'JSB_GEN_SITE({cstr(self.label)})'

    def w(self, text, indent=1):
        self.out.append('  ' * indent + text)

    def needs_holds(self):
        """Reference-counted receivers and object arguments are held for the call."""
        m = self.member
        return (not m.static and self.cls.ref) or any(
            p.kind.name == 'object' for s in m.sigs for p in s.params)

    def recheck_this(self, sig, indent):
        """A receiver without reference counting is looked up again once script
        (run by converting an argument) may have unlinked it."""
        if self.member.static or self.cls.ref:
            return
        if any(p.kind.name not in ('bool', 'fn', 'opaque') for p in sig.params):
            self.w(f'if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_this(cx, {self.site});', indent)

    def uses_relay(self):
        return any(p.kind.name == 'fn' for s in self.member.sigs for p in s.params)

    def write(self):
        m = self.member
        self.out.append(f'bool {self.name}(JSContext* cx, unsigned argc, JS::Value* vp) {{')
        self.w('JS::CallArgs args = JS::CallArgsFromVp(argc, vp);')
        if self.needs_holds():
            self.w('JsbCallHolds holds;')
        if not m.static:
            holds = ', holds' if self.cls.ref else ''
            self.w(f'auto* cobj = jsb_gen_this<{self.cls.engine}>(args{holds});')
            self.w(f'if (!cobj) return jsb_gen_invalid_this(cx, {self.site});')
        if self.uses_relay():
            self.w('JS::RootedObject jsthis(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);')
        if len(m.sigs) == 1:
            self.write_single(m.sigs[0])
        else:
            self.write_overloaded()
        self.out.append('}')
        self.out.append('')

    # -- conversions ---------------------------------------------------------

    def convert(self, index, kind, optional, on_bad):
        """Emits the conversion of argument `index`. `on_bad` is 'st' (single
        signature: record the failure and go on) or 'break' (overload trial)."""
        var = f'a{index}'
        arg = f'args[{index}]'
        guard = f'argc > {index} && ' if optional else ''
        guard_stmt = f'if (argc > {index}) ' if optional else ''
        decl = storage_decl(kind, var) if kind.name not in ('fn', 'opaque') else None
        k = kind.name
        if k == 'bool':
            self.w(f'bool {var} = {guard}JS::ToBoolean({arg});' if optional
                   else f'bool {var} = JS::ToBoolean({arg});', 2 if on_bad == 'break' else 1)
            return
        indent = 2 if on_bad == 'break' else 1
        if k == 'fn':
            fetch = f'args.get({index})'
            self.w(f'auto {var} = {kind.relay}(cx, jsthis, {fetch});', indent)
            return
        if k == 'opaque':
            # No script form: the conversion always fails.
            if on_bad == 'st':
                self.w(f'{guard_stmt}st |= JSB_GEN_BAD;  // parameter {index} has no script form', indent)
            else:
                self.w('break;  // a parameter without script form never matches', indent)
            return
        self.w(decl, indent)
        if k == 'object':
            call = f'jsb_gen_object(cx, {arg}, {var}, holds)'
            stop = f'return jsb_gen_invalid_object(cx, {self.site});'
            if on_bad == 'st':
                self.w(f'{guard_stmt}if ((st |= {call}) & JSB_GEN_STOP) {stop}', indent)
            else:
                self.w(f'if ({guard}(r = {call})) {{ if (r & JSB_GEN_STOP) {stop} break; }}', indent)
            return
        if k == 'vector':
            call = f'jsb_gen_vector(cx, {arg}, {var})'
        else:
            call = f'{ARG_KINDS[k][1]}(cx, {arg}, {var})'
        if on_bad == 'st':
            self.w(f'{guard_stmt}st |= {call};', indent)
        else:
            self.w(f'if ({guard}{call}) break;', indent)

    # -- engine call and result ----------------------------------------------

    def call_expr(self, sig, count):
        args = ', '.join(call_arg(p.kind, f'a{i}') for i, p in enumerate(sig.params[:count]))
        if self.member.static:
            return f'{self.cls.engine}::{sig.engine_method}({args})'
        return f'cobj->{sig.engine_method}({args})'

    def call_and_return(self, sig, indent):
        counts = list(range(sig.min_count, sig.max_count + 1))
        if sig.result is None:
            if len(counts) == 1:
                self.w(f'{self.call_expr(sig, counts[0])};', indent)
            else:
                for i, n in enumerate(counts):
                    head = 'if' if i == 0 else 'else if'
                    if i == len(counts) - 1:
                        self.w(f'else {self.call_expr(sig, n)};', indent)
                    else:
                        self.w(f'{head} (argc == {n}) {self.call_expr(sig, n)};', indent)
            self.w('args.rval().setUndefined();', indent)
            self.w('return true;', indent)
            return
        if len(counts) == 1:
            expr = self.call_expr(sig, counts[0])
        else:
            expr = self.call_expr(sig, counts[-1])
            for n in reversed(counts[:-1]):
                expr = f'argc == {n} ? {self.call_expr(sig, n)} : {expr}'
        self.w(f'auto&& ret = {expr};', indent)
        self.w(self.result_stmt(sig) + ';', indent)
        self.w('return true;', indent)

    def result_stmt(self, sig):
        r = sig.result
        if r.name == 'object':
            policy = sig.policy or self.default_policy(sig)
            if policy == 'wrap':
                return f'jsb_gen_ret_wrap<{r.engine}>(cx, args.rval(), ret)'
            return f'jsb_gen_ret_{policy}<{r.engine}>(cx, args.rval(), ret, {cstr(r.engine)})'
        if r.name == 'vector':
            return f'jsb_gen_ret_vector<{r.engine}>(cx, args.rval(), ret)'
        if r.name == 'opaque':
            return 'args.rval().setNull()'
        if r.cast:
            return 'jsb_gen_ret_int32(cx, args.rval(), static_cast<int32_t>(ret))'
        return f'{RESULT_KINDS[r.name]}(cx, args.rval(), ret)'

    def default_policy(self, sig):
        """Factory results: a single-signature static create makes a new retaining
        wrapper; a reference-counted singleton is found or made once; everything
        else goes through jsb_wrap_native."""
        m = self.member
        target = self.module.find_class_by_engine(sig.result.engine)
        ref = target.ref if target else True
        if m.static and len(m.sigs) == 1 and ref:
            if sig.engine_method.startswith('create'):
                return 'new'
            if sig.engine_method == 'getInstance':
                return 'shared'
        return 'wrap'

    # -- the two shapes ------------------------------------------------------

    def write_single(self, sig):
        m = self.member
        lo, hi = sig.min_count, sig.max_count
        check = 'jsb_gen_argc_static' if m.static else 'jsb_gen_argc'
        self.w(f'if (!{check}(cx, argc, {lo}, {hi}, {cstr(self.label)})) return false;')
        fallible = [p for p in sig.params if p.kind.name not in ('bool', 'fn')]
        if fallible:
            self.w('int st = 0;')
        for i, p in enumerate(sig.params):
            self.convert(i, p.kind, p.optional, 'st')
        if fallible:
            self.w(f'if (st) return jsb_gen_bad_args(cx, {self.site});')
        if any(p.kind.name == 'opaque' for p in sig.params):
            self.w('return false;  // not reached: the conversion above always fails')
            return
        self.recheck_this(sig, 1)
        self.call_and_return(sig, 1)

    def write_overloaded(self):
        needs_r = any(p.kind.name == 'object' for s in self.member.sigs for p in s.params)
        if needs_r:
            self.w('int r = 0;')
        for sig in self.member.sigs:
            lo, hi = sig.min_count, sig.max_count
            cond = f'argc == {lo}' if lo == hi else f'argc >= {lo} && argc <= {hi}'
            self.w(f'if ({cond}) do {{')
            for i, p in enumerate(sig.params):
                self.convert(i, p.kind, p.optional, 'break')
            if not any(p.kind.name == 'opaque' for p in sig.params):
                self.recheck_this(sig, 2)
                self.call_and_return(sig, 2)
            self.w('} while (false);')
            self.w('jsb_gen_next_signature(cx);')
        self.w(f'return jsb_gen_no_match(cx, {cstr(self.label)});')


def write_constructor(module, cls, out):
    name = constructor_name(module, cls)
    qualified = cstr(cls.engine)
    finish = 'jsb_gen_finish_unowned' if cls.unowned else 'jsb_gen_finish_construct'
    out.append(f'bool {name}(JSContext* cx, unsigned argc, JS::Value* vp) {{')
    if not cls.construct_args:
        if cls.unowned:
            out.append(f'  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);')
            out.append(f'  return {finish}<{cls.engine}>(cx, args, new (std::nothrow) {cls.engine}(), {qualified});')
        else:
            out.append(f'  return jsb_gen_construct<{cls.engine}>(cx, argc, vp, {qualified});')
        out.append('}')
        out.append('')
        return
    out.append('  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);')
    ctor_member = Member('constructor', True, cls.line)
    ctor_member.native = name
    writer = NativeWriter(module, cls, ctor_member, out)
    fallible = [k for k in cls.construct_args if k.name not in ('bool', 'fn')]
    if any(k.name == 'fn' for k in cls.construct_args):
        out.append('  JS::RootedObject jsthis(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);')
    if fallible:
        out.append('  int st = 0;')
    if any(k.name == 'object' for k in cls.construct_args):
        out.append('  JsbCallHolds holds;')
    for i, k in enumerate(cls.construct_args):
        # Missing arguments read as undefined: convert args.get(i).
        before = len(out)
        writer.convert(i, k, False, 'st')
        for j in range(before, len(out)):
            out[j] = out[j].replace(f'args[{i}]', f'args.get({i})')
    if fallible:
        out.append(f'  if (st) return jsb_gen_bad_args(cx, {writer.site});')
    call_args = ', '.join(call_arg(k, f'a{i}') for i, k in enumerate(cls.construct_args))
    out.append(f'  return {finish}<{cls.engine}>(cx, args, new (std::nothrow) {cls.engine}({call_args}), {qualified});')
    out.append('}')
    out.append('')


def write_ctor(module, cls, out):
    name = f'{module.prefix()}{cls.engine_short}_ctor'
    out.append(f'bool {name}(JSContext* cx, unsigned argc, JS::Value* vp) {{')
    out.append(f'  return jsb_gen_ctor<{cls.engine}>(cx, argc, vp, {cstr(name)}, {cstr(cls.engine)});')
    out.append('}')
    out.append('')


def table_name(module, cls, static):
    return f'jsb_{"statics" if static else "methods"}_{module.namespace}_{cls.slot}'


def write_class(module, cls, out):
    out.append(f'// {module.namespace}.{cls.script} ({cls.engine})')
    out.append('')
    if cls.construct == 'new':
        write_constructor(module, cls, out)
    for m in cls.members:
        if m.manual:
            continue
        if m.is_ctor:
            write_ctor(module, cls, out)
        else:
            NativeWriter(module, cls, m, out).write()

    methods = [m for m in cls.members if not m.static]
    statics = [m for m in cls.members if m.static]
    for static, entries in ((False, methods), (True, statics)):
        if static and not entries:
            continue
        out.append(f'static const JSFunctionSpec {table_name(module, cls, static)}[] = {{')
        for m in entries:
            flags = 'JSPROP_ENUMERATE' if m.replaceable else 'JSPROP_ENUMERATE | JSPROP_PERMANENT'
            out.append(f'  JS_FN({cstr(m.script)}, {native_name(module, cls, m)}, '
                       f'{m.declared_count()}, {flags}),')
        out.append('  JS_FS_END')
        out.append('};')
        out.append('')

    parent = f'jsb_proto_{module.namespace}_{cls.parent}' if cls.parent else 'nullptr'
    out.append(f'void jsb_define_class_{module.namespace}_{cls.slot}(JSContext* cx, JS::HandleObject ns) {{')
    out.append('  JsbClassDef def;')
    out.append(f'  def.name = {cstr(cls.script)};')
    out.append(f'  def.namespacePath = {cstr(module.namespace)};')
    out.append(f'  def.className = {cstr(cls.class_name)};')
    out.append(f'  def.constructor = {constructor_name(module, cls)};')
    out.append(f'  def.methods = {table_name(module, cls, False)};')
    if statics:
        out.append(f'  def.staticMethods = {table_name(module, cls, True)};')
    out.append(f'  def.isRef = {"true" if cls.ref else "false"};')
    out.append(f'  def.extendable = {"true" if cls.extend else "false"};')
    if cls.finalize:
        out.append(f'  def.finalize = {cls.finalize};')
    out.append(f'  jsb_register_class<{cls.engine}>(cx, ns, def, {parent}, &jsb_proto_{module.namespace}_{cls.slot});')
    out.append('}')
    out.append('')


def header_name(module):
    return f'jsb_{module.name}_auto.h'


def write_header(module):
    out = ['// Generated by tools/generator/generate.py from auto/%s.bind: do not edit.' % module.name,
           '#pragma once',
           '#include <jsapi.h>',
           '',
           '#include "jsb_class.h"',
           '',
           '// Prototype slots: the prototype of each class in the current runtime',
           '// (empty before the first registration and after teardown).']
    for c in module.class_list:
        out.append(f'extern JsbPrototypeGlobal jsb_proto_{module.namespace}_{c.slot};')
    out.append('')
    out.append('// Class registrations, called by the module callback in registration order.')
    for c in module.class_list:
        out.append(f'void jsb_define_class_{module.namespace}_{c.slot}(JSContext* cx, JS::HandleObject ns);')
    out.append('')
    out.append(f'void {module.init}(JSContext* cx, JS::HandleObject global);')
    out.append('')
    out.append('// Natives, by class.')
    for c in module.class_list:
        names = []
        if c.construct == 'new':
            names.append(constructor_name(module, c))
        for m in c.members:
            names.append(native_name(module, c, m))
        for n in names:
            out.append(f'bool {n}(JSContext* cx, unsigned argc, JS::Value* vp);')
    out.append('')
    return '\n'.join(out)


def unit_prologue(module):
    out = ['// Generated by tools/generator/generate.py from auto/%s.bind: do not edit.' % module.name,
           '#include "jsb_generated_support.h"']
    for inc in module.includes:
        out.append(f'#include "{inc}"')
    out.append(f'#include "{header_name(module)}"')
    out.append('')
    return out


def write_init(module):
    out = unit_prologue(module)
    for c in module.class_list:
        out.append(f'JsbPrototypeGlobal jsb_proto_{module.namespace}_{c.slot};')
    out.append('')
    out.append(f'void {module.init}(JSContext* cx, JS::HandleObject global) {{')
    out.append('  JS::RootedObject ns(cx);')
    out.append(f'  jsb_obtain_namespace_object(cx, global, std::string({cstr(module.namespace)}), &ns);')
    out.append('  if (!ns) return;')
    for slot in module.order:
        out.append(f'  jsb_define_class_{module.namespace}_{slot}(cx, ns);')
    out.append('}')
    out.append('')
    return '\n'.join(out)


def weight(cls):
    return 2 + sum(1 + len(m.sigs) for m in cls.members)


def split_units(module):
    units = [[] for _ in range(module.units)]
    loads = [0] * module.units
    # Heaviest classes first, each into the lightest unit; keep description order inside a unit.
    for c in sorted(module.class_list, key=weight, reverse=True):
        i = loads.index(min(loads))
        units[i].append(c)
        loads[i] += weight(c)
    position = {c.slot: n for n, c in enumerate(module.class_list)}
    return [sorted(u, key=lambda c: position[c.slot]) for u in units]


def write_unit(module, classes):
    out = unit_prologue(module)
    for c in classes:
        write_class(module, c, out)
    return '\n'.join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def outputs(module, out_dir):
    base = os.path.join(out_dir, f'jsb_{module.name}_auto')
    return [base + '.h', base + '_init.cpp'] + [f'{base}_{i}.cpp' for i in range(module.units)]


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    desc, out_dir = argv[1], argv[2]
    try:
        module = parse(desc)
    except DescError as e:
        print(f'generate.py: {e}', file=sys.stderr)
        return 1
    os.makedirs(out_dir, exist_ok=True)
    try:
        paths = outputs(module, out_dir)
        write_if_changed(paths[0], write_header(module))
        write_if_changed(paths[1], write_init(module))
        for i, classes in enumerate(split_units(module)):
            write_if_changed(paths[2 + i], write_unit(module, classes))
    except DescError as e:
        print(f'generate.py: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
