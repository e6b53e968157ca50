#pragma once
// Shared pieces of the fuzz targets: input decoding, a user interface that
// answers at once, and a machine run held to an instruction budget and a
// memory budget.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>

#include "core/ui.h"
#include "core/value.h"

class TExec;

// The bytes as UTF-8 text (invalid sequences become U+FFFD, as in files).
QString FuzzText(const std::uint8_t* data, std::size_t size);
// The bytes as UTF-16 code units, little-endian, kept as they are (lone
// surrogates, U+0000); an odd last byte is dropped.
QString FuzzUtf16(QByteArrayView bytes);

// Calls the built-in with this key in `table` as the machine would; traps
// when there is none. Exceptions pass.
TAsmData FuzzCall(const TFunctionTable& table, const char* key, std::initializer_list<TAsmData> args);

// TOVIK_FUZZ_TRACE set in the environment the process started with: the
// targets that make choices write them to standard error, for telling what
// a saved input does.
bool FuzzTracing();
// A text for a trace: quoted, with \uXXXX for code units outside printable
// ASCII, cut after 60 of them.
QString FuzzQuoted(const QString& text);

// An input read front to back as a stream of choices; past its end every
// read gives zeros, so any input is a complete one.
class TFuzzReader {
public:
  TFuzzReader(const std::uint8_t* data, std::size_t size) : FData(data), FLeft(size) {}
  bool AtEnd() const { return FLeft == 0; }
  std::size_t Left() const { return FLeft; }
  std::uint8_t Byte();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  double Double();  // eight raw bytes
  // Up to n bytes (fewer at the end).
  QByteArrayView Bytes(std::size_t n);
  // The bytes up to the next `marker` (which is skipped), or the rest.
  QByteArrayView Part(QByteArrayView marker);
  QByteArrayView Rest() { return Bytes(FLeft); }

private:
  const std::uint8_t* FData;
  std::size_t FLeft;
};
// The text split at LF, a CR before each LF dropped.
QStringList FuzzLines(const QString& text);

// Dialogs answered on the next message pass without waiting: INPUT gets
// "1" (a few times per input, then Cancel, since instant answers could
// otherwise nest event calls without end), breakpoints are confirmed. The
// clock moves a second at each reading, so every PRINT processes messages,
// and runs repeat exactly.
class TFuzzUI : public IBasicUI {
public:
  // Forgets unanswered dialogs and events, restores the answer allowance
  // and lets waits sleep (not at all) again.
  void Reset();
  void ProcessMessages() override;
  void HandleMessage() override { ProcessMessages(); }
  // A wait (pause, a busy database) passes at once, or, with StopOnWait,
  // ends as the stop key would end it: fuzzing never waits on the clock.
  void Sleep(int) override;
  bool StopOnWait = false;
  // Events that a message pass delivers after the dialog answers (timer
  // ticks in the event target).
  std::function<void()> Events;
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
TFuzzUI& UseFuzzUI();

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
