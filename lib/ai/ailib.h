#pragma once
// The ai_* built-ins: AI clients and their settings, chat turns, streamed
// turns, conversations, the last request of a client and the AI error state.

#include "core/value.h"

class TBasicEngine;
class TLineList;

// Keeps the engine and console line list for token callbacks and adds the
// built-ins. The live lists and the error state are left as they are.
void RegisterAILib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
