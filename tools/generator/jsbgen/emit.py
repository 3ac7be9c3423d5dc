"""Writing the model out as C++: natives, function tables, registrations and
the module callback."""

import os

from .kinds import KINDS
from .model import (ATTRIBUTE_WORDS, CStructClass, FunctionGroup, ValueGroup, DescError, Member,
                    native_name, constructor_name)


def cstr(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def cstruct_class(module, c):
    return f'jsb_cstruct_class_{module.namespace}_{c.script}'


def cstruct_proto(module, c):
    return f'jsb_cstruct_proto_{module.namespace}_{c.script}'


def native_open(name):
    """A native's first line: its body is a function-try-block, so that no C++
    exception leaves it into the JavaScript engine (zero cost when nothing
    throws)."""
    return f'bool {name}(JSContext* cx, unsigned argc, JS::Value* vp) try {{'


def native_close(label):
    """The native's last line: a C++ exception becomes a script error and one
    log line naming the native."""
    return f'}} JSB_NATIVE_CATCH(cx, {cstr(label)})'


def guarded(native):
    """A hand-written native as a function table holds it: behind the guard
    that turns a C++ exception into a script error (manual/host/jsb_native_guard.h)."""
    return f'jsb_guarded<{native}>'


def table_entry(module, holder, member):
    name = native_name(module, holder, member)
    return guarded(name) if member.manual else name


def storage_decl(kind, var):
    if kind.name == 'object':
        return f'{kind.engine}* {var} = nullptr;'
    if kind.name == 'cstruct':
        return f'{kind.cstruct.ctype}* {var} = nullptr;'
    if kind.name == 'vector':
        return f'cocos2d::Vector<{kind.engine}*> {var};'
    if kind.name == 'bool':
        return None
    return f'{KINDS[kind.name].ctype} {var}{{}};'


def call_arg(kind, var):
    if kind.cast:
        return f'jsb_gen_enum<{kind.cast}>({var})'
    value = KINDS.get(kind.name)
    if value:
        return value.engine_value(var)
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
        # `messages bare`: the C-structure conventions (count first, then the
        # receiver; messages without the native's name).
        self.bare = module.bare and member.shape in ('cstruct', 'free')
        # `functions ... ready=<fn>`: run before each call.
        self.ready = getattr(cls, 'ready', None)
        # Single-signature natives hold each reference-counted native they
        # take in a holder of its own (JsbHold, no bookkeeping); overloaded
        # natives and constructors collect them in one JsbCallHolds.
        self.own_holds = False

    def w(self, text, indent=1):
        self.out.append('  ' * indent + text)

    def needs_holds(self):
        """Reference-counted receivers and object arguments are held for the call."""
        m = self.member
        return (m.shape == 'method' and not m.static and self.cls.ref) or any(
            p.kind.name == 'object' for s in m.sigs for p in s.params)

    def recheck_this(self, sig, indent):
        """A receiver without reference counting is looked up again once script
        (run by converting an argument) may have unlinked it."""
        if self.member.static or self.cls.ref or self.member.shape != 'method':
            return
        if any(p.kind.name not in ('bool', 'fn', 'opaque') for p in sig.params):
            self.w(f'if (!jsb_gen_this_still(args, cobj)) return jsb_gen_invalid_this(cx, {self.site});', indent)

    def uses_relay(self):
        return any(p.kind.name == 'fn' for s in self.member.sigs for p in s.params)

    def write(self):
        m = self.member
        single = len(m.sigs) == 1 and not m.overloaded
        self.own_holds = single
        self.out.append(native_open(self.name))
        self.w('JS::CallArgs args = JS::CallArgsFromVp(argc, vp);')
        if self.needs_holds() and not single:
            self.w('JsbCallHolds holds;')
        if m.shape == 'cstruct' and not self.bare:
            self.write_cstruct_this()
        elif m.shape == 'method' and not m.static:
            holds = ', holds' if self.cls.ref and not single else ''
            self.w(f'auto* cobj = jsb_gen_this<{self.cls.engine}>(args{holds});')
            self.w(f'if (!cobj) return jsb_gen_invalid_this(cx, {self.site});')
            if self.cls.ref and single:
                self.w('JsbHold hold_this(cobj);')
        if self.uses_relay():
            self.w('JS::RootedObject jsthis(cx, args.thisv().isObject() ? &args.thisv().toObject() : nullptr);')
            if m.relays_to_result:
                self.w('JsbRelaysToResult relays_to_result(cx, jsthis, args.rval());')
        if single:
            self.write_single(m.sigs[0])
        else:
            self.write_overloaded()
        self.out.append(native_close(self.label))
        self.out.append('')

    def write_cstruct_this(self):
        self.w(f'auto* cobj = jsb_gen_cstruct_this<{self.cls.ctype}>(args, &{cstruct_class(self.module, self.cls)});')
        fail = 'jsb_gen_bare_invalid_this(cx, args, ' if self.bare else 'jsb_gen_invalid_this(cx, '
        self.w(f'if (!cobj) return {fail}{self.site});')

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
            maker = f'jsb_relay<{kind.signature}>' if kind.signature else kind.relay
            self.w(f'auto {var} = {maker}(cx, jsthis, {fetch});', indent)
            return
        if k == 'opaque':
            # No script form: the conversion always fails.
            if on_bad == 'st':
                self.w(f'{guard_stmt}st |= JSB_GEN_BAD;  // parameter {index} has no script form', indent)
            else:
                self.w('break;  // a parameter without script form never matches', indent)
            return
        self.w(decl, indent)
        if k in ('object', 'cstruct'):
            if k == 'cstruct' and self.bare and on_bad == 'st':
                # Bare: a structure argument must be an object of its class;
                # its failure is reported and the other arguments still convert.
                self.w(f'{guard_stmt}st |= jsb_gen_bare_cstruct_arg(cx, {arg}, {var}, '
                       f'&{cstruct_class(self.module, kind.cstruct)}, {self.site});', indent)
                return
            own = k == 'object' and self.own_holds
            call = (f'jsb_gen_object(cx, {arg}, {var}{"" if own else ", holds"})' if k == 'object' else
                    f'jsb_gen_cstruct_arg(cx, {arg}, {var}, &{cstruct_class(self.module, kind.cstruct)})')
            stop = f'return jsb_gen_invalid_object(cx, {self.site});'
            if on_bad == 'st':
                self.w(f'{guard_stmt}if ((st |= {call}) & JSB_GEN_STOP) {stop}', indent)
                if own:
                    # Held at once: converting a later argument may run script.
                    self.w(f'JsbHold hold_{var}({var});', indent)
            else:
                self.w(f'if ({guard}(r = {call})) {{ if (r & JSB_GEN_STOP) {stop} break; }}', indent)
            return
        if k == 'vector':
            # The list's references are holds of the call.
            self.w(f'JsbVectorHold hold_{var}({var});', indent)
            call = f'jsb_gen_vector(cx, {arg}, {var})'
        elif kind.cast:
            # An enumeration: only a number it can hold converts.
            call = f'jsb_gen_read_enum<{kind.cast}>(cx, {arg}, {var})'
        else:
            call = f'{KINDS[k].reader()}(cx, {arg}, {var})'
        if on_bad == 'st':
            self.w(f'{guard_stmt}st |= {call};', indent)
        else:
            self.w(f'if ({guard}{call}) break;', indent)

    # -- engine call and result ----------------------------------------------

    def call_expr(self, sig, count):
        args = ', '.join(call_arg(p.kind, f'a{i}') for i, p in enumerate(sig.params[:count]))
        if self.member.shape == 'free':
            return f'{sig.engine_method}({args})'
        if self.member.shape == 'cstruct':
            return f'{sig.engine_method}(cobj{", " if args else ""}{args})'
        if self.member.static:
            return f'{self.cls.engine}::{sig.engine_method}({args})'
        return f'cobj->{sig.engine_method}({args})'

    def call_and_return(self, sig, indent):
        counts = list(range(sig.min_count, sig.max_count + 1))
        if self.ready:
            self.w(f'if (!{self.ready}(cx, {self.site})) return false;', indent)
        if self.member.guard:
            if len(counts) != 1:
                raise DescError(f'{self.member.line}: a guarded function has no optional parameters')
            if self.member.shape == 'method':
                # Class members: the predicate sees the converted values (a
                # list and its count together); refused, an overloaded
                # native tries its next signature.
                values = ', '.join(f'a{i}' for i in range(counts[0]))
                refuse = 'break' if indent > 1 else f'return {self.bad_args()}'
                self.w(f'if (!{self.member.guard}({values})) {refuse};', indent)
            else:
                # The library would abort on these arguments: refuse them first.
                guarded = self.call_expr(sig, counts[0]).split('(', 1)[1]
                bad = 'jsb_gen_bare_bad_args' if self.bare else 'jsb_gen_bad_args'
                self.w(f'if (!{self.member.guard}({guarded}) return {bad}(cx, {self.site});', indent)
        if self.member.check:
            # A check of the member's own: it sees every converted value
            # (optional ones as read or defaulted) and reports its refusal.
            # An instance member's check gets its receiver first.
            values = ''.join(f', a{i}' for i in range(len(sig.params)))
            if not self.member.static:
                values = ', jsb_gen_receiver(cobj)' + values
            self.w(f'if (!{self.member.check}(cx, {self.site}{values})) return false;', indent)
        if sig.result is not None and sig.result.name == 'ok':
            self.w(f'if (!{self.call_expr(sig, counts[-1])}) return {self.bad_args()};', indent)
            self.w('args.rval().setUndefined();', indent)
            self.w('return true;', indent)
            return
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
        # An opaque result is called for its effect and reported as null.
        unused = '[[maybe_unused]] ' if sig.result.name == 'opaque' else ''
        self.w(f'{unused}auto&& ret = {expr};', indent)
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
            # (a list returned by value is handed over as an rvalue)
            return f'jsb_gen_ret_vector<{r.engine}>(cx, args.rval(), std::forward<decltype(ret)>(ret))'
        if r.name == 'cstruct':
            return (f'jsb_gen_ret_cstruct(cx, args.rval(), ret, &{cstruct_class(self.module, r.cstruct)}, '
                    f'{cstruct_proto(self.module, r.cstruct)})')
        if r.name == 'opaque':
            return 'args.rval().setNull()'
        if r.cast:
            return 'jsb_gen_ret<int32_t>(cx, args.rval(), static_cast<int32_t>(ret))'
        return f'{KINDS[r.name].maker()}(cx, args.rval(), ret)'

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

    def bad_args(self):
        return f'jsb_gen_bare_bad_args(cx, {self.site})' if self.bare else f'jsb_gen_bad_args(cx, {self.site})'

    def write_single(self, sig):
        m = self.member
        lo, hi = sig.min_count, sig.max_count
        if self.bare:
            self.w(f'if (!jsb_gen_bare_argc(cx, argc, {lo}, {hi}, {self.site})) return false;')
            if m.shape == 'cstruct':
                self.write_cstruct_this()
        else:
            check = 'jsb_gen_argc_static' if m.static else 'jsb_gen_argc'
            self.w(f'if (!{check}(cx, argc, {lo}, {hi}, {cstr(self.label)})) return false;')
        fallible = [p for p in sig.params if p.kind.name not in ('bool', 'fn')]
        if fallible:
            self.w('int st = 0;')
        for i, p in enumerate(sig.params):
            self.convert(i, p.kind, p.optional, 'st')
        if fallible:
            self.w(f'if (st) return {self.bad_args()};')
        if any(p.kind.name == 'opaque' for p in sig.params):
            # Nothing reaches the call: the converted values (and, with no
            # argument read at all, the call's arguments) go unused.
            used = [f'a{i}' for i, p in enumerate(sig.params) if p.kind.name != 'opaque']
            for var in used or ['args']:
                self.w(f'(void){var};')
            self.w('return false;  // not reached: the conversion above always fails')
            return
        self.recheck_this(sig, 1)
        self.call_and_return(sig, 1)

    def write_overloaded(self):
        if self.bare:
            raise DescError(f'{self.member.line}: with "messages bare" a C function has one signature')
        needs_r = any(p.kind.name in ('object', 'cstruct') for s in self.member.sigs for p in s.params)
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
    out.append(native_open(name))
    if not cls.construct_args:
        if cls.unowned:
            out.append(f'  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);')
            out.append(f'  return {finish}<{cls.engine}>(cx, args, new (std::nothrow) {cls.engine}(), {qualified});')
        else:
            out.append(f'  return jsb_gen_construct<{cls.engine}>(cx, argc, vp, {qualified});')
        out.append(native_close(name))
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
    out.append(native_close(name))
    out.append('')


def write_table(name, entries, module, holder, flags, out):
    out.append(f'static const JSFunctionSpec {name}[] = {{')
    for m in entries:
        out.append(f'  JS_FN({cstr(m.script)}, {table_entry(module, holder, m)}, {m.declared_count()}, {flags}),')
    out.append('  JS_FS_END')
    out.append('};')
    out.append('')


def attribute_expr(words):
    return ' | '.join(ATTRIBUTE_WORDS[w] for w in words) or '0'


def write_function_group(module, group, out):
    out.append(f'// {group.path}: free functions')
    out.append('')
    for m in group.members:
        if m.manual:
            continue
        NativeWriter(module, group, m, out).write()


def function_table(module, group):
    return f'jsb_functions_{module.name}_{group.path.replace(".", "_")}_{module.blocks.index(group)}'


def value_table(module, group):
    return f'jsb_values_{module.name}_{group.path.replace(".", "_")}_{module.blocks.index(group)}'


def write_value_group(module, group, out):
    out.append(f'static const JsbValueRow {value_table(module, group)}[] = {{')
    for name, value, _ in group.values:
        if group.enum_type:
            t = group.enum_type
            expr = f'static_cast<double>(static_cast<std::underlying_type_t<{t}>>({t}::{value}))'
        else:
            expr = f'static_cast<double>({value})'
        out.append(f'    {{{cstr(name)}, {expr}}},')
    out.append('};')
    out.append('')


def write_cstruct(module, c, out):
    cls_var = cstruct_class(module, c)
    ctor = f'{c.native_prefix(module)}{c.script}_constructor'
    out.append(f'// {module.namespace}.{c.script} (C structure {c.ctype})')
    out.append('')
    if c.finalize_fn:
        finalize = c.finalize_fn
    elif c.free_fn:
        finalize = f'jsb_gen_cstruct_finalize<{c.ctype}, {c.free_fn}>'
    else:
        finalize = 'jsb_gen_cstruct_finalize_unowned'
    # The collector calls the finalizer: it is guarded as natives are.
    out.append(f'static const JSClassOps {cls_var}_ops = {{')
    out.append(f'    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, jsb_guarded_finalize<{finalize}>, nullptr, nullptr, nullptr,')
    out.append('};')
    out.append(f'const JSClass {cls_var} = {{')
    out.append(f'    {cstr(c.script)}, JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &{cls_var}_ops,')
    out.append('};')
    out.append('')
    if c.construct == 'new':
        out.append(native_open(ctor))
        out.append('  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);')
        n = len(c.construct_args)
        member = Member('constructor', True, c.line)
        member.native = ctor
        member.shape = 'cstruct'
        writer = NativeWriter(module, c, member, out)
        if writer.bare:
            out.append(f'  if (!jsb_gen_bare_argc(cx, argc, {n}, {n}, {writer.site})) return false;')
        else:
            out.append(f'  if (!jsb_gen_argc(cx, argc, {n}, {n}, {cstr(ctor)})) return false;')
        fallible = [k for k in c.construct_args if k.name not in ('bool', 'fn')]
        if fallible:
            out.append('  int st = 0;')
        if any(k.name == 'object' for k in c.construct_args):
            out.append('  JsbCallHolds holds;')
        for i, k in enumerate(c.construct_args):
            if k.name == 'fn':
                raise DescError(f'{c.line}: a C-structure constructor takes no callback')
            writer.convert(i, k, False, 'st')
        if fallible:
            bad = 'jsb_gen_bare_bad_args' if writer.bare else 'jsb_gen_bad_args'
            out.append(f'  if (st) return {bad}(cx, {writer.site});')
        call_args = ', '.join(call_arg(k, f'a{i}') for i, k in enumerate(c.construct_args))
        made = f'{c.construct_fn}({call_args})'
        if c.made_fn:
            made = f'{c.made_fn}({made})'
        out.append(f'  return jsb_gen_cstruct_construct(cx, args, {made}, &{cls_var}, '
                   f'{cstruct_proto(module, c)});')
        out.append(native_close(ctor))
        out.append('')
    for m in c.members:
        if not m.manual:
            NativeWriter(module, c, m, out).write()
    table = f'jsb_methods_cstruct_{module.namespace}_{c.script}'
    write_table(table, c.members, module, c, 'JSPROP_ENUMERATE | JSPROP_PERMANENT', out)
    parent = module.find_cstruct_by_script(c.parent) if c.parent else None
    out.append(f'bool jsb_define_cstruct_{module.namespace}_{c.script}(JSContext* cx, JS::HandleObject ns) {{')
    parent_args = (f'&{cstruct_class(module, parent)}', f'&{cstruct_proto(module, parent)}') if parent \
        else ('nullptr', 'nullptr')
    constructor = {'new': ctor, 'manual': guarded(c.construct_fn) if c.construct_fn else None}.get(
        c.construct, 'jsb_gen_cstruct_refuse')
    if module.bare and c.construct == 'refusing':
        constructor = 'jsb_gen_bare_cstruct_refuse'
    # Bare classes declare no constructor arguments.
    nargs = 0 if module.bare else len(c.construct_args)
    out.append(f'  return jsb_gen_cstruct_register(cx, ns, &{cls_var}, {parent_args[0]}, {constructor}, '
               f'{nargs}, {table}, {parent_args[1]}, &{cstruct_proto(module, c)});')
    out.append('}')
    out.append('')


def write_ctor(module, cls, out):
    name = f'{module.prefix()}{cls.engine_short}_ctor'
    out.append(native_open(name))
    out.append(f'  return jsb_gen_ctor<{cls.engine}>(cx, argc, vp, {cstr(name)}, {cstr(cls.engine)});')
    out.append(native_close(name))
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
            out.append(f'  JS_FN({cstr(m.script)}, {table_entry(module, cls, m)}, '
                       f'{m.declared_count()}, {flags}),')
        out.append('  JS_FS_END')
        out.append('};')
        out.append('')

    parent = getattr(cls, 'parent_proto', None) or \
        (f'jsb_proto_{module.namespace}_{cls.parent}' if cls.parent else 'nullptr')
    out.append(f'void jsb_define_class_{module.namespace}_{cls.slot}(JSContext* cx, JS::HandleObject ns) {{')
    out.append('  JsbClassDef def;')
    out.append(f'  def.name = {cstr(cls.script)};')
    out.append(f'  def.namespacePath = {cstr(module.namespace)};')
    out.append(f'  def.className = {cstr(cls.class_name)};')
    constructor = constructor_name(module, cls)
    out.append(f'  def.constructor = {guarded(constructor) if cls.construct == "manual" else constructor};')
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
           '']
    if module.class_list:
        out.append('// Prototype slots: the prototype of each class in the current runtime')
        out.append('// (empty before the first registration and after teardown).')
        for c in module.class_list:
            out.append(f'extern JsbPrototypeGlobal jsb_proto_{module.namespace}_{c.slot};')
        out.append('')
        out.append('// Class registrations, called by the module callback in registration order.')
        for c in module.class_list:
            out.append(f'void jsb_define_class_{module.namespace}_{c.slot}(JSContext* cx, JS::HandleObject ns);')
        out.append('')
    if module.init:
        out.append(f'void {module.init}(JSContext* cx, JS::HandleObject global);')
        out.append('')
    out.extend(rows_declarations(module))
    out.append('// Natives, by class.')
    for c in module.class_list:
        names = []
        if c.construct in ('new', 'manual'):
            names.append(constructor_name(module, c))
        for m in c.members:
            names.append(native_name(module, c, m))
        for n in names:
            out.append(f'bool {n}(JSContext* cx, unsigned argc, JS::Value* vp);')
    out.append('')
    out.extend(block_declarations(module))
    return '\n'.join(out)


