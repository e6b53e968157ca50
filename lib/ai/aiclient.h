#pragma once
// The AI chat client: one client talks to one language-model provider
// (Anthropic messages, OpenAI chat completions, Google content generation or
// any chat-completions-compatible endpoint). It builds one JSON request per
// chat turn from a conversation, posts it synchronously with retries, reads
// the answer, appends it to the conversation and records status, body, token
// counts and errors. Also the provider table and the AI error state shared
// by every client, conversation and ai_* built-in.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/handles.h"
#include "lib/ai/aiconversation.h"
#include "lib/ai/aiproviders.h"

class TBasicEngine;
class TCurlSession;
struct TCurlHeader;
class TJsonValue;
class TLineList;

extern const THandleKind kAIClientKind;

inline const QString kAIClientTag = QStringLiteral("BASIC_AI");

enum class TAIProvider { aipAnthropic, aipOpenAI, aipGoogle, aipCustom };

struct TProviderConfig {
  TAIProvider Provider = TAIProvider::aipCustom;
  QString BaseUrl;
  QString DefaultModel;
};

// The row of the provider table for a name (trimmed, A-Z lowered). Throws
// EBasicError "Unknown AI provider: <name as given>. Supported: ..." for
// any other name.
TProviderConfig LookupAIProvider(const QString& name);

// ---- AI error state (process-wide; survives engine rebuilds) --------------

int AILastError();
const QString& AILastErrorMsg();
void SetAIError(int code, const QString& message);
void ClearAIError();
// Fixed text of a code; "Unknown error (code N)" for codes outside the table.
QString AIErrorText(int code);

// ---- retry waits ----------------------------------------------------------

// How the client waits between attempts of a busy answer; the default
// sleeps. Tests install a recorder; nullptr restores the default.
using TAIRetryWait = void (*)(int ms);
void SetAIRetryWait(TAIRetryWait wait);

// ---- token callbacks ------------------------------------------------------

// The engine and console line list of the latest registration, through which
// streamed answers call the program's token function.
void SetAICallbackTarget(TBasicEngine* engine, TLineList* console);

class TAIClient final : public THandleObject {
public:
  static constexpr int kDefaultTimeoutMs = 30000;
  static constexpr int kDefaultResponseTimeoutMs = 120000;

  // Base URL and model from the provider's row (empty for aipCustom); enters
  // the live list. The key is stored as given.
  TAIClient(TAIProvider provider, const QString& apiKey);
  ~TAIClient() override;  // leaves the live list
  QString ClassName() const override { return QStringLiteral("TAIClient"); }

  // ---- settings (none touches the AI error state) ----
  void SetModel(const QString& model);           // trimmed
  void SetSystemPrompt(const QString& prompt);   // also the own conversation's
  void SetTemperature(double value);             // 0 to 2
  void SetMaxTokens(int value);                  // 1 to 128000
  void SetTopP(double value);                    // 0 to 1
  // Connection time-out in ms, response time-out four times it; 0 or less
  // means the defaults (30000 and 120000), never "no limit".
  void SetTimeout(int ms);
  void SetBaseUrl(const QString& url);           // trimmed, one trailing "/" dropped
  void AddStopSequence(const QString& seq);      // unless present, case ignored
  void ClearStopSequences() { FStopSequences.clear(); }
  // Replaces the entry of that name (case ignored) or appends "name:value".
  void AddCustomHeader(const QString& name, const QString& value);
  // Deletes the last entry of that name (case ignored).
  void RemoveCustomHeader(const QString& name);
  void ClearCustomHeaders() { FCustomHeaders.clear(); }
  void SetApiKey(const QString& key);            // trimmed
  // A path replacing the provider's own; it must begin with "/" to be used.
  void SetEndpoint(const QString& path);         // trimmed
  void SetUserAgent(const QString& agent) { FUserAgent = agent; }
  void SetAnthropicVersion(const QString& version) { FAnthropicVersion = version; }
  void SetProviderAlias(const QString& alias) { FProviderAlias = alias; }
  void SetStreamCallbackName(const QString& name) { FStreamCallback = name; }
  // The alias, else "anthropic", "openai", "google" or "custom".
  QString GetProviderName() const;

  // ---- read-only state ----
  TAIProvider Provider() const { return FProvider; }
  const QString& ProviderAlias() const { return FProviderAlias; }
  const QString& Model() const { return FModel; }
  const QString& BaseUrl() const { return FBaseUrl; }
  const QString& Endpoint() const { return FEndpoint; }
  const QString& SystemPrompt() const { return FSystemPrompt; }
  double Temperature() const { return FTemperature; }
  int MaxTokens() const { return FMaxTokens; }
  double TopP() const { return FTopP; }
  int Timeout() const { return FTimeout; }
  int ResponseTimeout() const { return FResponseTimeout; }
  const QStringList& StopSequences() const { return FStopSequences; }
  const QStringList& CustomHeaders() const { return FCustomHeaders; }
  const QString& AnthropicVersion() const { return FAnthropicVersion; }
  const QString& StreamCallbackName() const { return FStreamCallback; }
  int LastStatusCode() const { return FLastStatusCode; }
  const QString& LastResponseBody() const { return FLastResponseBody; }
  int LastError() const { return FLastError; }
  const QString& LastErrorMsg() const { return FLastErrorMsg; }
  int LastTokensIn() const { return FLastTokensIn; }
  int LastTokensOut() const { return FLastTokensOut; }
  const QString& StreamBuffer() const { return FStreamBuffer; }
  bool IsStreaming() const { return FIsStreaming; }
  TAIConversation& Conversation() { return *FConversation; }

