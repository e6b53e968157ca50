/*
 * Connects the ai_* built-ins of the BASIC program to client and conversation objects. A call
 * arrives with its arguments in an array; a small wrapper turns the handle in the first one into a
 * live object, runs a lambda on it and packs the result. A bad handle sets the shared error state
 * and gives an empty result instead of raising an error. Entries that start a chat turn clear that
 * state first, while setters and plain queries leave an earlier error readable. The table at the
 * end ties names and signatures to the functions, and registration hands it to the engine.
 */
#include "lib/ai/ailib.h"

#include "core/errors.h"
#include "core/numtext.h"
#include "core/names.h"
#include "core/registry.h"
#include "core/utils.h"
#include "lib/ai/aiclient.h"

namespace {

TAsmData Num(double v) { return TAsmData::Number(v); }
TAsmData Text(QString s) { return TAsmData::Text(std::move(s)); }
TAsmData Flag(bool on) { return Num(on ? 1 : 0); }

// The object must also still be in the live list, which its destructor leaves. A miss gives
// nullptr without touching the error state, so this suits queries that must not report an error.
TAIClient* FindClient(THandle h) {
  TAIClient* c = ResolveHandle<TAIClient>(h, kAIClientKind);
  return c && AIClients().contains(c) ? c : nullptr;
}

TAIConversation* FindConversation(THandle h) {
  TAIConversation* c = ResolveHandle<TAIConversation>(h, kAIConversationKind);
  return c && AIConversations().contains(c) ? c : nullptr;
}

// The client of a handle, or nullptr after setting code 1.
TAIClient* CheckAIClient(THandle h) {
  TAIClient* c = FindClient(h);
  if (!c) SetAIError(1, QStringLiteral("Invalid AI client pointer"));
  return c;
}

TAIConversation* CheckAIConversation(THandle h) {
  TAIConversation* c = FindConversation(h);
  if (!c) SetAIError(2, QStringLiteral("Invalid conversation pointer"));
  return c;
}

void Register(THandleObject* obj, const THandleKind& kind, const QString& tag) {
  THandleTable::Add(obj, kind);
  // The collector is optional; without one the object is entered in the handle table only.
  if (GarbageCollector) GarbageCollector->Add(obj, tag);
}

// An entry on a client or conversation: `f` returns the result; a bad
// handle gives the empty result.
template <class T, class F>
TAsmData On(T* obj, F f) {
  return obj ? f(*obj) : TAsmData();
}

// A setter: the handle back, or nil for a bad handle.
template <class T, class F>
TAsmData SetOn(T* obj, THandle h, F f) {
  if (!obj) return TAsmData();
  f(*obj);
  return TAsmData::Handle(h);
}

// With `resets` the error state is cleared before the handle check.
template <class F>
TAsmData OnClient(TArgs a, F f, bool resets = false) {
  // Clearing has to come first: done after the check, it would wipe the code 1 that a bad handle
  // has just set.
  if (resets) ClearAIError();
  return On(CheckAIClient(a[0].p), f);
}
template <class F>
TAsmData SetOnClient(TArgs a, F f) {
  // Returns the very handle that was passed in. The error state is not cleared, so a successful
  // setter does not hide an earlier failure.
  return SetOn(CheckAIClient(a[0].p), a[0].p, f);
}
template <class F>
TAsmData OnConversation(TArgs a, F f) {
  return On(CheckAIConversation(a[0].p), f);
}
template <class F>
TAsmData SetOnConversation(TArgs a, F f) {
  return SetOn(CheckAIConversation(a[0].p), a[0].p, f);
}

// ---- error state ----

TAsmData Error(TArgs) { return Num(AILastError()); }
TAsmData ErrorMsg(TArgs) { return Text(AILastErrorMsg()); }
TAsmData StrError(TArgs a) { return Text(AIErrorText(TruncToInt32(a[0].n))); }
TAsmData ClearError(TArgs) {
  ClearAIError();
  return TAsmData();
}

// ---- clients ----

TAsmData NewClient(TArgs a) {
  // An unknown provider name makes the lookup throw before any client exists; the handler below
  // turns that into code 3 with the exception's text, and the program receives an empty result.
  ClearAIError();
  try {
    const TProviderConfig row = LookupAIProvider(a[0].s);
    auto client = std::make_unique<TAIClient>(row.Provider, a[1].s);
    // The provider name reported later is this alias, so " OpenAI " is reported as "openai".
    // Without it, a row of type aipCustom would be reported as just "custom".
    client->SetProviderAlias(LowerName(TUtils::TrimBlanks(a[0].s)));
    // The constructor leaves URL and model empty for aipCustom, so the row found by name has to
    // supply them. An empty field in the row keeps what the constructor set.
    if (!row.BaseUrl.isEmpty()) client->SetBaseUrl(row.BaseUrl);
    if (!row.DefaultModel.isEmpty()) client->SetModel(row.DefaultModel);
    Register(client.get(), kAIClientKind, kAIClientTag);
    // Ownership is given up only here, after registration; an exception on an earlier step still
    // deletes the client.
    return TAsmData::Handle(client.release()->Handle());
  } catch (const std::exception& e) {
    SetAIError(3, ExceptionMessage(e));
  } catch (...) {
    SetAIError(3, QStringLiteral("Unknown AI provider"));
  }
  return TAsmData();
}

TAsmData FreeClient(TArgs a) {
  return OnClient(a, [](TAIClient& c) {
    // The client may be gone after this call, so nothing below may use c. A handle whose client no
    // longer lives gives code 1 and an empty result, not 1.
    FreeRegisteredObject(&c);
    return Num(1);
  });
}

TAsmData SetModel(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.SetModel(a[1].s); }); }
TAsmData GetModel(TArgs a) { return OnClient(a, [](TAIClient& c) { return Text(c.Model()); }); }
TAsmData SetSystem(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.SetSystemPrompt(a[1].s); }); }
TAsmData SetTemperature(TArgs a) {
  return SetOnClient(a, [&](TAIClient& c) { c.SetTemperature(a[1].n); });
}
TAsmData SetMaxTokens(TArgs a) {
  // The fraction is dropped before the client sees the value: 4096.9 becomes 4096.
  return SetOnClient(a, [&](TAIClient& c) { c.SetMaxTokens(TruncToInt32(a[1].n)); });
}
TAsmData SetTopP(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.SetTopP(a[1].n); }); }
TAsmData SetTimeout(TArgs a) {
  // A value of 5000 gives 5 seconds to connect and 20 seconds for the response.
  return SetOnClient(a, [&](TAIClient& c) { c.SetTimeout(TruncToInt32(a[1].n)); });
}
TAsmData SetBaseUrl(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.SetBaseUrl(a[1].s); }); }
TAsmData GetBaseUrl(TArgs a) { return OnClient(a, [](TAIClient& c) { return Text(c.BaseUrl()); }); }
TAsmData AddStop(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.AddStopSequence(a[1].s); }); }
TAsmData ClearStop(TArgs a) { return SetOnClient(a, [](TAIClient& c) { c.ClearStopSequences(); }); }
TAsmData AddHeader(TArgs a) {
  return SetOnClient(a, [&](TAIClient& c) { c.AddCustomHeader(a[1].s, a[2].s); });
}
TAsmData RemoveHeader(TArgs a) {
  return SetOnClient(a, [&](TAIClient& c) { c.RemoveCustomHeader(a[1].s); });
}
TAsmData ClearHeaders(TArgs a) { return SetOnClient(a, [](TAIClient& c) { c.ClearCustomHeaders(); }); }
TAsmData SetApiKey(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.SetApiKey(a[1].s); }); }
TAsmData SetEndpoint(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.SetEndpoint(a[1].s); }); }
TAsmData SetUserAgent(TArgs a) { return SetOnClient(a, [&](TAIClient& c) { c.SetUserAgent(a[1].s); }); }
TAsmData GetProvider(TArgs a) { return OnClient(a, [](TAIClient& c) { return Text(c.GetProviderName()); }); }

