// Request bodies and answer readers of the three provider families:
// Anthropic messages, chat completions (OpenAI and every compatible
// endpoint) and Google content generation.
#include "lib/ai/aiproviders.h"

#include "core/errors.h"
#include "core/numtext.h"
#include "lib/ai/aiclient.h"
#include "lib/data/jsondoc.h"

// Turns a conversation into the JSON request of the client's provider kind, and turns the
// service's answer back into text, tool calls, token counts and an error state. FProvider picks
// the wire format both ways. BuildRequestBody writes the body; ParseResponse and ParseToolResponse
// keep the received body and share ParseAnswer, which also fills a TAIResponse when given one.
// After a tool turn AppendToolResults stores the calls and their results in the conversation as
// raw JSON in the current provider's format, and the next BuildRequestBody inserts them as they
// parse. Bodies and stored messages are written by AIJsonText, hence in pure ASCII.
QString AIJsonText(const TJsonValue* v) {
  const QString text = JsonText(v);
  static const char hex[] = "0123456789ABCDEF";
  QString out;
  out.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\\' && i + 1 < text.size()) {
      // An escape of the writer; its \u digits in upper case.
      out += text[i];
      out += text[++i];
      if (text[i] == QLatin1Char('u'))
        for (int k = 0; k < 4 && i + 1 < text.size(); ++k) out += text[++i].toUpper();
    } else if (c > 0x7F) {
      const char buf[6] = {'\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15],
                           hex[c & 15]};
      out += QLatin1String(buf, 6);
    } else {
      out += text[i];
    }
  }
  return out;
}

