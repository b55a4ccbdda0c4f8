#!/usr/bin/python3
# A file manager's part in a drag from the desktop: a small window titled "file drag source"
# that offers one file (as text/uri-list) when the pointer drags from it.
# Usage: file-drag-source.py FILE
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, Gtk  # noqa: E402

uri = Gio.File.new_for_path(sys.argv[1]).get_uri()

window = Gtk.Window(title="file drag source")
window.set_default_size(160, 100)
area = Gtk.EventBox()
area.add(Gtk.Label(label="file"))
window.add(area)

area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
area.drag_source_add_uri_targets()
area.connect("drag-data-get", lambda widget, context, data, info, time: data.set_uris([uri]))

window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
