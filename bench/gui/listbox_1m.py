"""1000000 list box entries added one by one, then freed with their window,
as listbox_1m.bas does."""
import sys
import time
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QListWidget, QWidget

app = QApplication(sys.argv)
start = time.perf_counter()
w = QWidget()
w.resize(400, 300)
l = QListWidget(w)
l.setGeometry(0, 0, 400, 300)
for i in range(1, 1000001):
    l.addItem("Entry " + str(i))
app.processEvents()
print(l.count())
sip.delete(w)
print(f"time-ms: {int((time.perf_counter() - start) * 1000)}", file=sys.stderr)
