"""The description model: modules, classes, members, signatures and kinds,
with the checks a whole description must pass and the names it gives
natives."""

import re

from .kinds import KINDS

class DescError(Exception):
    pass


# ---------------------------------------------------------------------------
# Parameter and result kinds: the value kinds are the table of kinds.py; the
# others (engine objects, vectors of them, callbacks, opaque values, enums
# read as int) are resolved here.

POLICIES = ('wrap', 'new', 'shared')


class Kind:
    """One parameter or result kind, resolved against the module's classes."""

    def __init__(self, text, module, where, is_result=False):
        self.text = text
        self.name = text          # 'float', 'int', 'object', 'vector', 'fn', 'opaque', ...
        self.engine = None        # engine class of object and vector kinds
        self.cast = None          # engine type of int:TYPE kinds
        self.relay = None         # relay maker of fn:NAME kinds
        self.cstruct = None       # CStructClass of a C-structure pointer kind
        self.signature = None     # engine signature of fn<R(Args...)> kinds, C++ spelling
        if text.startswith('int:'):
            self.name = 'int'
            self.cast = text[4:]
        elif text.startswith('fn<') and text.endswith('>'):
            if is_result:
                raise DescError(f'{where}: a callback cannot be a result')
            self.name = 'fn'
            self.signature = relay_signature(text[3:-1], module, where)
            module.uses_relays = True
        elif text.startswith('fn:'):
            if is_result:
                raise DescError(f'{where}: a callback cannot be a result')
            self.name = 'fn'
            self.relay = text[3:]
        elif text == 'opaque' or text.startswith('opaque:'):
            self.name = 'opaque'
        elif text == 'ok':
            # A C function's success: false fails the native as a failed conversion.
            if not is_result:
                raise DescError(f'{where}: "ok" is a result kind only')
        elif text.endswith('*') and module.find_cstruct(text[:-1]):
            self.name = 'cstruct'
            self.cstruct = module.find_cstruct(text[:-1])
        elif text.startswith('Vector<') and text.endswith('*>'):
            self.name = 'vector'
            self.engine = module.resolve_engine(text[7:-2])
        elif text.endswith('*'):
            self.name = 'object'
            self.engine = module.resolve_engine(text[:-1])
        elif text not in KINDS:
            what = 'result' if is_result else 'parameter'
            raise DescError(f'{where}: unknown {what} kind "{text}"')
        elif is_result and KINDS[text].parameter_only:
            raise DescError(f'{where}: "{text}" is a parameter kind only')


def relay_type(word, module, where, is_result):
    """The C++ spelling of one type of a relay signature."""
    if is_result and word == 'void':
        return 'void'
    if word.endswith('*'):
        return module.resolve_engine(word[:-1]) + '*'
    if word.startswith('int:') and not is_result:
        return word[4:]           # an engine enumeration, passed to scripts as its number
    if word in KINDS:
        return KINDS[word].engine_type()
    raise DescError(f'{where}: unknown type "{word}" in a relay signature')


def relay_signature(text, module, where):
    """`R(A, B)` with description words -> the engine's std::function signature."""
    m = re.match(r'^\s*([\w:*]+)\s*\((.*)\)\s*$', text)
    if not m:
        raise DescError(f'{where}: a relay signature reads fn<R(Args...)>')
    args = [a.strip() for a in m.group(2).split(',') if a.strip()]
    result = relay_type(m.group(1), module, where, True)
    return f'{result}({", ".join(relay_type(a, module, where, False) for a in args)})'


class Param:
    def __init__(self, kind, optional):
        self.kind = kind
        self.optional = optional


class Signature:
    def __init__(self, engine_method, params, result, policy, line):
        self.engine_method = engine_method
        self.shape_key = None     # the parameter words, to refuse a duplicate line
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
        self.relays_to_result = False  # the functions it takes are kept with the object it gives
        self.overloaded = False   # reports as an overloaded native even with one signature
        self.message = None       # the name its messages carry, when not its own
        self.guard = None         # C functions: a predicate over the call's arguments, checked first
        self.check = None         # class members: a check over the converted values that reports itself
        self.is_ctor = False
        self.shape = 'method'     # 'method' of an engine class, 'free' function, 'cstruct' method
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
        self.construct = None     # 'new', 'manual' (a hand-written constructor), 'silent', 'refusing'
        self.construct_args = []  # Kinds of a 'new(...)' constructor
        self.construct_fn = None  # the hand-written constructor's native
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


ATTRIBUTE_WORDS = {
    'enumerate': 'JSPROP_ENUMERATE',
    'readonly': 'JSPROP_READONLY',
    'permanent': 'JSPROP_PERMANENT',
}


