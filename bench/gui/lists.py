"""The list benchmarks in PyQt6: n entries added one by one to a list box,
a combo box or a table of two columns on a window, then freed with the
window, as the BASIC programs of the same names do. Prints the count, then
the span (span.py)."""
import sys
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QComboBox, QListWidget, QTableWidget, QTableWidgetItem, QWidget
import span


def listbox(w, n):
    l = QListWidget(w)
    l.setGeometry(0, 0, 400, 300)
    for i in range(1, n + 1):
        l.addItem("Entry " + str(i))
    return l.count


def combobox(w, n):
    c = QComboBox(w)
    c.setGeometry(0, 0, 200, 22)
    for i in range(1, n + 1):
        c.addItem("Entry " + str(i))
    return c.count


def stringgrid(w, n):
    g = QTableWidget(w)
    g.setGeometry(0, 0, 400, 300)
    g.setColumnCount(2)
    g.setHorizontalHeaderLabels(["Name", "Value"])
    for r in range(n):
        g.insertRow(r)
        g.setItem(r, 0, QTableWidgetItem("Row " + str(r)))
        g.setItem(r, 1, QTableWidgetItem(str(r * 2)))
    return g.rowCount


def run(fill, n):
    app = QApplication(sys.argv)
    w = QWidget()
    w.resize(400, 300)
    span.start()
    count = fill(w, span.size(n))
    app.processEvents()
    print(count())
    sip.delete(w)
    span.report()
