#pragma once
// Layouts: invisible containers that group and arrange controls inside a
// window or another container.

class TBasicEngine;
class TLineList;
class TFunctionTable;

void RegisterLayoutLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