namespace {

// ---- building -------------------------------------------------------------

TJsonValue* Add(TJsonValue* obj, const char* name, TJsonPtr v) {
  // Returns the value now held by `obj`, so a caller can attach an empty object or array first and
  // fill it through the pointer afterwards.
  return obj->AddMember(QString::fromLatin1(name), std::move(v));
}

TJsonPtr Str(const QString& s) { return TJsonValue::MakeString(s); }

TJsonPtr TextArray(const QStringList& items) {
  TJsonPtr a = TJsonValue::MakeArray();
  for (const QString& s : items) a->Append(Str(s));
  return a;
}

// {"<name>": text}
TJsonPtr ObjectWith(const char* name, TJsonPtr v) {
  TJsonPtr o = TJsonValue::MakeObject();
  Add(o.get(), name, std::move(v));
  return o;
}

// [{"text": text}]
TJsonPtr TextParts(const QString& text) {
  TJsonPtr parts = TJsonValue::MakeArray();
  parts->Append(ObjectWith("text", Str(text)));
  return parts;
}

// A deep copy that keeps every number's text; null when the text could not
// be made (past the text cap, or cut short by a stop).
TJsonPtr CopyJson(const TJsonValue* v) {
  TJsonPtr copy = ParseJson(JsonText(v));
  return copy ? std::move(copy) : TJsonValue::MakeNull();
}

// Appends the messages of a conversation to `messages`; system messages are
// skipped, raw ones inserted as they parse.
template <class Plain>
void AddMessages(TJsonValue* messages, const TAIConversation& conv, Plain plain) {
  for (const TAIMessage& m : conv.Messages()) {
    // The system text reaches the request only through BuildRequestBody's own argument, which puts
    // it where the provider expects it.
    if (m.Role == TAIRole::airSystem) continue;
    if (!m.RawJSON.isEmpty())
      if (TJsonPtr raw = ParseJson(m.RawJSON)) {
        // A raw message goes in whole, with its own role and content. One whose text does not
        // parse falls through and is rebuilt from Role and Content.
        messages->Append(std::move(raw));
        continue;
      }
    messages->Append(plain(m));
  }
}

TJsonPtr RoleMessage(const QString& role, const QString& content) {
  TJsonPtr o = TJsonValue::MakeObject();
  Add(o.get(), "role", Str(role));
  Add(o.get(), "content", Str(content));
  return o;
}

// ---- reading --------------------------------------------------------------

// The member as an object or array; nullptr when absent or null; raises
// when it is there with another kind.
const TJsonValue* Container(const TJsonValue* obj, const char16_t* name, bool array) {
  // A null `obj` counts as an absent member, so lookups can be chained: without a candidate, the
  // content and parts below it simply come out as nullptr.
  const TJsonValue* v = obj ? obj->Member(name) : nullptr;
  // JSON null is the same as absent, so an answer carrying "error": null is not taken for an
  // error.
  if (!v || v->Kind() == TJsonKind::Null) return nullptr;
  if (array ? !v->IsArray() : !v->IsObject())
    throw EBasicError(QStringLiteral("Invalid JSON typecast: \"") + QStringView(name) +
                      (array ? QStringLiteral("\" is not an array") : QStringLiteral("\" is not an object")));
  return v;
}
const TJsonValue* Obj(const TJsonValue* o, const char16_t* name) { return Container(o, name, false); }
const TJsonValue* Arr(const TJsonValue* o, const char16_t* name) { return Container(o, name, true); }

// Element i of an array as an object; nullptr when there is no such element.
const TJsonValue* ObjAt(const TJsonValue* array, qsizetype i) {
  // Covers a missing array as well as an index past the end. The lower bound is not checked, so
  // `i` must not be negative.
  if (!array || i >= array->Count()) return nullptr;
  const TJsonValue* v = array->At(i);
  if (!v->IsObject()) throw EBasicError(QStringLiteral("Invalid JSON typecast: element is not an object"));
  return v;
}

// A text or number member as text; `def` when absent, null or another kind.
QString Text(const TJsonValue* obj, const char16_t* name, const QString& def = QString()) {
  const TJsonValue* v = obj ? obj->Member(name) : nullptr;
  if (!v) return def;
  switch (v->Kind()) {
    case TJsonKind::String:
    case TJsonKind::Number: return v->Text();
    case TJsonKind::True: return QStringLiteral("true");
    case TJsonKind::False: return QStringLiteral("false");
    // Null, arrays and objects end here, so a chat message whose content is null, as is usual
    // beside tool calls, reads as empty text.
    default: return def;
  }
}

// Takes numbers and numeric strings, so 429 and "429" read alike. Absent, null and unreadable
// members all give 0, which a caller cannot tell from a real zero.
int Int(const TJsonValue* obj, const char16_t* name) {
  const TJsonValue* v = obj ? obj->Member(name) : nullptr;
  if (!v) return 0;
  if (v->Kind() == TJsonKind::Number) return TruncToInt32(v->NumberValue());
  double d = 0;
  if (v->Kind() == TJsonKind::String && ParseDecimal(v->Text(), d)) return TruncToInt32(d);
  return 0;
}

// The answer text of an Anthropic answer: every text block, in order, so a
// block of another kind before them hides nothing.
QString AnthropicText(const TJsonValue* content) {
  QString text;
  for (qsizetype i = 0; content && i < content->Count(); ++i) {
    const TJsonValue* block = ObjAt(content, i);
    if (Text(block, u"type") == QLatin1String("text")) text += Text(block, u"text");
  }
  return text;
}

// The answer text of a Google answer: every text part but the model's
// thoughts, in order.
QString GoogleText(const TJsonValue* parts) {
  QString text;
  for (qsizetype i = 0; parts && i < parts->Count(); ++i) {
    const TJsonValue* part = ObjAt(parts, i);
    const TJsonValue* thought = part->Member(u"thought");
    if (!thought || thought->Kind() != TJsonKind::True) text += Text(part, u"text");
  }
  return text;
}

// Google's finish reasons for a candidate whose content was withheld.
bool GoogleBlockedFinish(const QString& reason) {
  static const char* const kBlocked[] = {"SAFETY", "RECITATION", "BLOCKLIST", "PROHIBITED_CONTENT", "SPII",
                                         "IMAGE_SAFETY"};
  // The match is exact, case included. Reasons outside the list, such as STOP or MAX_TOKENS, leave
  // an empty answer without an error.
  for (const char* b : kBlocked)
    if (reason == QLatin1String(b)) return true;
  return false;
}

// An object as compact JSON, "{}" for anything else.
QString ObjectText(const TJsonValue* v) {
  // A tool call that came without input thus still carries an object text, which ArgumentsObject
  // can parse when the call is sent back.
  return v && v->IsObject() ? AIJsonText(v) : QStringLiteral("{}");
}

// Arguments of a tool call as a JSON value: null when they do not parse;
// raises when they are JSON but no object.
TJsonPtr ArgumentsObject(const QString& arguments) {
  TJsonPtr v = ParseJson(arguments);
  if (!v) return TJsonValue::MakeNull();
  if (!v->IsObject()) throw EBasicError(QStringLiteral("Invalid JSON typecast: tool arguments are not an object"));
  return v;
}

}  // namespace

