// AI clients against a scripted provider on 127.0.0.1: the exact requests of
// each provider family, answers, token counts and errors, busy answers and
// their retries, conversations, streamed turns into a stand-in engine, and
// the handle and error-state rules of the ai_* built-ins.
#include <QSet>
#include <deque>
#include <mutex>

#include "builtin_call.h"
#include "core/engine.h"
#include "core/eventbridge.h"
#include "core/linelist.h"
#include "fake_http_server.h"
#include "lib/ai/aiclient.h"
#include "lib/ai/ailib.h"
#include "lib/data/jsondoc.h"

namespace {

const char* const kKey = "sk-test-SECRET-0123456789";

// A provider that answers from a queue of scripted responses (the last one
// repeats) and records every request.
class TFakeProvider {
public:
  TFakeProvider()
      : FServer([this](const TFakeRequest&) {
          std::lock_guard<std::mutex> g(FLock);
          TFakeResponse r = FScript.front();
          if (FScript.size() > 1) FScript.pop_front();
          return r;
        }) {
    Script({Json(200, "{}")});
  }

  static TFakeResponse Json(int status, const QByteArray& body, const QByteArray& reason = "") {
    TFakeResponse r = TFakeResponse::Text(status, body, "application/json");
    if (!reason.isEmpty()) r.reason = reason;
    return r;
  }

  void Script(std::vector<TFakeResponse> answers) {
    std::lock_guard<std::mutex> g(FLock);
    FScript.assign(answers.begin(), answers.end());
  }

  QString Base() const { return FServer.UrlText(""); }
  TFakeHttpServer& Server() { return FServer; }

private:
  std::mutex FLock;
  std::deque<TFakeResponse> FScript;
  TFakeHttpServer FServer;
};

// Retry waits are recorded, never slept.
std::vector<int> gWaits;
void RecordWait(int ms) { gWaits.push_back(ms); }

// Stands in for the engine: the program "defines" the keys in Functions.
class TStubEngine : public IEventEngine {
public:
  QSet<QString> Functions;
  std::function<void(std::span<const TAsmData>)> Body;
  std::vector<std::pair<QString, std::vector<TAsmData>>> Calls;

  bool UserFunctionExists(TBasicEngine&, const QString& key) override { return Functions.contains(key); }
  void ExecuteUserFunction(TBasicEngine&, TLineList*, const QString& key, std::span<const TAsmData> args,
                           TExprKind&, TAsmData&) override {
    Calls.emplace_back(key, std::vector<TAsmData>(args.begin(), args.end()));
    if (Body) Body(args);
  }
};

// Answers of each family carrying `text` and token counts 11 and 7.
QByteArray AnthropicAnswer(const QByteArray& text) {
  return R"({"id":"m1","type":"message","content":[{"type":"text","text":")" + text +
         R"("}],"stop_reason":"end_turn","usage":{"input_tokens":11,"output_tokens":7}})";
}
QByteArray OpenAIAnswer(const QByteArray& text) {
  return R"({"choices":[{"index":0,"message":{"role":"assistant","content":")" + text +
         R"("},"finish_reason":"stop"}],"usage":{"prompt_tokens":11,"completion_tokens":7}})";
}
QByteArray GoogleAnswer(const QByteArray& text) {
  return R"({"candidates":[{"content":{"role":"model","parts":[{"text":")" + text +
         R"("}]},"finishReason":"STOP"}],"usageMetadata":{"promptTokenCount":11,"candidatesTokenCount":7}})";
}

struct TFamily {
  const char* provider;
  QByteArray (*answer)(const QByteArray&);
  const char* path;  // request path with base URL set to the fake provider
};

const TFamily kFamilies[] = {
    {"anthropic", AnthropicAnswer, "/v1/messages"},
    {"openai", OpenAIAnswer, "/v1/chat/completions"},
    {"gemini", GoogleAnswer, "/v1beta/models/gemini-2.0-flash:generateContent"},
    {"custom", OpenAIAnswer, "/v1/chat/completions"},
};

class AITest : public TBuiltinTest {
protected:
  AITest() {
    RegisterAILib(Table, &Engine, &Console);
    ClearAIError();
    SetAIRetryWait(RecordWait);
    gWaits.clear();
    SetEventEngine(&Stub);
  }
  ~AITest() override {
    SetEventEngine(nullptr);
    SetAIRetryWait(nullptr);
  }

  // A client of the family talking to the fake provider.
  THandle Client(const TFamily& f, const char* key = kKey) {
    const THandle c = Hnd("ai_client#@$$", {S(f.provider), S(key)});
    const QString base = Provider.Base() + (QLatin1String(f.provider) == QLatin1String("custom")
                                                ? QStringLiteral("/v1/chat/completions")
                                                : QString());
    Hnd("ai_baseurl#@#$", {H(c), S(base)});
    return c;
  }
  TAIClient* Object(THandle h) { return ResolveHandle<TAIClient>(h, kAIClientKind); }
  TFakeRequest Last() { return Provider.Server().LastRequest(); }
  int Requests() { return Provider.Server().RequestCount(); }
  QString ErrorMsg() { return Str("ai_errormsg$@"); }
  double Error() { return Num("ai_error@"); }

  TBasicEngine Engine;
  TLineList Console;
  TStubEngine Stub;
  TFakeProvider Provider;
};

// ---- provider table and settings -------------------------------------------

