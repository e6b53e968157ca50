#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tovik BASIC"));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tovik BASIC"));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
