"""The installed libicuuc for the table generators, reached through ctypes.

ICU exports its C functions with a version suffix ("ucnv_open_72"); fn()
resolves a name with whichever suffix this build uses.
"""

import ctypes
import ctypes.util
import glob
import sys


class IcuLibrary:
    def __init__(self):
        path = ctypes.util.find_library("icuuc")
        if path is None:
            found = sorted(glob.glob("/usr/lib/*/libicuuc.so.*"))
            if not found:
                sys.exit("libicuuc not found")
            path = found[0]
        self.lib = ctypes.CDLL(path)
        self.suffix = self._detect_suffix()
        get_version = self.fn("u_getVersion", None,
                              [ctypes.POINTER(ctypes.c_uint8 * 4)])
        version = (ctypes.c_uint8 * 4)()
        get_version(ctypes.byref(version))
        parts = list(version)
        while len(parts) > 2 and parts[-1] == 0:
            parts.pop()
        self.version = ".".join(str(part) for part in parts)

    def _detect_suffix(self):
        for suffix in [""] + ["_%d" % v for v in range(99, 40, -1)]:
            try:
                getattr(self.lib, "u_getVersion" + suffix)
                return suffix
            except AttributeError:
                continue
        sys.exit("no u_getVersion in libicuuc")

    def fn(self, name, restype, argtypes):
        """The C function `name` with its result and argument types set."""
        function = getattr(self.lib, name + self.suffix)
        function.restype = restype
        function.argtypes = argtypes
        return function
