"""The module installed as users install it, and imported from there alone (no PYTHONPATH,
another working directory): pip into a venv, `cmake --install` into the user's site and
under another prefix, and pip with another interpreter of the machine (pyenv's) when it
has one. Nothing comes from a package index (--no-index)."""

import glob
import os
import pathlib
import re
import shlex
import subprocess
import sys
import sysconfig

import pytest

from conftest import ROOT

ADDRESS = "127.0.0.186"
BUILD = pathlib.Path(os.environ.get("QUILLON_BUILD", ROOT / "build"))

# What the installed module must do: import from where it was installed, reach a unit and
# convert a range; with numpy, run a sweep into arrays.
CHECK = f"""
import sys
import quillon
print("module", quillon.__file__)
with quillon.open("{ADDRESS}") as unit:
    unit.smu1.current_range = 0.02
    print("range", unit.smu1.current_range)
    try:
        import numpy
    except ImportError:
        print("no numpy")
        sys.exit(0)
    curve = unit.sweep(start=0.0, end=0.2, step=0.1)
    print("curve", len(curve), type(curve.voltage).__name__)
"""


def clean_environment(**extra):
    """The environment of a user's shell: no build tree on the import path."""
    environment = {name: value for name, value in os.environ.items() if not name.startswith("PYTHON")}
    environment.update(extra)
    return environment


def run(command, cwd, timeout=120, **extra):
    result = subprocess.run([str(part) for part in command], cwd=cwd, capture_output=True, text=True,
                            timeout=timeout, env=clean_environment(**extra))
    assert result.returncode == 0, f"{shlex.join(map(str, command))} failed:\n{result.stdout}\n{result.stderr}"
    return result.stdout


def check_installed(python, where, cwd, **extra):
    """Runs CHECK with `python`; the module must come from below `where`. The lines it printed."""
    lines = dict(line.split(" ", 1) for line in run([python, "-c", CHECK], cwd, **extra).splitlines())
    assert pathlib.Path(lines["module"]).resolve().is_relative_to(pathlib.Path(where).resolve()), lines
    assert float(lines["range"]) == 0.02
    return lines


def cached(variable):
    found = re.search(rf"^{variable}:[A-Z]+=(.*)$", (BUILD / "CMakeCache.txt").read_text(), re.M)
    return found.group(1) if found else ""


@pytest.fixture
def sim(start_unit):
    return start_unit(ADDRESS)


def test_pip_installs_into_a_venv_with_the_system_packages(sim, tmp_path):
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", venv], tmp_path)
    python = venv / "bin" / "python"
    # The build tree made for this interpreter is reused: pip packs what it built.
    run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-cache-dir", ROOT / "python"],
        tmp_path, timeout=900, QUILLON_BUILD_DIR=str(BUILD))
    lines = check_installed(python, venv, tmp_path)
    assert lines["curve"] == "3 ndarray"
    shown = run([python, "-m", "pip", "show", "quillon"], tmp_path)
    assert "Requires: numpy" in shown and re.search(r"^Version: \d+\.\d+\.\d+$", shown, re.M)


def test_cmake_install_puts_it_in_the_users_site(sim, tmp_path):
    # The user's base is ~/.local unless PYTHONUSERBASE says otherwise: a folder of the test's.
    base = tmp_path / "user"
    run(["cmake", "--install", BUILD, "--prefix", base, "--component", "python"], tmp_path, PYTHONUSERBASE=str(base))
    user_site = run([sys.executable, "-c", "import site; print(site.getusersitepackages())"], tmp_path,
                    PYTHONUSERBASE=str(base)).strip()
    assert pathlib.Path(user_site, "quillon", "__init__.py").is_file()
    check_installed(sys.executable, user_site, tmp_path, PYTHONUSERBASE=str(base))


def test_cmake_install_elsewhere_follows_the_interpreters_layout(tmp_path):
    prefix = tmp_path / "prefix"
    run(["cmake", "--install", BUILD, "--prefix", prefix, "--component", "python"], tmp_path)
    version = f"{sys.version_info[0]}.{sys.version_info[1]}"
    assert (prefix / "lib" / f"python{version}" / "site-packages" / "quillon" / "_signals.py").is_file()


@pytest.mark.skipif("deb_system" not in sysconfig.get_scheme_names() or sys.prefix != sys.base_prefix,
                    reason="Debian's own interpreter, outside a venv, has these places")
def test_debians_interpreter_installs_where_debian_looks(tmp_path):
    version = f"{sys.version_info[0]}.{sys.version_info[1]}"
    for prefix, expected in [("/usr", "lib/python3/dist-packages"), ("/usr/local", f"lib/python{version}/dist-packages")]:
        shown = run([sys.executable, ROOT / "python" / "site_directory.py", prefix], tmp_path).strip()
        assert shown == expected, prefix


def other_interpreters():
    """Interpreters of the machine besides the build's that Debian's pybind11 builds for
    (3.7 to 3.11): QUILLON_TEST_PYTHONS (paths separated by spaces, or "none"), else the
    newest of pyenv's."""
    given = os.environ.get("QUILLON_TEST_PYTHONS")
    if given is not None:
        return [] if given.strip() == "none" else given.split()
    own = os.path.realpath(cached("Python3_EXECUTABLE") or sys.executable)
    found = []
    for path in glob.glob(os.path.expanduser("~/.pyenv/versions/*/bin/python3")):
        match = re.search(r"/versions/3\.(\d+)\.(\d+)/", path)
        if match and 7 <= int(match.group(1)) <= 11 and os.path.realpath(path) != own:
            found.append((int(match.group(1)), int(match.group(2)), path))
    return [max(found)[2]] if found else []


@pytest.mark.parametrize("python", other_interpreters() or [None])
def test_pip_builds_it_for_another_interpreter(sim, tmp_path, python):
    if python is None:
        pytest.skip("no other interpreter on this machine (pyenv's 3.7 to 3.11, or QUILLON_TEST_PYTHONS)")
    venv = tmp_path / "venv"
    run([python, "-m", "venv", venv], tmp_path)
    venv_python = venv / "bin" / "python"
    has_numpy = subprocess.run([venv_python, "-c", "import numpy"], capture_output=True).returncode == 0
    # Its own build tree beside build/ (kept for the next run), compiled as build/ is, so
    # that ccache serves the libraries it shares with build/.
    options = [f"-D{name}={cached(name)}" for name in ("CMAKE_BUILD_TYPE", "QUILLON_WERROR", "QUILLON_SANITIZE")]
    command = [venv_python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--no-cache-dir"]
    if not has_numpy:
        command.append("--no-deps")
    run([*command, ROOT / "python"], tmp_path, timeout=2400, QUILLON_CMAKE_ARGS=shlex.join(options),
        CCACHE_BASEDIR=str(ROOT))
    lines = check_installed(venv_python, venv, tmp_path)
    if not has_numpy:
        pytest.skip(f"{python} has no numpy and none can be installed here: built, imported and used, "
                    "but its sweeps' arrays were not tried")
    assert lines["curve"] == "3 ndarray"
