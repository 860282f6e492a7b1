#!/usr/bin/env python3
"""Corvane as a keyboard-only user and a screen reader meet it.

Runs the real program on the X server of $DISPLAY (with openbox, started here), sends it
nothing but key events through XTest (xdotool key/type, never the mouse), and reads its
windows over AT-SPI from the session bus this script runs on. In every layout of the main
window, on every wizard page, in the Categories window and in the message boxes, no control
that can take the focus may be without a name; in every layout and in the Categories window
Tab goes round the controls the user can see and nowhere else; a message box is an alert
that carries its text. The walk: a first run through the wizard, a new reference (a used
description first), an edit (a field number out of range first), the help, the test of a
reference, an export and an import from the Tools menu, the user guide and the About box from
the Help menu, a removal, and a category filter
through the Categories window into the store. The pointer never moves.

  keyboard_walk.py --program BIN --settings-tool BIN --home DIR --phonebook DIR [--shots DIR]
                   [--trace]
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
EDITOR_DESCRIPTION = "Descriptive Reference to the Selected Nimbra32 Telephone Book"
UPDATE_QUESTION = ("This reference has already been used ... The information will be "
                   "updated ... Continue?")
MENU_KEYS = ("alt+f", "alt+t", "alt+h")  # the File, Tools and Help menus
GUIDE_TITLE = "Corvane User Guide"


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

    def window(self, name=None, containing=None, timeout=60):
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

    def gone(self, name, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if all(window.get_name() != name for window in self.windows()):
                return
            self.pump(0.2)
        raise WalkFailed("window %r did not close" % name)

    def listen(self):
        """Follows the focus as a screen reader does: by the focus events of the program."""
        self.last_focus = None
        self.focus_events = 0

        def on_focus(event):
            if event.detail1 == 1 and event.source is not None:
                self.last_focus = event.source
                self.focus_events += 1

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
        if node is not None and has_state(node, Atspi.StateType.FOCUSED):
            return node
        # A window shown again can give the focus back to the control that had it without a
        # focus event; a screen reader then looks for it in the active window, as here.
        for window in self.windows():
            if not has_state(window, Atspi.StateType.ACTIVE):
                continue
            for node in descendants(window):
                if has_state(node, Atspi.StateType.FOCUSED):
                    self.last_focus = node
                    return node
        return None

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

    def check_tab_in_sight(self, scene, window):
        """Tab goes once round the window's focus chain: every control it reaches shows and
        lies wholly inside the window and inside every frame that holds it, as the user sees
        it. The focus ends where it started."""
        start = self.focused()
        if start is None:
            self.failures.append("%s: nothing has the focus before Tab" % scene)
            return
        first = (start.get_name(), start.get_role_name())
        reached = []
        for _ in range(60):
            self.key("Tab")
            node = self.focused()
            if node is None:
                self.failures.append("%s: the focus vanished after Tab from %r"
                                     % (scene, reached[-1] if reached else first))
                return
            here = (node.get_name(), node.get_role_name())
            if here == first:
                break
            reached.append(here)
            if not has_state(node, Atspi.StateType.SHOWING):
                self.failures.append("%s: Tab reached %r, which does not show" % (scene, here))
            hidden_by = outside_of(node)
            if hidden_by is not None:
                self.failures.append("%s: Tab reached %r, which lies outside %s"
                                     % (scene, here, hidden_by))
        else:
            self.failures.append("%s: Tab never came back to %r" % (scene, first))
        print("  Tab checked: %s (%d controls)" % (scene, len(reached) + 1))

    def message_box(self, text, scene):
        """The message box showing text: an alert, as a screen reader announces it, whose
        description is the text, with the focus on one of its buttons."""
        box = self.window(name=APP_TITLE, containing=text)
        self.check_names(scene, box)
        self.expect(box.get_role_name() == "alert",
                    "%s: the box is a %r, not an alert" % (scene, box.get_role_name()))
        self.expect(box.get_description() == text,
                    "%s: the box describes itself as %r" % (scene, box.get_description()))
        node = self.focused()
        self.expect(node is not None and node.get_role_name() == "push button" and
                    top_of(node).get_role_name() == "alert",
                    "%s: the focus is not on a button of the box" % scene)
        return box

    # ---- keys ---------------------------------------------------------------------------

    def key(self, *keys):
        # An Alt letter whose menu never shows is sent once more (see menu_opened).
        for _ in range(3):
            self.await_active()
            events = self.focus_events
            subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
            self.tabbed(keys, events)
            if self.menu_opened(keys):
                break
            if self.args.trace:
                print("    %s: no menu showed; once more" % " ".join(keys))
        self.pump(0.4)
        if self.args.trace:
            node = self.focused()
            print("    %s: the focus on %r, a %s" % (
                " ".join(keys), node.get_name() if node else None,
                node.get_role_name() if node else "nothing"))

    def await_active(self, timeout=20):
        """Keys go to the window that has the keyboard: after a message box or a dialog has
        closed, the window under it takes the keyboard back only once the window manager
        and the program have got round to it, which on a busy machine is later than the
        walk's next key."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any(has_state(window, Atspi.StateType.ACTIVE) for window in self.windows()):
                return
            self.pump(0.05)

    def menu_opened(self, keys, timeout=20):
        """After the Alt letter of a menu, waits until the menu shows: the letter of its
        entry, sent before, would go to the window instead. False when it never showed.
        Under load an Alt letter sent right after a message box closed sometimes opens
        nothing (one in ten in a loop of exports, with the main window active over AT-SPI
        and holding the X focus), which may be because the bridge holds plain key events
        for the accessibility bus while a shortcut such as Alt+T is taken at once, so that
        Alt's own press and release reach the menu bar after the letter. The same key a
        moment later opens the menu."""
        if keys[-1] not in MENU_KEYS:
            return True
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any(node.get_role_name() == "popup menu" and
                   has_state(node, Atspi.StateType.SHOWING)
                   for window in self.windows() for node in descendants(window)):
                return True
            self.pump(0.05)
        return False

    def tabbed(self, keys, events, timeout=20):
        """After a Tab, waits until the program has told where the focus went. The bridge
        holds each key until the accessibility bus has seen it, and on a busy machine the
        key and the focus event can come long after the fixed pause: the walk would look at
        the focus one Tab behind and step past the control it wants."""
        if keys[-1] not in ("Tab", "shift+Tab"):
            return
        deadline = time.time() + timeout
        while time.time() < deadline:
            node = self.last_focus
            if self.focus_events > events and node is not None and \
                    has_state(node, Atspi.StateType.FOCUSED):
                return
            self.pump(0.05)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)
        self.pump(0.3)

    def tab_to(self, name, role=None, steps=40, back=False):
        for _ in range(steps):
            node = self.focused()
            # A combo box with a text is named by its text; its label still names it.
            if node is not None and name in (node.get_name(), label_of(node)):
                if role is None or node.get_role_name() == role:
                    return node
            self.key("shift+Tab" if back else "Tab")
        node = self.focused()
        raise WalkFailed(
            "Tab never reached %r; the focus is on %r"
            % (name, node.get_name() if node is not None else None)
        )

    def select_entry(self, name):
        """The focus on the reference list, with the entry name selected by the arrow keys;
        the store's values afterwards show which entry was acted on. (Typing the name would
        do as well, but the accessibility bridge delays each key, and a pause between two
        keys starts the list's search afresh.)"""
        for _ in range(40):
            node = self.focused()
            if node is not None and (node.get_name() == LIST_NAME or
                                     node.get_role_name() == "list item"):
                break
            self.key("Tab")
        else:
            raise WalkFailed("Tab never reached the reference list")
        # From the last entry to the first, so that the entry wanted is selected afresh: the
        # wizard's finish puts its description into the editor whatever the list selects.
        self.key("End")
        self.key("Home")
        for _ in range(20):
            if self.selected_entries() == [name]:
                return
            # The entry the list shows as current need not be selected (after a first run
            # nothing is); Space selects it.
            self.key("space")
            if self.selected_entries() == [name]:
                return
            self.key("Down")
        raise WalkFailed("the arrow keys never selected %r in the list; selected: %r"
                         % (name, self.selected_entries()))

    def focused_entry(self):
        """The entry of a list that has the focus: the list itself reports the focus when it
        opens, its current entry only once an arrow key has moved."""
        node = self.focused()
        if node is not None and node.get_role_name() == "list":
            for item in descendants(node):
                if item.get_role_name() == "list item" and has_state(item, Atspi.StateType.FOCUSED):
                    return item
        return node

    def choose_in_list(self, name, timeout=20):
        """Alt+Down on the focused combo box, then Down until the entry name has the focus, and
        Return. Typing the name would search the list, but the search starts afresh after a
        pause between two keys, and the accessibility bridge makes such pauses on a busy
        machine; a key sent before the list shows would go to the closed combo box."""
        self.key("alt+Down")
        deadline = time.time() + timeout
        while True:
            node = self.focused()
            if node is not None and node.get_role_name() == "list item":
                node = node.get_parent()
            if node is not None and node.get_role_name() == "list" and \
                    has_state(node, Atspi.StateType.SHOWING) and \
                    any(item.get_name() == name for item in descendants(node)):
                break
            if time.time() > deadline:
                raise WalkFailed("Alt+Down opened no list holding %r" % name)
            self.pump(0.05)
        for _ in range(60):
            node = self.focused_entry()
            if node is not None and node.get_role_name() == "list item" and \
                    node.get_name() == name:
                self.key("Return")
                return
            events = self.focus_events
            self.key("Down")
            # The next look must see where this Down went, not the entry before it.
            deadline = time.time() + timeout
            while time.time() < deadline and not (
                    self.focus_events > events and self.last_focus is not None and
                    has_state(self.last_focus, Atspi.StateType.FOCUSED)):
                self.pump(0.05)
        node = self.focused_entry()
        raise WalkFailed("Down never reached %r in the list; the focus is on %r"
                         % (name, node.get_name() if node is not None else None))

    def text_of(self, window, name):
        """The text of the text box named name in window."""
        for node in descendants(window):
            if node.get_name() == name and node.get_role_name() == "text":
                return node.get_text(0, -1)
        return None

    def selected_entries(self):
        node = self.focused()
        if node is not None and node.get_role_name() == "list item":
            node = node.get_parent()
        if node is None or node.get_role_name() != "list":
            return None
        return [item.get_name() for item in descendants(node)
                if item.get_role_name() == "list item" and
                has_state(item, Atspi.StateType.SELECTED)]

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

    def eventually(self, check, what, timeout=30):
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

    def wizard_from_file_page(self, description, field, first, used=None):
        self.wizard_page("Creating A New Reference", "Let Corvane Work For You", "wizard page 5")
        self.choose_phonebook()
        self.press("Next ->" if first else self.next_caption())
        self.wizard_page("Creating A New Reference", "Let Corvane Work For You", "wizard page 6")
        if used is not None:
            # A description that is listed already: told so, and back in the description.
            self.type(used)
            self.key("Return")
            self.message_box("This description has already been used.", "message box, used")
            self.key("Return")
            self.gone_text("This description has already been used.")
            node = self.focused()
            self.expect(node is not None and
                        node.get_name() == "Descriptive Reference to the Phonebook ...",
                        "used description: the focus is not on it")
            self.key("ctrl+a")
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
        wait_for_window_manager()
        self.listen()
        self.pointer_at_start = self.pointer()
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
        self.select_entry("Clients")
        self.check_tab_in_sight("main window, collapsed", main)
        self.expect(self.stored("Clients", "EmailField") == "2", "first run: Clients not stored")

        print("create")
        self.key("ctrl+n")
        self.wizard_from_file_page("Suppliers", "5", first=True, used="Clients")
        self.key("Return")  # with references listed, Next on page 9 saves
        self.gone("Creating A New Reference")
        self.window(name=APP_TITLE, containing="Suppliers")
        self.expect(self.stored("Suppliers", "EmailField") == "4", "create: Suppliers not stored")

        print("edit")
        self.select_entry("Clients")
        self.key("Return")
        main = self.window(name=APP_TITLE, containing="Apply")
        self.expect(self.text_of(main, EDITOR_DESCRIPTION) == "Clients",
                    "edit: the editor does not show Clients but %r"
                    % self.text_of(main, EDITOR_DESCRIPTION))
        self.check_names("main window, editing", main)
        self.check_tab_in_sight("main window, editing", main)
        self.shot("walk-editing")
        field_box = "Telephone Number Field (1-20) Containing Electronic Address ..."
        self.tab_to(field_box)
        self.key("ctrl+a")
        self.type("21")
        self.press("Apply")
        self.message_box("Please supply a telephone field number.", "message box, failed check")
        self.key("Return")
        self.gone_text("Please supply a telephone field number.")
        node = self.focused()
        self.expect(node is not None and node.get_name() == field_box,
                    "failed check: the focus is not on the field number")
        self.key("ctrl+a")
        self.type("7")
        self.press("Apply")
        self.message_box(UPDATE_QUESTION, "message box, update question")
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

        print("user guide and about")
        self.key("alt+h")
        self.shot("walk-help-menu")
        self.key("u")
        guide = self.window(name=GUIDE_TITLE)
        self.check_names("user guide", guide)
        self.shot("walk-user-guide")
        node = self.focused()
        self.expect(node is not None and node.get_name() == "User Guide",
                    "user guide: the focus is not on the guide's text")
        self.tab_to("Close")
        self.key("Escape")
        self.gone(GUIDE_TITLE)
        node = self.focused()
        self.expect(node is not None and node.get_name() == LIST_NAME,
                    "user guide: the focus did not come back to the list")
        self.key("alt+h")
        self.key("a")
        about = self.window(name=APP_TITLE, containing="MIT License")
        self.check_names("message box, about", about)
        self.expect(about.get_role_name() == "alert",
                    "about: the box is a %r, not an alert" % about.get_role_name())
        self.expect("MIT License" in (about.get_description() or ""),
                    "about: the box describes itself as %r" % about.get_description())
        self.shot("walk-about")
        self.key("Return")
        self.gone_text("MIT License")
        node = self.focused()
        self.expect(node is not None and node.get_name() == LIST_NAME,
                    "about: the focus did not come back to the list")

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
        self.message_box("Remove the reference ... 'Suppliers' ... Are you Sure?",
                         "message box, removal question")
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
        self.check_tab_in_sight("main window, advanced", main)
        self.tab_to("Search Field", role="combo box")
        self.choose_in_list("Category")
        categories = self.window(name=APP_TITLE, containing="Every Match Required")
        self.check_names("Categories window", categories)
        self.shot("walk-categories")
        self.expect(any(n.get_name() == FIRST_CATEGORY for n in descendants(categories)),
                    "filter: the first box is not named after its category")
        node = self.focused()
        self.expect(node is not None and node.get_name() == FIRST_CATEGORY,
                    "filter: the focus is not on the first box")
        self.check_tab_in_sight("Categories window", categories)
        # The first category ticked, any single match sufficient, Apply.
        self.key("space")
        self.tab_to("Every Match Required", role="radio button")
        self.key("Right")
        node = self.focused()
        self.expect(node is not None and node.get_name() == "Single Match Sufficient" and
                    has_state(node, Atspi.StateType.CHECKED),
                    "filter: the arrow key did not choose Single Match Sufficient")
        self.tab_to("Apply", back=True)
        self.key("space")
        self.gone_text("Every Match Required")
        # A combo box with a text is named by its text; its label names it as well.
        node = self.focused()
        self.expect(node is not None and node.get_role_name() == "combo box" and
                    label_of(node) == "Search Field",
                    "filter: the focus did not come back to the search field but went to %r"
                    % (node.get_name() if node is not None else None))
        self.press("Apply")
        self.message_box(UPDATE_QUESTION, "message box, update question with a filter")
        self.key("Return")
        self.gone_text("Continue?")
        flags = "1" + "0" * 23
        self.eventually(lambda: (self.stored("Clients", "SearchField"),
                                 self.stored("Clients", "SearchLogic"),
                                 self.stored("Clients", "SearchValue")) == ("19", "AM", flags),
                        "filter: Clients not stored with the first category, any match")
        self.expect(self.pointer() == self.pointer_at_start, "the pointer moved during the walk")
        self.program.terminate()
        self.program.wait(timeout=10)

    def pointer(self):
        """Where the pointer stands (not the window under it, which changes)."""
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                             text=True).stdout
        return [line for line in out.splitlines() if line.startswith(("X=", "Y="))]

    def gone_text(self, text, timeout=30):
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