// ---- request bodies -------------------------------------------------------

QString TAIClient::BuildRequestBody(const TAIConversation& conv, const QString& systemPrompt,
                                    const TJsonValue* tools) const {
  // `tools` must already have the shape the current provider expects, since it is copied in
  // unchanged at the end.
  TJsonPtr root = TJsonValue::MakeObject();
  TJsonValue* o = root.get();
  // An empty list leaves the "tools" member out altogether instead of sending an empty array.
  const bool withTools = tools && tools->IsArray() && tools->Count() > 0;
  if (FProvider == TAIProvider::aipGoogle) {
    // The system prompt has three places: here a top-level "system_instruction", for Anthropic a
    // top-level "system", and for chat completions the first entry of "messages".
    if (!systemPrompt.isEmpty()) Add(o, "system_instruction", ObjectWith("parts", TextParts(systemPrompt)));
    TJsonValue* contents = Add(o, "contents", TJsonValue::MakeArray());
    AddMessages(contents, conv, [](const TAIMessage& m) {
      TJsonPtr msg = TJsonValue::MakeObject();
      // Google calls the assistant "model"; any other role that gets this far is sent as "user".
      Add(msg.get(), "role", Str(m.Role == TAIRole::airAssistant ? QStringLiteral("model") : QStringLiteral("user")));
      Add(msg.get(), "parts", TextParts(m.Content));
      return msg;
    });
    TJsonValue* config = Add(o, "generationConfig", TJsonValue::MakeObject());
    Add(config, "temperature", TJsonValue::MakeNumber(FTemperature));
    Add(config, "maxOutputTokens", TJsonValue::MakeInteger(FMaxTokens));
    // The member is sent only below 1. At 1 or above it is left out and the service's own default
    // applies; the other families follow the same rule.
    if (FTopP < 1) Add(config, "topP", TJsonValue::MakeNumber(FTopP));
    if (!FStopSequences.isEmpty()) Add(config, "stopSequences", TextArray(FStopSequences));
  } else {
    const bool anthropic = FProvider == TAIProvider::aipAnthropic;
    Add(o, "model", Str(FModel));
    Add(o, "max_tokens", TJsonValue::MakeInteger(FMaxTokens));
    Add(o, "temperature", TJsonValue::MakeNumber(FTemperature));
    if (FTopP < 1) Add(o, "top_p", TJsonValue::MakeNumber(FTopP));
    if (anthropic && !systemPrompt.isEmpty()) Add(o, "system", Str(systemPrompt));
    TJsonValue* messages = Add(o, "messages", TJsonValue::MakeArray());
    if (!anthropic && !systemPrompt.isEmpty())
      messages->Append(RoleMessage(QStringLiteral("system"), systemPrompt));
    AddMessages(messages, conv, [](const TAIMessage& m) { return RoleMessage(AIRoleName(m.Role), m.Content); });
    if (!FStopSequences.isEmpty()) Add(o, anthropic ? "stop_sequences" : "stop", TextArray(FStopSequences));
  }
  if (withTools) Add(o, "tools", CopyJson(tools));
  return AIJsonText(o);
}

// ---- answers --------------------------------------------------------------

QString TAIClient::ParseResponse(const QString& body) {
  // Kept before parsing, so the body can still be looked at when the parse fails.
  FLastResponseBody = body;
  return ParseAnswer(body, nullptr);
}

TAIResponse TAIClient::ParseToolResponse(const QString& body) {
  FLastResponseBody = body;
  TAIResponse r;
  // ParseAnswer does not set RawBody when it succeeds, so it is filled in beforehand.
  r.RawBody = body;
  ParseAnswer(body, &r);
  return r;
}