// ---- chat ----

TAsmData Chat(TArgs a) {
  // The state is cleared for this turn, so after an empty answer the error code tells whether this
  // very call failed.
  return OnClient(a, [&](TAIClient& c) { return Text(c.Chat(a[1].s)); }, true);
}
TAsmData ClearChat(TArgs a) {
  return OnClient(a, [](TAIClient& c) {
    c.ClearChat();
    return Num(1);
  });
}
TAsmData OnToken(TArgs a) {
  // Only the name is stored here; it comes into use when an answer is streamed.
  return SetOnClient(a, [&](TAIClient& c) { c.SetStreamCallbackName(a[1].s); });
}
TAsmData ChatStream(TArgs a) {
  // The token function may free this client while the call runs, so the result is built from the
  // returned bool alone and c is not used again.
  return OnClient(a, [&](TAIClient& c) { return Flag(c.ChatStream(a[1].s)); }, true);
}
TAsmData StreamBuffer(TArgs a) { return OnClient(a, [](TAIClient& c) { return Text(c.StreamBuffer()); }); }
TAsmData Complete(TArgs a) {
  return OnClient(a, [&](TAIClient& c) { return Text(c.Complete(a[1].s)); }, true);
}
TAsmData CompleteSystem(TArgs a) {
  return OnClient(a, [&](TAIClient& c) { return Text(c.CompleteWithSystem(a[1].s, a[2].s)); }, true);
}