def block_declarations(module):
    out = []
    for b in module.blocks:
        if isinstance(b, CStructClass):
            out.append(f'// {module.namespace}.{b.script}: C structure {b.ctype}')
            out.append(f'extern const JSClass {cstruct_class(module, b)};')
            out.append(f'extern JsbPrototypeGlobal {cstruct_proto(module, b)};')
            out.append(f'bool jsb_define_cstruct_{module.namespace}_{b.script}(JSContext* cx, JS::HandleObject ns);')
            if b.construct == 'new':
                out.append(f'bool {b.native_prefix(module)}{b.script}_constructor(JSContext* cx, unsigned argc, JS::Value* vp);')
            elif b.construct == 'manual':
                out.append(f'bool {b.construct_fn}(JSContext* cx, unsigned argc, JS::Value* vp);')
            if b.finalize_fn:
                out.append(f'void {b.finalize_fn}(JS::GCContext* gcx, JSObject* obj);')
        elif isinstance(b, FunctionGroup):
            out.append(f'// {b.path}: free functions')
        else:
            continue
        for m in b.members:
            out.append(f'bool {native_name(module, b, m)}(JSContext* cx, unsigned argc, JS::Value* vp);')
        out.append('')
    return out


def rows_declarations(module):
    if not module.rows_routine:
        return []
    out = ['// The rows routine: defines the hand-written natives below on their',
           '// owners and calls the hand-written class definitions, in description',
           '// order; false (after a log line) when a row cannot be defined.',
           f'bool {module.rows_routine}(JSContext* cx, JS::HandleObject global);',
           '']
    seen = set()
    for row in module.rows:
        name = row.define or row.native
        if name in seen:
            continue
        seen.add(name)
        if row.define:
            out.append(f'void {name}(JSContext* cx, JS::HandleObject ns);')
        else:
            out.append(f'bool {name}(JSContext* cx, unsigned argc, JS::Value* vp);')
    out.append('')
    return out