  // ---- chat turns (synchronous; never throw; failures in the error state) ----
  // One turn in `conv`; the answer text, or empty text on any failure. The
  // user message stays in the conversation whatever happens.
  QString ChatWithConversation(TAIConversation& conv, const QString& userMessage);
  QString Chat(const QString& userMessage) { return ChatWithConversation(*FConversation, userMessage); }
  void ClearChat() { FConversation->Clear(); }
  QString Complete(const QString& prompt) { return CompleteWithSystem(FSystemPrompt, prompt); }
  // One turn in a temporary conversation; an empty system prompt uses the
  // client's.
  QString CompleteWithSystem(const QString& systemPrompt, const QString& userMessage);
  // A turn whose whole answer goes to the token function: once with the text
  // and 0, then with empty text and 1. True when an answer with text arrived
  // and was delivered. The client or its conversation may be freed by the
  // token function (kept alive by an event scope the caller holds): the turn
  // then ends without touching them further.
  bool ChatStreamWithConversation(TAIConversation& conv, const QString& userMessage);
  bool ChatStream(const QString& userMessage) {
    return ChatStreamWithConversation(*FConversation, userMessage);
  }
  // The tool-calling turn and its follow-up; `tools` is a JSON array in the
  // provider's own format (nil or empty: none).
  TAIResponse ChatWithTools(TAIConversation& conv, const QString& userMessage, const TJsonValue* tools);
  TAIResponse SendToolResults(TAIConversation& conv, const std::vector<TAIToolCall>& toolCalls,
                              const QStringList& results, const TJsonValue* tools);

  // ---- wire formats (aiproviders.cpp) ----
  // Compact ASCII JSON body for the provider from the conversation's
  // messages, the system prompt and the tools.
  QString BuildRequestBody(const TAIConversation& conv, const QString& systemPrompt,
                           const TJsonValue* tools = nullptr) const;
  // Stores the body as the last response body and reads the reply text;
  // errors of the answer go to the client's and the unit's error state.
  QString ParseResponse(const QString& body);
  TAIResponse ParseToolResponse(const QString& body);
  // The tool-calling assistant message and the results as raw messages.
  void AppendToolResults(const std::vector<TAIToolCall>& toolCalls, const QStringList& results,
                         TAIConversation& conv) const;

  // ---- requests ----
  // Base URL and the provider's path, or the endpoint. Throws EBasicError
  // for an endpoint that is not a path.
  QString BuildRequestUrl() const;
private:
  struct THttpAnswer {
    int Status = 0;
    QString Reason;
    QString Body;
  };
  // POSTs the body with up to `maxRetries` retries of busy answers. Throws
  // EAITransportError for transport failures, EBasicError for others.
  THttpAnswer PostWithRetry(const QString& url, const QByteArray& body, int maxRetries);
  THttpAnswer Post(const QString& url, const QByteArray& body);
  // The provider's authentication headers, then the custom headers, each set
  // by name (replacing one of the same name, case ignored).
  void ApplyAuthHeaders(std::vector<TCurlHeader>& headers) const;
  // Steps shared by the chat and tool turns: body, headers, URL and POST.
  THttpAnswer SendTurn(const TAIConversation& conv, const TJsonValue* tools);
  const QString& EffectiveSystemPrompt(const TAIConversation& conv) const {
    return conv.SystemPrompt().isEmpty() ? FSystemPrompt : conv.SystemPrompt();
  }
  void ResetLastRequest();
  // 429 and 401 as codes 9 and 10; true when the status was one of them.
  bool RejectedStatus(int status);
  TAIResponse ToolTurn(TAIConversation& conv, const TJsonValue* tools,
                       const std::function<void()>& addMessages);
  void EmitStreamToken(const QString& text, bool done);
  // The text with every occurrence of the key masked, for messages that
  // come from the server.
  QString Redacted(QString text) const;

  // Readers of the three families (aiproviders.cpp).
  QString ParseAnswer(const QString& body, TAIResponse* tool);
  void ReadUsage(const QString& body);

  std::unique_ptr<TCurlSession> FHttpClient;
  TAIProvider FProvider;
  QString FProviderAlias;
  QString FApiKey;
  QString FBaseUrl;
  QString FModel;
  QString FSystemPrompt;
  double FTemperature = 0.7;
  int FMaxTokens = 4096;
  double FTopP = 1.0;
  int FTimeout = kDefaultTimeoutMs;
  int FResponseTimeout = kDefaultResponseTimeoutMs;
  int FLastStatusCode = 0;
  QString FLastResponseBody;
  int FLastError = 0;
  QString FLastErrorMsg;
  int FLastTokensIn = 0;
  int FLastTokensOut = 0;
  QStringList FStopSequences;
  QStringList FCustomHeaders;
  QString FEndpoint;
  QString FStreamCallback;
  QString FStreamBuffer;
  bool FIsStreaming = false;
  QString FAnthropicVersion = QStringLiteral("2023-06-01");
  QString FUserAgent = QStringLiteral("TovikBasic-AILib/1.1");
  std::unique_ptr<TAIConversation> FConversation;
};

// Every live client.
const QList<TAIClient*>& AIClients();