TEST_F(AITest, ProviderNamesGiveTheirRows) {
  const struct {
    const char* name;
    const char* provider;
    const char* baseUrl;
    const char* model;
  } rows[] = {
      {" Claude ", "claude", "https://api.anthropic.com", "claude-sonnet-4-20250514"},
      {"GPT", "gpt", "https://api.openai.com", "gpt-4o"},
      {"gemini", "gemini", "https://generativelanguage.googleapis.com", "gemini-2.0-flash"},
      {"groq", "groq", "https://api.groq.com/openai/v1/chat/completions", "llama-3.3-70b-versatile"},
      {"jan", "jan", "http://localhost:1337/v1/chat/completions", "local-model"},
      {"ollama", "ollama", "http://localhost:11434/v1/chat/completions", "llama3"},
      {"custom", "custom", "", ""},
  };
  for (const auto& r : rows) {
    const THandle c = Hnd("ai_client#@$$", {S(r.name), S(kKey)});
    ASSERT_NE(c, 0u) << r.name;
    EXPECT_EQ(Str("ai_provider$@#", {H(c)}), QLatin1String(r.provider));
    EXPECT_EQ(Str("ai_baseurl$@#", {H(c)}), QLatin1String(r.baseUrl));
    EXPECT_EQ(Str("ai_model$@#", {H(c)}), QLatin1String(r.model));
    EXPECT_EQ(Error(), 0);
  }
  EXPECT_EQ(Object(Hnd("ai_client#@$$", {S(" Claude "), S("k")}))->Provider(), TAIProvider::aipAnthropic);
  EXPECT_EQ(Object(Hnd("ai_client#@$$", {S("jan"), S("k")}))->Provider(), TAIProvider::aipCustom);

  EXPECT_EQ(Hnd("ai_client#@$$", {S(" Bard "), S(kKey)}), 0u);
  EXPECT_EQ(Error(), 3);
  EXPECT_EQ(ErrorMsg(), QStringLiteral("Unknown AI provider:  Bard . Supported: anthropic, openai, google, "
                                       "mistral, groq, deepseek, xai, perplexity, together, fireworks, "
                                       "openrouter, ollama, lmstudio, jan, custom"));
}

TEST_F(AITest, SettingsAreClampedAndTrimmed) {
  const THandle c = Hnd("ai_client#@$$", {S("openai"), S(kKey)});
  TAIClient* o = Object(c);
  EXPECT_EQ(Hnd("ai_temperature#@#n", {H(c), N(3)}), c);
  EXPECT_EQ(o->Temperature(), 2);
  Hnd("ai_topp#@#n", {H(c), N(-1)});
  EXPECT_EQ(o->TopP(), 0);
  const struct {
    double in;
    int stored;
  } maxTokens[] = {{0, 1}, {2.9, 2}, {-7, 1}, {128000, 128000}, {1e12, 128000}, {std::nan(""), 1}};
  for (const auto& m : maxTokens) {
    Hnd("ai_maxtokens#@#n", {H(c), N(m.in)});
    EXPECT_EQ(o->MaxTokens(), m.stored) << m.in;
  }
  // Time-outs: 0 or less is the default, never "no limit".
  const struct {
    double in;
    int connect, response;
  } timeouts[] = {{5000, 5000, 20000}, {0, 30000, 120000}, {-5, 30000, 120000}, {3e9, INT_MAX, INT_MAX}};
  for (const auto& t : timeouts) {
    Hnd("ai_timeout#@#n", {H(c), N(t.in)});
    EXPECT_EQ(o->Timeout(), t.connect) << t.in;
    EXPECT_EQ(o->ResponseTimeout(), t.response) << t.in;
  }
  Hnd("ai_baseurl#@#$", {H(c), S(" http://h/ ")});
  EXPECT_EQ(Str("ai_baseurl$@#", {H(c)}), QStringLiteral("http://h"));
  Hnd("ai_baseurl#@#$", {H(c), S("http://h//")});
  EXPECT_EQ(Str("ai_baseurl$@#", {H(c)}), QStringLiteral("http://h/"));
  Hnd("ai_model#@#$", {H(c), S("  m1 ")});
  EXPECT_EQ(Str("ai_model$@#", {H(c)}), QStringLiteral("m1"));

  Hnd("ai_stop#@#$", {H(c), S("END")});
  Hnd("ai_stop#@#$", {H(c), S("end")});
  Hnd("ai_stop#@#$", {H(c), S("Stop")});
  EXPECT_EQ(o->StopSequences(), QStringList({"END", "Stop"}));
  Hnd("ai_header#@#$$", {H(c), S("X-A"), S("1")});
  Hnd("ai_header#@#$$", {H(c), S("X-B"), S("2")});
  Hnd("ai_header#@#$$", {H(c), S("x-a"), S("3")});
  EXPECT_EQ(o->CustomHeaders(), QStringList({"x-a:3", "X-B:2"}));
  Hnd("ai_headerremove#@#$", {H(c), S("X-A")});
  EXPECT_EQ(o->CustomHeaders(), QStringList({"X-B:2"}));
  Hnd("ai_headerclear#@#", {H(c)});
  Hnd("ai_clearstop#@#", {H(c)});
  EXPECT_TRUE(o->CustomHeaders().isEmpty());
  EXPECT_TRUE(o->StopSequences().isEmpty());
  EXPECT_EQ(Error(), 0);
}

// ---- the requests of each family ----------------------------------------------

TEST_F(AITest, EachFamilySendsItsUrlHeadersAndBody) {
  const struct {
    TFamily family;
    const char* authHeader;
    const char* authValue;
    const char* body;
  } cases[] = {
      {kFamilies[0], "x-api-key", kKey,
       R"({"model":"claude-sonnet-4-20250514","max_tokens":4096,"temperature":0.7,"system":"Be brief.",)"
       R"("messages":[{"role":"user","content":"Hi"}]})"},
      {kFamilies[1], "Authorization", "Bearer sk-test-SECRET-0123456789",
       R"({"model":"gpt-4o","max_tokens":4096,"temperature":0.7,"messages":[{"role":"system",)"
       R"("content":"Be brief."},{"role":"user","content":"Hi"}]})"},
      {kFamilies[2], "x-goog-api-key", kKey,
       R"({"system_instruction":{"parts":[{"text":"Be brief."}]},"contents":[{"role":"user","parts":)"
       R"([{"text":"Hi"}]}],"generationConfig":{"temperature":0.7,"maxOutputTokens":4096}})"},
      {kFamilies[3], "Authorization", "Bearer sk-test-SECRET-0123456789",
       R"({"model":"","max_tokens":4096,"temperature":0.7,"messages":[{"role":"system",)"
       R"("content":"Be brief."},{"role":"user","content":"Hi"}]})"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.family.provider);
    Provider.Script({TFakeProvider::Json(200, t.family.answer("Hello!"))});
    const THandle c = Client(t.family);
    Hnd("ai_system#@#$", {H(c), S("Be brief.")});
    EXPECT_EQ(Str("ai_chat$@#$", {H(c), S("Hi")}), QStringLiteral("Hello!"));
    const TFakeRequest r = Last();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, t.family.path);  // no key in the URL
    EXPECT_EQ(r.Header(t.authHeader), t.authValue);
    EXPECT_EQ(r.HeaderCount(t.authHeader), 1);
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.Header("Accept"), "application/json");
    EXPECT_EQ(r.Header("User-Agent"), "TovikBasic-AILib/1.1");
    if (QLatin1String(t.family.provider) == QLatin1String("anthropic")) {
      EXPECT_EQ(r.Header("anthropic-version"), "2023-06-01");
    }
    EXPECT_EQ(r.body, t.body);
    EXPECT_EQ(Num("ai_status@#", {H(c)}), 200);
    EXPECT_EQ(Num("ai_ok@#", {H(c)}), 1);
    EXPECT_EQ(Num("ai_tokensin@#", {H(c)}), 11);
    EXPECT_EQ(Num("ai_tokensout@#", {H(c)}), 7);
    EXPECT_EQ(Str("ai_body$@#", {H(c)}), QString::fromUtf8(t.family.answer("Hello!")));
    EXPECT_EQ(Error(), 0);

    // The second turn carries the history; sampling settings and stop sequences.
    Hnd("ai_topp#@#n", {H(c), N(0.9)});
    Hnd("ai_temperature#@#n", {H(c), N(2)});
    Hnd("ai_stop#@#$", {H(c), S("END")});
    Str("ai_chat$@#$", {H(c), S("Again")});
    const QByteArray body = Last().body;
    if (QLatin1String(t.family.provider) == QLatin1String("gemini")) {
      EXPECT_TRUE(body.contains(R"({"role":"model","parts":[{"text":"Hello!"}]})")) << body.data();
      EXPECT_TRUE(body.contains(R"("generationConfig":{"temperature":2.0,"maxOutputTokens":4096,)"
                                R"("topP":0.9,"stopSequences":["END"]})"))
          << body.data();
    } else {
      EXPECT_TRUE(body.contains(R"({"role":"assistant","content":"Hello!"},{"role":"user","content":"Again"})"))
          << body.data();
      EXPECT_TRUE(body.contains(R"("temperature":2.0,"top_p":0.9,)")) << body.data();
      EXPECT_TRUE(body.endsWith(QLatin1String(t.family.provider) == QLatin1String("anthropic")
                                    ? R"("stop_sequences":["END"]})"
                                    : R"("stop":["END"]})"))
          << body.data();
    }
  }
}