ROW_OWNERS = {'prototype': 'kPrototype', 'constructor': 'kConstructor', 'namespace': 'kNamespace',
              'define': 'kDefine'}


def write_rows(module):
    out = [f'bool {module.rows_routine}(JSContext* cx, JS::HandleObject global) {{',
           '  static const JsbRow rows[] = {']
    for row in module.rows:
        owner = f'JsbRow::{ROW_OWNERS[row.owner]}'
        if row.define:
            out.append(f'      {{{owner}, {cstr(row.path)}, nullptr, nullptr, nullptr, 0, 0, {row.define}}},')
            continue
        proto = f'&{row.proto}' if row.proto else 'nullptr'
        attrs = ' | '.join(ATTRIBUTE_WORDS[w] for w in row.attribute_words()) or '0'
        out.append(f'      {{{owner}, {cstr(row.path)}, {proto}, {cstr(row.script)}, {guarded(row.native)}, '
                   f'{row.count}, {attrs}, nullptr}},')
    out.append('  };')
    out.append(f'  return jsb_define_rows(cx, global, {cstr(module.rows_routine)}, rows, sizeof(rows) / sizeof(rows[0]));')
    out.append('}')
    out.append('')
    return out


def unit_prologue(module):
    out = ['// Generated by tools/generator/generate.py from auto/%s.bind: do not edit.' % module.name,
           '#include "jsb_generated_support.h"',
           '#include "jsb_native_guard.h"']
    if module.rows or module.blocks:
        out.append('#include "jsb_rows.h"')
    if module.cstructs() or module.bare:
        out.append('#include "jsb_cstruct_class.h"')
    for used in module.uses:
        out.append(f'#include "{header_name(used)}"')
    if module.uses_relays:
        out.append('#include "jsb_relay.h"')
    for inc in module.includes:
        out.append(f'#include "{inc}"')
    out.append(f'#include "{header_name(module)}"')
    out.append('')
    return out


