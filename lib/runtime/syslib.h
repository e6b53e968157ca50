#pragma once
// System built-ins: command line, current directory, simple file and folder
// operations, environment, temporary and random names, known folders,
// file-name parts and colour texts.

#include <QString>
#include <cstdint>
#include <optional>

#include "core/value.h"

void RegisterSysLib(TFunctionTable& table);

// Colour numbers with red in the lowest byte (hex 0000FF is red); values
// hex FF000000 + n name the system colours. Names compare ignoring A-Z case.
std::optional<std::uint32_t> ColorByName(const QString& name);   // "clRed", "clAliceblue"
QString ColorName(std::uint32_t color);                           // first name, or empty
// Alpha colours (AARRGGBB): "claRed", "claNull".
std::optional<std::uint32_t> AlphaColorByName(const QString& name);
