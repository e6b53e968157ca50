#include "core/engine.h"

#include "core/interrupt.h"
#include "core/parser.h"
#include "core/textslices.h"

#include <limits>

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

namespace {
// Counts a run or call for ActiveCalls(), also when an exception passes.
struct TActiveCall {
  explicit TActiveCall(int& n) : count(n) { ++count; }
  ~TActiveCall() { --count; }
  int& count;
};
}  // namespace

TExec& TBasicEngine::Machine() { return *FParser->exec; }
const TExec& TBasicEngine::Machine() const { return *FParser->exec; }

void TBasicEngine::SetUpRun(TLineList* output) {
  TExec& m = *FParser->exec;
  if (OnProgress) m.CallbackProc = [this] { OnProgress(this); };
  else m.CallbackProc = nullptr;
  FOutput = output;
  m.TimeOut = FScriptTimeOut;
  m.TagObject = This;
  m.PrintProc = [this](const QString* text) { DoPrintOutput(text); };
  m.OnCallStopped = [this] {
    if (OnCallStopped) OnCallStopped(this);
  };
  m.OnCallFailed = [this] {
    if (OnCallFailed) OnCallFailed(this);
  };
  m.GlobalVarNames = &FParser->GlobalVars();
}

void TBasicEngine::DoPrintOutput(const QString* text) {
  if (!FOutput) return;
  if (!text) {
    FOutput->Clear();
    return;
  }
  // Every character counts, NUL included: binary data and text read from
  // files print whole.
  const QString& whole = *text;
  if (whole.isEmpty()) return;
  // A long text goes in slices: the list tells of its changes once a slice,
  // and a run's stop is asked for before each slice, ending the print with
  // the slices before it shown. A slice's end never parts a surrogate pair
  // or a CR LF, and a line it cuts goes on in the next slice.
  constexpr qsizetype kSlice = qsizetype(1) << 20;
  const bool sliced = whole.size() > kSlice;
  if (sliced && CutShortByStop()) return;
  TLineList& out = *FOutput;
  TLineBatch batch(out);
  // Pieces between CR LF, LF and CR breaks; the first continues the last line.
  qsizetype start = 0;
  bool first = true;
  // A text of one piece goes on shared; a part is copied once, into its line.
  auto piece = [&](qsizetype end) {
    const QStringView part = QStringView(whole).sliced(start, end - start);
    if (first && part.size() == whole.size()) out.AppendToLast(whole);
    else if (first) out.AppendToLast(part);
    else out.Add(part.toString());
    first = false;
  };
  qsizetype mark = sliced ? SliceEnd(whole, 0, kSlice) : whole.size() + 1;
  for (qsizetype i = 0; i < whole.size(); ++i) {
    if (i >= mark) {
      if (start < i) {
        piece(i);
        start = i;
        first = true;  // the line goes on
      }
      out.EndBatch();
      out.BeginBatch();
      if (CutShortByStop()) return;
      mark = SliceEnd(whole, i, kSlice);
    }
    const QChar c = whole.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    piece(i);
    if (c == QLatin1Char('\r') && i + 1 < whole.size() && whole.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  piece(whole.size());
  if (OnPrintOutput) OnPrintOutput(this, whole, false);
}

void TBasicEngine::ExecuteProgram(TLineList* output) {
  TActiveCall active(FActiveCalls);
  SetUpRun(output);
  FParser->exec->ExecuteProgram();
}

void TBasicEngine::ExecuteUserFunction(TLineList* output, const QString& key,
                                       std::span<const TAsmData> params, TExprKind& retType,
                                       TAsmData& retValue) {
  const std::vector<TAsmData> args(params.begin(), params.end());
  retValue.s.clear();
  auto it = FUserFunctions.constFind(key);
  if (it == FUserFunctions.constEnd()) return;
  const qsizetype at = key.indexOf(QLatin1Char('@'));
  if (key.size() < 2 || at <= 0) return;
  const QChar kind = key.at(at - 1);
  retType = kind == QLatin1Char('#') ? ekPointer : kind == QLatin1Char('$') ? ekString : ekNumber;
  TActiveCall active(FActiveCalls);
  SetUpRun(output);
  retValue.s.clear();
  const TFunctionData& fn = it.value();
  // The machine pushes cleared cells for parameters the caller left out.
  const int count = std::min<int>(fn.ArgCount, int(args.size()));
  FParser->exec->ExecuteFunction(fn.Entry, fn.ArgCount, fn.ArgType.data(),
                                 std::span<const TAsmData>(args.data(), std::size_t(count)),
                                 retType, retValue);
}

bool TBasicEngine::UserFunctionExists(const QString& key) const { return FUserFunctions.contains(key); }

void TBasicEngine::Stop() { FParser->exec->Stop(); }

namespace {
int FindGlobal(const QStringList& names, const QString& name) {
  if (name.isEmpty()) return -1;
  return int(names.indexOf(name));
}
}  // namespace

double TBasicEngine::GetGlobalNum(const QString& name, int& index) const {
  index = FindGlobal(FParser->GlobalVars(), name);
  return index < 0 ? std::numeric_limits<double>::quiet_NaN() : Machine().GetGlobalNum(index);
}

THandle TBasicEngine::GetGlobalPtr(const QString& name, int& index) const {
  const QString n = name.endsWith(QLatin1Char('#')) ? name : name + QLatin1Char('#');
  index = FindGlobal(FParser->GlobalVars(), n);
  return index < 0 ? 0 : Machine().GetGlobalPtr(index);
}

QString TBasicEngine::GetGlobalStr(const QString& name, int& index) const {
  const QString n = name.endsWith(QLatin1Char('$')) ? name : name + QLatin1Char('$');
  index = FindGlobal(FParser->GlobalVars(), n);
  return index < 0 ? QString() : Machine().GetGlobalStr(index);
}