def write_init(module):
    out = unit_prologue(module)
    for c in module.class_list:
        out.append(f'JsbPrototypeGlobal jsb_proto_{module.namespace}_{c.slot};')
    for c in module.cstructs():
        out.append(f'JsbPrototypeGlobal {cstruct_proto(module, c)};')
    out.append('')
    for b in module.blocks:
        if isinstance(b, FunctionGroup):
            write_table(function_table(module, b), b.members, module, b, attribute_expr(b.attrs), out)
        elif isinstance(b, ValueGroup):
            write_value_group(module, b, out)
    if module.init:
        out.append(f'void {module.init}(JSContext* cx, JS::HandleObject global) {{')
        if module.namespace:
            out.append('  JS::RootedObject ns(cx);')
            out.append(f'  jsb_obtain_namespace_object(cx, global, std::string({cstr(module.namespace)}), &ns);')
            out.append('  if (!ns) return;')
        for slot in module.order:
            out.append(f'  jsb_define_class_{module.namespace}_{slot}(cx, ns);')
        for b in module.blocks:
            what = cstr(f'{module.namespace}.{b.script}' if isinstance(b, CStructClass) else b.path)
            if isinstance(b, CStructClass):
                call = f'jsb_define_cstruct_{module.namespace}_{b.script}(cx, ns)'
            elif isinstance(b, FunctionGroup):
                call = f'jsb_define_functions_at(cx, global, {cstr(b.path)}, {function_table(module, b)})'
            else:
                call = (f'jsb_define_values_at(cx, global, {cstr(b.path)}, {value_table(module, b)}, '
                        f'{len(b.values)}, {attribute_expr(b.attrs)})')
            out.append(f'  if (!{call}) return jsb_module_step_failed(cx, {cstr(module.init)}, {what});')
        out.append('}')
        out.append('')
    if module.rows_routine:
        out.extend(write_rows(module))
    return '\n'.join(out)


