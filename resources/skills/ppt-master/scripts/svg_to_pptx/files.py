"""Writing files so that a reader never sees half of one: a temporary file beside the target, then a rename."""

import contextlib
import os
import tempfile


def file_mode_for(path):
    """The mode the written file takes: the one it replaces keeps its own, a new one gets what the umask allows.

    A temporary file is created readable by its owner alone, and the rename would carry that over."""
    try:
        return os.stat(path).st_mode & 0o7777
    except OSError:
        umask = os.umask(0)
        os.umask(umask)
        return 0o666 & ~umask


@contextlib.contextmanager
def atomic_file(path, binary=False, prefix=".writing-", suffix=""):
    """A stream to write `path` with; the file appears whole when the block ends, and not at all when it fails."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(prefix=prefix, suffix=suffix, dir=folder)
    try:
        with (os.fdopen(handle, "wb") if binary else os.fdopen(handle, "w", encoding="utf-8")) as stream:
            yield stream
        os.chmod(temporary, file_mode_for(path))
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def write_text_atomically(path, text):
    with atomic_file(path) as stream:
        stream.write(text)
