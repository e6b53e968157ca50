"""A button property set and read back 10^6 times, as buttons_prop.bas does."""
import sys
from PyQt6.QtWidgets import QApplication, QPushButton, QWidget
import span

app = QApplication(sys.argv)
w = QWidget()
w.resize(800, 600)
span.start()
b = QPushButton("B", w)
b.setGeometry(0, 0, 80, 22)
s = 0
for i in range(1, span.size(1000000) + 1):
    b.move(i % 500, b.y())
    s += b.x()
print(s)
span.report()
