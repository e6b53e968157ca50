// Headless runner: compiles and runs one .bas file through a fresh engine and
// writes the console lines to standard output. Exit status 1 on a compile or
// runtime error.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: basic-run <program.bas>\n");
    return 2;
  }
  QFile f(QString::fromLocal8Bit(argv[1]));
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "basic-run: cannot open %s\n", argv[1]);
    return 2;
  }
  std::fprintf(stderr, "basic-run: the engine is not built yet\n");
  return 2;
}
