"""Reading a description (auto/<module>.bind) into the model."""

import os
import re

from .model import (DescError, Kind, Member, ClassDesc, CStructClass,
                    FunctionGroup, Module, Param, Row, Signature, ValueGroup,
                    POLICIES, ATTRIBUTE_WORDS, finish)


MEMBER_HEAD_RE = re.compile(
    r'^(?P<static>static\s+)?(?P<script>[A-Za-z_$][\w$]*)'
    r'(?:=(?P<engine>[A-Za-z_][\w:]*))?')
MEMBER_TAIL_RE = re.compile(r'^(?:\s*->\s*(?P<result>[^\s@#]+))?(?P<rest>.*)$')


def match_member(text):
    """Splits `[static] script[=engine][(params)] [-> result] rest` into a
    dict of those parts (params and result None when absent); None when the
    line has no such shape. Parameter lists may nest parentheses (relay
    signatures)."""
    head = MEMBER_HEAD_RE.match(text)
    if not head:
        return None
    parts = head.groupdict()
    tail = text[head.end():]
    parts['params'] = None
    if tail.startswith('('):
        depth = 0
        for i, ch in enumerate(tail):
            depth += {'(': 1, ')': -1}.get(ch, 0)
            if depth == 0:
                break
        else:
            return None
        parts['params'] = tail[1:i]
        tail = tail[i + 1:]
    parts.update(MEMBER_TAIL_RE.match(tail).groupdict())
    return parts


def split_params(text):
    text = text.strip()
    if not text:
        return []
    out, depth, cur = [], 0, ''
    for ch in text:
        if ch in '<(':
            depth += 1
        elif ch in '>)':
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
            elif key == 'messages':
                if words[1:] != ['bare']:
                    raise DescError(f'{where}: messages reads "messages bare"')
                module.bare = True
            elif key == 'units':
                module.units = max(1, int(words[1]))
            elif key == 'include':
                module.includes.append(words[1])
            elif key == 'order':
                module.order.extend(words[1:])
                in_order = True
            elif key == 'class':
                current = parse_class(module, words[1:], where)
            elif key == 'rows':
                module.rows_routine = words[1]
            elif key == 'uses':
                used = os.path.join(os.path.dirname(path), words[1] + '.bind')
                if not os.path.exists(used):
                    raise DescError(f'{where}: no description {used}')
                module.uses.append(parse(used))
            elif key == 'functions':
                current = parse_functions(module, words[1:], where)
            elif key in ('constants', 'enum'):
                current = parse_values(module, key, words[1:], where)
            elif key == 'cstruct':
                current = parse_cstruct(module, text[len('cstruct'):].strip(), where)
            elif key == 'on':
                current = parse_on(module, words[1:], where)
            elif key == 'define':
                if len(words) != 3:
                    raise DescError(f'{where}: define reads "define <namespace> <class definition>"')
                module.rows.append(Row(words[1], None, None, words[2], 0, None, where))
            else:
                raise DescError(f'{where}: unknown statement "{key}"')
            continue

        if current is None:
            raise DescError(f'{where}: member line outside a class')
        if isinstance(current, (ClassDesc, FunctionGroup, CStructClass)):
            deferred.append(parse_member(module, current, text, where))
        else:
            current(text, where)

    if module is None:
        raise DescError(f'{path}: empty description')
    for resolve in deferred:
        resolve()
    finish(module, path)
    return module


def parse_attributes(text, where):
    words = text.split('|')
    for w in words:
        if w not in ATTRIBUTE_WORDS:
            raise DescError(f'{where}: unknown attribute "{w}" (enumerate, readonly, permanent)')
    return words


def block_options(words, where, allowed):
    options = {}
    for tok in words:
        key, eq, value = tok.partition('=')
        if not eq or key not in allowed:
            raise DescError(f'{where}: unknown option "{tok}"')
        options[key] = parse_attributes(value, where) if key == 'attrs' else value
    return options