TEST_F(AITest, HeadersEndpointAndModelInTheUrl) {
  Provider.Script({TFakeProvider::Json(200, OpenAIAnswer("ok"))});
  // A custom header replaces the provider's header of the same name.
  const THandle o = Client(kFamilies[1]);
  Hnd("ai_header#@#$$", {H(o), S("authorization"), S("Token abc")});
  Hnd("ai_header#@#$$", {H(o), S("X-Trace"), S("t1")});
  Hnd("ai_useragent#@#$", {H(o), S("Agent/2")});
  Str("ai_chat$@#$", {H(o), S("Hi")});
  TFakeRequest r = Last();
  EXPECT_EQ(r.HeaderCount("Authorization"), 1);
  EXPECT_EQ(r.Header("Authorization"), "Token abc");
  EXPECT_EQ(r.Header("X-Trace"), "t1");
  EXPECT_EQ(r.Header("User-Agent"), "Agent/2");

  // An endpoint replaces the provider's path.
  Provider.Script({TFakeProvider::Json(200, AnthropicAnswer("ok"))});
  const THandle a = Client(kFamilies[0]);
  Hnd("ai_endpoint#@#$", {H(a), S(" /proxy/messages ")});
  EXPECT_EQ(Str("ai_chat$@#$", {H(a), S("Hi")}), QStringLiteral("ok"));
  EXPECT_EQ(Last().target, "/proxy/messages");

  // Google: the model is one percent-encoded path segment; the key stays in
  // its header, also with an endpoint.
  Provider.Script({TFakeProvider::Json(200, GoogleAnswer("ok"))});
  const THandle g = Client(kFamilies[2]);
  Hnd("ai_model#@#$", {H(g), S("x/../y?k=v é")});
  Str("ai_chat$@#$", {H(g), S("Hi")});
  EXPECT_EQ(Last().target, "/v1beta/models/x%2F..%2Fy%3Fk%3Dv%20%C3%A9:generateContent");
  Hnd("ai_endpoint#@#$", {H(g), S("/v1/gen")});
  Str("ai_chat$@#$", {H(g), S("Hi")});
  r = Last();
  EXPECT_EQ(r.target, "/v1/gen");
  EXPECT_EQ(r.Header("x-goog-api-key"), kKey);

  // An endpoint that is not a path is refused before anything is sent.
  const int before = Requests();
  for (const char* bad : {"@evil.example/x", "evil.example", ":8080/x"}) {
    Hnd("ai_endpoint#@#$", {H(a), S(bad)});
    EXPECT_EQ(Str("ai_chat$@#$", {H(a), S("Hi")}), QString());
    EXPECT_EQ(Error(), 5) << bad;
    EXPECT_TRUE(ErrorMsg().startsWith(QStringLiteral("Request failed: "))) << ErrorMsg().toStdString();
  }
  EXPECT_EQ(Requests(), before);
}

TEST_F(AITest, RedirectsStayWithinTheOrigin) {
  TFakeProvider other;
  other.Script({TFakeProvider::Json(200, OpenAIAnswer("elsewhere"))});
  const THandle c = Client(kFamilies[1]);
  // Same origin: followed with the key.
  Provider.Script({TFakeProvider::Json(307, "", "Temporary Redirect").Add("Location", "/moved"),
                   TFakeProvider::Json(200, OpenAIAnswer("moved"))});
  EXPECT_EQ(Str("ai_chat$@#$", {H(c), S("Hi")}), QStringLiteral("moved"));
  EXPECT_EQ(Last().target, "/moved");
  EXPECT_EQ(Last().Header("Authorization"), "Bearer sk-test-SECRET-0123456789");
  // Another origin: refused, nothing reaches it.
  Provider.Script({TFakeProvider::Json(307, "", "Temporary Redirect")
                       .Add("Location", other.Server().Url("/steal"))});
  EXPECT_EQ(Str("ai_chat$@#$", {H(c), S("Hi")}), QString());
  EXPECT_EQ(Error(), 5);
  EXPECT_TRUE(ErrorMsg().startsWith(QStringLiteral("Connection error: "))) << ErrorMsg().toStdString();
  EXPECT_EQ(other.Server().RequestCount(), 0);
}

// ---- answers and failures, for every family ----------------------------------

