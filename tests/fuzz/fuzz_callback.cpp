// BASIC programs whose objects call them back: timer ticks, string-list
// change events and the token functions of streamed AI answers, whose
// functions may free, re-enter or re-register their own objects. The
// program runs within the budgets; every message pass it makes (PRINT,
// processmessages, handlemessage) and a few rounds after it end deliver one
// tick to each running timer, as a message loop would. AI requests go to a
// fake provider on the sandbox's loopback ("http://127.0.0.1:18080"), which
// answers every chat in the format its path asks for.
#include <QList>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/engine.h"
#include "core/handles.h"
#include "lib/runtime/timerlib.h"
#include "tests/fuzz/fuzz_families.h"
#include "tests/fuzz/fuzz_programs.h"
#include "tests/fuzz/fuzz_server.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Rounds of ticks after the program ends.
constexpr int kTickRounds = 4;

// What each provider's chat answer looks like; the text names the answer's
// number within the input, so runs repeat exactly.
QByteArray ProviderAnswer(const QByteArray& request) {
  static std::mutex lock;
  static int count = 0;
  std::lock_guard<std::mutex> g(lock);
  if (request.isEmpty()) {  // a new input
    count = 0;
    return QByteArray();
  }
  const QByteArray text = "pong " + QByteArray::number(++count);
  const QByteArray path = FuzzRequestPath(request);
  QByteArray body;
  if (path.contains("/messages"))
    body = R"({"content":[{"type":"text","text":")" + text +
           R"("}],"stop_reason":"end_turn","usage":{"input_tokens":3,"output_tokens":2}})";
  else if (path.contains("generateContent"))
    body = R"({"candidates":[{"content":{"parts":[{"text":")" + text +
           R"("}]},"finishReason":"STOP"}],"usageMetadata":{"promptTokenCount":3,"candidatesTokenCount":2}})";
  else
    body = R"({"choices":[{"message":{"role":"assistant","content":")" + text +
           R"("},"finish_reason":"stop"}],"usage":{"prompt_tokens":3,"completion_tokens":2}})";
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// One tick for each timer that runs, in list order, from a list of handles
// taken before the first: a tick function may free or make timers.
void TickRound() {
  QList<THandle> running;
  for (const TBasTimer* t : TimerList())
    if (t->Enabled()) running.append(t->Handle());
  for (THandle h : running) {
    TBasTimer* t = ResolveHandle<TBasTimer>(h, kTimerKind);
    if (t && TimerList().contains(t) && t->Enabled()) t->HandleTimer();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFamiliesInit();
  static TFuzzServer provider(ProviderAnswer);
  static TFuzzProgramRunner runner(fsEvents);
  TFuzzUI& ui = FuzzBeginInput();
  ui.StopOnWait = true;
  ProviderAnswer(QByteArray());
  if (runner.Compile(FuzzText(data, size))) {
    ui.Events = TickRound;
    runner.Run([] {
      for (int i = 0; i < kTickRounds && ActiveTimerCount() > 0; ++i) TickRound();
    });
    ui.Events = nullptr;
  }
  FuzzEndInput();
  return 0;
}