def wait_for_window_manager(timeout=60):
    """Until openbox manages the screen: a window mapped before would get no focus."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        root = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                              capture_output=True, text=True).stdout
        if "window id" in root:
            return
        time.sleep(0.1)
    raise WalkFailed("openbox did not start")


def has_state(node, state):
    try:
        return node.get_state_set().contains(state)
    except Exception:  # a node that went away while it was read
        return False


def extents(node):
    try:
        box = node.get_extents(Atspi.CoordType.SCREEN)
    except Exception:
        return None
    return (box.x, box.y, box.x + box.width, box.y + box.height)


def outside_of(node):
    """The first frame or window holding node that does not wholly hold it, or None."""
    place = extents(node)
    if place is None:
        return "the screen"
    holder = node.get_parent()
    while holder is not None and holder.get_role_name() != "application":
        around = extents(holder)
        if around is not None and around[2] > around[0] and around[3] > around[1]:
            if not (around[0] <= place[0] and around[1] <= place[1] and
                    place[2] <= around[2] and place[3] <= around[3]):
                return "%s %r" % (holder.get_role_name(), holder.get_name())
        holder = holder.get_parent()
    return None


def label_of(node):
    """The name of the label that labels node, as a screen reader reads it with the node."""
    try:
        relations = node.get_relation_set()
    except Exception:
        return None
    for relation in relations:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY and \
                relation.get_n_targets() > 0:
            return relation.get_target(0).get_name()
    return None


def top_of(node):
    """The window that holds node."""
    while True:
        parent = node.get_parent()
        if parent is None or parent.get_role_name() == "application":
            return node
        node = parent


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
    parser.add_argument("--trace", action="store_true", help="print where each key left the focus")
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
