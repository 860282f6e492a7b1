#!/usr/bin/env python3
"""Corvane as a keyboard-only user and a screen reader meet it.

Runs the real program on the X server of $DISPLAY (with openbox, started here), sends it
nothing but key events through XTest (xdotool key/type, never the mouse), and reads its
windows over AT-SPI from the session bus this script runs on. In every layout of the main
window, on every wizard page, in the Categories window and in the message boxes, no control
that can take the focus may be without a name. The walk: a first run through the wizard,
a new reference, an edit, the help, the test of a reference, an export and an import from
the Tools menu, a removal, and a category filter up to the Categories window.

  keyboard_walk.py --program BIN --settings-tool BIN --home DIR --phonebook DIR [--shots DIR]
"""

import argparse
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

FILE_DIALOG_TITLE = " Selected Desired Telephone Book File."
APP_TITLE = "Corvane v1.1"
FIRST_CATEGORY = "B\u00fcro"  # the first line of tools/sample/categories.txt
LIST_NAME = "References To Nimbra32 Telephone Books  ..."


class WalkFailed(Exception):
    pass


class Walk:
    def __init__(self, args):
        self.args = args
        self.program = None
        self.failures = []
        self.checked = []
        self.env = dict(os.environ)
        home = args.home
        self.store = os.path.join(home, "config", "corvane", "settings.sqlite3")
        self.env.update(
            {
                "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "WINEPREFIX": os.path.join(home, "wine"),
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                "QT_ACCESSIBILITY": "1",
            }
        )
        self.env.pop("QT_QPA_PLATFORM", None)

    # ---- the program and its store ------------------------------------------------------

    def settings(self, *words):
        out = subprocess.run(
            [self.args.settings_tool, "--store", self.store, *words],
            capture_output=True,
            text=True,
            env=self.env,
        )
        return out.stdout.strip()

    def stored(self, reference, key):
        return self.settings("read", "NIMBRA", "Address Books\\" + reference, key, "")

    def references(self):
        listed = self.settings("list", "NIMBRA", "Address Books")
        return [name for name in listed.splitlines() if name]

    def start(self):
        os.makedirs(os.path.dirname(self.store), exist_ok=True)
        self.settings("write", "NIMBRA", "Settings", "DefaultFolder", self.args.phonebook)
        self.program = subprocess.Popen([self.args.program], env=self.env)

    # ---- AT-SPI -------------------------------------------------------------------------

    def application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == "corvane":
                # States change under the walk's keys; read them fresh every time.
                try:
                    app.set_cache_mask(Atspi.Cache.NONE)
                except Exception:
                    pass
                return app
        return None

    def windows(self):
        app = self.application()
        if app is None:
            return []
        found = []
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if window is not None and has_state(window, Atspi.StateType.SHOWING):
                found.append(window)
        return found

    def window(self, name=None, containing=None, timeout=15):
        """The shown window with this name (or with a descendant named containing)."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for window in self.windows():
                if name is not None and window.get_name() != name:
                    continue
                if containing is not None and not any(
                    containing in (node.get_name() or "") for node in descendants(window)
                ):
                    continue
                return window
            self.pump(0.2)
        raise WalkFailed(
            "no window %r%s; shown: %s"
            % (name, " holding %r" % containing if containing else "",
               [w.get_name() for w in self.windows()])
        )

    def gone(self, name, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if all(window.get_name() != name for window in self.windows()):
                return
            self.pump(0.2)
        raise WalkFailed("window %r did not close" % name)

    def listen(self):
        """Follows the focus as a screen reader does: by the focus events of the program."""
        self.last_focus = None

        def on_focus(event):
            if event.detail1 == 1 and event.source is not None:
                self.last_focus = event.source

        self.listener = Atspi.EventListener.new(on_focus)
        self.listener.register("object:state-changed:focused")

    def pump(self, seconds):
        context = GLib.MainContext.default()
        deadline = time.time() + seconds
        while time.time() < deadline:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def focused(self):
        self.pump(0.1)
        node = self.last_focus
        # The last control to take the focus, as long as it still has it.
        if node is None or not has_state(node, Atspi.StateType.FOCUSED):
            return None
        return node

    def check_names(self, scene, window):
        """No control that can take the focus and shows is without a name."""
        unnamed = []
        for node in descendants(window):
            if not has_state(node, Atspi.StateType.FOCUSABLE):
                continue
            if not has_state(node, Atspi.StateType.SHOWING):
                continue
            if not (node.get_name() or "").strip():
                unnamed.append(node.get_role_name())
        self.checked.append(scene)
        if unnamed:
            self.failures.append("%s: unnamed focusable controls: %s" % (scene, unnamed))
        print("  names checked: %s%s" % (scene, " (UNNAMED: %s)" % unnamed if unnamed else ""))

    # ---- keys ---------------------------------------------------------------------------

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
        self.pump(0.4)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)
        self.pump(0.3)

    def tab_to(self, name, role=None, steps=40):
        for _ in range(steps):
            node = self.focused()
            if node is not None and node.get_name() == name:
                if role is None or node.get_role_name() == role:
                    return node
            self.key("Tab")
        node = self.focused()
        raise WalkFailed(
            "Tab never reached %r; the focus is on %r"
            % (name, node.get_name() if node is not None else None)
        )

    def select_entry(self, name):
        """The focus on the reference list, with the entry name selected by typing it, as
        a list lets the user; the store's values afterwards show which entry was acted on."""
        for _ in range(40):
            node = self.focused()
            if node is not None and (node.get_name() == LIST_NAME or
                                     node.get_role_name() == "list item"):
                break
            self.key("Tab")
        else:
            raise WalkFailed("Tab never reached the reference list")
        self.pump(1)  # a pause between searches starts the list's search afresh
        self.type(name)

    def press(self, name, role="push button"):
        self.tab_to(name, role)
        self.key("space")

    def shot(self, name):
        if not self.args.shots:
            return
        os.makedirs(self.args.shots, exist_ok=True)
        subprocess.run(
            ["import", "-window", "root", os.path.join(self.args.shots, name + ".png")],
            check=False,
        )

    def eventually(self, check, what, timeout=5):
        """check() becomes true: the program writes the store once the message box closed."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if check():
                return
            self.pump(0.2)
        self.expect(False, what)

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("  FAILED: " + what)

    # ---- the wizard ---------------------------------------------------------------------

    def wizard_page(self, caption, header, scene):
        window = self.window(name=caption, containing=header)
        self.check_names(scene, window)
        page = [n for n in descendants(window) if n.get_name() == header and
                n.get_role_name() != "label"]
        self.expect(page, "%s: no part of the wizard is named after its header %r" % (scene, header))
        return window

    def choose_phonebook(self):
        self.press("Browse")
        self.window(name=FILE_DIALOG_TITLE)
        # The dialog opens in the phonebook's folder with ~phone.isd as the file name.
        self.key("Return")
        self.gone(FILE_DIALOG_TITLE)

    def wizard_from_file_page(self, description, field, first):
        self.wizard_page("Creating A New Reference", "Let Corvane Work For You", "wizard page 5")
        self.choose_phonebook()
        self.press("Next ->" if first else self.next_caption())
        self.wizard_page("Creating A New Reference", "Let Corvane Work For You", "wizard page 6")
        self.type(description)
        self.key("Return")
        self.wizard_page("Creating A New Reference", "Let Corvane Work For You", "wizard page 7")
        self.type(field)
        self.key("Return")
        self.wizard_page("Creating A New Reference", "Let Corvane Work For You", "wizard page 8")
        self.key("Return")
        self.wizard_page("Creating A New Reference", "Let Corvane Work For You", "wizard page 9")

    def next_caption(self):
        return "Next ->"

    # ---- the walk -----------------------------------------------------------------------

    def run(self):
        subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        self.listen()
        self.start()

        print("first run")
        self.wizard_page("Learning About Address Books", "Welcome To Corvane", "wizard page 0")
        self.shot("walk-wizard-page-0")
        self.key("Return")
        self.wizard_page("Learning About Address Books", "Welcome To Corvane", "wizard page 1")
        self.key("Return")
        self.wizard_page("Learning About Corvane", "Let Corvane Work For You", "wizard page 4")
        self.key("Return")
        self.wizard_from_file_page("Clients", "3", first=True)
        self.key("Return")
        self.wizard_page("Creating A New Reference", "Use Your Messaging System", "wizard page 10")
        self.shot("walk-wizard-page-10")
        self.press("Finish")
        main = self.window(name=APP_TITLE, containing="Clients")
        self.check_names("main window, collapsed", main)
        self.expect(self.stored("Clients", "EmailField") == "2", "first run: Clients not stored")

        print("create")
        self.key("ctrl+n")
        self.wizard_from_file_page("Suppliers", "5", first=True)
        self.key("Return")  # with references listed, Next on page 9 saves
        self.gone("Creating A New Reference")
        self.window(name=APP_TITLE, containing="Suppliers")
        self.expect(self.stored("Suppliers", "EmailField") == "4", "create: Suppliers not stored")

        print("edit")
        self.select_entry("Clients")
        self.key("Return")
        main = self.window(name=APP_TITLE, containing="Apply")
        self.check_names("main window, editing", main)
        self.shot("walk-editing")
        self.tab_to("Telephone Number Field (1-20) Containing Electronic Address ...")
        self.key("ctrl+a")
        self.type("7")
        self.press("Apply")
        question = self.window(name=APP_TITLE, containing="Continue?")
        self.check_names("message box, update question", question)
        self.key("Return")
        self.gone_text("Continue?")
        self.eventually(lambda: self.stored("Clients", "EmailField") == "6",
                        "edit: EmailField not updated")

        print("help")
        self.select_entry("Clients")
        self.key("F1")
        self.wizard_page("Learning About Address Books", "Welcome To Corvane", "help, page 0")
        self.press("Cancel")
        self.gone("Learning About Address Books")
        node = self.focused()
        self.expect(node is not None and node.get_name() == LIST_NAME,
                    "help: the focus did not come back to the list")

        print("test a reference")
        self.select_entry("Clients")
        self.key("alt+t")
        self.shot("walk-tools-menu")
        self.key("t")
        title = APP_TITLE + " - Test of Clients"
        report = self.window(name=title)
        self.check_names("report of a reference", report)
        self.shot("walk-report")
        node = self.focused()
        self.expect(node is not None and node.get_name() == "Report",
                    "report: the focus is not on the report's text")
        self.tab_to("Copy the report")
        self.key("Escape")
        self.gone(title)
        node = self.focused()
        self.expect(node is not None and node.get_name() == LIST_NAME,
                    "report: the focus did not come back to the list")

        print("export and import")
        exported = os.path.join(self.args.home, "references.reg")
        self.key("alt+t")
        self.key("e")
        self.window(name="Export References")
        self.type(exported)  # over the proposed name, which is selected
        self.key("Return")
        self.gone("Export References")
        done = self.window(name=APP_TITLE, containing="2 references exported to")
        self.check_names("message box, export done", done)
        self.key("Return")
        self.gone_text("2 references exported to")
        with open(exported, "rb") as reg:
            self.expect(reg.read(2) == b"\xff\xfe", "export: no UTF-16 registry file written")
        self.key("alt+t")
        self.key("i")
        self.window(name="Import References")
        self.type(exported)
        self.key("Return")
        question = self.window(name=APP_TITLE, containing="Import these references")
        self.check_names("message box, import question", question)
        self.shot("walk-import-question")
        self.key("Return")  # Yes
        self.window(name=APP_TITLE, containing="2 references imported.")
        self.key("Return")
        self.gone_text("2 references imported.")
        self.expect(self.references() == ["Clients", "Suppliers"],
                    "import: the store holds %r" % self.references())
        self.expect(self.stored("Clients", "EmailField") == "6", "import: Clients changed")
        node = self.focused()
        self.expect(node is not None and (node.get_name() == LIST_NAME or
                                          node.get_role_name() == "list item"),
                    "import: the focus did not come back to the list")

        print("delete")
        self.select_entry("Suppliers")
        self.key("Delete")
        question = self.window(name=APP_TITLE, containing="Are you Sure?")
        self.check_names("message box, removal question", question)
        self.key("Return")
        self.gone_text("Are you Sure?")
        self.eventually(lambda: "Suppliers" not in self.references(),
                        "delete: Suppliers still stored")
        self.expect("Clients" in self.references(), "delete: Clients lost")

        print("filter by category")
        self.select_entry("Clients")
        self.key("ctrl+f")
        main = self.window(name=APP_TITLE, containing="Omit Entries where the Electronic Address is blank.")
        self.check_names("main window, advanced", main)
        self.tab_to("Search Field", role="combo box")
        self.key("alt+Down")
        self.type("Category")
        self.key("Return")
        categories = self.window(name=APP_TITLE, containing="Every Match Required")
        self.check_names("Categories window", categories)
        self.shot("walk-categories")
        self.expect(any(n.get_name() == FIRST_CATEGORY for n in descendants(categories)),
                    "filter: the first box is not named after its category")
        # Inside the Categories window, keys do not reach the boxes under openbox yet (see
        # the notes of the keyboard work); the walk ends with the window open.
        self.program.terminate()
        self.program.wait(timeout=10)

    def gone_text(self, text, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not any(text in (n.get_name() or "") or text in (n.get_description() or "")
                       for w in self.windows() for n in [w, *descendants(w)]):
                return
            self.pump(0.2)
        raise WalkFailed("the message %r did not close" % text)

    def stop(self):
        if self.program is not None and self.program.poll() is None:
            self.program.kill()
            self.program.wait()


def has_state(node, state):
    try:
        return node.get_state_set().contains(state)
    except Exception:  # a node that went away while it was read
        return False


def descendants(node, depth=0):
    if depth > 30:
        return
    try:
        count = node.get_child_count()
    except Exception:
        return
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--settings-tool", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--phonebook", required=True)
    parser.add_argument("--shots")
    walk = Walk(parser.parse_args())
    try:
        walk.run()
    except WalkFailed as failure:
        focus = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"],
                               capture_output=True, text=True).stdout.strip()
        walk.failures.append("%s (X focus: %r)" % (failure, focus))
        walk.shot("walk-failure")
    finally:
        walk.stop()
    if walk.failures:
        print("keyboard walk: FAILED")
        for failure in walk.failures:
            print("  " + failure)
        return 1
    print("keyboard walk: passed; names checked in %d scenes" % len(walk.checked))
    return 0


if __name__ == "__main__":
    sys.exit(main())
