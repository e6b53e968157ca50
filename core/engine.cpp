#include "core/engine.h"

#include "core/parser.h"

TBasicEngine::TBasicEngine() : FParser(std::make_unique<TBasicParser>()) {}
TBasicEngine::~TBasicEngine() = default;

int TBasicEngine::Compile(const QStringList& lines) {
  return Compile(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

int TBasicEngine::Compile(const QString& source) {
  return FinishCompile(FParser->Compile(source, nullptr, INTSource, ASMSource, FFunctions));
}

int TBasicEngine::LoadIntermediate(const QStringList& source) {
  TStringTokenList lines;
  lines.reserve(std::size_t(source.size()));
  for (const QString& line : source) lines.push_back(TStringToken{line, TAsmToken(0)});
  return FinishCompile(FParser->ProcessPostfixCode(lines, ASMSource, FFunctions, nullptr));
}

int TBasicEngine::FinishCompile(int result) {
  if (result == 0 && !FParser->exec->LoadSource(ASMSource)) {
    // The machine refused the code: a failure like the compiler's own.
    FErrPos = 0;
    FErrLine = 1;
    FErrMessage = FParser->exec->ErrorMessage();
    return 1;
  }
  if (result != 0) {
    FErrPos = FParser->ErrorPos();
    FErrLine = FParser->ErrorLine();
    FErrMessage = FParser->Error();
    return result;
  }
  FErrPos = 0;
  FErrLine = 0;
  FErrMessage.clear();
  FUserFunctions = FParser->UserFunctionsTable;
  FLibFunctions = FParser->LibFunctionsTable;
  return 0;
}

std::uint32_t TBasicEngine::TotalTokens() const {
  return std::uint32_t(FParser->lexer.TotalTokens());
}

void TBasicEngine::ExecuteProgram(TLineList*) {}

void TBasicEngine::ExecuteUserFunction(TLineList*, const QString&, std::span<const TAsmData>,
                                       TExprKind&, TAsmData& retValue) {
  retValue.s.clear();
}

bool TBasicEngine::UserFunctionExists(const QString& key) const { return FUserFunctions.contains(key); }

void TBasicEngine::Stop() {}