TEST_F(AITest, FailuresOfEveryFamily) {
  // Error members as each family writes them.
  const QByteArray errors[] = {
      R"({"type":"error","error":{"type":"rate_limit_error","message":"Slow down"}})",
      R"({"error":{"message":"Model gone","type":"invalid_request_error","code":"x"}})",
      R"({"error":{"code":429,"message":"Quota","status":"RESOURCE_EXHAUSTED"}})",
      R"({"error":{"message":"Model gone","type":"invalid_request_error","code":"x"}})",
  };
  const int errorCodes[] = {9, 7, 9, 7};
  const int closed = [] {
    TFakeHttpServer s;
    return s.Port();
  }();

  for (int f = 0; f < 4; ++f) {
    const TFamily& family = kFamilies[f];
    SCOPED_TRACE(family.provider);
    const THandle c = Client(family);
    const auto chat = [&] { return Str("ai_chat$@#$", {H(c), S("Hi")}); };
    const QByteArray ok = family.answer("fine");

    // 401: code 10, the body is not read.
    Provider.Script({TFakeProvider::Json(401, errors[f], "Unauthorized")});
    EXPECT_EQ(chat(), QString());
    EXPECT_EQ(Error(), 10);
    EXPECT_EQ(ErrorMsg(), QStringLiteral("Authentication failed. Check your API key."));
    EXPECT_EQ(Str("ai_body$@#", {H(c)}), QString());
    EXPECT_EQ(Num("ai_status@#", {H(c)}), 401);
    EXPECT_EQ(Num("ai_ok@#", {H(c)}), 0);

    // 429 three times: three POSTs, waits of about 1 s and 2 s, then code 9.
    gWaits.clear();
    int before = Requests();
    Provider.Script({TFakeProvider::Json(429, errors[f], "Too Many Requests")});
    EXPECT_EQ(chat(), QString());
    EXPECT_EQ(Requests() - before, 3);
    EXPECT_EQ(Error(), 9);
    EXPECT_EQ(ErrorMsg(), QStringLiteral("Rate limit exceeded. Please wait before retrying."));
    EXPECT_EQ(Str("ai_body$@#", {H(c)}), QString());
    ASSERT_EQ(gWaits.size(), 2u);
    EXPECT_TRUE(gWaits[0] >= 1000 && gWaits[0] < 1500) << gWaits[0];
    EXPECT_TRUE(gWaits[1] >= 2000 && gWaits[1] < 2500) << gWaits[1];

    // 503 repeated with an HTML page: code 7 with the status text.
    before = Requests();
    Provider.Script({TFakeResponse::Text(503, "<html>busy</html>", "text/html")});
    EXPECT_EQ(chat(), QString());
    EXPECT_EQ(Requests() - before, 3);
    EXPECT_EQ(Error(), 7);
    EXPECT_EQ(ErrorMsg(), QStringLiteral("HTTP 503: Status"));
    EXPECT_EQ(Str("ai_body$@#", {H(c)}), QStringLiteral("<html>busy</html>"));

    // A JSON error object in a non-200 answer gives its message.
    Provider.Script({TFakeProvider::Json(400, errors[f], "Bad Request")});
    EXPECT_EQ(chat(), QString());
    EXPECT_EQ(Requests() - before, 4);  // 400 is not retried
    EXPECT_EQ(Error(), errorCodes[f]);

    // 500 then success: the answer of the second attempt.
    gWaits.clear();
    Provider.Script({TFakeProvider::Json(500, "oops", "Internal Server Error"), TFakeProvider::Json(200, ok)});
    EXPECT_EQ(chat(), QStringLiteral("fine"));
    EXPECT_EQ(gWaits.size(), 1u);
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(Num("ai_ok@#", {H(c)}), 1);

    // An error member in a 200 answer.
    Provider.Script({TFakeProvider::Json(200, errors[f])});
    EXPECT_EQ(chat(), QString());
    EXPECT_EQ(Error(), errorCodes[f]);
    EXPECT_FALSE(ErrorMsg().isEmpty());
    EXPECT_EQ(Num("ai_tokensin@#", {H(c)}), 11);  // unchanged by an error answer

    // Not JSON, a JSON array, an "error" that is a string.
    const struct {
      const char* body;
      const char* message;
    } broken[] = {{"not json", "Invalid JSON response"},
                  {"[1,2]", "Invalid JSON response"},
                  {R"({"error":"bad"})", "Parse error: "}};
    for (const auto& b : broken) {
      Provider.Script({TFakeProvider::Json(200, b.body)});
      EXPECT_EQ(chat(), QString());
      EXPECT_EQ(Error(), 8) << b.body;
      EXPECT_TRUE(ErrorMsg().startsWith(QLatin1String(b.message))) << ErrorMsg().toStdString();
    }

    // A slow answer past the time-out, and a closed port: code 5.
    Hnd("ai_timeout#@#n", {H(c), N(50)});
    TFakeResponse slow = TFakeProvider::Json(200, ok);
    slow.delayMs = 1500;
    Provider.Script({slow});
    EXPECT_EQ(chat(), QString());
    EXPECT_EQ(Error(), 5);
    EXPECT_TRUE(ErrorMsg().startsWith(QStringLiteral("Connection error: "))) << ErrorMsg().toStdString();
    Hnd("ai_baseurl#@#$", {H(c), S(QStringLiteral("http://127.0.0.1:%1").arg(closed))});
    EXPECT_EQ(chat(), QString());
    EXPECT_EQ(Error(), 5);
    EXPECT_TRUE(ErrorMsg().startsWith(QStringLiteral("Connection error: ")));
    EXPECT_EQ(Num("ai_status@#", {H(c)}), 0);
    EXPECT_EQ(Str("ai_body$@#", {H(c)}), QString());

    // Every failed turn kept its user message and added no answer: the
    // conversation holds the one successful exchange and the failed turns.
    TAIConversation& conv = Object(c)->Conversation();
    EXPECT_EQ(conv.LastResponse(), QStringLiteral("fine"));
  }
}

TEST_F(AITest, FailedTurnsKeepTheUserMessage) {
  const THandle c = Client(kFamilies[1]);
  Provider.Script({TFakeProvider::Json(400, "{}", "Bad Request")});
  Str("ai_chat$@#$", {H(c), S("one")});
  TAIConversation& conv = Object(c)->Conversation();
  EXPECT_EQ(conv.MessageCount(), 1);
  // A successful turn with an empty answer text likewise adds nothing.
  Provider.Script({TFakeProvider::Json(200, R"({"choices":[{"message":{"content":null}}]})")});
  EXPECT_EQ(Str("ai_chat$@#$", {H(c), S("two")}), QString());
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(conv.MessageCount(), 2);
  EXPECT_EQ(conv.Messages()[1].Role, TAIRole::airUser);

  // Custom without a base URL: every request fails with code 5.
  const THandle bare = Hnd("ai_client#@$$", {S("custom"), S("")});
  EXPECT_EQ(Str("ai_chat$@#$", {H(bare), S("x")}), QString());
  EXPECT_EQ(Error(), 5);
}