// ---- conversations ----

TAsmData NewConversation(TArgs) {
  // Unlike creating a client, this leaves the error state as it was.
  auto* conv = new TAIConversation;
  Register(conv, kAIConversationKind, kAIConversationTag);
  return TAsmData::Handle(conv->Handle());
}

TAsmData FreeConversation(TArgs a) {
  return OnConversation(a, [](TAIConversation& c) {
    FreeRegisteredObject(&c);
    return Num(1);
  });
}

TAsmData ConversationSystem(TArgs a) {
  return SetOnConversation(a, [&](TAIConversation& c) { c.SetSystemPrompt(a[1].s); });
}
TAsmData ConversationClear(TArgs a) {
  return OnConversation(a, [](TAIConversation& c) {
    c.Clear();
    return Num(1);
  });
}
TAsmData ConversationMaxHistory(TArgs a) {
  // Lowering the cap shows no effect at once: with 10 messages and a new cap of 4 the count stays
  // 10, and the next message brings it to 11 and then down to 4.
  return SetOnConversation(a, [&](TAIConversation& c) { c.SetMaxHistory(TruncToInt32(a[1].n)); });
}

TAsmData Ask(TArgs a) {
  return OnClient(
      a,
      [&](TAIClient& c) {
        // The client has been checked by now, so two bad handles report code 1, not 2. With a bad
        // conversation no request is sent. The turn uses the client's settings but the messages of
        // this conversation, leaving the client's own one alone.
        TAIConversation* conv = CheckAIConversation(a[1].p);
        return conv ? Text(c.ChatWithConversation(*conv, a[2].s)) : TAsmData();
      },
      true);
}

TAsmData ConversationCount(TArgs a) {
  return OnConversation(a, [](TAIConversation& c) { return Num(c.MessageCount()); });
}
TAsmData ConversationLast(TArgs a) {
  return OnConversation(a, [](TAIConversation& c) { return Text(c.LastResponse()); });
}
TAsmData ConversationTokens(TArgs a) {
  return OnConversation(a, [](TAIConversation& c) { return Num(c.TokenEstimate()); });
}

// ---- last request ----

