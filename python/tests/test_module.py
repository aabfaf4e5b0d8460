"""The module as a script's author meets it: help texts, the type stubs, the exceptions."""

import ast
import inspect
import pathlib

import quillon


def test_every_public_function_and_property_has_a_docstring():
    for name in [*quillon.__all__, "open"]:
        item = getattr(quillon, name)
        assert inspect.getdoc(item), name
        if inspect.isclass(item) and not issubclass(item, (tuple, BaseException)):
            for member, value in vars(item).items():
                if member.startswith("_"):
                    continue
                assert inspect.getdoc(value), f"{name}.{member}"
    text = inspect.getdoc(quillon.Unit)
    assert "context manager" in text
    assert "sweep(self: quillon.Unit, *, channel: int = 1, start: float, end: float" in quillon.Unit.sweep.__doc__
    assert quillon.Unit.__module__ == "quillon"


def test_the_stubs_name_what_the_module_has():
    stubs = ast.parse((pathlib.Path(quillon.__file__).parent / "__init__.pyi").read_text())
    declared = {node.name for node in stubs.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    # quillon.open is the module's too, though a star import leaves it out.
    assert declared == set(quillon.__all__) | {"open"}
    for node in stubs.body:
        if isinstance(node, ast.ClassDef) and not issubclass(getattr(quillon, node.name), (tuple, BaseException)):
            members = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
            members |= {item.target.id for item in node.body if isinstance(item, ast.AnnAssign)}
            public = {m for m in vars(getattr(quillon, node.name)) if not m.startswith("_")}
            assert public == {m for m in members if not m.startswith("_")}, node.name
    assert (pathlib.Path(quillon.__file__).parent / "py.typed").exists()


def test_communication_error_is_a_connection_error():
    assert issubclass(quillon.CommunicationError, ConnectionError)
    assert quillon.CommunicationError.__module__ == "quillon"
