"""1,000,000 combo box entries added one by one, then freed with their window,
as combobox_1m.bas does."""
import sys
import time
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QComboBox, QWidget

app = QApplication(sys.argv)
start = time.perf_counter()
w = QWidget()
w.resize(400, 300)
c = QComboBox(w)
c.setGeometry(0, 0, 200, 22)
for i in range(1, 1000001):
    c.addItem("Entry " + str(i))
app.processEvents()
print(c.count())
sip.delete(w)
print(f"time-ms: {int((time.perf_counter() - start) * 1000)}", file=sys.stderr)
