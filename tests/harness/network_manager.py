#!/usr/bin/python3
"""A stand-in for NetworkManager on a bus of the test's own: it owns org.freedesktop.NetworkManager
and offers the two properties a program reads to know whether the network is up (State,
Connectivity), announcing each change as NetworkManager does. Reads "online" or "offline" lines
on standard input; prints "ready" once it owns its name, and "asked" the first time a program
reads a property (the program starts watching the network then).

    network_manager.py BUS-ADDRESS offline|online
"""
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.NetworkManager"
PATH = "/org/freedesktop/NetworkManager"
INTERFACE = NAME
# NetworkManager's NMState and NMConnectivityState values.
STATES = {"offline": (20, 1), "online": (70, 4)}  # disconnected/none, connected globally/full

XML = """<node><interface name="%s">
  <property name="State" type="u" access="read"/>
  <property name="Connectivity" type="u" access="read"/>
</interface></node>""" % INTERFACE


def main():
    address, initial = sys.argv[1], sys.argv[2]
    state = {"now": initial, "asked": False}
    connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    def get_property(_connection, _sender, _path, _interface, name):
        if not state["asked"]:
            state["asked"] = True
            print("asked", flush=True)
        value = STATES[state["now"]][0 if name == "State" else 1]
        return GLib.Variant("u", value)

    connection.register_object(PATH, Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], None, get_property, None)
    loop = GLib.MainLoop()

    def owned(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(connection, NAME, Gio.BusNameOwnerFlags.NONE, owned, lambda *_: loop.quit())

    def command(channel, _condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        wanted = line.strip()
        if wanted in STATES and wanted != state["now"]:
            state["now"] = wanted
            nm_state, connectivity = STATES[wanted]
            changed = GLib.Variant("(sa{sv}as)", (INTERFACE, {"State": GLib.Variant("u", nm_state),
                                                               "Connectivity": GLib.Variant("u", connectivity)}, []))
            connection.emit_signal(None, PATH, "org.freedesktop.DBus.Properties", "PropertiesChanged", changed)
            connection.flush_sync(None)
            print("now " + wanted, flush=True)
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, command)
    loop.run()


if __name__ == "__main__":
    main()