def weight(cls):
    return 2 + sum(1 + len(m.sigs) for m in cls.members)


def split_units(module):
    """Classes, C-structure classes and function groups spread over the units."""
    items = module.class_list + [b for b in module.blocks if not isinstance(b, ValueGroup)]
    units = [[] for _ in range(module.units)]
    loads = [0] * module.units
    # Heaviest first, each into the lightest unit; keep description order inside a unit.
    for c in sorted(items, key=weight, reverse=True):
        i = loads.index(min(loads))
        units[i].append(c)
        loads[i] += weight(c)
    position = {id(c): n for n, c in enumerate(items)}
    return [sorted(u, key=lambda c: position[id(c)]) for u in units]


def write_unit(module, items):
    out = unit_prologue(module)
    for c in items:
        if isinstance(c, CStructClass):
            write_cstruct(module, c, out)
        elif isinstance(c, FunctionGroup):
            write_function_group(module, c, out)
        else:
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



def generate(module, out_dir):
    """Writes the module's header, init unit and `units` native units."""
    os.makedirs(out_dir, exist_ok=True)
    paths = outputs(module, out_dir)
    write_if_changed(paths[0], write_header(module))
    write_if_changed(paths[1], write_init(module))
    for i, classes in enumerate(split_units(module)):
        write_if_changed(paths[2 + i], write_unit(module, classes))
