"""Waits until a program's window, read over AT-SPI, lists an entry of the given name.

    accessible_list.py <process id> <window caption> <entry name> <seconds to wait>

The entry must be an item of a list that stands in the window itself (a combo box's drop-down
list does not count) and be showing. On failure it prints what the window offered.
"""

import sys
import time

import pyatspi


def children(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away while being asked
            continue
    return None


def frames(app, caption):
    return [f for f in children(app) if f.getRole() == pyatspi.ROLE_FRAME and f.name == caption]


def lists(node):
    """The list boxes below node, without those of combo boxes."""
    for child in children(node):
        role = child.getRole()
        if role == pyatspi.ROLE_COMBO_BOX:
            continue
        if role == pyatspi.ROLE_LIST:
            yield child
        yield from lists(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def main():
    pid, caption, name, patience = int(sys.argv[1]), sys.argv[2], sys.argv[3], float(sys.argv[4])
    deadline = time.monotonic() + patience
    seen = "no application with that process id on the accessibility bus"
    while True:
        try:
            app = application(pid)
            if app is not None:
                windows = frames(app, caption)
                if not windows:
                    seen = "windows: " + ", ".join(repr(f.name) for f in children(app))
                for window in windows:
                    entries = [
                        [item.name for item in children(box)] for box in lists(window) if showing(box)
                    ]
                    seen = "lists in %r: %r" % (caption, entries)
                    for box in lists(window):
                        for item in children(box):
                            if item.name == name and showing(item):
                                print('listed-reference: "%s" lists "%s"' % (caption, name))
                                return 0
        except Exception as error:  # the tree changes while the window starts
            seen = "reading the window failed: %s" % error
        if time.monotonic() >= deadline:
            print('listed-reference: "%s" did not list "%s" within %g s; %s'
                  % (caption, name, patience, seen))
            return 1
        time.sleep(0.3)


if __name__ == "__main__":
    sys.exit(main())
