// Test entry: one QApplication (offscreen under CTest) for every suite.
#include <QApplication>
#include <gtest/gtest.h>

// FFmpeg, behind the real media player of the media tests, keeps a few
// bytes of its codec list for the whole process: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libavutil.so\n"; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
