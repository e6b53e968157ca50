/*
 * Runs chat turns against hosted and local AI services on behalf of BASIC programs. A turn adds
 * the user's message to a conversation, builds the request body from it, posts it with retries for
 * busy servers, parses the answer and records the reply in the conversation. Exceptions raised
 * during a turn do not reach the caller; they become an error code and message in state shared by
 * all clients, which the next turn clears. The streamed form also fetches the whole reply first
 * and then passes it to the program's token function.
 */
#include "lib/ai/aiclient.h"

#include <QRandomGenerator>
#include <climits>

#include "core/engine.h"
#include "core/errors.h"
#include "core/eventbridge.h"
#include "core/interrupt.h"
#include "core/linelist.h"
#include "core/names.h"
#include "core/utils.h"
#include "lib/net/curlclient.h"

const THandleKind kAIClientKind{"ai client"};

namespace {

// A failure of the HTTP transport itself (connection, time-out, redirect).
class EAITransportError : public EBasicError {
public:
  using EBasicError::EBasicError;
};

// Shared by every client, so the last error is that of the latest operation on any of them, not of
// one particular client.
struct TAIUnitState {
  // Not owned: the constructor adds the client and the destructor takes it out.
  QList<TAIClient*> Clients;
  int LastError = 0;
  QString LastErrorMsg;
  // Replaces the pause between retries; null means SleepFor.
  TAIRetryWait RetryWait = nullptr;
  TEventTarget Target;
};

TAIUnitState& State() {
  static auto* state = new TAIUnitState;  // clients may outlive statics
  return *state;
}

// Between retries the windows repaint and the stop key is seen.
void SleepFor(int ms) { WaitUnlessStopped(ms); }

// API hosts of the hosted services and ports of the local servers.
struct TProviderRow {
  const char* names;  // accepted names, separated by "|"
  TAIProvider provider;
  // For Anthropic, OpenAI and Google this is the host alone, and BuildRequestUrl adds the path.
  // For the aipCustom rows it is the complete address of the chat call.
  const char* baseUrl;
  const char* model;
};

constexpr TProviderRow kProviders[] = {
    {"anthropic|claude", TAIProvider::aipAnthropic, "https://api.anthropic.com", "claude-sonnet-4-20250514"},
    {"openai|gpt", TAIProvider::aipOpenAI, "https://api.openai.com", "gpt-4o"},
    {"google|gemini", TAIProvider::aipGoogle, "https://generativelanguage.googleapis.com", "gemini-2.0-flash"},
    {"mistral", TAIProvider::aipCustom, "https://api.mistral.ai/v1/chat/completions", "mistral-large-latest"},
    {"groq", TAIProvider::aipCustom, "https://api.groq.com/openai/v1/chat/completions",
     "llama-3.3-70b-versatile"},
    {"deepseek", TAIProvider::aipCustom, "https://api.deepseek.com/v1/chat/completions", "deepseek-chat"},
    {"xai|grok", TAIProvider::aipCustom, "https://api.x.ai/v1/chat/completions", "grok-3"},
    {"perplexity", TAIProvider::aipCustom, "https://api.perplexity.ai/chat/completions", "sonar-pro"},
    {"together", TAIProvider::aipCustom, "https://api.together.xyz/v1/chat/completions",
     "meta-llama/Meta-Llama-3.1-70B-Instruct-Turbo"},
    {"fireworks", TAIProvider::aipCustom, "https://api.fireworks.ai/inference/v1/chat/completions",
     "accounts/fireworks/models/llama-v3p1-70b-instruct"},
    {"openrouter", TAIProvider::aipCustom, "https://openrouter.ai/api/v1/chat/completions",
     "anthropic/claude-sonnet-4-20250514"},
    {"ollama", TAIProvider::aipCustom, "http://localhost:11434/v1/chat/completions", "llama3"},
    {"lmstudio", TAIProvider::aipCustom, "http://localhost:1234/v1/chat/completions", "local-model"},
    {"jan", TAIProvider::aipCustom, "http://localhost:1337/v1/chat/completions", "local-model"},
    {"custom", TAIProvider::aipCustom, "", ""},
};

// Returns the first row of a provider. Many rows share aipCustom, so asking for it would give the
// mistral row; the constructor therefore does not ask for custom clients. The last row, with its
// empty texts, is the fallback.
const TProviderRow& DefaultRow(TAIProvider provider) {
  for (const TProviderRow& r : kProviders)
    if (r.provider == provider) return r;
  return kProviders[std::size(kProviders) - 1];
}

// Statuses that may pass by themselves: too many requests and temporary server trouble. Others,
// such as 400 or 401, would fail again with the same request.
bool IsBusyStatus(int status) {
  return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

// A model name as one path segment: unreserved characters stay, every other
// byte of its UTF-8 form becomes %XX.
QString PathSegment(const QString& text) {
  // A slash is encoded too, so a model named "a/b" becomes "a%2Fb" and cannot add a segment to the
  // path.
  return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

// Name of a "name:value" entry.
QStringView EntryName(const QString& entry) {
  // The result is a view into entry, valid only while that string lives unchanged. An entry
  // without a colon is all name.
  const qsizetype colon = entry.indexOf(QLatin1Char(':'));
  return colon < 0 ? QStringView(entry) : QStringView(entry).left(colon);
}

}  // namespace

// ---- provider table -------------------------------------------------------

TProviderConfig LookupAIProvider(const QString& name) {
  // Blanks and case do not matter: " Claude " becomes "claude", which matches the second name of
  // the first row and yields the Anthropic settings. An unknown name throws instead of setting an
  // error code.
  const QString key = LowerName(TUtils::TrimBlanks(name));
  for (const TProviderRow& r : kProviders) {
    for (const QString& n : QString::fromLatin1(r.names).split(QLatin1Char('|')))
      if (n == key)
        return TProviderConfig{r.provider, QString::fromLatin1(r.baseUrl), QString::fromLatin1(r.model)};
  }
  throw EBasicError(QStringLiteral("Unknown AI provider: ") + name +
                    QStringLiteral(". Supported: anthropic, openai, google, mistral, groq, deepseek, "
                                   "xai, perplexity, together, fireworks, openrouter, ollama, lmstudio, "
                                   "jan, custom"));
}

// ---- error state ----------------------------------------------------------

int AILastError() { return State().LastError; }
const QString& AILastErrorMsg() { return State().LastErrorMsg; }

void SetAIError(int code, const QString& message) {
  State().LastError = code;
  State().LastErrorMsg = message;
}

void ClearAIError() { SetAIError(0, QString()); }

QString AIErrorText(int code) {
  // The position in this list is the error code, so new texts belong at the end. The turns below
  // use 5 for a failed request, 7 for an HTTP error, 9 for the rate limit, 10 for authentication
  // and 12 for streaming.
  static const char* const texts[] = {
      "No error",           "Invalid or freed AI client", "Invalid or freed conversation",
      "Unknown AI provider", "Invalid or missing API key", "Connection failed",
      "Request timed out",  "API returned an error",      "Failed to parse API response",
      "Rate limit exceeded", "Authentication failed",     "Invalid model name",
      "Streaming error",    "Invalid argument",           "Context window exceeded"};
  if (code >= 0 && code < int(std::size(texts))) return QString::fromLatin1(texts[code]);
  return QStringLiteral("Unknown error (code ") + QString::number(code) + QLatin1Char(')');
}

void SetAIRetryWait(TAIRetryWait wait) { State().RetryWait = wait; }

void SetAICallbackTarget(TBasicEngine* engine, TLineList* console) {
  State().Target = TEventTarget{engine, console};
}

const QList<TAIClient*>& AIClients() { return State().Clients; }

// ---- client ---------------------------------------------------------------

TAIClient::TAIClient(TAIProvider provider, const QString& apiKey)
    : FHttpClient(std::make_unique<TCurlSession>()),
      FProvider(provider),
      FApiKey(apiKey),
      FConversation(std::make_unique<TAIConversation>()) {
  // A custom client starts without address and model; its creator has to set both before the first
  // turn.
  if (provider != TAIProvider::aipCustom) {
    const TProviderRow& row = DefaultRow(provider);
    FBaseUrl = QString::fromLatin1(row.baseUrl);
    FModel = QString::fromLatin1(row.model);
  }
  State().Clients.append(this);
}

// Keeps AIClients free of pointers to destroyed clients.
TAIClient::~TAIClient() { State().Clients.removeOne(this); }

void TAIClient::SetModel(const QString& model) { FModel = TUtils::TrimBlanks(model).toString(); }

// Stored in the client and in its own conversation, so both must change together. Conversations
// that callers pass to the chat methods are not touched.
void TAIClient::SetSystemPrompt(const QString& prompt) {
  FSystemPrompt = prompt;
  FConversation->SetSystemPrompt(prompt);
}

// NaN counts as below the range.
void TAIClient::SetTemperature(double value) { FTemperature = !(value >= 0) ? 0 : value > 2 ? 2 : value; }

void TAIClient::SetMaxTokens(int value) { FMaxTokens = value < 1 ? 1 : value > 128000 ? 128000 : value; }

// The negated test catches NaN, for which every comparison is false; with a plain "value < 0" it
// would pass both checks and be stored.
void TAIClient::SetTopP(double value) { FTopP = !(value >= 0) ? 0 : value > 1 ? 1 : value; }

// One number sets two limits: connecting may take ms, and waiting for data four times as long,
// since a model can think for a while before it answers. So 30000 gives 30 and 120 seconds. Zero
// or less restores both defaults.
void TAIClient::SetTimeout(int ms) {
  if (ms <= 0) {
    FTimeout = kDefaultTimeoutMs;
    FResponseTimeout = kDefaultResponseTimeoutMs;
    return;
  }
  FTimeout = ms;
  // Beyond INT_MAX / 4 the product would overflow, so the limit stays at INT_MAX.
  FResponseTimeout = ms > INT_MAX / 4 ? INT_MAX : ms * 4;
}

void TAIClient::SetBaseUrl(const QString& url) {
  FBaseUrl = TUtils::TrimBlanks(url).toString();
  // The paths added later begin with "/", so a slash kept here would be doubled. Just one is
  // removed.
  if (FBaseUrl.endsWith(QLatin1Char('/'))) FBaseUrl.chop(1);
}

// A sequence that differs from a stored one only in case counts as a duplicate: after "END",
// adding "end" changes nothing.
void TAIClient::AddStopSequence(const QString& seq) {
  for (const QString& s : FStopSequences)
    if (SameNameIgnoringCase(s, seq)) return;
  FStopSequences.append(seq);
}

// Stored as "name:value". A name already present, in any case, gets the new entry at its old
// position, so setting a header twice does not send two.
void TAIClient::AddCustomHeader(const QString& name, const QString& value) {
  const QString entry = name + QLatin1Char(':') + value;
  for (QString& e : FCustomHeaders)
    if (SameNameIgnoringCase(EntryName(e), name)) {
      e = entry;
      return;
    }
  FCustomHeaders.append(entry);
}

void TAIClient::RemoveCustomHeader(const QString& name) {
  for (qsizetype i = FCustomHeaders.size() - 1; i >= 0; --i)
    if (SameNameIgnoringCase(EntryName(FCustomHeaders[i]), name)) {
      FCustomHeaders.removeAt(i);
      return;
    }
}

void TAIClient::SetApiKey(const QString& key) { FApiKey = TUtils::TrimBlanks(key).toString(); }

void TAIClient::SetEndpoint(const QString& path) { FEndpoint = TUtils::TrimBlanks(path).toString(); }

QString TAIClient::GetProviderName() const {
  // Services such as groq or ollama are all aipCustom, so only the alias can tell them apart.
  if (!FProviderAlias.isEmpty()) return FProviderAlias;
  switch (FProvider) {
    case TAIProvider::aipAnthropic: return QStringLiteral("anthropic");
    case TAIProvider::aipOpenAI: return QStringLiteral("openai");
    case TAIProvider::aipGoogle: return QStringLiteral("google");
    case TAIProvider::aipCustom: return QStringLiteral("custom");
  }
  return QStringLiteral("unknown");
}

// ---- requests -------------------------------------------------------------

QString TAIClient::BuildRequestUrl() const {
  // A set endpoint replaces the provider's own path, for Google including the model name. It is
  // appended to the base as it stands; without the leading slash its text would run into the host
  // name and change it.
  if (!FEndpoint.isEmpty()) {
    // Only a path: the key must never go to a host the endpoint names.
    if (!FEndpoint.startsWith(QLatin1Char('/')))
      throw EBasicError(QStringLiteral("The endpoint must be a path beginning with \"/\""));
    return FBaseUrl + FEndpoint;
  }
  switch (FProvider) {
    case TAIProvider::aipAnthropic: return FBaseUrl + QStringLiteral("/v1/messages");
    case TAIProvider::aipOpenAI: return FBaseUrl + QStringLiteral("/v1/chat/completions");
    case TAIProvider::aipGoogle:
      return FBaseUrl + QStringLiteral("/v1beta/models/") + PathSegment(FModel) +
             QStringLiteral(":generateContent");
    case TAIProvider::aipCustom: break;
  }
  // For custom services the base is already the full address, as in the provider table.
  return FBaseUrl;
}

void TAIClient::ApplyAuthHeaders(TCurlHeaders& headers) const {
  const QString bearer = QStringLiteral("Bearer ") + FApiKey;
  switch (FProvider) {
    case TAIProvider::aipAnthropic:
      SetCurlHeader(headers, QStringLiteral("x-api-key"), FApiKey);
      SetCurlHeader(headers, QStringLiteral("anthropic-version"), FAnthropicVersion);
      break;
    case TAIProvider::aipOpenAI: SetCurlHeader(headers, QStringLiteral("Authorization"), bearer); break;
    case TAIProvider::aipCustom:
      // Local servers can work without a key, and a "Bearer" header with nothing after it would be
      // pointless there.
      if (!FApiKey.isEmpty()) SetCurlHeader(headers, QStringLiteral("Authorization"), bearer);
      break;
    case TAIProvider::aipGoogle:
      // In a header rather than the URL, where it would show in logs.
      if (!FApiKey.isEmpty()) SetCurlHeader(headers, QStringLiteral("x-goog-api-key"), FApiKey);
      break;
  }
  for (const QString& entry : FCustomHeaders) {
    const QStringView name = EntryName(entry);
    // The value starts one character after the name, past the colon, and may contain colons
    // itself. An entry that begins with a colon has no name and is skipped.
    if (!name.isEmpty()) SetCurlHeader(headers, name.toString(), entry.mid(name.size() + 1));
  }
}

// Makes a single attempt. An HTTP error status is a normal answer for the caller to judge; only a
// failure of the transfer itself throws, and Guarded turns that into an error code.
TAIClient::THttpAnswer TAIClient::Post(const QString& url, const QByteArray& body) {
  TCurlRequest req;
  req.method = "POST";
  req.url = CurlUrlBytes(url);
  req.body = body;
  req.connectTimeoutMs = FTimeout;
  req.idleTimeoutMs = FResponseTimeout;
  req.maxBodyBytes = kDefaultMaxBodyBytes;
  // Lets a stop request end a transfer that is still running, instead of waiting for the time-out.
  req.abortRequested = [] { return PollStopRequest(); };
  req.followRedirects = true;
  req.redirectsWithinOrigin = true;  // the key goes nowhere else
  if (!FUserAgent.isEmpty()) SetCurlHeader(req.headers, QStringLiteral("User-Agent"), FUserAgent);
  SetCurlHeader(req.headers, QStringLiteral("Accept"), QStringLiteral("application/json"));
  ApplyAuthHeaders(req.headers);
  SetCurlHeader(req.headers, QStringLiteral("Content-Type"), QStringLiteral("application/json"));

  TCurlResponse resp;
  QString error;
  if (!FHttpClient->Perform(req, resp, error)) throw EAITransportError(error);
  return THttpAnswer{resp.status, QString::fromUtf8(resp.reason), CurlResponseText(resp)};
}

TAIClient::THttpAnswer TAIClient::PostWithRetry(const QString& url, const QByteArray& body,
                                                int maxRetries) {
  // maxRetries counts the repeats, so 2 allows three requests in all. When they run out, or a stop
  // was requested, the last busy answer goes back to the caller, who reports its status.
  for (int i = 0;; ++i) {
    THttpAnswer answer = Post(url, body);
    if (!IsBusyStatus(answer.Status) || i >= maxRetries || StopRequested()) return answer;
    // The pause doubles with each attempt and gets up to 499 ms of random extra, so that several
    // programs do not retry in step: 1000 to 1499 ms first, then 2000 to 2499 ms.
    const int wait = (1 << i) * 1000 + int(QRandomGenerator::global()->bounded(500));
    (State().RetryWait ? State().RetryWait : SleepFor)(wait);
  }
}

// The body is built from the conversation, so the new messages must be in it before this call. It
// is built once, and each retry sends the same bytes.
TAIClient::THttpAnswer TAIClient::SendTurn(const TAIConversation& conv, const TJsonValue* tools) {
  const QByteArray body = BuildRequestBody(conv, EffectiveSystemPrompt(conv), tools).toUtf8();
  return PostWithRetry(BuildRequestUrl(), body, 2);
}

QString TAIClient::Redacted(QString text) const {
  // The constructor stores the key untrimmed, while a text that quotes it may lack the outer
  // blanks, so the trimmed form is searched for.
  const QString key = TUtils::TrimBlanks(FApiKey).toString();
  // Very short keys are left alone: replacing one or two letters would garble ordinary words, and
  // an empty key would match at every position.
  if (key.size() >= 4) text.replace(key, QStringLiteral("***"));
  return text;
}

void TAIClient::ResetLastRequest() {
  ClearAIError();
  FLastStatusCode = 0;
  FLastResponseBody.clear();
}

// ---- chat turns -----------------------------------------------------------

namespace {

// Runs one request step; transport failures and any other exception become
// code 5 (chat) or `code` with `prefix` (streamed chat).
template <class F>
void Guarded(F step, int code = 5, const char* prefix = nullptr) {
  // The transport type is caught ahead of the general handler to keep its own wording, "Connection
  // error: ". A given prefix overrides the wording in all three handlers. After a failure the
  // caller continues behind Guarded with whatever the step had stored so far.
  try {
    step();
  } catch (const EAITransportError& e) {
    SetAIError(code, (prefix ? QLatin1String(prefix) : QLatin1String("Connection error: ")) + e.Message());
  } catch (const std::exception& e) {
    SetAIError(code, (prefix ? QLatin1String(prefix) : QLatin1String("Request failed: ")) +
                         ExceptionMessage(e));
  } catch (...) {
    SetAIError(code, (prefix ? QLatin1String(prefix) : QLatin1String("Request failed: ")) +
                         QStringLiteral("unknown exception"));
  }
}

}  // namespace

QString TAIClient::ChatWithConversation(TAIConversation& conv, const QString& userMessage) {
  QString result;
  ResetLastRequest();
  Guarded([&] {
    // The user's message stays in the conversation even when the request fails. The reply joins it
    // only after status 200 with a text that is not empty, so a failed turn leaves a question
    // without an answer.
    conv.AddMessage(TAIRole::airUser, userMessage);
    const THttpAnswer answer = SendTurn(conv, nullptr);
    FLastStatusCode = answer.Status;
    if (answer.Status == 200) {
      const QString text = ParseResponse(answer.Body);
      if (!text.isEmpty()) {
        conv.AddMessage(TAIRole::airAssistant, text);
        result = text;
      }
    } else if (!RejectedStatus(answer.Status)) {
      ParseResponse(answer.Body);
      if (FLastError == 0)
        SetAIError(7, QStringLiteral("HTTP ") + QString::number(answer.Status) + QStringLiteral(": ") +
                          Redacted(answer.Reason));
    }
  });
  return result;
}

// The conversation lives just for this call, so the client's own history neither influences the
// request nor grows from it. Errors and the status are still recorded as for any turn.
QString TAIClient::CompleteWithSystem(const QString& systemPrompt, const QString& userMessage) {
  TAIConversation temporary;
  temporary.SetSystemPrompt(systemPrompt);
  return ChatWithConversation(temporary, userMessage);
}

// Calls the program's function with the text and 1 or 0 for done. Without a function name, an
// engine or a console, or when the program defines no such function, nothing happens and the turn
// goes on.
void TAIClient::EmitStreamToken(const QString& text, bool done) {
  const TEventTarget& target = State().Target;
  if (FStreamCallback.isEmpty() || !target.Engine || !target.Console) return;
  try {
    const QString key = EventKey(FStreamCallback, u"$n");
    IEventEngine& calls = EventEngineCalls();
    if (!calls.UserFunctionExists(*target.Engine, key)) return;
    const TAsmData args[2] = {TAsmData::Text(text), TAsmData::Number(done ? 1 : 0)};
    TExprKind retType = ekNumber;
    TAsmData ret;
    calls.ExecuteUserFunction(*target.Engine, target.Console, key, args, retType, ret);
  } catch (...) {
    // A failing token function changes nothing in the turn.
  }
}

// The function gets the complete reply as one token with done = 0, then an empty text with done =
// 1. The reply is added to the conversation after both calls, so during them the conversation
// still ends with the user's message.
bool TAIClient::ChatStreamWithConversation(TAIConversation& conv, const QString& userMessage) {
  // The token function may free this client or the conversation: both stay
  // allocated until the scopes end, after the last use below.
  TEventScope clientScope(this);
  TEventScope convScope(&conv);
  const auto gone = [&] { return FreePending() || conv.FreePending(); };
  bool delivered = false;
  ClearAIError();
  FStreamBuffer.clear();
  FIsStreaming = true;
  Guarded(
      [&] {
        conv.AddMessage(TAIRole::airUser, userMessage);
        const THttpAnswer answer = SendTurn(conv, nullptr);
        FLastStatusCode = answer.Status;
        if (answer.Status != 200) {
          // Here 401 and 429 also give code 7; the other chat methods report them as 10 and 9.
          SetAIError(7, QStringLiteral("HTTP ") + QString::number(answer.Status));
          return;
        }
        const QString text = ParseResponse(answer.Body);
        if (text.isEmpty()) return;
        FStreamBuffer = text;
        // Set before the first call, so the result says that a reply arrived, even if the function
        // then frees the client or does not exist.
        delivered = true;
        EmitStreamToken(text, false);
        // Once either object is marked for freeing, the closing token and the recording of the
        // reply are dropped.
        if (gone()) return;
        EmitStreamToken(QString(), true);
        if (gone()) return;
        conv.AddMessage(TAIRole::airAssistant, text);
      },
      12, "Stream error: ");
  // Reached after a failure too, because Guarded lets no exception through; otherwise the client
  // would look busy for good.
  FIsStreaming = false;
  return delivered;
}

// True means that the error is already set and the caller need not look at the body.
bool TAIClient::RejectedStatus(int status) {
  if (status == 429) {
    SetAIError(9, QStringLiteral("Rate limit exceeded. Please wait before retrying."));
    return true;
  }
  if (status == 401) {
    SetAIError(10, QStringLiteral("Authentication failed. Check your API key."));
    return true;
  }
  return false;
}

// The common frame of both tool methods, which differ only in the messages they add first.
// addMessages runs inside Guarded, so an exception from it becomes an error code and no request is
// sent. After a failure the result may be an empty response, so callers have to check the error
// state.
TAIResponse TAIClient::ToolTurn(TAIConversation& conv, const TJsonValue* tools,
                                const std::function<void()>& addMessages) {
  TAIResponse result;
  ResetLastRequest();
  Guarded([&] {
    addMessages();
    const THttpAnswer answer = SendTurn(conv, tools);
    FLastStatusCode = answer.Status;
    // Kept for every status, so the raw body can still be inspected after an error.
    FLastResponseBody = answer.Body;
    if (answer.Status == 200) {
      result = ParseToolResponse(answer.Body);
      // A turn with tool calls is recorded by the follow-up.
      if (!result.HasToolCalls() && !result.Text.isEmpty())
        conv.AddMessage(TAIRole::airAssistant, result.Text);
    } else if (!RejectedStatus(answer.Status)) {
      ParseToolResponse(answer.Body);
      if (FLastError == 0) SetAIError(7, QStringLiteral("HTTP ") + QString::number(answer.Status));
    }
  });
  return result;
}

TAIResponse TAIClient::ChatWithTools(TAIConversation& conv, const QString& userMessage,
                                     const TJsonValue* tools) {
  return ToolTurn(conv, tools, [&] { conv.AddMessage(TAIRole::airUser, userMessage); });
}

// The second half of a tool turn: the calls from the previous response and their results enter the
// conversation, then the model is asked again. Its answer may contain further tool calls, in which
// case the caller repeats this step.
TAIResponse TAIClient::SendToolResults(TAIConversation& conv, const std::vector<TAIToolCall>& toolCalls,
                                       const QStringList& results, const TJsonValue* tools) {
  return ToolTurn(conv, tools, [&] { AppendToolResults(toolCalls, results, conv); });
}
