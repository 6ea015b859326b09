"""'Wipe with Vivivodod' in the context menu of files in GNOME Files.

Offered for local files only, never for folders. The selected files are
handed to the program as the desktop entry and the KDE service menu hand
them over (Exec=vivivodod %F): their paths, each an argument of its own.
"""

from gi.repository import GLib, GObject, Nautilus


def wipe_arguments(files):
    """The program's command line for the files, or None where it offers nothing."""
    paths = []
    for item in files:
        if item.get_uri_scheme() != "file" or item.is_directory():
            return None
        path = item.get_location().get_path()
        if not path:
            return None
        paths.append(path)
    return ["vivivodod"] + paths if paths else None


class VivivododMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *arguments):
        # nautilus-python 4 passes the files alone, older ones a window first.
        argv = wipe_arguments(arguments[-1])
        if argv is None:
            return []
        item = Nautilus.MenuItem(
            name="Vivivodod::Wipe",
            label="Wipe with Vivivodod",
            tip="Overwrite the selected files with X, then delete them",
            icon="vivivodod",
        )
        item.connect("activate", self.on_activate, argv)
        return [item]

    def on_activate(self, _item, argv):
        # Reaped by GLib; the program belongs to no window of the file manager.
        GLib.spawn_async(argv, flags=GLib.SpawnFlags.SEARCH_PATH)
