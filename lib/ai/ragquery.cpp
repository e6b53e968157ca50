// Query analysis: keywords, built-in names, intent, follow-up flag and
// library hints of a free-text question.
#include <QSet>
#include <array>

#include "core/interrupt.h"
#include "core/names.h"
#include "core/utils.h"
#include "lib/ai/ragengine.h"

namespace {

// Keywords have to be in lower case, because they are compared exactly with query words that are
// already folded.
struct TIntent {
  QString Name;
  QStringList Keywords;
};

// In the order that breaks ties between equal scores.
const std::array<TIntent, 9>& Intents() {
  // Built at the first call and shared from then on. A word may stand in several lists and counts
  // for each of them: "table" supports both database and gui.
  static const std::array<TIntent, 9> intents{{
      {QStringLiteral("database"),
       {"database", "sqlite", "query", "table", "sql", "crud", "record", "field", "select",
        "insert", "update", "delete", "schema", "row", "column", "index"}},
      {QStringLiteral("console"),
       {"console", "text", "print", "println", "input", "command", "cli", "terminal", "output",
        "prompt", "stdin", "stdout", "hello"}},
      {QStringLiteral("network"),
       {"http", "api", "request", "web", "fetch", "download", "url", "post", "get", "rest",
        "endpoint", "server", "client", "upload", "socket", "response", "header"}},
      {QStringLiteral("data"),
       {"file", "json", "csv", "xml", "read", "write", "parse", "data", "load", "save", "import",
        "export", "config", "ini", "array", "dictionary", "list", "sort", "filter", "record",
        "struct"}},
      {QStringLiteral("gui"),
       {"form", "window", "button", "gui", "app", "applet", "interface", "screen", "dialog",
        "visual", "click", "menu", "toolbar", "panel", "label", "edit", "checkbox", "combobox",
        "listbox", "image", "widget", "layout", "control", "textbox", "input", "display", "radio",
        "switch", "slider", "trackbar", "progress", "grid", "table", "memo", "speedbutton", "tab"}},
      {QStringLiteral("shape"),
       {"draw", "shape", "circle", "rectangle", "ellipse", "line", "arc", "pie", "path", "polygon",
        "round", "canvas", "paint", "graphic"}},
      {QStringLiteral("game"),
       {"game", "score", "player", "collision", "sprite", "level", "enemy", "health", "lives",
        "random", "physics", "bounce"}},
      {QStringLiteral("system"),
       {"os", "platform", "environment", "system", "process", "execute", "shell", "directory",
        "path", "date", "time", "clipboard", "regex", "timer", "base64", "gzip", "zip"}},
      {QStringLiteral("animation"),
       {"animate", "move", "fade", "rotate", "transition", "effect", "tween", "interpolate",
        "keyframe", "timeline", "color", "glow", "blur", "ripple", "swirl"}},
  }};
  return intents;
}

// Holds lower-case words, as the lookup is exact and takes place after folding.
const QSet<QString>& StopWords() {
  static const QSet<QString> words{
      "a", "an", "the", "is", "are", "was", "were", "be", "been", "being", "have", "has",
      "had", "do", "does", "did", "will", "would", "could", "should", "may", "might", "shall",
      "can", "need", "dare", "ought", "i", "me", "my", "we", "our", "you", "your", "he", "she",
      "it", "they", "them", "that", "this", "these", "those", "what", "which", "who", "whom",
      "where", "when", "why", "how", "of", "in", "to", "for", "with", "on", "at", "from", "by"};
  return words;
}

// Dropped from the keywords like the stop words, but RagIsStopWord does not know them: it is false
// for "create".
const QSet<QString>& FillerWords() {
  static const QSet<QString> words{"create", "make", "build", "want", "need", "please",
                                   "help", "show", "using", "like", "just", "some"};
  return words;
}

// Letters of other scripts pass too. With "_", "#" and "$" kept, a name such as "http_get$" stays
// one keyword, while "read-write" falls into two.
bool KeepsInKeyword(QChar c) {
  if (c.isLetter() || c.category() == QChar::Number_DecimalDigit) return true;
  const char16_t u = c.unicode();
  return u == u'_' || u == u'#' || u == u'$' || u == u' ';
}

}  // namespace

bool RagIsStopWord(const QString& word) { return StopWords().contains(word); }

// Returns a reference into static data, valid for the rest of the run; the empty list is static
// for the same reason.
const QStringList& RagIntentKeywords(const QString& intent) {
  for (const TIntent& i : Intents())
    if (i.Name == intent) return i.Keywords;
  static const QStringList none;
  return none;
}