class Row:
    """One step of a module's rows routine: a hand-written native defined on
    an owner, or (owner 'define') a hand-written class definition called with
    the namespace object at `script`."""

    def __init__(self, owner, script, native, define, count, attrs, line):
        self.owner_text = owner
        self.script = script
        self.native = native
        self.define = define
        self.count = count
        self.attrs = attrs        # attribute words, or None for the owner's default
        self.line = line
        # Resolved by finish():
        self.owner = None         # 'prototype', 'constructor', 'namespace', 'define'
        self.path = None          # "cc.Node", "cc.math", "" (the global)
        self.proto = None         # prototype slot of a prototype owner

    def attribute_words(self):
        if self.attrs is not None:
            return self.attrs
        if self.owner == 'prototype':
            return ['enumerate', 'permanent']
        return ['readonly', 'permanent']


class FunctionGroup:
    """`functions <path>`: free functions defined on the object at a path."""

    def __init__(self, path, attrs, prefix, line):
        self.path = path
        self.attrs = attrs or ['readonly', 'permanent']
        self.prefix = prefix
        self.members = []
        self.line = line
        self.member_shape = 'free'
        self.ready = None         # `bool ready(JSContext*, const JsbGenSite&)` run before each call
        self.script = path        # for messages
        self.engine = None
        self.ref = False

    @property
    def engine_short(self):
        return self.path.replace('.', '_')


class ValueGroup:
    """`constants <path>` / `enum <path> <C++ enum>`: named numbers defined
    on the object at a path."""

    def __init__(self, path, enum_type, attrs, line):
        self.path = path
        self.enum_type = enum_type
        self.attrs = attrs or ['enumerate', 'readonly', 'permanent']
        self.values = []          # (script name, C++ expression, line)
        self.line = line


class CStructClass:
    """`cstruct <Script> <C type> [: <parent>] new(<kinds>)=<function>|refusing
    [free=<function>]`: a class whose objects stand for C structures; its
    methods call C functions with the structure first."""

    def __init__(self, script, ctype, parent, line):
        self.script = script
        self.ctype = ctype
        self.engine = ctype
        self.parent = parent
        self.construct = None     # 'new', 'manual' (a hand-written constructor) or 'refusing'
        self.construct_args = []
        self.construct_fn = None
        self.free_fn = None
        self.finalize_fn = None   # a finalizer of the class's own (instead of free=)
        self.made_fn = None       # applied to each structure the constructor made, before its object exists
        self.prefix = None        # native prefix (default: the module's js_<word>_)
        self.members = []
        self.line = line
        self.member_shape = 'cstruct'
        self.ref = False

    @property
    def engine_short(self):
        return self.script

    def native_prefix(self, module):
        """Natives are <prefix><Script>_<method> and <prefix><Script>_constructor."""
        return self.prefix or module.prefix()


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
        self.rows_routine = None  # name of the routine that defines `rows`
        self.rows = []            # Rows, in definition order
        self.uses = []            # Modules whose classes rows may name
        self.blocks = []          # FunctionGroups, ValueGroups and CStructClasses, in definition order
        self.bare = False         # `messages bare`: C-structure and free-function natives report bare messages
        self.uses_relays = False  # any fn<...> kind: the units include jsb_relay.h

    # Short engine names ("Node") resolve against the module's classes;
    # anything else is taken in the engine's namespace.
    def resolve_engine(self, name):
        if '::' in name:
            return name
        for c in self.class_list:
            if c.engine_short == name:
                return c.engine
        return 'cocos2d::' + name

    def find_cstruct(self, ctype):
        return next((b for b in self.blocks if isinstance(b, CStructClass) and b.ctype == ctype), None)

    def find_cstruct_by_script(self, script):
        return next((b for b in self.cstructs() if b.script == script), None)

    def cstructs(self):
        return [b for b in self.blocks if isinstance(b, CStructClass)]

    def prefix(self):
        return f'js_{self.word}_'

    def find_class_by_engine(self, engine):
        return next((c for c in self.class_list if c.engine == engine), None)



def find_script_class(module, path):
    """The class at `<namespace>.<script name>` in the module or a module it
    uses, as (module, class), or None."""
    ns, _, script = path.rpartition('.')
    for m in [module] + module.uses:
        if m.namespace == ns:
            for c in m.class_list:
                if c.script == script:
                    return m, c
    return None


def find_cstruct_class(module, path):
    """The C-structure class at `<namespace>.<script name>` of the module, or None."""
    ns, _, script = path.rpartition('.')
    return module.find_cstruct_by_script(script) if ns == module.namespace else None


