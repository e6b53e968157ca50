"""A plain text editor given 10 MB of text at once (131,072 lines of 80
characters), then freed with its window, as memo_10mb.bas does."""
import os
import sys
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QPlainTextEdit, QWidget
import span

app = QApplication(sys.argv)
w = QWidget()
w.resize(400, 300)
span.start()
m = QPlainTextEdit(w)
m.setGeometry(0, 0, 400, 300)
s = "The quick brown fox jumps over the lazy dog; pack my box with six dozen big jug\n"
for i in range(7 if os.environ.get("BENCH_SMOKE") else 17):
    s = s + s
s = s[:-1]
m.setPlainText(s)
app.processEvents()
print(m.document().blockCount())
sip.delete(w)
span.report()
