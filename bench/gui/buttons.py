"""The button benchmarks in PyQt6: n buttons made on one window, in rows
as the BASIC programs of the same names place them (their PRINTLN
processes the pending events, so this does too), then what the program
does with them. Prints the last button's x, then what the ending prints,
then the span."""
import sys
from PyQt6 import sip
from PyQt6.QtWidgets import QApplication, QPushButton, QWidget
import span


def keep(window, buttons):
    """The window lives to the end of the process, as the BASIC program's."""


def free_window(window, buttons):
    sip.delete(window)
    print(buttons[-1].x() if not sip.isdeleted(buttons[-1]) else 0)


def free_each(window, buttons):
    for b in buttons:
        sip.delete(b)
    print(buttons[-1].x() if not sip.isdeleted(buttons[-1]) else 0)


def run(n, per_row, step_x, step_y, ending=keep):
    """Returns the application and the window, for the caller to hold."""
    app = QApplication(sys.argv)
    w = QWidget()
    w.resize(800, 600)
    span.start()
    buttons = []
    for i in range(span.size(n)):
        b = QPushButton("Button", w)
        b.setGeometry((i % per_row) * step_x, (i // per_row) * step_y, 80, 22)
        if ending is not keep:
            buttons.append(b)
    app.processEvents()
    print(b.x())
    ending(w, buttons)
    span.report()
    return app, w
