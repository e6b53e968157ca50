// Answers of AI providers in the three wire formats (Anthropic messages,
// OpenAI chat completions and compatible endpoints, Google content
// generation): a client of the chosen provider posts a chat turn, a turn
// with tools and its follow-up, or a completion to a fake provider on the
// sandbox's loopback, which answers every request with the input's status
// and body. The answer is read (text, tool calls, stop reason, usage,
// errors), and the request body the conversation then makes must still be
// pure ASCII JSON. The readers are also called directly on the body.
//
// First byte: provider (2 bits), turn (2 bits); second byte: the status;
// the rest: the body.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "lib/ai/aiclient.h"
#include "lib/data/jsondoc.h"
#include "tests/fuzz/fuzz_sandbox.h"
#include "tests/fuzz/fuzz_server.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kStatuses[] = {200, 200, 200, 200, 201, 400, 401, 403, 404, 429, 500, 503, 529};

std::mutex gLock;
QByteArray gAnswer;

QByteArray Answer(const QByteArray&) {
  std::lock_guard<std::mutex> g(gLock);
  return gAnswer;
}

// A request body the client builds: ASCII only, and JSON.
void CheckBody(const QString& body) {
  for (QChar c : body)
    if (c.unicode() > 0x7F) __builtin_trap();
  const TJsonPtr root = ParseJson(body);
  if (!root || !root->IsObject()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TFuzzServer server(Answer);
  ResetFuzzSandbox();
  // Retries of busy answers follow at once.
  SetAIRetryWait([](int) {});
  TFuzzReader in(data, size);
  const std::uint8_t how = in.Byte();
  const int status = kStatuses[in.Byte() % std::size(kStatuses)];
  const QByteArray body = in.Rest().toByteArray();
  {
    std::lock_guard<std::mutex> g(gLock);
    gAnswer = "HTTP/1.1 " + QByteArray::number(status) +
              " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
              QByteArray::number(body.size()) + "\r\n\r\n" + body;
  }
  const TAIProvider provider = TAIProvider(how & 3);
  TAIClient client(provider, QStringLiteral("k"));
  client.SetBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(TFuzzServer::kPort));
  client.SetModel(QStringLiteral("m"));
  client.SetTimeout(2000);
  const TJsonPtr tools = ParseJson(
      uR"([{"name":"f","description":"d","input_schema":{"type":"object","properties":{}}}])");
  TAIConversation conv;
  conv.SetSystemPrompt(QStringLiteral("s"));
  try {
    switch ((how >> 2) & 3) {
      case 0: client.ChatWithConversation(conv, QStringLiteral("hi")); break;
      case 1: {
        const TAIResponse r = client.ChatWithTools(conv, QStringLiteral("hi"), tools.get());
        QStringList results;
        for (const TAIToolCall& call : r.ToolCalls) results.append(call.Name + QLatin1Char('!'));
        if (r.HasToolCalls()) client.SendToolResults(conv, r.ToolCalls, results, tools.get());
        break;
      }
      case 2: client.CompleteWithSystem(QStringLiteral("s"), QStringLiteral("hi")); break;
      default: {
        const TAIResponse r = client.ParseToolResponse(QString::fromUtf8(body));
        QStringList results;
        for (const TAIToolCall& call : r.ToolCalls) results.append(call.Arguments);
        client.AppendToolResults(r.ToolCalls, results, conv);
        break;
      }
    }
  } catch (...) {
    // The turns report failures in the error state; AppendToolResults raises.
  }
  CheckBody(client.BuildRequestBody(conv, conv.SystemPrompt(), tools.get()));
  client.ParseResponse(QString::fromUtf8(body));
  return 0;
}
