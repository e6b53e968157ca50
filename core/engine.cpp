#include "core/engine.h"

// Placeholder until the parser, compiler and machine are joined here.
TBasicEngine::TBasicEngine() = default;
TBasicEngine::~TBasicEngine() = default;

int TBasicEngine::Compile(const QStringList& lines) {
  return Compile(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

int TBasicEngine::Compile(const QString&) {
  FErrPos = 0;
  FErrLine = 1;
  FErrMessage = QStringLiteral("The compiler is not built yet");
  return -1;
}

void TBasicEngine::ExecuteProgram(TLineList*) {}

void TBasicEngine::ExecuteUserFunction(TLineList*, const QString&, std::span<const TAsmData>,
                                       TExprKind&, TAsmData& retValue) {
  retValue.s.clear();
}

bool TBasicEngine::UserFunctionExists(const QString&) const { return false; }

void TBasicEngine::Stop() {}
