#pragma once
// HTTP client built-ins: clients with their settings, requests, the stored
// last response, forms with multipart and URL-encoded bodies, transfers to
// and from files, and the unit's process-wide error state.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/handles.h"
#include "core/value.h"
#include "lib/net/curlclient.h"

class QIODevice;
class TBasicEngine;
class TReplacingFile;
class TLineList;

extern const THandleKind kHttpClientKind;
extern const THandleKind kHttpFormKind;

inline const QString kHttpTag = QStringLiteral("BASIC_HTTP");
inline const QString kHttpFormTag = QStringLiteral("BASIC_HTTP_FORM");

// Lines of name "=" value, edited by name (case ignored): setting an existing
// name replaces its value in place, a new name appends, an empty value removes.
class TNameValueLines {
public:
  int Count() const { return int(FLines.size()); }
  QString NameAt(int i) const;
  QString ValueAt(int i) const;
  int IndexOfName(const QString& name) const;
  QString Value(const QString& name) const;
  void SetValue(const QString& name, const QString& value);
  void Remove(const QString& name);  // the first line of that name
  void Clear() { FLines.clear(); }

private:
  QStringList FLines;
};

enum class TFormFieldType { fftText, fftFile };

struct TFormField {
  TFormFieldType FieldType = TFormFieldType::fftText;
  QString Name;
  QString Value;        // text value, or the path of the file to send
  QString FileName;     // file fields: name sent with the content
  QString ContentType;  // file fields: content type of the part
};

class TBasHttpFormData final : public THandleObject {
public:
  QString ClassName() const override { return QStringLiteral("TBasHttpFormData"); }
  void AddField(const QString& name, const QString& value);
  void AddFile(const QString& fieldName, const QString& filePath);
  void AddFileNamed(const QString& fieldName, const QString& filePath, const QString& fileName);
  void AddFileTyped(const QString& fieldName, const QString& filePath, const QString& fileName,
                    const QString& contentType);
  void Clear() { FFields.clear(); }
  int GetFieldCount() const;
  int GetFileCount() const;
  // Parts of a multipart body; file fields whose file is missing are left out.
  std::vector<TCurlPart> BuildMultipartFormData() const;
  QString BuildUrlEncoded() const;
  const std::vector<TFormField>& Fields() const { return FFields; }

private:
  std::vector<TFormField> FFields;
};

class TBasHttpClient final : public THandleObject {
public:
  TBasHttpClient();
  ~TBasHttpClient() override;
  QString ClassName() const override { return QStringLiteral("TBasHttpClient"); }

  void ClearLastResponse();
  QString BuildFullUrl(const QString& endpoint);
  QString GetAuthHeader() const;
  QString BuildQueryString() const;
  // Sends one request; true when a response arrived, whatever its status.
  // Body sources in order of precedence: multipart parts, bodyStream, body.
  // With `download`, the content of a GET goes into it as it comes; its
  // false ends the request as a failure.
  bool ExecuteRequest(const QString& method, const QString& url, const QString& body = QString(),
                      QIODevice* bodyStream = nullptr,
                      const std::vector<TCurlPart>* multipart = nullptr,
                      const std::function<bool(QByteArrayView)>& download = {});

  std::unique_ptr<TCurlSession> FClient;
  TNameValueLines FHeaders;
  TNameValueLines FCookies;
  TNameValueLines FQueryParams;
  int FLastStatusCode = 0;
  QString FLastStatusText;
  std::vector<std::pair<QString, QString>> FLastResponseHeaders;
  QByteArray FLastResponseBytes;
  std::vector<std::pair<QString, QString>> FLastResponseCookies;
  QString FLastContentType;
  qint64 FLastContentLength = 0;
  QString FLastRedirectUrl;
  QString FBaseUrl;
  QString FUserAgent = QStringLiteral("TovikBasic-HttpLib/4.0");
  int FTimeout = 30000;
  int FResponseTimeout = 60000;
  // Bounds a busy peer cannot stretch: the whole request's time in ms, and
  // the response content in bytes after decompression; 0 or less: none.
  int FTotalTimeout = 0;
  qint64 FMaxBodyBytes = kDefaultMaxBodyBytes;
  bool FFollowRedirects = true;
  int FMaxRedirects = 5;
  QString FAcceptEncoding = QStringLiteral("gzip, deflate");
  QString FContentType;
  QString FAccept = QStringLiteral("*/*");
  QString FAcceptCharset = QStringLiteral("utf-8");
  QString FAcceptLanguage = QStringLiteral("en-US,en;q=0.9");
  QString FAuthType;
  QString FAuthUsername;
  QString FAuthPassword;
  QString FAuthToken;
  QString FAuthHeader;
  QString FProxyHost;
  int FProxyPort = 0;
  QString FProxyUsername;
  QString FProxyPassword;
  bool FValidateSSL = true;  // stored only: certificates are always validated
  QString FLastRequestUrl;
  QString FLastRequestMethod;
  int FLastError = 0;
  QString FLastErrorMsg;
  bool FLastTooLarge = false;  // the last request failed at FMaxBodyBytes

  // After a download: the stored bytes and text are the content written to
  // the file. False (code 7) when that text would pass the text cap.
  bool LoadBodyFromDownload(const TReplacingFile& file);
  // The last response's content as text, by its Content-Type; decoded from
  // the stored bytes the first time it is asked for.
  const QString& LastResponseBody();

private:
  // Keeps the content's bytes. Its text is left to LastResponseBody unless
  // it might pass the text cap, which only decoding it now tells; false
  // when it does.
  bool StoreBody(QByteArray bytes);

  // Records a response; after a download the body bytes are left for
  // LoadBodyFromDownload. False when the body text would pass the text cap:
  // then nothing is recorded.
  bool StoreResponse(const TCurlResponse& response, bool download);

  std::optional<QString> FLastResponseBody;  // the text, once decoded
};

// The live clients; a client is on it from construction to destruction.
const std::vector<TBasHttpClient*>& HttpClientList();

// The unit's error state.
int HttpLastError();
QString HttpLastErrorMsg();
void SetHttpError(int code, const QString& message);
QString HttpErrorText(int code);

// URL and HTML encodings of the HTTP built-ins. UrlDecode throws EBasicError
// at a "%" without two hexadecimal digits.
QString HttpUrlEncode(const QString& text);
QString HttpUrlDecode(const QString& text);
QString HttpHtmlEncode(const QString& text);
QString HttpHtmlDecode(const QString& text);

// Content type of a file name by its extension.
QString HttpContentTypeForFile(const QString& fileName);

void RegisterHttpLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