// With `tool` null only the text is wanted; otherwise `tool` also receives the text, the stop
// reason and the calls. Exceptions raised while reading are turned into error 8 and an empty
// return value, so callers must look at the error state to tell a failure from an empty answer.
QString TAIClient::ParseAnswer(const QString& body, TAIResponse* tool) {
  FLastError = 0;
  FLastErrorMsg.clear();
  try {
    const TJsonPtr root = ParseJson(body);
    if (!root || !root->IsObject()) {
      SetAIError(8, QStringLiteral("Invalid JSON response"));
      return QString();
    }
    // The service's own error: code 7 unless the family says otherwise.
    const auto serviceError = [&](int code, const QString& message) {
      // The message goes through Redacted once, and that same text is kept in the client and
      // passed to SetAIError.
      FLastError = code;
      FLastErrorMsg = Redacted(message);
      SetAIError(code, FLastErrorMsg);
    };
    // Checked before anything else is read. An "error" that is no object, such as a plain string,
    // raises in Obj and ends as a parse error with code 8 instead of a service error.
    if (const TJsonValue* err = Obj(root.get(), u"error")) {
      int code = 7;
      const QString message = Text(err, u"message", QStringLiteral("Unknown API error"));
      // Code 9 means a rate limit and 10 a failed authentication, whichever way the family reports
      // it: Google's 429 gives 9, its 401 gives 10, and its 500 stays 7. Chat completions always
      // keep 7 here.
      if (FProvider == TAIProvider::aipAnthropic) {
        const QString type = Text(err, u"type");
        if (type == QLatin1String("rate_limit_error")) code = 9;
        else if (type == QLatin1String("authentication_error")) code = 10;
      } else if (FProvider == TAIProvider::aipGoogle) {
        const int c = Int(err, u"code");
        if (c == 429) code = 9;
        else if (c == 401) code = 10;
      }
      serviceError(code, message);
      // The caller gets no text and no calls, only the raw body.
      if (tool) *tool = TAIResponse{QString(), {}, QString(), body};
      return QString();
    }

    const TJsonValue* r = root.get();
    QString text;
    // Why an answer without text holds none, when the service says it
    // refused or blocked it: its refusal text, else the reason.
    QString refusal, withheldReason;
    switch (FProvider) {
      case TAIProvider::aipAnthropic: {
        const TJsonValue* content = Arr(r, u"content");
        text = AnthropicText(content);
        const QString stop = Text(r, u"stop_reason");
        if (stop == QLatin1String("refusal")) withheldReason = stop;
        if (!tool) {
          ReadUsage(body);
          break;
        }
        // ParseToolResponse callers get "end_turn" when the service names no reason; the plain
        // path needs no stop reason and has left by now.
        tool->StopReason = Text(r, u"stop_reason", QStringLiteral("end_turn"));
        ReadUsage(body);
        tool->Text = text;
        for (qsizetype i = 0; content && i < content->Count(); ++i) {
          const TJsonValue* block = ObjAt(content, i);
          if (Text(block, u"type") == QLatin1String("tool_use"))
            tool->ToolCalls.push_back(
                {Text(block, u"id"), Text(block, u"name"), ObjectText(block->Member(u"input"))});
        }
        break;
      }
      case TAIProvider::aipOpenAI:
      case TAIProvider::aipCustom: {
        // On the tool path the token counts are read first, so they are set even if a wrongly
        // shaped choice raises below. The plain path reads them after the text.
        if (tool) ReadUsage(body);
        // Only the first choice is used. With an empty "choices" the lookups below all yield
        // nothing, and the text is empty.
        const TJsonValue* choice = ObjAt(Arr(r, u"choices"), 0);
        const TJsonValue* message = Obj(choice, u"message");
        text = Text(message, u"content");
        refusal = Text(message, u"refusal");
        if (Text(choice, u"finish_reason") == QLatin1String("content_filter"))
          withheldReason = QStringLiteral("content_filter");
        if (!tool) {
          ReadUsage(body);
          break;
        }
        if (choice) tool->StopReason = Text(choice, u"finish_reason", QStringLiteral("stop"));
        tool->Text = text;
        const TJsonValue* calls = Arr(message, u"tool_calls");
        for (qsizetype i = 0; calls && i < calls->Count(); ++i) {
          const TJsonValue* call = ObjAt(calls, i);
          // The name and arguments stay empty when "function" is missing or no object; the call is
          // still listed, so the positions match those in the answer.
          TAIToolCall tc{Text(call, u"id"), QString(), QString()};
          const TJsonValue* fn = call->Member(u"function");
          if (fn && fn->IsObject()) {
            tc.Name = Text(fn, u"name");
            // The arguments arrive as a string holding JSON and are passed on unparsed. "{}"
            // stands in when the member is absent or is neither text, number nor boolean.
            tc.Arguments = Text(fn, u"arguments", QStringLiteral("{}"));
          }
          tool->ToolCalls.push_back(std::move(tc));
        }
        break;
      }
      case TAIProvider::aipGoogle: {
        const TJsonValue* candidate = ObjAt(Arr(r, u"candidates"), 0);
        const TJsonValue* parts = Arr(Obj(candidate, u"content"), u"parts");
        text = GoogleText(parts);
        const TJsonValue* feedback = r->Member(u"promptFeedback");
        // A blocked prompt yields no candidate at all, and the reason is in "promptFeedback"; a
        // blocked answer has a candidate whose finish reason tells it.
        if (!candidate) {
          if (feedback && feedback->IsObject()) withheldReason = Text(feedback, u"blockReason");
        } else if (const QString finish = Text(candidate, u"finishReason"); GoogleBlockedFinish(finish)) {
          withheldReason = finish;
        }
        if (tool) {
          tool->StopReason = QStringLiteral("stop");
          if (candidate) tool->StopReason = Text(candidate, u"finishReason", QStringLiteral("STOP"));
          tool->Text = text;
          // These calls get an empty Id. AppendToolResults therefore pairs Google calls and
          // results by name and position.
          for (qsizetype i = 0; parts && i < parts->Count(); ++i)
            if (const TJsonValue* call = Obj(ObjAt(parts, i), u"functionCall"))
              tool->ToolCalls.push_back({QString(), Text(call, u"name"), ObjectText(call->Member(u"args"))});
        }
        if (const TJsonValue* usage = Obj(r, u"usageMetadata")) {
          FLastTokensIn = Int(usage, u"promptTokenCount");
          FLastTokensOut = Int(usage, u"candidatesTokenCount");
        }
        break;
      }
    }
    // A refused or blocked answer is the service's error, not an empty reply.
    if (text.isEmpty() && !(tool && tool->HasToolCalls())) {
      if (!refusal.isEmpty()) serviceError(7, refusal);
      else if (!withheldReason.isEmpty()) serviceError(7, QStringLiteral("Answer withheld: ") + withheldReason);
    }
    return text;
  } catch (const std::exception& e) {
    SetAIError(8, QStringLiteral("Parse error: ") + ExceptionMessage(e));
  } catch (...) {
    SetAIError(8, QStringLiteral("Parse error: unknown exception"));
  }
  // Reached after an exception, when `tool` may be half filled; it is replaced so that no partial
  // list of calls gets executed.
  if (tool) *tool = TAIResponse{QString(), {}, QString(), body};
  return QString();
}

