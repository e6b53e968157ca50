"""40,000 buttons on one window, then freed one by one in the order made,
as buttons_free.bas does (its PRINTLN processes the pending events, so
this does too)."""
import sys
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QPushButton, QWidget
import span

app = QApplication(sys.argv)
w = QWidget()
w.resize(800, 600)
span.start()
buttons = []
for i in range(span.size(40000)):
    b = QPushButton("Button", w)
    b.setGeometry((i % 200) * 4, (i // 200) * 3, 80, 22)
    buttons.append(b)
app.processEvents()
print(b.x())
for b in buttons:
    sip.delete(b)
print(0 if sip.isdeleted(b) else b.x())
span.report()
