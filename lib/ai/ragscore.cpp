// Scoring, budgeted retrieval with dependencies, shortening to a budget,
// and the direct lookups by function name and tag.
#include <algorithm>
#include <climits>

#include "core/errors.h"
#include "core/interrupt.h"
#include "core/names.h"
#include "core/utils.h"
#include "lib/ai/ragengine.h"

namespace {

// Limits the documents chosen by score; dependencies are added afterwards and may take the
// selection past it.
constexpr int kMaxSelected = 40;
constexpr double kOversizeScore = 8;  // a candidate this good is taken even when it does not fit

bool ContainsText(const QStringList& list, const QString& text) {
  return std::any_of(list.begin(), list.end(),
                     [&](const QString& item) { return SameNameIgnoringCase(item, text); });
}

// Points of one intent for a document's subcategory, by the first row that
// applies.
double IntentBonus(const QString& intent, const QString& id, const QString& sub) {
  if (intent == u"gui") {
    if (id == u"constructors") return 8;
    return sub == u"gui_control" || sub == u"shape" ? 2 : 0;
  }
  if (intent == u"data") return sub == u"data" || sub == u"io" ? 2 : 0;
  if (intent == u"shape" || intent == u"animation" || intent == u"network" || intent == u"system")
    return sub == intent ? 2 : 0;
  // Reached by database, console and game, which favour no subcategory.
  return 0;
}

}  // namespace

std::int32_t TRAGEngine::EstimateTokens(QStringView text) {
  if (text.isEmpty()) return 0;
  // 400 characters give 100, and 1 to 3 characters still give 1, so a short text is not free. The
  // upper bound keeps the cast in range.
  return std::int32_t(std::clamp<qsizetype>(text.size() / 4, 1, INT32_MAX));
}

// Adds weighted points for tags, title, functions, id, library hints, intent and category. The 0
// returned on a stop looks like "no match", so the caller must ask the poll before using the
// score.
double TRAGEngine::ScoreDocument(int n, const TRAGQueryAnalysis& a, TStopPoll& stop) const {
  const TRAGDocument& d = FDocuments[std::size_t(n)];
  const QString id = LowerName(d.Id);
  const QString title = LowerName(d.Title);
  QStringList tags;
  tags.reserve(d.Tags.size());
  for (const QString& t : d.Tags) tags << NormalizeTag(t);

  double score = 0;
  int count = 0;
  for (const QString& k : a.Keywords) {
    if (stop()) return 0;
    // Counts pairs: the keyword "sort" with the tags "sort" and "sorting" makes 2, worth 6 points.
    // Keywords of two letters have to be equal, or "io" would match "audio".
    for (const QString& t : tags)
      if (k == t || (k.size() >= 3 && (RagOccurs(k, t) || RagOccurs(t, k)))) ++count;
  }
  score += 3 * count;

  count = 0;
  for (const QString& k : a.Keywords)
    if (RagOccurs(k, title)) ++count;
  score += 2.5 * count;

  count = 0;
  // The name without its suffix is compared as a prefix: "json$" also counts "json_parse#". Each
  // matching function of the document adds 5.
  for (const QString& f : a.FunctionNames) {
    QString stem = LowerName(f);
    stem.remove(QLatin1Char('#')).remove(QLatin1Char('$'));
    for (const QString& g : d.Functions)
      if (SameNameIgnoringCase(f, g) || LowerName(g).startsWith(stem)) ++count;
  }
  score += 5 * count;

  // A keyword equal to the id is worth 6 in the end, one that is part of it 3.
  int points = 0;
  for (const QString& k : a.Keywords) {
    if (k == id) points += 2;
    else if (k.size() >= 3 && RagOccurs(k, id)) points += 1;
  }
  score += 3 * points;

  // This alone passes kOversizeScore, so Retrieve can take a library named in the query even if it
  // is larger than the budget left.
  if (ContainsText(a.LibraryHints, id)) score += 10;

  if (!a.Intent.isEmpty()) {
    score += IntentBonus(a.Intent, id, d.Subcategory);
    if (d.Category == u"example") {
      const QStringList& words = RagIntentKeywords(a.Intent);
      for (const QString& t : tags)
        if (words.contains(t)) score += 1.5;
    }
  }

  // The 0.5 stays below the 1 that Retrieve asks for, so it does not select a document by itself.
  // "conventions" and "syntax" reach 1.5 and are candidates for any query.
  if (d.Category == u"language") {
    score += 0.5;
    if (id == u"conventions" || id == u"syntax") score += 1;
  }
  return score;
}

