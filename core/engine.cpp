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

namespace {
// Counts one active run or call for as long as it lasts.
struct TActiveCall {
  explicit TActiveCall(int& n) : count(n) { ++count; }
  ~TActiveCall() { --count; }
  int& count;
};
}  // namespace

void TBasicEngine::ExecuteProgram(TLineList*) { TActiveCall active(FActiveCalls); }

void TBasicEngine::ExecuteUserFunction(TLineList*, const QString&, std::span<const TAsmData>,
                                       TExprKind&, TAsmData& retValue) {
  TActiveCall active(FActiveCalls);
  retValue.s.clear();
}

bool TBasicEngine::UserFunctionExists(const QString&) const { return false; }

void TBasicEngine::Stop() {}

int TBasicEngine::CurrentInstruction() const { return 0; }
int TBasicEngine::CurrentSourceLine() const { return 0; }
QString TBasicEngine::MachineErrorMessage() const { return QString(); }