TEST_F(AITest, NonAsciiTextTravelsEscapedAndComesBackWhole) {
  for (const TFamily& family : kFamilies) {
    SCOPED_TRACE(family.provider);
    const THandle c = Client(family);
    Provider.Script({TFakeProvider::Json(200, family.answer("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80\\nzwei"))});
    const QString answer = Str("ai_chat$@#$", {H(c), S("Caf\u00e9\t\"x\"\x01")});
    EXPECT_EQ(answer, QStringLiteral("Gr\u00fc\u00dfe \u2713 \U0001F600\nzwei"));
    const QByteArray sent = Last().body;
    EXPECT_TRUE(sent.contains(R"(Caf\u00E9\t\"x\"\u0001)")) << sent.data();
    Str("ai_chat$@#$", {H(c), S("more")});
    const QByteArray next = Last().body;
    EXPECT_TRUE(next.contains(R"(Gr\u00FC\u00DFe \u2713 \uD83D\uDE00\nzwei)")) << next.data();
    for (char ch : next) EXPECT_GE(static_cast<signed char>(ch), 0x20);
  }
}

TEST_F(AITest, KeysNeverShowInErrorsOrResults) {
  const THandle c = Client(kFamilies[1]);
  // A server that quotes the key back in its error message and reason.
  Provider.Script({TFakeProvider::Json(
      403, R"({"error":{"message":"Incorrect API key provided: sk-test-SECRET-0123456789"}})",
      "Forbidden sk-test-SECRET-0123456789")});
  Str("ai_chat$@#$", {H(c), S("Hi")});
  EXPECT_EQ(Error(), 7);
  EXPECT_EQ(ErrorMsg(), QStringLiteral("Incorrect API key provided: ***"));
  Provider.Script({TFakeProvider::Json(403, "<p>no</p>", "Forbidden sk-test-SECRET-0123456789")});
  Str("ai_chat$@#$", {H(c), S("Hi")});
  EXPECT_EQ(ErrorMsg(), QStringLiteral("HTTP 403: Forbidden ***"));
  // A key that cannot travel in a header fails without showing it.
  Hnd("ai_apikey#@#$", {H(c), S("sk-bad\nX-Injected: 1")});
  Str("ai_chat$@#$", {H(c), S("Hi")});
  EXPECT_EQ(Error(), 5);
  EXPECT_FALSE(ErrorMsg().contains(QStringLiteral("sk-bad")));
  EXPECT_FALSE(ErrorMsg().contains(QStringLiteral("Injected")));
  // No built-in hands the key or a header back.
  for (const QString& key : Table.Items().keys()) {
    if (!key.endsWith(QLatin1String("$@#"))) continue;
    const QString text = Call(key.toLatin1().constData(), {H(c)}).s;
    EXPECT_FALSE(text.contains(QStringLiteral("SECRET"))) << key.toStdString();
  }
}

// ---- conversations ----------------------------------------------------------

TEST_F(AITest, ConversationHistoryAndEstimate) {
  TAIConversation conv;
  conv.AddMessage(TAIRole::airUser, QStringLiteral("0123456789"));
  conv.AddMessage(TAIRole::airAssistant, QStringLiteral("abcdefg"));
  EXPECT_EQ(conv.TokenEstimate(), 3);
  conv.AddRawMessage(TAIRole::airAssistant, QString(400, QLatin1Char('x')));
  EXPECT_EQ(conv.TokenEstimate(), 103);
  EXPECT_EQ(conv.LastResponse(), QString());  // the newest assistant message is raw
  conv.AddMessage(TAIRole::airUser, QStringLiteral("u"));
  conv.AddMessage(TAIRole::airUser, QStringLiteral("v"));
  conv.AddMessage(TAIRole::airUser, QStringLiteral("w"));
  conv.SetMaxHistory(2);
  EXPECT_EQ(conv.MessageCount(), 6);  // nothing trimmed until the next message
  conv.AddMessage(TAIRole::airAssistant, QStringLiteral("z"));
  EXPECT_EQ(conv.MessageCount(), 2);
  EXPECT_EQ(conv.TokenEstimate(), 0);
  EXPECT_EQ(conv.Messages()[0].Content, QStringLiteral("w"));
  EXPECT_EQ(conv.LastResponse(), QStringLiteral("z"));
  conv.SetMaxHistory(4);
  for (int i = 0; i < 5; ++i) conv.AddMessage(TAIRole::airUser, QString(8, QLatin1Char('m')));
  EXPECT_EQ(conv.MessageCount(), 4);
  EXPECT_EQ(conv.TokenEstimate(), 8);
  conv.SetSystemPrompt(QStringLiteral("sys"));
  conv.Clear();
  EXPECT_EQ(conv.MessageCount(), 0);
  EXPECT_EQ(conv.TokenEstimate(), 0);
  EXPECT_EQ(conv.SystemPrompt(), QStringLiteral("sys"));
}

