"""The path benchmarks in PyQt6: n points of a plot added to a QPainterPath
one by one with lineTo, then the path shown once on a window, stretched
into it with a white fill and a black stroke of 1 as a BASIC path shape
draws by default, as path_lineto_*.bas do. Prints the point count, then the
span (span.py)."""
import math
import sys
from PyQt6 import sip
from PyQt6.QtCore import QPointF, QRectF
from PyQt6.QtGui import QColor, QPainter, QPainterPath, QPen, QTransform
from PyQt6.QtWidgets import QApplication, QWidget
import span


class Plot(QWidget):
    def __init__(self, parent, path):
        super().__init__(parent)
        self.path = path

    def paintEvent(self, event):
        p = QPainter(self)
        p.setRenderHint(QPainter.RenderHint.Antialiasing)
        # The figure's bounds onto the widget, inset by half the stroke.
        b = self.path.boundingRect()
        area = QRectF(0.5, 0.5, self.width() - 1, self.height() - 1)
        t = QTransform()
        t.translate(area.center().x(), area.center().y())
        t.scale(area.width() / b.width() if b.width() > 0 else 1, area.height() / b.height() if b.height() > 0 else 1)
        t.translate(-b.center().x(), -b.center().y())
        placed = t.map(self.path)
        p.fillPath(placed, QColor(255, 255, 255))
        p.strokePath(placed, QPen(QColor(0, 0, 0), 1))


def run(n):
    app = QApplication(sys.argv)
    w = QWidget()
    w.resize(400, 300)
    span.start()
    path = QPainterPath()
    path.moveTo(0, 150)
    for i in range(1, span.size(n) + 1):
        path.lineTo(i, 150 + 100 * math.sin(i / 500))
    plot = Plot(w, path)
    plot.setGeometry(0, 0, 400, 300)
    w.show()
    app.processEvents()
    print(path.elementCount())
    sip.delete(w)
    span.report()
