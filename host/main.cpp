// Tovik BASIC: the desktop environment.
#include <QApplication>

#include "host/mainwindow.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tovik BASIC"));
  QApplication::setQuitOnLastWindowClosed(false);
  TfrmMain window;
  QObject::connect(&window, &TfrmMain::TerminateRequested, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  window.show();
  return app.exec();
}