TEST_F(AITest, ConversationsWithClients) {
  Provider.Script({TFakeProvider::Json(200, OpenAIAnswer("answer"))});
  const THandle c = Client(kFamilies[1]);
  Hnd("ai_system#@#$", {H(c), S("client prompt")});
  const THandle conv = Hnd("ai_conversation#@");
  ASSERT_NE(conv, 0u);
  EXPECT_EQ(Gc.GetTag(ResolveHandle<TAIConversation>(conv, kAIConversationKind)), QStringLiteral("BASIC_AI_CONV"));
  EXPECT_EQ(Gc.GetTag(Object(c)), QStringLiteral("BASIC_AI"));

  // The conversation's prompt takes precedence over the client's.
  EXPECT_EQ(Hnd("ai_conversation_system#@#$", {H(conv), S("conv prompt")}), conv);
  EXPECT_EQ(Str("ai_ask$@##$", {H(c), H(conv), S("0123456789")}), QStringLiteral("answer"));
  EXPECT_TRUE(Last().body.contains(R"({"role":"system","content":"conv prompt"})"));
  EXPECT_EQ(Num("ai_conversation_count@#", {H(conv)}), 2);
  EXPECT_EQ(Num("ai_conversation_tokens@#", {H(conv)}), 2 + 1);
  EXPECT_EQ(Str("ai_conversation_last$@#", {H(conv)}), QStringLiteral("answer"));
  EXPECT_EQ(Object(c)->Conversation().MessageCount(), 0);  // the own one is untouched

  // Clear keeps the prompt; the next request sends it again.
  EXPECT_EQ(Num("ai_conversation_clear@#", {H(conv)}), 1);
  Str("ai_ask$@##$", {H(c), H(conv), S("again")});
  EXPECT_TRUE(Last().body.contains(R"("messages":[{"role":"system","content":"conv prompt"},)"
                                   R"({"role":"user","content":"again"}])"));
  EXPECT_EQ(Hnd("ai_conversation_maxhistory#@#n", {H(conv), N(1.9)}), conv);
  Str("ai_ask$@##$", {H(c), H(conv), S("x")});
  EXPECT_EQ(Num("ai_conversation_count@#", {H(conv)}), 1);

  // Complete keeps nothing; an empty system prompt falls back to the client's.
  EXPECT_EQ(Str("ai_complete$@#$", {H(c), S("q")}), QStringLiteral("answer"));
  EXPECT_TRUE(Last().body.contains(R"({"role":"system","content":"client prompt"},{"role":"user","content":"q"})"));
  EXPECT_EQ(Str("ai_completesystem$@#$$", {H(c), S(""), S("q")}), QStringLiteral("answer"));
  EXPECT_TRUE(Last().body.contains(R"("content":"client prompt")"));
  Str("ai_completesystem$@#$$", {H(c), S("other"), S("q")});
  EXPECT_TRUE(Last().body.contains(R"("messages":[{"role":"system","content":"other"},{"role":"user","content":"q"}])"));
  EXPECT_EQ(Object(c)->Conversation().MessageCount(), 0);
  const int live = int(AIConversations().size());

  // The own conversation: chat, clear.
  Str("ai_chat$@#$", {H(c), S("mine")});
  EXPECT_EQ(Object(c)->Conversation().MessageCount(), 2);
  EXPECT_EQ(Num("ai_clearchat@#", {H(c)}), 1);
  EXPECT_EQ(Object(c)->Conversation().MessageCount(), 0);
  EXPECT_EQ(Object(c)->Conversation().SystemPrompt(), QStringLiteral("client prompt"));

  EXPECT_EQ(Num("ai_conversation_free@#", {H(conv)}), 1);
  EXPECT_EQ(int(AIConversations().size()), live - 1);
  EXPECT_EQ(Num("ai_conversation_count@#", {H(conv)}), 0);
  EXPECT_EQ(Error(), 2);
  EXPECT_EQ(Num("ai_free@#", {H(c)}), 1);
  EXPECT_EQ(int(AIConversations().size()), live - 2);  // the own one went with it
}

// ---- handles and the error state ---------------------------------------------

TEST_F(AITest, HandlesAreCheckedAndErrorsKept) {
  const THandle c = Hnd("ai_client#@$$", {S("openai"), S(kKey)});
  const THandle conv = Hnd("ai_conversation#@");

  // A conversation where a client belongs, and the reverse.
  EXPECT_EQ(Str("ai_model$@#", {H(conv)}), QString());
  EXPECT_EQ(Error(), 1);
  EXPECT_EQ(ErrorMsg(), QStringLiteral("Invalid AI client pointer"));
  EXPECT_EQ(Str("ai_ask$@##$", {H(c), H(c), S("x")}), QString());
  EXPECT_EQ(Error(), 2);
  EXPECT_EQ(ErrorMsg(), QStringLiteral("Invalid conversation pointer"));
  Str("ai_ask$@##$", {H(conv), H(c), S("x")});
  EXPECT_EQ(Error(), 1);

  // Setters keep the error of an earlier failure; chats reset it.
  EXPECT_EQ(Hnd("ai_model#@#$", {H(c), S("m")}), c);
  EXPECT_EQ(Error(), 1);
  EXPECT_EQ(Num("ai_clearerror@"), 0);
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(ErrorMsg(), QString());

  // After ai_free the handle fails everywhere; a chained setter fails too.
  EXPECT_EQ(Num("ai_free@#", {H(c)}), 1);
  EXPECT_EQ(Num("ai_free@#", {H(c)}), 0);
  EXPECT_EQ(Num("ai_ok@#", {H(c)}), 0);
  const THandle chained = Hnd("ai_temperature#@#n", {H(c), N(1)});
  EXPECT_EQ(chained, 0u);
  ClearAIError();
  EXPECT_EQ(Num("ai_ok@#", {H(0)}), 0);
  EXPECT_EQ(Error(), 0);  // ai_ok sets no error
  EXPECT_EQ(Hnd("ai_topp#@#n", {H(chained), N(1)}), 0u);
  EXPECT_EQ(Error(), 1);
  const char* const clientEntries[] = {"ai_model$@#", "ai_baseurl$@#", "ai_provider$@#",
                                       "ai_streambuffer$@#", "ai_body$@#"};
  for (const char* key : clientEntries) {
    ClearAIError();
    EXPECT_EQ(Str(key, {H(c)}), QString()) << key;
    EXPECT_EQ(Error(), 1) << key;
  }
  for (const char* key : {"ai_status@#", "ai_tokensin@#", "ai_tokensout@#", "ai_clearchat@#"}) {
    ClearAIError();
    EXPECT_EQ(Num(key, {H(c)}), 0) << key;
    EXPECT_EQ(Error(), 1) << key;
  }
  // Chats reset the state before the handle check.
  SetAIError(9, QStringLiteral("old"));
  Str("ai_chat$@#$", {H(c), S("x")});
  EXPECT_EQ(Error(), 1);

  EXPECT_EQ(Str("ai_strerror$@n", {N(99)}), QStringLiteral("Unknown error (code 99)"));
  EXPECT_EQ(Str("ai_strerror$@n", {N(1.7)}), QStringLiteral("Invalid or freed AI client"));
  EXPECT_EQ(Str("ai_strerror$@n", {N(14)}), QStringLiteral("Context window exceeded"));
  EXPECT_EQ(Str("ai_strerror$@n", {N(-1)}), QStringLiteral("Unknown error (code -1)"));

  // The registry frees what is left; the live lists follow.
  const int clients = int(AIClients().size());
  Hnd("ai_client#@$$", {S("gpt"), S(kKey)});
  EXPECT_EQ(int(AIClients().size()), clients + 1);
  Gc.CollectAll();
  EXPECT_TRUE(AIClients().isEmpty());
  EXPECT_EQ(Num("ai_conversation_count@#", {H(conv)}), 0);
  EXPECT_EQ(Error(), 2);
}

