#pragma once
// AI conversations: the ordered user and assistant messages that every chat
// request sends in full, an optional system prompt that takes precedence over
// the client's, an optional cap on the number of messages kept and a rough
// token estimate.

#include <QList>
#include <QString>
#include <vector>

#include "core/handles.h"

extern const THandleKind kAIConversationKind;

inline const QString kAIConversationTag = QStringLiteral("BASIC_AI_CONV");

enum class TAIRole { airSystem, airUser, airAssistant };

// "system", "user" or "assistant".
QString AIRoleName(TAIRole role);

// A plain message has its text in Content; a raw one holds one complete
// provider message as JSON text in RawJSON, sent unchanged.
struct TAIMessage {
  TAIRole Role = TAIRole::airUser;
  QString Content;
  QString RawJSON;
};

class TAIConversation final : public THandleObject {
public:
  TAIConversation();  // enters the live list
  ~TAIConversation() override;  // leaves it
  QString ClassName() const override { return QStringLiteral("TAIConversation"); }

  void AddMessage(TAIRole role, const QString& content);
  void AddRawMessage(TAIRole role, const QString& rawJson);
  // Drops every message; the system prompt and the history cap stay.
  void Clear();

  const QString& SystemPrompt() const { return FSystemPrompt; }
  void SetSystemPrompt(const QString& prompt) { FSystemPrompt = prompt; }
  // At most this many messages are kept; 0 or less: no limit. Setting it
  // trims nothing until the next message arrives.
  int MaxHistory() const { return FMaxHistory; }
  void SetMaxHistory(int count) { FMaxHistory = count; }
  int TokenEstimate() const { return FTokenEstimate; }

  const std::vector<TAIMessage>& Messages() const { return FMessages; }
  int MessageCount() const { return int(FMessages.size()); }
  // Content of the newest assistant message; empty when there is none.
  QString LastResponse() const;

private:
  static int Share(const TAIMessage& m);
  void Append(TAIMessage m);
  void TrimToMaxHistory();

  std::vector<TAIMessage> FMessages;
  QString FSystemPrompt;
  int FMaxHistory = 0;
  int FTokenEstimate = 0;
};

// Every live conversation, the clients' own and temporary ones included.
const QList<TAIConversation*>& AIConversations();