// Names exact matches of tags and functions; partial matches add to the score but leave no reason
// here.
QString TRAGEngine::BuildMatchReasons(int n, const TRAGQueryAnalysis& a) const {
  const TRAGDocument& d = FDocuments[std::size_t(n)];
  QStringList reasons;
  for (const QString& k : a.Keywords)
    if (std::any_of(d.Tags.begin(), d.Tags.end(),
                    [&](const QString& t) { return NormalizeTag(t) == k; }))
      reasons << QStringLiteral("tag:") + k;
  for (const QString& f : a.FunctionNames)
    if (ContainsText(d.Functions, f)) reasons << QStringLiteral("func:") + f;
  for (const QString& h : a.LibraryHints)
    if (SameNameIgnoringCase(h, d.Id)) reasons << QStringLiteral("explicit");
  if (!a.Intent.isEmpty() && !d.Subcategory.isEmpty())
    reasons << QStringLiteral("intent:") + a.Intent + QChar(0x2192) + d.Subcategory;
  return reasons.isEmpty() ? QStringLiteral("dependency") : reasons.join(QStringLiteral(", "));
}

// Walks the dependencies breadth first, putting new ones in front: if 5 needs 2 and 2 needs 1, the
// selection [5] becomes [1, 2, 5]. Documents already taken are not queued again, which also ends
// cycles. Unknown ids are skipped.
void TRAGEngine::AddDependencies(QList<int>& selection) const {
  TRAGOnceList<int> taken(selection);
  QList<int> queue = selection;
  // Goes by index because the queue grows inside the loop. It is separate from the taken list,
  // where each insertion at the front would shift the positions.
  for (qsizetype i = 0; i < queue.size(); ++i) {
    for (const QString& dep : FDocuments[std::size_t(queue[i])].Depends) {
      auto it = FDocById.constFind(LowerName(dep));
      if (it != FDocById.constEnd() && taken.AddFirst(*it)) queue.append(*it);
    }
  }
  selection = taken.Items();
}

// Favours structure over prose: headings, table rows, code fences and comment lines are kept even
// while other lines are being dropped. A heading, a fence or a comment line turns prose on again;
// a table row does not.
QString TRAGEngine::TruncateToBudget(QStringView text, std::int32_t budget) {
  QStringList kept;
  qint64 used = 0;
  bool keep = true;
  for (QStringView line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QStringView t = TUtils::TrimBlanks(line);
    const std::int32_t tokens = EstimateTokens(line);
    if (t.startsWith(QLatin1Char('#'))) {
      keep = true;
      kept << line.toString();
      used += tokens;
      // Skips the budget check, so a heading does not end the loop even when it uses up the
      // budget; the next line of another kind does.
      continue;
    }
    if (t.startsWith(QLatin1Char('|'))) {
      kept << line.toString();
      used += tokens;
    } else if (t.startsWith(u"```") || t.startsWith(QLatin1Char('\''))) {
      keep = true;
      kept << line.toString();
      used += tokens;
    } else if (keep) {
      kept << line.toString();
      used += tokens;
      // Prose stops at the end of a paragraph, not inside it: with a budget of 1000, at the first
      // blank line after more than 500 tokens.
      if (t.isEmpty() && used > budget / 2) keep = false;
    }
    if (used >= budget) break;
  }
  if (used >= budget) kept << QStringLiteral("... (truncated for token budget)");
  return TUtils::JoinLines(kept);
}

