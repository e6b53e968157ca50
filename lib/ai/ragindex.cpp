// "index.json": writing and reading the index through the shared JSON
// document model, and the JSON texts of the retrieval built-ins.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/errors.h"
#include "core/fileio.h"
#include "core/interrupt.h"
#include "core/numtext.h"
#include "core/textencoding.h"
#include "lib/ai/ragengine.h"
#include "lib/data/jsondoc.h"

namespace {

// The list order is kept, and an empty list gives an empty array rather than a missing member.
TJsonPtr StringArray(const QStringList& items) {
  TJsonPtr a = TJsonValue::MakeArray();
  for (const QString& s : items) a->Append(TJsonValue::MakeString(s));
  return a;
}

// Text of a member read back: strings their characters, numbers and
// booleans their literal text, anything else (null, missing, containers)
// empty.
QString TextOf(const TJsonValue* v) {
  if (!v) return QString();
  switch (v->Kind()) {
    case TJsonKind::String:
    case TJsonKind::Number: return v->Text();
    case TJsonKind::True: return QStringLiteral("true");
    case TJsonKind::False: return QStringLiteral("false");
    default: return QString();
  }
}

// A missing member or a value of another kind counts as 0, so a quoted "120" reads as 0 instead of
// failing the load.
std::int32_t IntegerOf(const TJsonValue* v) {
  return v && v->Kind() == TJsonKind::Number ? TruncToInt32(v->NumberValue()) : 0;
}

// A member that is missing or is no array gives an empty list. Elements go through TextOf, so a
// null or a nested container becomes an empty string and keeps its place.
QStringList TextsOf(const TJsonValue* v) {
  QStringList items;
  if (!v || !v->IsArray()) return items;
  for (qsizetype i = 0; i < v->Count(); ++i) items << TextOf(v->At(i));
  return items;
}

// Ends LoadIndex when the root or a "documents" entry is not an object. It does not return, so the
// caller may use the checked pointer right after.
[[noreturn]] void InvalidIndex() {
  throw EBasicError(QStringLiteral("RAGEngine: Invalid index.json format"));
}

}  // namespace

// Content and ContentLoaded are left out: the index holds metadata, and the text comes from the
// document's own file. The member names have to match those in DocumentFromJson, because a name
// that differs reads back as empty or 0 without an error.
std::unique_ptr<TJsonValue> TRAGEngine::DocumentToJson(const TRAGDocument& d) {
  TJsonPtr o = TJsonValue::MakeObject();
  const std::pair<const char*, const QString*> texts[] = {
      {"id", &d.Id},           {"path", &d.Path},         {"title", &d.Title},
      {"category", &d.Category}, {"subcategory", &d.Subcategory}, {"complexity", &d.Complexity},
      {"platform", &d.Platform}, {"summary", &d.Summary}};
  for (const auto& [name, text] : texts) o->AddMember(QLatin1String(name), TJsonValue::MakeString(*text));
  o->AddMember(QStringLiteral("size_bytes"), TJsonValue::MakeInteger(d.SizeBytes));
  o->AddMember(QStringLiteral("token_estimate"), TJsonValue::MakeInteger(d.TokenEstimate));
  o->AddMember(QStringLiteral("tags"), StringArray(d.Tags));
  o->AddMember(QStringLiteral("functions"), StringArray(d.Functions));
  o->AddMember(QStringLiteral("depends"), StringArray(d.Depends));
  return o;
}

// Checks nothing itself: an entry with members missing still loads, with empty or zero fields.
// Category and Subcategory are taken as they stand, and scoring compares them exactly, so the file
// has to hold them in lower case.
TRAGDocument TRAGEngine::DocumentFromJson(const TJsonValue& o) {
  TRAGDocument d;
  d.Id = TextOf(o.Member(u"id"));
  d.Path = TextOf(o.Member(u"path"));
  d.Title = TextOf(o.Member(u"title"));
  d.Category = TextOf(o.Member(u"category"));
  d.Subcategory = TextOf(o.Member(u"subcategory"));
  d.Complexity = TextOf(o.Member(u"complexity"));
  d.Platform = TextOf(o.Member(u"platform"));
  d.Summary = TextOf(o.Member(u"summary"));
  d.SizeBytes = IntegerOf(o.Member(u"size_bytes"));
  d.TokenEstimate = IntegerOf(o.Member(u"token_estimate"));
  d.Tags = TextsOf(o.Member(u"tags"));
  d.Functions = TextsOf(o.Member(u"functions"));
  d.Depends = TextsOf(o.Member(u"depends"));
  return d;
}

