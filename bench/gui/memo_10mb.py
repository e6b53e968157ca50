"""A plain text editor given 10 MB of text at once (131,072 lines of 80
characters), then freed with its window, as memo_10mb.bas does."""
import sys
import time
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QPlainTextEdit, QWidget

app = QApplication(sys.argv)
start = time.perf_counter()
w = QWidget()
w.resize(400, 300)
m = QPlainTextEdit(w)
m.setGeometry(0, 0, 400, 300)
s = "The quick brown fox jumps over the lazy dog; pack my box with six dozen big jug\n"
for i in range(17):
    s = s + s
s = s[:-1]
m.setPlainText(s)
app.processEvents()
print(m.document().blockCount())
sip.delete(w)
print(f"time-ms: {int((time.perf_counter() - start) * 1000)}", file=sys.stderr)