def parse_functions(module, words, where):
    """`functions <path> [attrs=...] [prefix=<native prefix>]`; the lines under
    it are `<script>=<C function>(<kinds>) [-> <result>] [#<count>] [native=...]`."""
    if not words:
        raise DescError(f'{where}: functions needs the path of the object they go on')
    options = block_options(words[1:], where, ('attrs', 'prefix', 'ready'))
    group = FunctionGroup(words[0], options.get('attrs'), options.get('prefix', 'JSB_'), where)
    group.ready = options.get('ready')
    module.blocks.append(group)
    return group


def parse_values(module, key, words, where):
    """`constants <path> [attrs=...]` with lines `<NAME> = <C++ expression>`;
    `enum <path> <C++ enum type> [attrs=...]` with lines `<name> = <enumerator>`."""
    need = 2 if key == 'enum' else 1
    if len(words) < need:
        raise DescError(f'{where}: {key} reads "{key} <path>{" <C++ enum type>" if need == 2 else ""} [attrs=...]"')
    options = block_options(words[need:], where, ('attrs',))
    group = ValueGroup(words[0], words[1] if key == 'enum' else None, options.get('attrs'), where)
    module.blocks.append(group)

    def take(text, line_where):
        name, eq, value = text.partition('=')
        name, value = name.strip(), value.strip()
        if not eq or not re.match(r'^[A-Za-z_$][\w$]*$', name) or not value:
            raise DescError(f'{line_where}: a value reads "<name> = <value>"')
        group.values.append((name, value, line_where))

    return take


CSTRUCT_RE = re.compile(r'^(?P<script>[A-Za-z_]\w*)\s+(?P<ctype>[A-Za-z_][\w:]*)'
                        r'(?:\s*:\s*(?P<parent>[A-Za-z_]\w*))?(?P<rest>.*)$')


def parse_cstruct(module, text, where):
    m = CSTRUCT_RE.match(text)
    if not m:
        raise DescError(f'{where}: cstruct reads "cstruct <Script> <C type> [: <parent>] <constructor> [free=...]"')
    c = CStructClass(m['script'], m['ctype'], m['parent'], where)
    for tok in re.finditer(r'new\(([^)]*)\)=(\w+)|new manual=\w+|\S+', m['rest']):
        if tok.group(0).startswith('new manual='):
            c.construct = 'manual'
            c.construct_fn = tok.group(0)[len('new manual='):]
        elif tok.group(0).startswith('new('):
            c.construct = 'new'
            c.construct_args = split_params(tok.group(1))
            c.construct_fn = tok.group(2)
        elif tok.group(0) == 'refusing':
            c.construct = 'refusing'
        elif tok.group(0).startswith('free='):
            c.free_fn = tok.group(0)[5:]
        elif tok.group(0).startswith('finalize='):
            c.finalize_fn = tok.group(0)[9:]
        elif tok.group(0).startswith('made='):
            c.made_fn = tok.group(0)[5:]
        elif tok.group(0).startswith('prefix='):
            c.prefix = tok.group(0)[7:]
        else:
            raise DescError(f'{where}: unknown cstruct flag "{tok.group(0)}"')
    if c.construct is None:
        raise DescError(f'{where}: cstruct {c.script} needs new(<kinds>)=<function> or refusing '
                        f'(or new manual=<native>)')
    if c.free_fn and c.finalize_fn:
        raise DescError(f'{where}: cstruct {c.script} takes free= or finalize=, not both')
    module.blocks.append(c)
    return c