std::vector<TRAGResult> TRAGEngine::Retrieve(const QString& query, std::int32_t maxTokens) {
  if (!FIndexLoaded)
    throw EBasicError(QStringLiteral("RAGEngine: Index not loaded. Call LoadIndex first."));
  const std::int32_t budget = maxTokens > 0 ? maxTokens : FMaxTokens;
  const std::optional<TRAGQueryAnalysis> analysis = Analyze(query);
  if (!analysis) return {};
  const TRAGQueryAnalysis& a = *analysis;

  std::vector<std::pair<int, double>> candidates;
  QHash<int, double> scores;
  // A long query over many notes takes long: a stop ends it with no results.
  TStopPoll stop(64);
  for (int n = 0; n < int(FDocuments.size()); ++n) {
    const double s = ScoreDocument(n, a, stop);
    // Has to come before the score is used, since a stopped ScoreDocument returns 0.
    if (stop()) return {};
    if (s >= 1) {
      candidates.push_back({n, s});
      scores.insert(n, s);
    }
  }
  // Stable, so documents with equal scores keep their order in the index.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& x, const auto& y) { return x.second > y.second; });

  QList<int> selection;
  qint64 used = 0;
  // A candidate that does not fit is passed over, not the end of the search. With a budget of 6000
  // and estimates of 4000, 3000 and 1500, the second is skipped if it scores below 8 and the third
  // is still taken.
  for (const auto& [n, s] : candidates) {
    if (selection.size() >= kMaxSelected) break;
    const qint64 t = FDocuments[std::size_t(n)].TokenEstimate;
    if (used + t <= budget) {
      selection << n;
      used += t;
    } else if (s >= kOversizeScore && used < budget) {
      selection << n;
      // Marks the budget as used up, so no later candidate with an estimate above 0 is taken. The
      // document itself is shortened when its text is loaded.
      used = budget;
    }
  }
  // Dependencies were not counted in the budget above. Standing in front, they draw on it first in
  // the loop below, and the chosen documents may be shortened for them.
  AddDependencies(selection);

  std::vector<TRAGResult> results;
  results.reserve(std::size_t(selection.size()));
  qint64 spent = 0;
  for (int n : selection) {
    TRAGResult r;
    r.Document = FDocuments[std::size_t(n)];
    // A dependency that was no candidate has no entry and gets 0.
    r.Score = scores.value(n, 0);
    TRAGDocument work = r.Document;
    const QString loaded = LoadDocumentContent(work);
    QString text = loaded;
    std::int32_t tokens = EstimateTokens(text);
    // May be negative, because a shortened text can exceed its share through kept headings and the
    // closing notice.
    const qint64 remaining = budget - spent;
    if (tokens > remaining) {
      text = TruncateToBudget(text, std::int32_t(std::max<qint64>(remaining, INT32_MIN)));
      tokens = EstimateTokens(text);
      r.Truncated = true;
    }
    r.ContentForPrompt = text;
    r.TokensUsed = tokens;
    r.MatchReasons = BuildMatchReasons(n, a);
    TRAGDocument& stored = FDocuments[std::size_t(n)];
    // The text as loaded is cached, not the shortened copy, since a later query may have a larger
    // budget.
    stored.Content = loaded;
    stored.ContentLoaded = true;
    spent += tokens;
    results.push_back(std::move(r));
  }
  // Replaces the dependency-first order, which mattered for sharing out the budget; a dependency
  // scored 0 now follows its dependents unless it is a "language" document.
  std::stable_sort(results.begin(), results.end(), [](const TRAGResult& x, const TRAGResult& y) {
    const bool lx = x.Document.Category == u"language", ly = y.Document.Category == u"language";
    if (lx != ly) return lx;
    return x.Score > y.Score;
  });
  return results;
}

// Gives whole texts without a budget. The text is loaded into a copy, so FDocuments keeps no cache
// of it.
std::vector<TRAGResult> TRAGEngine::LookupResults(const QList<int>& numbers, double score,
                                                  const QString& reason) const {
  std::vector<TRAGResult> results;
  results.reserve(std::size_t(numbers.size()));
  for (int n : numbers) {
    TRAGResult r;
    r.Document = FDocuments[std::size_t(n)];
    r.Score = score;
    TRAGDocument work = r.Document;
    r.ContentForPrompt = LoadDocumentContent(work);
    r.TokensUsed = EstimateTokens(r.ContentForPrompt);
    r.MatchReasons = reason;
    results.push_back(std::move(r));
  }
  return results;
}

// Names must be complete, suffix included; unknown ones are skipped. Dependencies come first and
// carry the same score and reason as the documents asked for.
std::vector<TRAGResult> TRAGEngine::RetrieveByFunctions(const QStringList& names) const {
  TRAGOnceList<int> taken;
  for (const QString& name : names) {
    auto it = FFuncIndex.constFind(LowerName(name));
    if (it != FFuncIndex.constEnd()) taken.Add(*it);
  }
  QList<int> numbers = taken.Items();
  AddDependencies(numbers);
  return LookupResults(numbers, 5, QStringLiteral("Function lookup"));
}

// Follows the order of the given tags, then the document numbers under each; a document with
// several of the tags appears once. Dependencies are not added here.
std::vector<TRAGResult> TRAGEngine::RetrieveByTags(const QStringList& tags) const {
  TRAGOnceList<int> taken;
  for (const QString& tag : tags)
    if (const QList<int>* docs = FTagIndex.Find(NormalizeTag(tag)))
      for (int n : *docs) taken.Add(n);
  return LookupResults(taken.Items(), 3, QStringLiteral("Tag lookup"));
}