// ---- streamed turns ------------------------------------------------------------

TEST_F(AITest, StreamedTurnCallsTheTokenFunctionTwice) {
  const THandle c = Client(kFamilies[0]);
  Provider.Script({TFakeProvider::Json(200, AnthropicAnswer("whole answer"))});
  Stub.Functions = {QStringLiteral("ontoken@$n")};
  int messagesDuringCalls = -1;
  Stub.Body = [&](std::span<const TAsmData>) {
    messagesDuringCalls = Object(c)->Conversation().MessageCount();
    EXPECT_FALSE(CallbackRunning);  // no guard flags
  };
  EXPECT_EQ(Hnd("ai_ontoken#@#$", {H(c), S("OnToken")}), c);
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 1);
  ASSERT_EQ(Stub.Calls.size(), 2u);
  EXPECT_EQ(Stub.Calls[0].first, QStringLiteral("ontoken@$n"));
  EXPECT_EQ(Stub.Calls[0].second[0].s, QStringLiteral("whole answer"));
  EXPECT_EQ(Stub.Calls[0].second[1].n, 0);
  EXPECT_EQ(Stub.Calls[1].second[0].s, QString());
  EXPECT_EQ(Stub.Calls[1].second[1].n, 1);
  EXPECT_EQ(messagesDuringCalls, 1);  // the answer is appended after both calls
  EXPECT_EQ(Object(c)->Conversation().MessageCount(), 2);
  EXPECT_EQ(Str("ai_streambuffer$@#", {H(c)}), QStringLiteral("whole answer"));
  EXPECT_FALSE(Object(c)->IsStreaming());

  // A failing token function changes nothing; a missing one neither.
  Stub.Calls.clear();
  Stub.Body = [](std::span<const TAsmData>) { throw EBasicError(QStringLiteral("boom")); };
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 1);
  EXPECT_EQ(Stub.Calls.size(), 2u);
  EXPECT_EQ(Error(), 0);
  EXPECT_TRUE(Console.Count() == 0);
  Stub.Calls.clear();
  Hnd("ai_ontoken#@#$", {H(c), S("Missing")});
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 1);
  EXPECT_TRUE(Stub.Calls.empty());
  EXPECT_EQ(Str("ai_streambuffer$@#", {H(c)}), QStringLiteral("whole answer"));

  // 429: code 7, no callback, empty buffer; the previous body stays.
  Hnd("ai_ontoken#@#$", {H(c), S("ontoken")});
  Provider.Script({TFakeProvider::Json(429, "{}", "Too Many Requests")});
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 0);
  EXPECT_EQ(Error(), 7);
  EXPECT_EQ(ErrorMsg(), QStringLiteral("HTTP 429"));
  EXPECT_TRUE(Stub.Calls.empty());
  EXPECT_EQ(Str("ai_streambuffer$@#", {H(c)}), QString());
  EXPECT_EQ(Str("ai_body$@#", {H(c)}), QString::fromUtf8(AnthropicAnswer("whole answer")));
  EXPECT_EQ(Num("ai_status@#", {H(c)}), 429);

  // An error member in a 200 and a broken body keep the parser's codes;
  // a transport failure is a stream error.
  Provider.Script({TFakeProvider::Json(200, R"({"error":{"type":"authentication_error","message":"no"}})")});
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 0);
  EXPECT_EQ(Error(), 10);
  Provider.Script({TFakeProvider::Json(200, "<html>")});
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 0);
  EXPECT_EQ(Error(), 8);
  Hnd("ai_endpoint#@#$", {H(c), S("no-slash")});
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 0);
  EXPECT_EQ(Error(), 12);
  EXPECT_TRUE(ErrorMsg().startsWith(QStringLiteral("Stream error: ")));
  EXPECT_TRUE(Stub.Calls.empty());
}

// Answers in the shapes the services send beside plain text: several text
// blocks or parts, thoughts, refusals and blocks. Chat, streamed and tool
// turns read the same text and the same error.
TEST_F(AITest, AnswerTextsRefusalsAndBlocks) {
  const char* const kRefusal = "I'm sorry, I can't help with that.";
  const struct {
    int family;
    QByteArray body;
    const char* text;
    int error;
    const char* message;
  } cases[] = {
      {0, R"({"content":[{"type":"text","text":"First part. "},{"type":"text","text":"Second part."}],)"
          R"("stop_reason":"end_turn"})",
       "First part. Second part.", 0, ""},
      {0, R"({"content":[{"type":"thinking","thinking":"Hmm.","signature":"s"},{"type":"text","text":"Yes."}]})",
       "Yes.", 0, ""},
      {2, R"({"candidates":[{"content":{"role":"model","parts":[{"text":"First part. "},{"text":"Second part."}]},)"
          R"("finishReason":"STOP"}]})",
       "First part. Second part.", 0, ""},
      {2, R"({"candidates":[{"content":{"parts":[{"text":"Thinking it over.","thought":true},{"text":"Yes."}]}}]})",
       "Yes.", 0, ""},
      {1, R"({"choices":[{"index":0,"message":{"role":"assistant","content":null,)"
          R"("refusal":"I'm sorry, I can't help with that."},"finish_reason":"stop"}]})",
       "", 7, kRefusal},
      {1, R"({"choices":[{"message":{"role":"assistant","content":null},"finish_reason":"content_filter"}]})", "",
       7, "Answer withheld: content_filter"},
      {0, R"({"id":"m","type":"message","content":[],"stop_reason":"refusal"})", "", 7,
       "Answer withheld: refusal"},
      {2, R"({"promptFeedback":{"blockReason":"PROHIBITED_CONTENT"},"usageMetadata":{"promptTokenCount":4}})", "",
       7, "Answer withheld: PROHIBITED_CONTENT"},
      {2, R"({"candidates":[{"finishReason":"SAFETY","index":0}]})", "", 7, "Answer withheld: SAFETY"},
      // Text beside a refusal is the answer; an empty answer is no error.
      {0, R"({"content":[{"type":"text","text":"Partly."}],"stop_reason":"refusal"})", "Partly.", 0, ""},
      {0, R"({"content":[],"stop_reason":"end_turn"})", "", 0, ""},
      {1, R"({"choices":[{"message":{"content":null,"refusal":null},"finish_reason":"stop"}]})", "", 0, ""},
  };
  Stub.Functions = {QStringLiteral("tok@$n")};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.body.constData());
    const THandle c = Client(kFamilies[t.family]);
    Provider.Script({TFakeProvider::Json(200, t.body)});
    EXPECT_EQ(Str("ai_chat$@#$", {H(c), S("Hi")}), QString::fromUtf8(t.text));
    EXPECT_EQ(Error(), t.error);
    EXPECT_EQ(ErrorMsg(), QString::fromUtf8(t.message));

    Stub.Calls.clear();
    Hnd("ai_ontoken#@#$", {H(c), S("tok")});
    EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), *t.text ? 1 : 0);
    EXPECT_EQ(Str("ai_streambuffer$@#", {H(c)}), QString::fromUtf8(t.text));
    EXPECT_EQ(Stub.Calls.size(), *t.text ? 2u : 0u);
    if (!Stub.Calls.empty()) {
      EXPECT_EQ(Stub.Calls[0].second[0].s, QString::fromUtf8(t.text));
    }
    EXPECT_EQ(Error(), t.error);
    EXPECT_EQ(ErrorMsg(), QString::fromUtf8(t.message));

    TAIConversation conv;
    const TAIResponse r = Object(c)->ChatWithTools(conv, QStringLiteral("Hi"), nullptr);
    EXPECT_EQ(r.Text, QString::fromUtf8(t.text));
    EXPECT_EQ(AILastError(), t.error);
  }
}