def parse_on(module, words, where):
    """`on <owner> [attrs=a|b]`: the rows indented under it define hand-written
    natives on one owner: `<Ns>.<Class>.prototype`, `<Ns>.<Class>` (the
    constructor), a namespace path, or `global`."""
    if not words:
        raise DescError(f'{where}: on needs an owner')
    owner = words[0]
    default_attrs = None
    for tok in words[1:]:
        if tok.startswith('attrs='):
            default_attrs = parse_attributes(tok[6:], where)
        else:
            raise DescError(f'{where}: unknown option "{tok}"')

    def take(text, line_where):
        mm = match_member(text)
        if not mm or mm['static'] or mm['engine'] or mm['params'] is not None or mm['result']:
            raise DescError(f'{line_where}: a row reads "<script name> manual=<native> #<count> [attrs=...]"')
        native, count, attrs = None, None, default_attrs
        for tok in mm['rest'].split():
            if tok.startswith('manual='):
                native = tok[7:]
            elif tok.startswith('#'):
                count = int(tok[1:])
            elif tok.startswith('attrs='):
                attrs = parse_attributes(tok[6:], line_where)
            else:
                raise DescError(f'{line_where}: unknown row option "{tok}"')
        if native is None or count is None:
            raise DescError(f'{line_where}: a row needs manual=<native> and #<declared count>')
        module.rows.append(Row(owner, mm['script'], native, None, count, attrs, line_where))

    return take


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
    for m in re.finditer(r'new\(([^)]*)\)|new manual=\w+|\S+', flags):
        tok = m.group(0)
        if tok.startswith('new manual='):
            c.construct = 'manual'
            c.construct_fn = tok[len('new manual='):]
        elif tok.startswith('new('):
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
        raise DescError(f'{where}: class {script} needs a constructor kind (new, new manual=<native>, silent or '
                        f'refusing)')
    if slot in module.classes:
        raise DescError(f'{where}: prototype slot {slot} defined twice')
    module.classes[slot] = c
    module.class_list.append(c)
    return c


def parse_member(module, cls, text, where):
    shape = getattr(cls, 'member_shape', 'method')
    if text == 'ctor' and shape == 'method':
        m = Member('ctor', False, where)
        m.is_ctor = True
        cls.members.append(m)
        cls.has_ctor = True
        return lambda: None

    mm = match_member(text)
    if not mm:
        raise DescError(f'{where}: cannot read member "{text}"')
    static = bool(mm['static'])
    script = mm['script']
    rest = mm['rest'].split()
    declared = None
    native = None
    manual = None
    policy = None
    replaceable = False
    relays_to_result = False
    overloaded = False
    message = None
    guard = None
    check = None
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
        elif tok == 'relays=result':
            relays_to_result = True
        elif tok == 'overloaded':
            overloaded = True
        elif tok.startswith('message='):
            message = tok[8:]
        elif tok.startswith('guard='):
            guard = tok[6:]
        elif tok.startswith('check='):
            check = tok[6:]
        else:
            raise DescError(f'{where}: unknown member option "{tok}"')

    if shape != 'method' and (static or policy or replaceable):
        raise DescError(f'{where}: static, manual=, result policies and replaceable are for class members '
                        f'(manual= also for C-structure members and free functions)')
    if check and shape != 'method':
        raise DescError(f'{where}: check= is for class members')
    if guard and shape == 'method' and any(t.strip().startswith('[') for t in split_params(mm['params'] or '')):
        raise DescError(f'{where}: a guarded member has no optional parameters')
    member = None
    for existing in cls.members:
        if existing.script == script and existing.static == static and not existing.is_ctor:
            member = existing
    if member is None:
        member = Member(script, static, where)
        member.shape = shape
        cls.members.append(member)
    if declared is not None:
        member.declared = declared
    if native:
        member.native = native
    if replaceable:
        member.replaceable = True
    if relays_to_result:
        member.relays_to_result = True
    if overloaded:
        member.overloaded = True
    if message:
        member.message = message
    if guard:
        member.guard = guard
    if check:
        member.check = check

    if manual:
        if mm['params'] is not None:
            raise DescError(f'{where}: a hand-written entry takes no signature')
        if member.sigs:
            raise DescError(f'{where}: {script} is both generated and hand-written')
        member.manual = manual
        return lambda: None
    if member.manual:
        raise DescError(f'{where}: {script} is both generated and hand-written')
    if mm['params'] is None:
        raise DescError(f'{where}: member {script} needs a parameter list')

    engine_method = mm['engine'] or script
    params_text = split_params(mm['params'])
    result_text = mm['result']
    if policy and not (result_text and result_text.endswith('*')):
        raise DescError(f'{where}: a result policy needs an object result')

    shape_key = [p.replace(' ', '') for p in params_text]
    for other in member.sigs:
        if other.shape_key == shape_key:
            raise DescError(f'{where}: duplicate signature of {script}({", ".join(params_text)}); '
                            f'the first is at {other.line}')
    sig = Signature(engine_method, [], None, policy, where)
    sig.shape_key = shape_key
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


