#pragma once
// Objects of the registry whose freeing does work outside the process: a
// configuration written, a database's journal finished, a downloaded copy
// removed. An end by a stop signal frees only these and leaves the rest of
// the program's data to the system, which takes it back at once where
// freeing millions of values one by one takes seconds.

class THandleObject;

// Any thread; `obj` is (or is about to be) held by the registry.
void AddWorkAtFree(THandleObject* obj);
// Frees each such object that the current registry still holds.
void FreeWorkAtExit();