TAsmData Status(TArgs a) { return OnClient(a, [](TAIClient& c) { return Num(c.LastStatusCode()); }); }
TAsmData Body(TArgs a) { return OnClient(a, [](TAIClient& c) { return Text(c.LastResponseBody()); }); }
TAsmData TokensIn(TArgs a) { return OnClient(a, [](TAIClient& c) { return Num(c.LastTokensIn()); }); }
TAsmData TokensOut(TArgs a) { return OnClient(a, [](TAIClient& c) { return Num(c.LastTokensOut()); }); }
TAsmData Ok(TArgs a) {
  // Uses the lookup that sets no error, so asking about a bad handle gives 0 and keeps the error
  // state. Only the HTTP status counts; before the first request it is 0, which also gives 0.
  const TAIClient* c = FindClient(a[0].p);
  return Flag(c && c->LastStatusCode() == 200);
}

// In a signature the part before "@" is the name with its result type, and the part after it lists
// the arguments: "#" is a handle, "$" text and "n" a number. So "ai_header#@#$$" takes a handle
// and two texts and returns a handle. The functions index their arguments by this list without
// checking the count, so both must change together. The result type is what tells the setter
// "ai_model#" from the getter "ai_model$".
constexpr TBuiltin kAIBuiltins[] = {
    {"ai_error@", Error},
    {"ai_errormsg$@", ErrorMsg},
    {"ai_strerror$@n", StrError},
    {"ai_clearerror@", ClearError},
    {"ai_client#@$$", NewClient},
    {"ai_free@#", FreeClient},
    {"ai_model#@#$", SetModel},
    {"ai_model$@#", GetModel},
    {"ai_system#@#$", SetSystem},
    {"ai_temperature#@#n", SetTemperature},
    {"ai_maxtokens#@#n", SetMaxTokens},
    {"ai_topp#@#n", SetTopP},
    {"ai_timeout#@#n", SetTimeout},
    {"ai_baseurl#@#$", SetBaseUrl},
    {"ai_baseurl$@#", GetBaseUrl},
    {"ai_stop#@#$", AddStop},
    {"ai_clearstop#@#", ClearStop},
    {"ai_header#@#$$", AddHeader},
    {"ai_headerremove#@#$", RemoveHeader},
    {"ai_headerclear#@#", ClearHeaders},
    {"ai_apikey#@#$", SetApiKey},
    {"ai_endpoint#@#$", SetEndpoint},
    {"ai_useragent#@#$", SetUserAgent},
    {"ai_provider$@#", GetProvider},
    {"ai_chat$@#$", Chat},
    {"ai_clearchat@#", ClearChat},
    {"ai_ontoken#@#$", OnToken},
    {"ai_chatstream@#$", ChatStream},
    {"ai_streambuffer$@#", StreamBuffer},
    {"ai_complete$@#$", Complete},
    {"ai_completesystem$@#$$", CompleteSystem},
    {"ai_conversation#@", NewConversation},
    {"ai_conversation_free@#", FreeConversation},
    {"ai_conversation_system#@#$", ConversationSystem},
    {"ai_conversation_clear@#", ConversationClear},
    {"ai_conversation_maxhistory#@#n", ConversationMaxHistory},
    {"ai_ask$@##$", Ask},
    {"ai_conversation_count@#", ConversationCount},
    {"ai_conversation_last$@#", ConversationLast},
    {"ai_conversation_tokens@#", ConversationTokens},
    {"ai_status@#", Status},
    {"ai_body$@#", Body},
    {"ai_tokensin@#", TokensIn},
    {"ai_tokensout@#", TokensOut},
    {"ai_ok@#", Ok},
};

}  // namespace

void RegisterAILib(TFunctionTable& table, TBasicEngine* engine, TLineList* console) {
  // The target is shared by the whole process, so registering again also redirects the token calls
  // of clients created earlier.
  SetAICallbackTarget(engine, console);
  RegisterBuiltins(table, kAIBuiltins);
}
