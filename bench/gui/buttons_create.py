"""10,000 buttons on one window, as buttons_create.bas does (its PRINTLN
processes the pending events, so this does too)."""
import sys
from PyQt6.QtWidgets import QApplication, QPushButton, QWidget
import span

app = QApplication(sys.argv)
w = QWidget()
w.resize(800, 600)
span.start()
for i in range(span.size(10000)):
    b = QPushButton("Button", w)
    b.setGeometry((i % 100) * 8, (i // 100) * 6, 80, 22)
app.processEvents()
print(b.x())
span.report()
