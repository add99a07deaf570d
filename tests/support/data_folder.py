"""The scratch data folder of the end-to-end fault and kill tests."""
import os
import shutil
import tempfile


class DataFolder:
    """A fresh folder `root` holding the data folder `d` (root + "/data/", with
    its trailing "/"), removed with everything in it by `remove()` or on leaving
    a `with` block. `root` is readable by every user, so that a program run as
    another user reaches the data folder; a test may leave `d` read-only."""

    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.root, 0o755)
        self.d = os.path.join(self.root, "data") + "/"
        os.mkdir(self.d)

    def remove(self):
        if os.path.isdir(self.d):
            os.chmod(self.d, 0o755)
        shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.remove()