// Builds the whole tree and its text in memory before touching the disk, so a stop on the way
// leaves the file as it was.
void TRAGEngine::SaveIndex() {
  TJsonPtr root = TJsonValue::MakeObject();
  // LoadIndex reads nothing but "documents"; the version, the time and the three counts are not
  // checked on the way back.
  root->AddMember(QStringLiteral("version"), TJsonValue::MakeInteger(1));
  root->AddMember(QStringLiteral("generated"),
                  TJsonValue::MakeString(QDateTime::currentDateTime().toString(
                      QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))));
  root->AddMember(QStringLiteral("document_count"), TJsonValue::MakeInteger(DocumentCount()));
  root->AddMember(QStringLiteral("function_count"), TJsonValue::MakeInteger(FunctionCount()));
  root->AddMember(QStringLiteral("tag_count"), TJsonValue::MakeInteger(FTagIndex.Count()));
  // The root owns the array; this borrowed pointer is for filling it in place.
  TJsonValue* docs = root->AddMember(QStringLiteral("documents"), TJsonValue::MakeArray());
  TStopPoll stop(256);
  for (const TRAGDocument& d : FDocuments) {
    if (stop()) return;
    docs->Append(DocumentToJson(d));
  }

  // Empty when a stop cut it short or it passed the text cap: nothing is
  // written then, as after a failed write.
  const QString text = JsonText(root.get(), 2);
  if (text.isEmpty() || !QDir().mkpath(QFileInfo(FIndexPath).path())) return;
  // The file starts with the UTF-8 preamble, which LoadIndex has to skip before parsing.
  const QByteArray bytes = EncodingPreamble(TTextEncoding::Utf8) + EncodeText(text, TTextEncoding::Utf8);
  SaveWholeFile(FIndexPath, bytes);  // a failed write leaves the old index, silently
}

// The lookup tables are not in the file. They are filled again by passing each document to
// IndexDocument after it is appended.
void TRAGEngine::LoadIndex() {
  ClearIndex();
  if (!QFileInfo(FIndexPath).isFile()) {
    BuildIndex();
    return;
  }
  QByteArray bytes;
  // A missing file leads to a build, but one that exists and cannot be read is an error and is not
  // replaced by a new scan.
  if (const int err = ReadWholeFile(FIndexPath, bytes, MostUtf8TextFileBytes()))
    throw EBasicError(FileOpenErrorText(FIndexPath, err));
  const TJsonPtr root = ParseJson(DecodeTextSkippingPreamble(bytes, TTextEncoding::Utf8));
  // A null root can mean a stop or bad text. The stop is asked about first, or a run that is
  // ending would report a broken index.
  if (!root && CutShortByStop()) return;  // quietly: the run is ending
  if (!root || !root->IsObject()) InvalidIndex();
  const TJsonValue* docs = root->Member(u"documents");
  if (!docs || !docs->IsArray())
    throw EBasicError(QStringLiteral("RAGEngine: Missing \"documents\" array in index.json"));
  TStopPoll stop(256);
  for (qsizetype i = 0; i < docs->Count(); ++i) {
    if (stop()) {
      // Documents filed so far are dropped, since a partial index would answer lookups as if the
      // rest did not exist.
      ClearIndex();
      return;
    }
    const TJsonValue* o = docs->At(i);
    if (!o->IsObject()) InvalidIndex();
    FDocuments.push_back(DocumentFromJson(*o));
    // The number is the position in FDocuments, so the document must be appended first, and the
    // list must not be reordered while the indexes hold such numbers.
    IndexDocument(int(FDocuments.size()) - 1);
  }
  // Set last, so a load that throws or stops part way does not get here; Retrieve refuses to run
  // while the flag is false.
  FIndexLoaded = true;
}

// No results give an empty array, not empty text. Empty text means that JsonText gave up, on a
// stop or past its cap.
QString RagResultsJson(const std::vector<TRAGResult>& results) {
  TJsonPtr a = TJsonValue::MakeArray();
  for (const TRAGResult& r : results) {
    TJsonValue* o = a->Append(TJsonValue::MakeObject());
    o->AddMember(QStringLiteral("id"), TJsonValue::MakeString(r.Document.Id));
    o->AddMember(QStringLiteral("title"), TJsonValue::MakeString(r.Document.Title));
    o->AddMember(QStringLiteral("category"), TJsonValue::MakeString(r.Document.Category));
    o->AddMember(QStringLiteral("score"), TJsonValue::MakeNumber(r.Score));
    o->AddMember(QStringLiteral("tokens"), TJsonValue::MakeInteger(r.TokensUsed));
    o->AddMember(QStringLiteral("truncated"), TJsonValue::MakeBool(r.Truncated));
    o->AddMember(QStringLiteral("reasons"), TJsonValue::MakeString(r.MatchReasons));
    // This is the passage as shortened for the budget, the same text that "tokens" counts, not the
    // document's cached Content.
    o->AddMember(QStringLiteral("content"), TJsonValue::MakeString(r.ContentForPrompt));
  }
  return JsonText(a.get());
}

// The six members are present whatever the query: an intent that was not found is an empty string,
// and lists without entries are empty arrays.
QString RagAnalysisJson(const TRAGQueryAnalysis& a) {
  TJsonPtr o = TJsonValue::MakeObject();
  o->AddMember(QStringLiteral("query"), TJsonValue::MakeString(a.OriginalQuery));
  o->AddMember(QStringLiteral("intent"), TJsonValue::MakeString(a.Intent));
  o->AddMember(QStringLiteral("is_followup"), TJsonValue::MakeBool(a.IsFollowUp));
  o->AddMember(QStringLiteral("keywords"), StringArray(a.Keywords));
  o->AddMember(QStringLiteral("function_names"), StringArray(a.FunctionNames));
  o->AddMember(QStringLiteral("library_hints"), StringArray(a.LibraryHints));
  return JsonText(o.get());
}
