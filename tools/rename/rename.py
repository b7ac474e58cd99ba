#!/usr/bin/env python3
"""Renames code names to the names that say what each thing is.

    rename.py ids [FAMILY...]     identifiers, test suites, namespaces (paths untouched)
    rename.py files [FAMILY...]   git mv of the files, then the include and CMake paths
    rename.py all                 both steps for every family (brings a branch along)
    rename.py check               lists old names still in the tree (outside the keep lists)

Whole identifiers only (word boundaries); running a step twice changes nothing. The map is
names.map beside this script; the GUI framework's remaining Qel names follow the prefix rules
below. Names outside programs see (exports, window names, stored strings) are kept.
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ORDER = ["engine", "library", "locks", "gui", "skinned", "effects", "plugin", "editor",
         "fxeditor", "namespace"]

# Whole tokens that keep their old spelling: exported symbols and the editor's X11 class name.
KEEP_TOKENS = {"Z4410GetNumParameters", "Z4410GetParameterAutomatable", "Z4410GetParameterName",
               "QelVstEditorClass", "QelVstEditorClass_",
               # skin element names
               "Fx200EnvDetMainLeft", "Fx200EnvSrcMainLeft", "Fx200SidechainMainLeft"}
# String literals seen by window managers.
KEEP_LITERALS = ['"QelVstEditor"', '"QelPopupMenu"']

# Inside a GUI name, abbreviations the prefix rules would keep.
GUI_WORDS = [("CharEditText", "TextField"), ("CharLcd", "CharDisplay"),
             ("HorizontalVuMeter", "LevelMeter"), ("VuMeter", "LevelMeter"),
             ("HorizontalFader", "Fader"), ("MTap", "TapEditor"), ("AmtKnob", "AmountKnob"),
             ("MouseBlockingLayer", "BlockingLayer"), ("DibSection", "PixelBuffer"),
             ("Singleton", "SharedInstance"), ("Bmp", "Bitmap"), ("bmp", "bitmap")]

TEXT_SUFFIXES = (".h", ".cpp", ".txt", ".cmake", ".md", ".sh", ".map", ".supp")
TEXT_NAMES = ("run", "manifest", ".git-blame-ignore-revs")
SKIP_DIRS = ("tools/rename/", "tests/fuzz/corpus/")

PATH_RE = re.compile(r"(?<![\w.-])((?:[\w.-]+/)*)(\w+)\.(h|cpp)\b")
TOKEN_RE = re.compile(r"\b[A-Za-z_]\w*\b")


def load_map():
    ids, files = {}, {}
    for family in ORDER:
        ids[family], files[family] = {}, {}
    with open(os.path.join(HERE, "names.map")) as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            family, kind, old, new = line
            (ids if kind == "id" else files)[family][old] = new
    return ids, files


def gui_words(rest):
    for old, new in GUI_WORDS:
        if rest.startswith(old) and (len(rest) == len(old) or not rest[len(old)].islower()):
            return new + rest[len(old):]
    return rest


def gui_rule(token):
    for pattern, prefix in ((r"CQelCtrl([A-Z]\w*)", "Gui"), (r"QelCtrl([A-Z]\w*)", "Gui"),
                            (r"CQel([A-Z]\w*)", "Gui"), (r"Qel([A-Z]\w*)", "Gui"),
                            (r"kQel([A-Z]\w*)", "kGui"), (r"qel(\w*)", "gui")):
        m = re.fullmatch(pattern, token)
        if m:
            return prefix + gui_words(m.group(1))
    return None


class Renamer:
    def __init__(self, families):
        ids, files = load_map()
        self.ids, self.stems, self.moves = {}, {}, {}
        for family in families:
            self.ids.update(ids[family])
            for old, new in files[family].items():
                self.moves[old] = new
                self.stems[os.path.basename(old)] = os.path.basename(new)
        self.gui = "gui" in families
        # Names another family maps by hand never follow the GUI prefix rules.
        self.by_hand = set()
        for family in ORDER:
            self.by_hand.update(ids[family])
            self.by_hand.update(os.path.basename(old) for old in files[family])

    def token(self, tok):
        if tok in KEEP_TOKENS:
            return tok
        if tok in self.ids:
            return self.ids[tok]
        if tok in self.stems:  # a test suite named after its file
            return self.stems[tok]
        if self.gui and tok not in self.by_hand:
            return gui_rule(tok) or tok
        return tok

    def stem(self, stem):
        if stem in KEEP_TOKENS:
            return stem
        if stem in self.stems:
            return self.stems[stem]
        if self.gui and stem not in self.by_hand:
            return gui_rule(stem) or stem
        return stem

    def path(self, m):
        folder, stem, ext = m.group(1), m.group(2), m.group(3)
        key = folder + stem
        for old, new in self.moves.items():
            if key == old or key.endswith("/" + old):
                return key[: len(key) - len(old)] + new + "." + ext
        new_stem = self.stem(stem)
        if new_stem == stem:
            return m.group(0)
        return folder + new_stem + "." + ext


def protect(text):
    saved = []

    def hide(s):
        saved.append(s)
        return "\0%d\0" % (len(saved) - 1)

    for literal in KEEP_LITERALS:
        text = text.replace(literal, hide(literal))
    return text, saved


def restore(text, saved):
    return re.sub("\0(\\d+)\0", lambda m: saved[int(m.group(1))], text)


def rename_ids(text, r):
    text, saved = protect(text)
    # Paths keep their spelling until their files move.
    text = PATH_RE.sub(lambda m: "\0%d\0" % (saved.append(m.group(0)) or len(saved) - 1), text)
    text = TOKEN_RE.sub(lambda m: r.token(m.group(0)), text)
    return restore(text, saved)


def rename_paths(text, r):
    text, saved = protect(text)
    text = PATH_RE.sub(r.path, text)
    return restore(text, saved)


def tracked_files():
    out = subprocess.run(["git", "ls-files"], cwd=ROOT, check=True, capture_output=True, text=True)
    for path in out.stdout.splitlines():
        if path.startswith(SKIP_DIRS) or not os.path.isfile(os.path.join(ROOT, path)):
            continue
        name = os.path.basename(path)
        if os.path.splitext(name)[1] in TEXT_SUFFIXES or name in TEXT_NAMES:
            yield path


def edit_all(fn, r):
    changed = 0
    for path in tracked_files():
        full = os.path.join(ROOT, path)
        try:
            with open(full, encoding="utf-8") as f:
                text = f.read()
        except UnicodeDecodeError:
            continue
        new = fn(text, r)
        if new != text:
            with open(full, "w", encoding="utf-8") as f:
                f.write(new)
            changed += 1
    return changed


def move_files(r):
    tracked = set(tracked_files())
    moved = 0
    for old, new in r.moves.items():
        for ext in (".h", ".cpp"):
            if old + ext in tracked:
                os.makedirs(os.path.join(ROOT, os.path.dirname(new)), exist_ok=True)
                subprocess.run(["git", "mv", old + ext, new + ext], cwd=ROOT, check=True)
                print("git mv %s%s %s%s" % (old, ext, new, ext))
                moved += 1
    if r.gui:
        for path in sorted(tracked):
            folder, name = os.path.split(path)
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp") or path[: -len(ext)] in r.moves:
                continue
            new_stem = r.stem(stem)
            if new_stem != stem:
                subprocess.run(["git", "mv", path, os.path.join(folder, new_stem + ext)], cwd=ROOT,
                               check=True)
                print("git mv %s %s" % (path, os.path.join(folder, new_stem + ext)))
                moved += 1
    return moved


OLD_RE = re.compile(r"\b(C?Qel|C?Z4410|Zq4Ctrl|Vq[A-Z]|C?Fx[0-9]{3}|qel|kQel|CHalvo|z4410)\w*")


def check():
    left = 0
    for path in tracked_files():
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                hidden, _ = protect(line)
                for m in OLD_RE.finditer(hidden):
                    if m.group(0) not in KEEP_TOKENS:
                        print("%s:%d: %s" % (path, number, line.rstrip()))
                        left += 1
                        break
    return left


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    step, families = argv[0], argv[1:] or ORDER
    if step == "check":
        return 1 if check() else 0
    for family in families:
        if family not in ORDER:
            print("unknown family", family)
            return 2
    if step in ("ids", "all"):
        print("%d files changed" % edit_all(rename_ids, Renamer(families)))
    if step in ("files", "all"):
        r = Renamer(families)
        print("%d files moved" % move_files(r))
        print("%d files changed" % edit_all(rename_paths, r))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
