"""Acts on the program's window on the X server of $DISPLAY as a user would.

    x_window.py key NAME   presses and releases the key (an X keysym name such
                           as Escape) through the XTEST extension, into the
                           window, given the input focus first
    x_window.py close      asks the window to close, as its close button does
                           (the WM_DELETE_WINDOW message a window manager sends)

Waits for the window (by its title, viewable) for at most 20 s, then half a
second more so that the program draws a few frames. Run with Debian's
python3 (python3-xlib).
"""
import sys
import time

from Xlib import X, XK, display, error, protocol
from Xlib.ext import xtest

TITLE = "QUINTARA: Lorvenhall"


def title_of(window):
    name = window.get_wm_name()
    return name.decode("utf-8", "replace") if isinstance(name, bytes) else name


def find_window(d):
    pending = [d.screen().root]
    while pending:
        window = pending.pop()
        try:
            if title_of(window) == TITLE and window.get_attributes().map_state == X.IsViewable:
                return window
            pending.extend(window.query_tree().children)
        except error.XError:
            pass  # a window that went away meanwhile
    return None


def main(argv):
    if len(argv) < 2 or argv[1] not in ("key", "close") or (argv[1] == "key" and len(argv) != 3):
        sys.exit("usage: x_window.py key NAME | close")
    d = display.Display()
    deadline = time.monotonic() + 20
    window = find_window(d)
    while window is None:
        if time.monotonic() > deadline:
            sys.exit("x_window.py: no window titled %r" % TITLE)
        time.sleep(0.1)
        window = find_window(d)
    time.sleep(0.5)
    if argv[1] == "key":
        keycode = d.keysym_to_keycode(XK.string_to_keysym(argv[2]))
        if not keycode:
            sys.exit("x_window.py: no key %r" % argv[2])
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        xtest.fake_input(d, X.KeyPress, keycode)
        xtest.fake_input(d, X.KeyRelease, keycode)
    else:
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
    d.sync()


if __name__ == "__main__":
    main(sys.argv)
