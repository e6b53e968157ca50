#pragma once
// Shared pieces of the fuzz targets: input decoding, a user interface that
// answers at once, and a machine run held to an instruction budget and a
// memory budget.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "core/ui.h"

class TExec;

// The bytes as UTF-8 text (invalid sequences become U+FFFD, as in files).
QString FuzzText(const std::uint8_t* data, std::size_t size);
// The text split at LF, a CR before each LF dropped.
QStringList FuzzLines(const QString& text);

// Dialogs answered on the next message pass without waiting: INPUT gets
// "1" (a few times per input, then Cancel, since instant answers could
// otherwise nest event calls without end), breakpoints are confirmed. The
// clock moves a second at each reading, so every PRINT processes messages,
// and runs repeat exactly.
class TFuzzUI : public IBasicUI {
public:
  // Forgets unanswered dialogs and restores the answer allowance.
  void Reset();
  void ProcessMessages() override;
  void HandleMessage() override { ProcessMessages(); }
  void Sleep(int) override {}
  std::uint32_t TickCount() override { return FTick += 1000; }
  void InputQuery(const QString&, const QString&, const QString&, TInputDone done) override;
  void ConfirmYesNo(const QString&, TConfirmDone done) override;

private:
  static constexpr int kAnswers = 8;
  std::deque<std::function<void()>> FPending;
  int FAnswersLeft = kAnswers;
  std::uint32_t FTick = 0;
};

// Installs the process's TFuzzUI and resets it for a new input.
void UseFuzzUI();

// Readies a machine for the next input as a new one would be (trace level,
// refresh interval, watch list), and false when that cannot be done (a run
// left waiting): making its 1.3 MB of cells anew costs far more than most
// inputs.
bool FuzzMachineReusable(TExec& machine);

// Instructions one input may run, nested calls included; under a verbose
// trace each one also costs its watched names.
inline constexpr int kFuzzInstructionBudget = 5000;
// Heap growth one input may cause before its run is stopped.
inline constexpr std::size_t kFuzzMemoryBudget = std::size_t(64) << 20;
// Bytes one input may allocate in all, freed or not: under the sanitizer a
// few instructions doubling a long string would otherwise take seconds.
inline constexpr std::size_t kFuzzAllocationBudget = std::size_t(32) << 20;

// Counts the instructions of one input; once any budget is spent it ends
// the machine's run at the next instruction.
class TFuzzBudget {
public:
  TFuzzBudget();
  // The machine's progress hook.
  std::function<void()> Hook(TExec& machine);
  bool Spent() const { return FSpent; }

private:
  int FCount = 0;  // instructions, and names a verbose trace formatted
  int FSteps = 0;  // instructions
  std::size_t FBaseBytes = 0;
  std::size_t FBaseTotal = 0;
  bool FSpent = false;
};
