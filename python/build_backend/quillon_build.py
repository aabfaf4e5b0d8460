"""The build backend of python/pyproject.toml: builds the module with CMake for the
interpreter that runs it and packs it into a wheel. Plain Python, so that pip needs nothing
from a package index to use it.

Where the build happens (the first that applies):
  - `pip install --config-settings build-dir=DIR ./python`, or QUILLON_BUILD_DIR=DIR: an
    existing build tree made for this interpreter is reused as it is; an empty or missing
    DIR is configured for it;
  - build/ at the repository's root, when it was configured for this interpreter
    (scripts/setup.sh configures it for Debian's python3): what it built is packed;
  - otherwise build-python-TAG/ at the repository's root, one per interpreter, kept so that
    the next install builds only what changed.
A tree this backend configures gets `-DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF
-DQUILLON_BENCH=OFF` and whatever QUILLON_CMAKE_ARGS (or the config setting cmake-args)
adds, split like a shell's words.
"""

import base64
import hashlib
import os
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig
import zipfile
from pathlib import Path

__all__ = [
    "UnsupportedOperation",
    "build_sdist",
    "build_wheel",
    "get_requires_for_build_sdist",
    "get_requires_for_build_wheel",
]

PROJECT_DIR = Path(__file__).resolve().parents[1]
ROOT = PROJECT_DIR.parent
PACKAGE = "quillon"


class UnsupportedOperation(Exception):
    """What this backend cannot make (a source distribution: the module needs the whole
    repository to build)."""


class BuildFailure(RuntimeError):
    pass


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def build_sdist(sdist_directory, config_settings=None):
    raise UnsupportedOperation(
        "the quillon module builds from the whole Quillon repository, not from python/ alone: "
        "install it with pip from a clone, or build the repository with CMake"
    )


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    settings = config_settings or {}
    project = _project()
    build_dir = _build(settings)
    package_dir = build_dir / "python" / PACKAGE
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    compiled = package_dir / f"_core{suffix}"
    if not compiled.is_file():
        raise BuildFailure(f"the build in {build_dir} made no {compiled.name} for {sys.executable}")
    files = sorted(
        path
        for path in package_dir.iterdir()
        if path.is_file() and (path.suffix in (".py", ".pyi") or path.name == "py.typed" or path == compiled)
    )
    return _write_wheel(Path(wheel_directory), project, files)


# --- the project's metadata ---


def _project():
    """The [project] table of pyproject.toml, with the version of the CMake project."""
    text = (PROJECT_DIR / "pyproject.toml").read_text(encoding="utf-8")
    try:
        import tomllib
    except ImportError:
        project = _read_project_table(text)
    else:
        project = tomllib.loads(text)["project"]
    cmake = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    version = re.search(r"project\(\s*\w+\s+VERSION\s+([0-9][0-9.]*)", cmake)
    if not version:
        raise BuildFailure(f"no project(... VERSION ...) in {ROOT / 'CMakeLists.txt'}")
    project["version"] = version.group(1)
    return project


_STRING = r'"((?:[^"\\]|\\.)*)"'


def _read_project_table(text):
    """The [project] table for interpreters before 3.11, which have no tomllib: the forms
    pyproject.toml uses there (strings, one-line lists of strings, one-line tables of strings)."""
    project = {}
    section = None
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            section = line.strip("[]").strip()
            continue
        if section != "project":
            continue
        key, _, value = (part.strip() for part in line.partition("="))
        if value.startswith('"'):
            project[key] = _unquote(re.match(_STRING, value).group(1))
        elif value.startswith("["):
            project[key] = [_unquote(item) for item in re.findall(_STRING, value)]
        elif value.startswith("{"):
            project[key] = {
                name: _unquote(item) for name, item in re.findall(r"([\w-]+)\s*=\s*" + _STRING, value)
            }
    return project


def _unquote(text):
    return text.encode("utf-8").decode("unicode_escape") if "\\" in text else text


# --- the build ---


def _interpreter():
    """The interpreter the module is for: the one under a venv, whose headers and ABI it has."""
    base = getattr(sys, "_base_executable", None)
    candidate = base if base and os.path.exists(base) else sys.executable
    return os.path.realpath(candidate)


def _tag():
    return sys.implementation.cache_tag or "python"


def _setting(settings, name, variable):
    value = settings.get(name)
    if isinstance(value, list):
        value = value[-1] if value else None
    return value or os.environ.get(variable) or None


def _cached(build_dir, variable):
    cache = build_dir / "CMakeCache.txt"
    if not cache.is_file():
        return None
    found = re.search(rf"^{variable}:[A-Z]+=(.*)$", cache.read_text(encoding="utf-8", errors="replace"), re.M)
    return found.group(1) if found else None


def _configured_for(build_dir):
    """The interpreter a build tree was configured for, as a real path; None for none."""
    interpreter = _cached(build_dir, "Python3_EXECUTABLE")
    return os.path.realpath(interpreter) if interpreter else None