// Parses the body again on its own and swallows its exceptions, so odd usage data cannot spoil an
// answer whose text was read.
void TAIClient::ReadUsage(const QString& body) {
  // Cleared first, so a body without usable usage data reports 0 and 0, not the counts of the
  // previous request.
  FLastTokensIn = 0;
  FLastTokensOut = 0;
  try {
    const TJsonPtr root = ParseJson(body);
    const TJsonValue* usage = root && root->IsObject() ? Obj(root.get(), u"usage") : nullptr;
    if (!usage) return;
    const bool anthropic = FProvider == TAIProvider::aipAnthropic;
    FLastTokensIn = Int(usage, anthropic ? u"input_tokens" : u"prompt_tokens");
    FLastTokensOut = Int(usage, anthropic ? u"output_tokens" : u"completion_tokens");
  } catch (...) {
  }
}

// ---- tool results ---------------------------------------------------------

void TAIClient::AppendToolResults(const std::vector<TAIToolCall>& toolCalls, const QStringList& results,
                                  TAIConversation& conv) const {
  // Results belong to calls by position: results[0] answers toolCalls[0]. A result missing at the
  // end of the list is sent as empty text, and surplus results are ignored.
  TJsonPtr call = TJsonValue::MakeObject();
  TJsonPtr answer = TJsonValue::MakeObject();
  std::vector<TJsonPtr> toolMessages;  // chat completions: one per call
  switch (FProvider) {
    case TAIProvider::aipAnthropic: {
      Add(call.get(), "role", Str(QStringLiteral("assistant")));
      TJsonValue* uses = Add(call.get(), "content", TJsonValue::MakeArray());
      Add(answer.get(), "role", Str(QStringLiteral("user")));
      TJsonValue* outs = Add(answer.get(), "content", TJsonValue::MakeArray());
      for (std::size_t i = 0; i < toolCalls.size(); ++i) {
        const TAIToolCall& tc = toolCalls[i];
        TJsonValue* use = uses->Append(TJsonValue::MakeObject());
        Add(use, "type", Str(QStringLiteral("tool_use")));
        Add(use, "id", Str(tc.Id));
        Add(use, "name", Str(tc.Name));
        // Anthropic takes the arguments as a JSON object, so the stored text is parsed here; valid
        // JSON of another kind raises.
        Add(use, "input", ArgumentsObject(tc.Arguments));
        TJsonValue* out = outs->Append(TJsonValue::MakeObject());
        Add(out, "type", Str(QStringLiteral("tool_result")));
        // The same id stands in the call and in its result; it is what links the two messages.
        Add(out, "tool_use_id", Str(tc.Id));
        Add(out, "content", Str(results.value(qsizetype(i))));
      }
      break;
    }
    case TAIProvider::aipOpenAI:
    case TAIProvider::aipCustom: {
      Add(call.get(), "role", Str(QStringLiteral("assistant")));
      // The assistant turn holds only calls, so its content is written as an explicit null.
      Add(call.get(), "content", TJsonValue::MakeNull());
      TJsonValue* calls = Add(call.get(), "tool_calls", TJsonValue::MakeArray());
      for (std::size_t i = 0; i < toolCalls.size(); ++i) {
        const TAIToolCall& tc = toolCalls[i];
        TJsonValue* c = calls->Append(TJsonValue::MakeObject());
        Add(c, "id", Str(tc.Id));
        Add(c, "type", Str(QStringLiteral("function")));
        TJsonValue* fn = Add(c, "function", TJsonValue::MakeObject());
        Add(fn, "name", Str(tc.Name));
        // Unlike the other two families, the arguments go back as a string, exactly as they were
        // received.
        Add(fn, "arguments", Str(tc.Arguments));
        TJsonPtr m = TJsonValue::MakeObject();
        Add(m.get(), "role", Str(QStringLiteral("tool")));
        Add(m.get(), "tool_call_id", Str(tc.Id));
        Add(m.get(), "content", Str(results.value(qsizetype(i))));
        toolMessages.push_back(std::move(m));
      }
      break;
    }
    case TAIProvider::aipGoogle: {
      Add(call.get(), "role", Str(QStringLiteral("model")));
      TJsonValue* calls = Add(call.get(), "parts", TJsonValue::MakeArray());
      Add(answer.get(), "role", Str(QStringLiteral("user")));
      TJsonValue* outs = Add(answer.get(), "parts", TJsonValue::MakeArray());
      for (std::size_t i = 0; i < toolCalls.size(); ++i) {
        const TAIToolCall& tc = toolCalls[i];
        TJsonValue* fc = Add(calls->Append(TJsonValue::MakeObject()), "functionCall", TJsonValue::MakeObject());
        Add(fc, "name", Str(tc.Name));
        Add(fc, "args", ArgumentsObject(tc.Arguments));
        TJsonValue* fr =
            Add(outs->Append(TJsonValue::MakeObject()), "functionResponse", TJsonValue::MakeObject());
        Add(fr, "name", Str(tc.Name));
        // Google wants an object as the response, so the plain text is wrapped: a result of 42
        // becomes {"result":"42"}.
        Add(fr, "response", ObjectWith("result", Str(results.value(qsizetype(i)))));
      }
      break;
    }
  }
  // The conversation is first touched here, after all JSON is built, so arguments that raise above
  // leave it as it was. The calls must come before their results.
  conv.AddRawMessage(TAIRole::airAssistant, AIJsonText(call.get()));
  const bool chatCompletions = FProvider == TAIProvider::aipOpenAI || FProvider == TAIProvider::aipCustom;
  if (!chatCompletions) conv.AddRawMessage(TAIRole::airUser, AIJsonText(answer.get()));
  // One message per call: two calls add three messages here but two for the other families. The
  // conversation files them under the user role, while the JSON says "tool", and the JSON is what
  // gets sent.
  for (const TJsonPtr& m : toolMessages) conv.AddRawMessage(TAIRole::airUser, AIJsonText(m.get()));
}
