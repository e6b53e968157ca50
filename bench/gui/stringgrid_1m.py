"""A table of two columns grown by 1,000,000 rows one by one, each row's cells
written, then freed with its window, as stringgrid_1m.bas does."""
import sys
import time
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QTableWidget, QTableWidgetItem, QWidget

app = QApplication(sys.argv)
start = time.perf_counter()
w = QWidget()
w.resize(400, 300)
g = QTableWidget(w)
g.setGeometry(0, 0, 400, 300)
g.setColumnCount(2)
g.setHorizontalHeaderLabels(["Name", "Value"])
for r in range(1000000):
    g.insertRow(r)
    g.setItem(r, 0, QTableWidgetItem("Row " + str(r)))
    g.setItem(r, 1, QTableWidgetItem(str(r * 2)))
app.processEvents()
print(g.rowCount())
sip.delete(w)
print(f"time-ms: {int((time.perf_counter() - start) * 1000)}", file=sys.stderr)
