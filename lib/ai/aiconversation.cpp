/*
 * Keeps the messages of a conversation together with a running token estimate. Plain and raw
 * messages both go through Append, which adds the message's share to the estimate, stores it and
 * then trims the oldest messages beyond the cap. Construction and destruction keep a shared list
 * of live conversations, against which handles can be checked.
 */
#include "lib/ai/aiconversation.h"

#include <climits>

const THandleKind kAIConversationKind{"ai conversation"};

namespace {

QList<TAIConversation*>& LiveList() {
  static auto* list = new QList<TAIConversation*>;  // conversations may outlive statics
  return *list;
}

}  // namespace

const QList<TAIConversation*>& AIConversations() { return LiveList(); }

QString AIRoleName(TAIRole role) {
  switch (role) {
    case TAIRole::airSystem: return QStringLiteral("system");
    case TAIRole::airUser: return QStringLiteral("user");
    case TAIRole::airAssistant: return QStringLiteral("assistant");
  }
  return QString();
}

TAIConversation::TAIConversation() { LiveList().append(this); }

TAIConversation::~TAIConversation() { LiveList().removeOne(this); }

// A quarter of the length, rounded down, so 10 characters count as 2. Trimming subtracts this same
// value again.
int TAIConversation::Share(const TAIMessage& m) {
  return int((m.RawJSON.isEmpty() ? m.Content.size() : m.RawJSON.size()) / 4);
}

void TAIConversation::Append(TAIMessage m) {
  const qint64 sum = qint64(FTokenEstimate) + Share(m);
  FTokenEstimate = sum > INT_MAX ? INT_MAX : int(sum);
  FMessages.push_back(std::move(m));
  TrimToMaxHistory();
}

void TAIConversation::AddMessage(TAIRole role, const QString& content) {
  Append(TAIMessage{role, content, QString()});
}

void TAIConversation::AddRawMessage(TAIRole role, const QString& rawJson) {
  Append(TAIMessage{role, QString(), rawJson});
}

void TAIConversation::Clear() {
  FMessages.clear();
  FTokenEstimate = 0;
}

void TAIConversation::TrimToMaxHistory() {
  if (FMaxHistory <= 0 || int(FMessages.size()) <= FMaxHistory) return;
  const auto drop = FMessages.size() - std::size_t(FMaxHistory);
  for (std::size_t i = 0; i < drop; ++i) FTokenEstimate -= Share(FMessages[i]);
  FMessages.erase(FMessages.begin(), FMessages.begin() + qsizetype(drop));
  // Once the estimate has been capped at INT_MAX, subtracting full shares could take it below
  // zero.
  if (FTokenEstimate < 0) FTokenEstimate = 0;
}

QString TAIConversation::LastResponse() const {
  // For a raw assistant message this gives empty text, since only RawJSON is filled.
  for (auto it = FMessages.rbegin(); it != FMessages.rend(); ++it)
    if (it->Role == TAIRole::airAssistant) return it->Content;
  return QString();
}
