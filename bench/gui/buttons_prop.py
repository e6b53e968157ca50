"""A button property set and read back 10^6 times, as buttons_prop.bas does."""
import sys
import time
from PyQt6.QtWidgets import QApplication, QPushButton, QWidget

app = QApplication(sys.argv)
start = time.perf_counter()
w = QWidget()
w.resize(800, 600)
b = QPushButton("B", w)
b.setGeometry(0, 0, 80, 22)
s = 0
for i in range(1, 1000001):
    b.move(i % 500, b.y())
    s += b.x()
print(s)
print(f"time-ms: {int((time.perf_counter() - start) * 1000)}", file=sys.stderr)