QStringList RagExtractKeywords(const QString& query) {
  QString q = LowerName(query);
  for (QChar& c : q)
    if (!KeepsInKeyword(c)) c = QLatin1Char(' ');
  TRAGOnceList<QString> keywords;
  for (QStringView piece : QStringView(q).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString w = TUtils::TrimBlanks(piece).toString();
    if (w.size() < 2 || StopWords().contains(w) || FillerWords().contains(w)) continue;
    keywords.Add(w);
  }
  return keywords.Items();
}

// Adds up every pair of keyword and intent word: 1 for equal words, 0.5 when one contains the
// other. "println" alone gives console 1.5, from "println" itself and from "print".
QString RagDetectIntent(const QStringList& keywords, TStopPoll& stop) {
  const TIntent* best = nullptr;
  double bestScore = 0;
  for (const TIntent& intent : Intents()) {
    double score = 0;
    for (const QString& k : keywords) {
      // The empty text also means "no intent", so the caller has to ask the poll which of the two
      // it was.
      if (stop()) return QString();
      for (const QString& w : intent.Keywords) {
        if (k == w) score += 1;
        else if (RagOccurs(w, k) || RagOccurs(k, w)) score += 0.5;
      }
    }
    // The strict comparison leaves a tie with the earlier intent. Taking the first one
    // unconditionally keeps best from being null at the end.
    if (!best || score > bestScore) {
      best = &intent;
      bestScore = score;
    }
  }
  // A single partial match (0.5) is too weak to name an intent; two of them are enough.
  return bestScore >= 1 ? best->Name : QString();
}

// Expects the query already folded, because the keys of FFuncIndex are lower case and are looked
// up exactly.
QStringList TRAGEngine::ExtractFunctionNames(const QString& lowerQuery) const {
  TRAGOnceList<QString> names;
  const QString hash = QStringLiteral("#"), dollar = QStringLiteral("$");
  qsizetype start = 0;
  const auto isSeparator = [](QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u',' || u == u';' || u == u'(' || u == u')';
  };
  // Runs one step past the end so that the last piece is closed as well; the size test comes first
  // because there is no character at that position.
  for (qsizetype i = 0; i <= lowerQuery.size(); ++i) {
    if (i < lowerQuery.size() && !isSeparator(lowerQuery[i])) continue;
    const QString piece = TUtils::TrimBlanks(QStringView(lowerQuery).mid(start, i - start)).toString();
    start = i + 1;
    if (piece.isEmpty()) continue;
    // A piece with a type suffix counts as a function name even if the index does not hold it; one
    // without a suffix has to be known.
    if (piece.endsWith(hash) || piece.endsWith(dollar) || FFuncIndex.contains(piece)) {
      names.Add(piece);
      continue;
    }
    // A name typed without its suffix stands for the indexed forms: "json" adds both "json#" and
    // "json$" when both exist.
    if (FFuncIndex.contains(piece + hash)) names.Add(piece + hash);
    if (FFuncIndex.contains(piece + dollar)) names.Add(piece + dollar);
  }
  return names.Items();
}

// Looks for the id anywhere in the query, not as a whole word: the id "json" is also found in
// "jsonparser". A stop gives an empty list, which Analyze tells from "no hints" by its poll.
QStringList TRAGEngine::DetectLibraryHints(const QString& lowerQuery, TStopPoll& stop) const {
  TRAGOnceList<QString> hints;
  for (const TRAGDocument& d : FDocuments) {
    if (stop()) return {};
    if (d.Category == u"library" && RagOccurs(LowerName(d.Id), lowerQuery)) hints.Add(d.Id);
  }
  return hints.Items();
}

// Keywords and names come first because the intent is derived from the keywords. Function names
// are taken from the folded query, not from the keywords, so filtered words do not affect them.
std::optional<TRAGQueryAnalysis> TRAGEngine::Analyze(const QString& query) const {
  static const char* const kFollowUps[] = {"also", "change", "modify", "add to", "update"};
  TRAGQueryAnalysis a;
  a.OriginalQuery = query;
  a.Keywords = RagExtractKeywords(query);
  const QString lower = LowerName(query);
  a.FunctionNames = ExtractFunctionNames(lower);
  // Each intent word against each keyword, each note's id searched for in
  // the whole query: a long query over many notes takes long.
  TStopPoll stop(16);
  a.Intent = RagDetectIntent(a.Keywords, stop);
  a.LibraryHints = DetectLibraryHints(lower, stop);
  // Both steps above share one poll, so a single check covers a stop in either.
  if (stop.Stopped()) return std::nullopt;
  // Matches parts of words too, so "updated" sets the flag. ScoreDocument does not read it.
  for (const char* p : kFollowUps)
    if (lower.contains(QLatin1String(p))) a.IsFollowUp = true;
  return a;
}
