"""The work of zip_lookup.bas in Python: an archive of n entries written,
then opened and every entry found by name (getinfo). Prints the count and
the sizes' sum, then the span (span.py) from the opening to the last
look-up."""
import os
import tempfile
import zipfile

import span


def run(n):
    n = span.size(n)
    fd, path = tempfile.mkstemp(suffix=".zip")
    os.close(fd)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as w:
        for i in range(1, n + 1):
            w.writestr(f"dir/entry-{i}.txt", str(i))
    span.start()
    total = 0
    with zipfile.ZipFile(path) as r:
        for i in range(1, n + 1):
            total += r.getinfo(f"dir/entry-{i}.txt").file_size
    os.remove(path)
    print(f"{n} {total}")
    span.report()


run(10000)