def resolve_rows(module, path):
    if module.rows and not module.rows_routine:
        raise DescError(f'{path}: rows need a "rows <routine>" statement')
    for row in module.rows:
        text = row.owner_text
        if row.define:
            row.owner, row.path = 'define', text
        elif text.endswith('.prototype'):
            found = find_script_class(module, text[:-len('.prototype')])
            cstruct = find_cstruct_class(module, text[:-len('.prototype')])
            if cstruct:
                row.owner, row.path = 'prototype', text[:-len('.prototype')]
                row.proto = f'jsb_cstruct_proto_{module.namespace}_{cstruct.script}'
                continue
            if not found:
                raise DescError(f'{row.line}: no class {text[:-len(".prototype")]} in this module or the ones it uses')
            m, c = found
            row.owner, row.path, row.proto = 'prototype', text[:-len('.prototype')], f'jsb_proto_{m.namespace}_{c.slot}'
        elif find_script_class(module, text):
            row.owner, row.path = 'constructor', text
        else:
            row.owner, row.path = 'namespace', '' if text == 'global' else text
    seen = {}
    for row in module.rows:
        if row.define:
            continue
        key = (row.owner, row.path, row.script)
        if key in seen:
            raise DescError(f'{row.line}: {row.path or "global"}{".prototype" if row.owner == "prototype" else ""}.'
                            f'{row.script} is already defined at {seen[key]}')
        seen[key] = row.line


def finish_blocks(module, path):
    if module.blocks and module.init is None:
        raise DescError(f'{path}: functions, constants and C-structure classes need "init"')
    seen = {}
    for b in module.blocks:
        if isinstance(b, CStructClass):
            if module.namespace is None:
                raise DescError(f'{b.line}: C-structure classes need "namespace"')
            if b.script in seen:
                raise DescError(f'{b.line}: C-structure class {b.script} defined twice')
            if b.parent is not None and b.parent not in seen:
                raise DescError(f'{b.line}: parent {b.parent} must be a C-structure class defined before {b.script}')
            seen[b.script] = b
            b.construct_args = [Kind(k, module, b.line) for k in b.construct_args]
            for m in b.members:
                m.native = m.native or f'{b.native_prefix(module)}{b.script}_{m.script}'
        elif isinstance(b, FunctionGroup):
            for m in b.members:
                if m.manual:
                    continue
                if '::' in m.sigs[0].engine_method and not m.native:
                    raise DescError(f'{m.line}: a qualified C function needs native=<name>')
                m.native = m.native or f'{b.prefix}{m.sigs[0].engine_method}'
        if module.bare and isinstance(b, (FunctionGroup, CStructClass)):
            for m in b.members:
                if len(m.sigs) > 1:
                    raise DescError(f'{m.line}: with "messages bare" a C function has one signature')
        elif isinstance(b, ValueGroup):
            names = {}
            for name, _, line in b.values:
                if name in names:
                    raise DescError(f'{line}: {b.path}.{name} is already defined at {names[name]}')
                names[name] = line


def finish(module, path):
    resolve_rows(module, path)
    finish_blocks(module, path)
    if module.class_list and (module.namespace is None or module.init is None):
        raise DescError(f'{path}: "namespace" and "init" are required')
    for c in module.class_list:
        if c.has_ctor and not any(m.is_ctor for m in c.members):
            m = Member('ctor', False, c.line)
            m.is_ctor = True
            c.members.append(m)
        c.construct_args = [Kind(k, module, c.line) for k in c.construct_args]
        if c.parent is not None and '.' in c.parent:
            # A parent of a module this one uses: its prototype slot, which
            # that module's registrations filled before this module runs.
            found = find_script_class(module, c.parent)
            if not found or found[0] is module:
                raise DescError(f'{c.line}: no class {c.parent} in the modules this one uses')
            c.parent_proto = f'jsb_proto_{found[0].namespace}_{found[1].slot}'
        elif c.parent is not None and c.parent not in module.classes:
            raise DescError(f'{c.line}: unknown parent slot {c.parent}')
        if c.unowned and c.ref:
            raise DescError(f'{c.line}: only classes that are not reference counted are unowned')
        for m in c.members:
            for sig in m.sigs:
                if sig.policy != 'new' or sig.result is None:
                    continue
                target = module.find_class_by_engine(getattr(sig.result, 'engine', None))
                if target and not target.ref and not target.unowned:
                    raise DescError(f'{sig.line}: @new needs a reference-counted or unowned class')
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
        if parent is not None and '.' not in parent and parent not in seen:
            raise DescError(f'{path}: {slot} is registered before its parent {parent}')
        seen.add(slot)
    missing = [c.slot for c in module.class_list if c.slot not in seen]
    if missing:
        raise DescError(f'{path}: order misses {", ".join(missing)}')
    # Native names must be unique in the module.
    names = {}
    holders = module.class_list + [b for b in module.blocks if not isinstance(b, ValueGroup)]
    for c in holders:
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
    if cls.construct == 'manual':
        return cls.construct_fn
    return f'{module.prefix()}{cls.engine_short}_constructor'


