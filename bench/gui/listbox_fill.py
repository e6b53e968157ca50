"""The list box benchmarks in PyQt6: n entries added one by one to a list
on a window, then freed with the window, as listbox_*.bas do."""
import sys
import time
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QListWidget, QWidget


def run(n):
    app = QApplication(sys.argv)
    start = time.perf_counter()
    w = QWidget()
    w.resize(400, 300)
    l = QListWidget(w)
    l.setGeometry(0, 0, 400, 300)
    for i in range(1, n + 1):
        l.addItem("Entry " + str(i))
    app.processEvents()
    print(l.count())
    sip.delete(w)
    print(f"time-ms: {int((time.perf_counter() - start) * 1000)}", file=sys.stderr)
