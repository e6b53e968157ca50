#pragma once
// What the wire formats of the AI providers share: the records of a
// tool-calling turn and the JSON text the client sends (compact and pure
// ASCII). The body builders and answer readers themselves are operations of
// TAIClient, selected by its provider kind (aiproviders.cpp).

#include <QString>
#include <vector>

class TJsonValue;

struct TAIToolCall {
  QString Id;
  QString Name;
  QString Arguments;  // a JSON object as text
};

struct TAIResponse {
  QString Text;
  std::vector<TAIToolCall> ToolCalls;
  QString StopReason;
  QString RawBody;  // the answer body as received
  bool HasToolCalls() const { return !ToolCalls.empty(); }
};

// Compact JSON text of a value in pure ASCII: every character above U+007F
// and every control character without a short escape as \u and four
// upper-case hexadecimal digits.
QString AIJsonText(const TJsonValue* v);
