#pragma once
// Fills the %s and %d placeholders of a user-visible text (translation table
// texts among them) from typed arguments. Only "%", an optional "-", an
// optional width and "s" or "d" form a placeholder; "%%" is a percent sign.
// Anything else is copied as it stands, a placeholder without an argument
// stays literal and surplus arguments are ignored, so no table text can make
// the formatter read memory it was not given.

#include <QString>
#include <initializer_list>

class TFormatArg {
public:
  TFormatArg(const QString& text) : FText(text) {}
  TFormatArg(const char* text) : FText(QString::fromUtf8(text)) {}
  TFormatArg(int v) : FText(QString::number(v)) {}
  TFormatArg(long v) : FText(QString::number(v)) {}
  TFormatArg(long long v) : FText(QString::number(v)) {}
  TFormatArg(unsigned v) : FText(QString::number(v)) {}
  TFormatArg(unsigned long v) : FText(QString::number(v)) {}
  TFormatArg(unsigned long long v) : FText(QString::number(v)) {}
  const QString& Text() const { return FText; }

private:
  QString FText;
};

// The widest field a placeholder may ask for; wider widths are cut to it.
inline constexpr int kMaxFormatWidth = 1024;

QString FormatText(const QString& format, std::initializer_list<TFormatArg> args);
