"""Sepia-like colourising animated at 60 Hz over a 600x400 picture, as
sepia_anim.bas does: a QGraphicsColorizeEffect whose strength runs from 0 to
1 and back every 2 s on Qt's animation clock. Runs for argv[1] seconds."""
import sys
from PyQt6.QtCore import QPropertyAnimation, QTimer
from PyQt6.QtGui import QColor, QPixmap
from PyQt6.QtWidgets import QApplication, QGraphicsColorizeEffect, QLabel, QWidget

app = QApplication(sys.argv)
w = QWidget()
w.resize(640, 440)
label = QLabel(w)
label.setGeometry(20, 20, 600, 400)
label.setPixmap(QPixmap("sepia.png"))
effect = QGraphicsColorizeEffect()
effect.setColor(QColor(112, 66, 20))
label.setGraphicsEffect(effect)
anim = QPropertyAnimation(effect, b"strength")
anim.setDuration(2000)
anim.setKeyValueAt(0, 0.0)
anim.setKeyValueAt(0.5, 1.0)
anim.setKeyValueAt(1, 0.0)
anim.setLoopCount(-1)
w.show()
anim.start()
QTimer.singleShot(int(float(sys.argv[1]) * 1000), app.quit)
app.exec()
