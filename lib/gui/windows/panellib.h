#pragma once
// Panels: containers drawn with the style's panel look.

class TBasicEngine;
class TLineList;
class TFunctionTable;

void RegisterPanelLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