def _run(command):
    print("quillon_build:", " ".join(shlex.quote(str(part)) for part in command), file=sys.stderr, flush=True)
    # The build's output goes to standard error: pip reads the hooks' standard output.
    completed = subprocess.run([str(part) for part in command], stdout=sys.stderr, stderr=sys.stderr)
    if completed.returncode != 0:
        raise BuildFailure(f"{command[0]} failed (exit status {completed.returncode}); its output is above")


def _build(settings):
    if not (ROOT / "CMakeLists.txt").is_file() or not (ROOT / "python" / "CMakeLists.txt").is_file():
        raise BuildFailure(f"{PROJECT_DIR} is not inside a Quillon repository: the module builds from the whole tree")
    cmake = shutil.which("cmake")
    if cmake is None:
        raise BuildFailure("cmake is not installed (Debian: apt-get install cmake; scripts/setup.sh installs all)")
    interpreter = _interpreter()
    given = _setting(settings, "build-dir", "QUILLON_BUILD_DIR")
    if given:
        build_dir = Path(given).resolve()
    elif _configured_for(ROOT / "build") == interpreter:
        build_dir = ROOT / "build"
    else:
        build_dir = ROOT / f"build-python-{_tag()}-{_short_hash(interpreter)}"
    configured_for = _cached(build_dir, "Python3_EXECUTABLE")
    if configured_for is not None and os.path.realpath(configured_for) != interpreter:
        raise BuildFailure(
            f"{build_dir} is configured for {configured_for}, not for {interpreter}: give another build-dir "
            "(or none, for one of this interpreter's own)"
        )
    if configured_for is None:
        command = [cmake, "-S", ROOT, "-B", build_dir, f"-DPython_EXECUTABLE={interpreter}"]
        if shutil.which("ninja"):
            command += ["-G", "Ninja"]
        command += ["-DCMAKE_BUILD_TYPE=Release", "-DQUILLON_TESTS=OFF", "-DQUILLON_BENCH=OFF"]
        command += shlex.split(_setting(settings, "cmake-args", "QUILLON_CMAKE_ARGS") or "")
        _run(command)
    _run([cmake, "--build", build_dir, "--target", "quillon_python", "--parallel", str(os.cpu_count() or 1)])
    return build_dir


def _short_hash(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()[:8]


# --- the wheel ---


def _wheel_tags():
    """cp311-cp311-linux_x86_64: the module is for this interpreter's version, ABI and machine."""
    version = f"{sys.version_info[0]}{sys.version_info[1]}"
    if sys.implementation.name != "cpython":
        raise BuildFailure(f"the quillon module is built for CPython, not {sys.implementation.name}")
    soabi = sysconfig.get_config_var("SOABI") or ""
    abi = soabi.split("-")[1] if soabi.startswith("cpython-") else version
    platform = re.sub(r"[^A-Za-z0-9]+", "_", sysconfig.get_platform())
    return f"cp{version}", f"cp{abi}", platform


def _metadata(project):
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {project['version']}",
        f"Summary: {project.get('description', '')}",
    ]
    license_ = project.get("license")
    if isinstance(license_, dict) and "text" in license_:
        lines.append(f"License: {license_['text']}")
    if "requires-python" in project:
        lines.append(f"Requires-Python: {project['requires-python']}")
    lines += [f"Requires-Dist: {requirement}" for requirement in project.get("dependencies", [])]
    return "\n".join(lines) + "\n"


def _digest(data):
    encoded = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return f"sha256={encoded}"


def _write_wheel(wheel_directory, project, files):
    python_tag, abi_tag, platform_tag = _wheel_tags()
    name = project["name"]
    version = project["version"]
    info = f"{name}-{version}.dist-info"
    wheel_name = f"{name}-{version}-{python_tag}-{abi_tag}-{platform_tag}.whl"
    entries = [(f"{PACKAGE}/{path.name}", path.read_bytes()) for path in files]
    entries.append((f"{info}/METADATA", _metadata(project).encode("utf-8")))
    wheel = f"Wheel-Version: 1.0\nGenerator: quillon_build\nRoot-Is-Purelib: false\nTag: {python_tag}-{abi_tag}-{platform_tag}\n"
    entries.append((f"{info}/WHEEL", wheel.encode("utf-8")))
    license_file = ROOT / "LICENSE"
    if license_file.is_file():
        entries.append((f"{info}/LICENSE", license_file.read_bytes()))
    record = "".join(f"{path},{_digest(data)},{len(data)}\n" for path, data in entries) + f"{info}/RECORD,,\n"
    entries.append((f"{info}/RECORD", record.encode("utf-8")))
    wheel_directory.mkdir(parents=True, exist_ok=True)
    target = wheel_directory / wheel_name
    with zipfile.ZipFile(target, "w", compression=zipfile.ZIP_DEFLATED) as archive:
        for path, data in entries:
            member = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            member.external_attr = 0o644 << 16
            member.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(member, data)
    return wheel_name