TEST_F(AITest, TokenFunctionMayFreeItsClient) {
  Provider.Script({TFakeProvider::Json(200, OpenAIAnswer("bye"))});
  const THandle c = Client(kFamilies[1]);
  Stub.Functions = {QStringLiteral("tok@$n")};
  Stub.Body = [&](std::span<const TAsmData>) { EXPECT_EQ(Num("ai_free@#", {H(c)}), 1); };
  Hnd("ai_ontoken#@#$", {H(c), S("tok")});
  const int clients = int(AIClients().size());
  EXPECT_EQ(Num("ai_chatstream@#$", {H(c), S("Hi")}), 1);
  EXPECT_EQ(Stub.Calls.size(), 1u);  // the turn ended quietly
  EXPECT_EQ(int(AIClients().size()), clients - 1);
  EXPECT_EQ(Num("ai_ok@#", {H(c)}), 0);
}

// ---- tool-calling turns -------------------------------------------------------

TEST_F(AITest, ToolTurnsOfEachFamily) {
  const struct {
    TFamily family;
    QByteArray answer;
    const char* stop;
    const char* followUp;  // the raw messages in the follow-up request
  } cases[] = {
      {kFamilies[0],
       R"({"content":[{"type":"text","text":"Let me look. "},{"type":"tool_use","id":"t1","name":"weather",)"
       R"("input":{"city":"Z\u00fcrich"}}],"stop_reason":"tool_use","usage":{"input_tokens":3,"output_tokens":4}})",
       "tool_use",
       R"({"role":"assistant","content":[{"type":"tool_use","id":"t1","name":"weather","input":{"city":"Z\u00FCrich"}}]},)"
       R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"t1","content":"sunny"}]}])"},
      {kFamilies[1],
       R"({"choices":[{"message":{"content":null,"tool_calls":[{"id":"c1","type":"function","function":)"
       R"({"name":"weather","arguments":"{\"city\":\"Bern\"}"}}]},"finish_reason":"tool_calls"}]})",
       "tool_calls",
       R"({"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":)"
       R"({"name":"weather","arguments":"{\"city\":\"Bern\"}"}}]},{"role":"tool","tool_call_id":"c1","content":"sunny"}])"},
      {kFamilies[2],
       R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"weather","args":{"city":"Rome"}}}]},)"
       R"("finishReason":"STOP"}]})",
       "STOP",
       R"({"role":"model","parts":[{"functionCall":{"name":"weather","args":{"city":"Rome"}}}]},)"
       R"({"role":"user","parts":[{"functionResponse":{"name":"weather","response":{"result":"sunny"}}}]}])"},
  };
  const TJsonPtr tools = ParseJson(u"[{\"name\":\"weather\",\"minimum\":1}]");
  for (const auto& t : cases) {
    SCOPED_TRACE(t.family.provider);
    TAIClient* client = Object(Client(t.family));
    TAIConversation conv;
    Provider.Script({TFakeProvider::Json(200, t.answer)});
    const TAIResponse r = client->ChatWithTools(conv, QStringLiteral("Weather?"), tools.get());
    EXPECT_TRUE(Last().body.endsWith(R"("tools":[{"name":"weather","minimum":1}]})")) << Last().body.data();
    ASSERT_TRUE(r.HasToolCalls());
    EXPECT_EQ(r.ToolCalls[0].Name, QStringLiteral("weather"));
    EXPECT_EQ(r.StopReason, QLatin1String(t.stop));
    EXPECT_EQ(r.RawBody, QString::fromUtf8(t.answer));
    EXPECT_EQ(conv.MessageCount(), 1);  // a turn with tool calls appends nothing
    EXPECT_EQ(AILastError(), 0);

    Provider.Script({TFakeProvider::Json(200, t.family.answer("It is sunny."))});
    const TAIResponse done = client->SendToolResults(conv, r.ToolCalls, {QStringLiteral("sunny")}, tools.get());
    EXPECT_EQ(done.Text, QStringLiteral("It is sunny."));
    EXPECT_FALSE(done.HasToolCalls());
    EXPECT_TRUE(Last().body.contains(t.followUp)) << Last().body.data();
    EXPECT_EQ(conv.LastResponse(), QStringLiteral("It is sunny."));
  }
  // Arguments that are JSON but no object: the follow-up fails, nothing sent.
  TAIClient* client = Object(Client(kFamilies[0]));
  TAIConversation conv;
  const int before = Requests();
  client->SendToolResults(conv, {{QStringLiteral("t"), QStringLiteral("n"), QStringLiteral("[1]")}},
                          {QStringLiteral("r")}, nullptr);
  EXPECT_EQ(AILastError(), 5);
  EXPECT_EQ(Requests(), before);
}

}  // namespace
