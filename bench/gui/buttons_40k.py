"""40,000 buttons on one window, then freed with their window, as
buttons_40k.bas does (its PRINTLN processes the pending events, so this
does too)."""
import sys
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QPushButton, QWidget
import span

app = QApplication(sys.argv)
w = QWidget()
w.resize(800, 600)
span.start()
for i in range(span.size(40000)):
    b = QPushButton("Button", w)
    b.setGeometry((i % 200) * 4, (i // 200) * 3, 80, 22)
app.processEvents()
print(b.x())
sip.delete(w)
span.report()
