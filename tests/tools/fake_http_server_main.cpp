// fake-http-server: the scripted test server as a program, for golden BASIC
// programs. It listens on 127.0.0.1, prints "PORT <n>" on its first output
// line and answers from a rules file until its standard input closes.
//
// Rules file: a JSON array; the first rule whose "path" (and "method", when
// given) matches the request path answers it. Fields: "status" (200),
// "reason", "headers" (array of [name, value]), "body", "bodyBase64" (a
// binary body, as pictures are), "chunks" (array of texts sent chunked),
// "chunkDelayMs", "delayMs", "noContentLength", "drop",
// and "echo": true to answer with the request itself: method and target on
// the first line, then the headers named in "echoHeaders" that the request
// has, one per line as "name: value", and, when the request has a body, a
// blank line and the body (no line end after the last line). Unmatched
// requests get 404.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <iostream>
#include <string>

#include "../unit/fake_http_server.h"

namespace {

TFakeResponse Answer(const QJsonArray& rules, const TFakeRequest& req) {
  for (const QJsonValue& v : rules) {
    const QJsonObject r = v.toObject();
    if (r.value(QStringLiteral("path")).toString().toUtf8() != req.Path()) continue;
    const QString method = r.value(QStringLiteral("method")).toString();
    if (!method.isEmpty() && method.toUtf8() != req.method) continue;
    TFakeResponse out;
    out.status = r.value(QStringLiteral("status")).toInt(200);
    out.reason = r.value(QStringLiteral("reason")).toString(QStringLiteral("OK")).toUtf8();
    for (const QJsonValue& h : r.value(QStringLiteral("headers")).toArray())
      out.Add(h.toArray().at(0).toString().toUtf8(), h.toArray().at(1).toString().toUtf8());
    out.body = r.value(QStringLiteral("body")).toString().toUtf8();
    if (r.contains(QStringLiteral("bodyBase64")))
      out.body = QByteArray::fromBase64(r.value(QStringLiteral("bodyBase64")).toString().toLatin1());
    for (const QJsonValue& c : r.value(QStringLiteral("chunks")).toArray()) out.chunks.push_back(c.toString().toUtf8());
    out.chunkDelayMs = r.value(QStringLiteral("chunkDelayMs")).toInt();
    out.delayMs = r.value(QStringLiteral("delayMs")).toInt();
    out.noContentLength = r.value(QStringLiteral("noContentLength")).toBool();
    out.drop = r.value(QStringLiteral("drop")).toBool();
    if (r.value(QStringLiteral("echo")).toBool()) {
      QByteArray echo = req.method + ' ' + req.target;
      for (const QJsonValue& name : r.value(QStringLiteral("echoHeaders")).toArray()) {
        const QByteArray n = name.toString().toUtf8();
        if (req.HasHeader(n)) echo += '\n' + n + ": " + req.Header(n);
      }
      if (!req.body.isEmpty()) echo += "\n\n" + req.body;
      out.body = echo;
    }
    return out;
  }
  return TFakeResponse::Text(404, "no rule for " + req.method + ' ' + req.Path());
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake-http-server <rules.json>\n");
    return 2;
  }
  QFile f(QString::fromLocal8Bit(argv[1]));
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "fake-http-server: cannot open %s\n", argv[1]);
    return 2;
  }
  const QJsonArray rules = QJsonDocument::fromJson(f.readAll()).array();
  TFakeHttpServer server([rules](const TFakeRequest& req) { return Answer(rules, req); });
  std::printf("PORT %d\n", server.Port());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
