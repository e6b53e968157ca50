"""10,000 buttons on one window, as buttons_create.bas does (its PRINTLN
processes the pending events, so this does too)."""
import sys
import time
from PyQt6.QtWidgets import QApplication, QPushButton, QWidget

app = QApplication(sys.argv)
start = time.perf_counter()
w = QWidget()
w.resize(800, 600)
for i in range(10000):
    b = QPushButton("Button", w)
    b.setGeometry((i % 100) * 8, (i // 100) * 6, 80, 22)
app.processEvents()
print(b.x())
print(f"time-ms: {int((time.perf_counter() - start) * 1000)}", file=sys.stderr)
