"""Prints where a package goes under an install prefix so that the interpreter running this
script imports it: relative to the prefix when it lies below it. `cmake --install` runs it
with the interpreter the module was built for.

    python3 site_directory.py PREFIX

- The user's base (~/.local, or PYTHONUSERBASE): the user site, site.getusersitepackages().
- /usr with Debian's interpreter: lib/python3/dist-packages, where Debian's packages go.
- /usr/local with Debian's interpreter: lib/python3.X/dist-packages, which it reads.
- Anything else: the interpreter's own layout under that prefix (sysconfig's platlib),
  e.g. lib/python3.X/site-packages, which a venv at that prefix reads.
"""

import os
import site
import sys
import sysconfig


def _same(one, other):
    return os.path.realpath(os.path.expanduser(one)) == os.path.realpath(os.path.expanduser(other))


def _default_scheme():
    scheme = getattr(sysconfig, "get_default_scheme", None) or getattr(sysconfig, "_get_default_scheme")
    return scheme()


def platlib(prefix):
    """The absolute directory for compiled packages under `prefix`."""
    in_venv = sys.prefix != getattr(sys, "base_prefix", sys.prefix)
    schemes = sysconfig.get_scheme_names()
    if not in_venv and site.ENABLE_USER_SITE is not False and _same(prefix, site.getuserbase()):
        return site.getusersitepackages()
    debian = "deb_system" in schemes and not in_venv
    paths = {"base": prefix, "platbase": prefix, "installed_base": prefix, "installed_platbase": prefix}
    if debian and _same(prefix, "/usr"):
        return sysconfig.get_path("platlib", "deb_system", paths)
    scheme = _default_scheme()
    if scheme == "posix_local":
        # Debian's own scheme adds "local" below its base, /usr: right for /usr/local only.
        if _same(prefix, "/usr/local"):
            return sysconfig.get_path("platlib", scheme, dict.fromkeys(paths, "/usr"))
        scheme = "posix_prefix"
    return sysconfig.get_path("platlib", scheme, paths)


def main(arguments):
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    prefix = os.path.realpath(os.path.expanduser(arguments[0]))
    directory = os.path.realpath(platlib(prefix))
    relative = os.path.relpath(directory, prefix)
    print(directory if relative.startswith(os.pardir) else relative)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
