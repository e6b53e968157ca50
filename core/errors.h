#pragma once
// The exception type of the language core and the libraries. Built-ins throw
// it with the message BASIC should see; the machine wraps it into
// "Far call error (key): message".

#include <QByteArray>
#include <QString>
#include <exception>

class EBasicError : public std::exception {
public:
  explicit EBasicError(QString message)
      : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage;
  QByteArray FUtf8;
};

// Message of any exception as BASIC shows it.
inline QString ExceptionMessage(const std::exception& e) {
  if (auto* b = dynamic_cast<const EBasicError*>(&e)) return b->Message();
  return QString::fromUtf8(e.what());
}
