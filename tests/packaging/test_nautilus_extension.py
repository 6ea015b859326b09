"""The GNOME Files extension, loaded with stand-ins for GObject, GLib and
Nautilus: which selections it offers the action for, and the command line
that the action starts."""

import importlib.util
import sys
import types
import unittest


class MenuItem:
    def __init__(self, **properties):
        self.properties = properties
        self.handlers = []

    def connect(self, signal, handler, *data):
        self.handlers.append((signal, handler, data))


class FakeFile:
    def __init__(self, scheme, path, directory=False):
        self.scheme, self.path, self.directory = scheme, path, directory

    def get_uri_scheme(self):
        return self.scheme

    def is_directory(self):
        return self.directory

    def get_location(self):
        return types.SimpleNamespace(get_path=lambda: self.path)


spawned = []
repository = types.ModuleType("gi.repository")
repository.GObject = types.SimpleNamespace(GObject=type("GObject", (), {}))
repository.Nautilus = types.SimpleNamespace(MenuProvider=type("MenuProvider", (), {}), MenuItem=MenuItem)
repository.GLib = types.SimpleNamespace(
    SpawnFlags=types.SimpleNamespace(SEARCH_PATH=2),
    spawn_async=lambda argv, flags: spawned.append((argv, flags)),
)
sys.modules["gi"] = types.ModuleType("gi")
sys.modules["gi.repository"] = repository
module_spec = importlib.util.spec_from_file_location("vivivodod_nautilus", sys.argv.pop(1))
extension = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(extension)


class Extension(unittest.TestCase):
    def test_each_selection(self):
        local = FakeFile("file", "/home/u/a b.txt")
        other = FakeFile("file", "/home/u/-n")
        rows = [
            ("local files, each path an argument", [local, other], ["vivivodod", "/home/u/a b.txt", "/home/u/-n"]),
            ("a folder among them", [local, FakeFile("file", "/home/u", directory=True)], None),
            # GVfs gives a remote file a local path through FUSE.
            ("a file of another place", [local, FakeFile("sftp", "/run/user/1000/gvfs/sftp:host=h/x")], None),
            ("a local scheme without a path", [FakeFile("file", None)], None),
            ("nothing selected", [], None),
        ]
        for name, files, argv in rows:
            with self.subTest(name):
                spawned.clear()
                for arguments in ((files,), ("window", files)):
                    items = extension.VivivododMenu().get_file_items(*arguments)
                    if argv is None:
                        self.assertEqual(items, [])
                        continue
                    self.assertEqual(len(items), 1)
                    self.assertEqual(items[0].properties["label"], "Wipe with Vivivodod")
                    signal, handler, data = items[0].handlers[0]
                    self.assertEqual(signal, "activate")
                    handler(items[0], *data)
                    self.assertEqual(spawned[-1], (argv, 2))


if __name__ == "__main__":
    unittest.main()
