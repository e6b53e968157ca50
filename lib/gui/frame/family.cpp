/*
 * Registers a family's built-ins in a function table and runs them under the family's own rules
 * for checking handles, recording failures, clearing the last error and answering from setters.
 * Each registrar method stores a closure; most make a TGuiCall when called, resolve a handle
 * through Check, run a body and turn the outcome into a cell. The closures hold the family by
 * pointer and share its last error, so the family must outlive them. Its events must be declared
 * before their setters and getters are registered.
 */
#include "lib/gui/frame/family.h"

#include "core/registry.h"
#include "lib/gui/frame/closure.h"
#include "lib/gui/frame/guiobject.h"

// ---------------------------------------------------------------- TGuiFamily

TGuiFamily::TGuiFamily(const char* prefix, const THandleKind& kind)
    : Prefix(QString::fromLatin1(prefix)), MessagePrefix(Prefix), Kind(&kind) {
  ErrorTexts.insert(0, QStringLiteral("No error"));
}

// Replaces the whole table, the constructor's text for 0 included: after a list without 0,
// StrError(0) answers with the unknown text.
void TGuiFamily::SetErrorTexts(std::initializer_list<std::pair<int, const char*>> texts) {
  ErrorTexts.clear();
  for (const auto& [code, text] : texts) ErrorTexts.insert(code, QString::fromUtf8(text));
}

// The position in Events is the event's identity: the event built-ins capture it when registered,
// so Events must not be reordered afterwards.
int TGuiFamily::EventIndex(const char* name) const {
  for (int i = 0; i < Events.size(); ++i)
    if (qstrcmp(Events[i].Name, name) == 0) return i;
  return -1;
}

int TGuiFamily::EventIndex(TEventId id) const {
  // Other is shared by all of a family's own events, so it picks out none of them.
  if (id == TEventId::Other) return -1;
  for (int i = 0; i < Events.size(); ++i)
    if (Events[i].Id == id) return i;
  return -1;
}

void TGuiFamily::SetError(int code, const QString& message) {
  LastError = code;
  LastErrorMsg = message;
}

void TGuiFamily::ClearError() {
  LastError = 0;
  LastErrorMsg.clear();
}

QString TGuiFamily::StrError(double code) const {
  const std::int64_t c = gui::ToCode(code, CodeRule);
  // Without this test a code too large for int would be cut down and could find a wrong text:
  // 4294967296 would become 0.
  if (c == int(c))
    if (auto it = ErrorTexts.constFind(int(c)); it != ErrorTexts.constEnd()) return it.value();
  return UnknownWithCode ? UnknownText + QStringLiteral(": ") + QString::number(c) : UnknownText;
}

// Cuts the key at its @ and swaps the prefix. With Prefix "ab" and MessagePrefix "Cd", "ab_free@#"
// gives "Cd_free"; letters before the @ stay, so "ab_onclick#@#$" gives "Cd_onclick#".
QString TGuiFamily::MessageName(const QString& key) const {
  const int at = key.indexOf(QLatin1Char('@'));
  QString name = at < 0 ? key : key.left(at);
  if (MessagePrefix != Prefix && name.startsWith(Prefix)) name = MessagePrefix + name.mid(Prefix.size());
  return name;
}

TGuiObject* TGuiFamily::CheckHandle(THandle h, const QString& fn, const THandleKind* kind,
                                    const TCheckTexts* texts) {
  return Check(h, fn, kind ? *kind : *Kind, texts ? *texts : HandleTexts);
}

TGuiObject* TGuiFamily::CheckParent(THandle h, const QString& fn) { return Check(h, fn, *ParentKind, ParentTexts); }

TGuiObject* TGuiFamily::Check(THandle h, const QString& fn, const THandleKind& kind, const TCheckTexts& t) {
  if (!h) {
    SetError(t.NilCode, fn + t.Nil);
    return nullptr;
  }
  if (THandleObject* o = THandleTable::Resolve(h, kind)) {
    // Under this rule a good handle already wipes the old error, before the body runs; a bad one
    // replaces it below.
    if (Clear == TClearRule::OnCheck) ClearError();
    return static_cast<TGuiObject*>(o);
  }
  // An object in no family's live set is not "a live object of another
  // kind": it is worded as a handle that names nothing.
  const THandleObject* other = THandleTable::ResolveAny(h);
  if (other && !other->Kind()->IsA(kUnlistedKind)) SetError(t.OtherCode, fn + t.Other);
  else SetError(t.DeadCode, fn + t.Dead);
  return nullptr;
}

TEventReport TGuiFamily::Report(bool withResult) const {
  TEventReport r;
  // The test is for null, not for empty: a result word set to an empty text still replaces the
  // general one.
  r.Word = withResult && !ResultReportWord.isNull() ? QStringView(ResultReportWord) : QStringView(ReportWord);
  r.ThreeLines = ReportThreeLines;
  return r;
}

// Does not leave the body: it must return by itself, and AddChecked then drops its value because
// Failed is set.
void TGuiCall::Fail(int code, const QString& what) {
  Failed = true;
  Fam.SetError(code, Name + QStringLiteral(": ") + what);
}

TGuiObject* TGuiCall::Parent(std::size_t i) {
  TGuiObject* p = Fam.CheckParent(Args[i].p, Name);
  // CheckParent has already recorded the error with its own text; calling Fail here would
  // overwrite it.
  if (!p) Failed = true;
  return p;
}

TAsmData GuiResult(TGuiObject* v) { return TAsmData::Handle(v ? v->Handle() : 0); }

namespace {

// True means only that nothing was thrown. The body may still have called Fail, so callers that
// care must look at c.Failed as well.
bool RunCatching(TGuiCall& c, bool record, int code, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    if (record) c.Fail(code, ExceptionMessage(e));
  } catch (...) {
    if (record) c.Fail(code, QStringLiteral("Unknown exception"));
  }
  // Needed when `record` is false: the family's last error stays as it was, but the call still
  // counts as failed.
  c.Failed = true;
  return false;
}

}  // namespace

bool RunUnderFailRule(TGuiCall& c, const std::function<void()>& body, int code) {
  // Under Raise the exception passes on to the caller, with no error recorded and Failed left
  // unset.
  if (c.Fam.Fail == TFailRule::Raise) {
    body();
    return true;
  }
  return RunCatching(c, c.Fam.Fail == TFailRule::Record, code < 0 ? c.Fam.FailCode : code, body);
}

bool RunRecorded(TGuiCall& c, int code, const std::function<void()>& body) {
  return RunCatching(c, true, code, body);
}

// ------------------------------------------------------------- TGuiRegistrar

TGuiRegistrar::TGuiRegistrar(TFunctionTable& table, TGuiFamily& fam, TEventTarget target)
    : Fam(fam), FTable(table) {
  // FinishCreation copies this target into each new object, so a second registrar for the same
  // family redirects the objects created from then on.
  fam.Target = target;
}

// Holds for the entries registered after it, until UseFamilyKind: each closure copies the kind
// pointer and the texts when it is made.
void TGuiRegistrar::UseKind(const THandleKind& kind, const TCheckTexts& texts) {
  FKind = &kind;
  FTexts = texts;
}

void TGuiRegistrar::UseFamilyKind() {
  FKind = nullptr;
  FTexts.reset();
}

void TGuiRegistrar::AddEntry(const QString& suffix, std::function<TAsmData(TArgs)> fn) {
  const QString key = Fam.Prefix + suffix;
  FTable.Add(key, BindClosure(key, std::move(fn)));
}

// The body does everything itself: no handle is checked, no error is cleared, no exception is
// caught, and its cell is returned even if it called Fail.
void TGuiRegistrar::Raw(const QString& suffix, std::function<TAsmData(TGuiCall&)> body) {
  TGuiFamily* fam = &Fam;
  const QString name = Fam.MessageName(Fam.Prefix + suffix);
  AddEntry(suffix, [fam, name, body](TArgs a) {
    TGuiCall c(*fam, name, a);
    return body(c);
  });
}

void TGuiRegistrar::AddChecked(const QString& suffix, TBody body, bool setter, const QString& named,
                               TAsmData failed) {
  TGuiFamily* fam = &Fam;
  const QString name = named.isNull() ? Fam.MessageName(Fam.Prefix + suffix) : named;
  AddEntry(suffix, [fam, name, body, setter, failed, kind = FKind, texts = FTexts](TArgs a) {
    TGuiCall c(*fam, name, a);
    TAsmData result = failed;
    const THandle h = a.empty() ? 0 : a[0].p;
    // A setter that succeeds returns the handle under either rule; this one returns it after a
    // failure too, even a handle the check rejects.
    if (setter && fam->SetterResult == TSetterResult::Handle) result.p = h;
    // Must come before the check, or it would wipe the error the check records.
    if (fam->Clear == TClearRule::OnEntry) fam->ClearError();
    TGuiObject* o = fam->CheckHandle(h, name, kind, texts ? &*texts : nullptr);
    if (!o) return result;
    TEventScope keep(o);  // an event raised by the body may free the object
    TAsmData value;
    // A getter passes -1, which RunUnderFailRule replaces by the family's FailCode.
    const bool ok = RunUnderFailRule(c, [&] { value = body(*o, c); }, setter ? fam->SetterFailCode : -1);
    if (!ok || c.Failed) return result;
    if (fam->Clear == TClearRule::OnSuccess) fam->ClearError();
    if (setter) {
      result.p = h;
      return result;
    }
    return value;
  });
}

// These entries bypass AddChecked and its clear rules: a family that clears on entry would
// otherwise lose the error in the very call that asks for it.
void TGuiRegistrar::ErrorBuiltins() {
  ErrorCode();
  ErrorMessage();
  StrError();
  ClearErrorBuiltin();
}

void TGuiRegistrar::ErrorCode() {
  TGuiFamily* fam = &Fam;
  AddEntry(QStringLiteral("_error@"), [fam](TArgs) { return TAsmData::Number(fam->LastError); });
}

void TGuiRegistrar::ErrorMessage() {
  TGuiFamily* fam = &Fam;
  AddEntry(QStringLiteral("_errormsg$@"), [fam](TArgs) { return TAsmData::Text(fam->LastErrorMsg); });
}

void TGuiRegistrar::StrError() {
  TGuiFamily* fam = &Fam;
  AddEntry(QStringLiteral("_strerror$@n"), [fam](TArgs a) { return TAsmData::Text(fam->StrError(a[0].n)); });
}

void TGuiRegistrar::ClearErrorBuiltin(double result) {
  TGuiFamily* fam = &Fam;
  AddEntry(QStringLiteral("_clearerror@"), [fam, result](TArgs) {
    fam->ClearError();
    return TAsmData::Number(result);
  });
}

namespace {

// Stops the registration at a misspelt or undeclared name, so that no closure ever captures -1 as
// its index.
int EventIndexOrThrow(const TGuiFamily& fam, const char* name) {
  const int index = fam.EventIndex(name);
  if (index < 0) throw EBasicError(QStringLiteral("No event ") + QLatin1String(name) + QStringLiteral(" in ") + fam.Prefix);
  return index;
}

}  // namespace

void TGuiRegistrar::Event(const char* name) {
  EventSetter(name);
  EventGetter(name);
}

void TGuiRegistrar::EventSetter(const char* name, const QString& stem) {
  const int index = EventIndexOrThrow(Fam, name);
  // Cell 0 is the object's handle, so the handler's name is cell 1.
  Set<TGuiObject>(stem + QLatin1String(name) + QStringLiteral("#@#$"),
                  [index](TGuiObject& o, TGuiCall& c) { o.SetEventName(index, c.Text(1)); });
}

void TGuiRegistrar::EventGetter(const char* name) {
  const int index = EventIndexOrThrow(Fam, name);
  Get<TGuiObject>(QStringLiteral("_on") + QLatin1String(name) + QStringLiteral("$@#"),
                  [index](TGuiObject& o) { return o.EventName(index); });
}

void TGuiRegistrar::Events() {
  for (const TEventDef& e : Fam.Events)
    if (e.Builtins) Event(e.Name);
}

void TGuiRegistrar::ClearCallbacks() {
  Set<TGuiObject>(QStringLiteral("_clearcallbacks#@#"), [](TGuiObject& o, TGuiCall&) { o.ClearEventNames(); });
}

namespace {

// Hands the family's engine and console to a new object and enters it in
// the handle table; frees it on failure. A template, not a std::function:
// a creator runs once per object of a window of thousands.
template <class F>
TAsmData FinishCreation(TGuiFamily& fam, TGuiCall& c, const THandleKind& kind, const F& make) {
  // Stays null while `make` runs, so that the handler below frees only an object that was really
  // handed over.
  TGuiObject* made = nullptr;
  try {
    made = make();
    if (!made) throw EBasicError(QStringLiteral("Creation failed"));
    made->Target = fam.Target;
    THandleTable::Add(made, kind);
    // The align engine moves only objects with a handle: an align the
    // family set while making the object takes effect now (only then: a
    // realign per new child makes a window of many children quadratic).
    if (made->Parent() && made->Kind()->IsA(kControlKind) &&
        static_cast<TGuiControl*>(made)->Align() != TAlignLayout::None)
      made->Parent()->Realign();
  } catch (const std::exception& e) {
    // Freed first, recorded second, so the message left in the family is the creation's own. The
    // family's Fail rule is not asked here: even a Raise family gets a recorded error and a
    // default cell.
    if (made) FreeGuiObject(made);
    c.Fail(fam.CreateFailCode, ExceptionMessage(e));
    return TAsmData();
  }
  // Clears whatever the Clear rule says. A `make` that fails must therefore throw: an error it
  // only records is lost here if it returns an object, and replaced by "Creation failed" if it
  // returns null.
  fam.ClearError();
  return TAsmData::Handle(made->Handle());
}

}  // namespace

void TGuiRegistrar::Creator(const QString& suffix, TMake make) {
  TGuiFamily* fam = &Fam;
  const QString name = Fam.MessageName(Fam.Prefix + suffix);
  // Settled at registration: a later UseKind does not change what this creator makes.
  const THandleKind* kind = FKind ? FKind : Fam.Kind;
  AddEntry(suffix, [fam, name, make, kind](TArgs a) {
    TGuiCall c(*fam, name, a);
    if (fam->Clear == TClearRule::OnEntry) fam->ClearError();
    TGuiObject* parent = fam->CheckParent(a.empty() ? 0 : a[0].p, name);
    if (!parent) return TAsmData();
    // Holds the parent through the whole creation, the realign in FinishCreation included.
    TEventScope keep(parent);
    return FinishCreation(*fam, c, *kind, [&] {
      const bool widget = HasWidget(*kind);
      // A child with a widget counts one level deeper: under a parent of depth 3 it is checked at
      // 4, one without at 3. The check sits inside the lambda so that an exception from it is
      // recorded as a failed creation.
      TGuiObject::CheckStackRoom(widget, parent->Depth() + widget, 0);
      return make(c, parent);
    });
  });
}

void TGuiRegistrar::TopCreator(const QString& suffix, std::function<TGuiObject*(TGuiCall&)> make) {
  TGuiFamily* fam = &Fam;
  const QString name = Fam.MessageName(Fam.Prefix + suffix);
  const THandleKind* kind = FKind ? FKind : Fam.Kind;
  AddEntry(suffix, [fam, name, make, kind](TArgs a) {
    TGuiCall c(*fam, name, a);
    if (fam->Clear == TClearRule::OnEntry) fam->ClearError();
    return FinishCreation(*fam, c, *kind, [&] {
      TGuiObject::CheckStackRoom(HasWidget(*kind), 0, 0);
      return make(c);
    });
  });
}

void TGuiRegistrar::Free() {
  TGuiFamily* fam = &Fam;
  const QString name = Fam.MessageName(Fam.Prefix + QStringLiteral("_free@#"));
  AddEntry(QStringLiteral("_free@#"), [fam, name, kind = FKind, texts = FTexts](TArgs a) {
    TGuiCall c(*fam, name, a);
    if (fam->Clear == TClearRule::OnEntry) fam->ClearError();
    TGuiObject* o = fam->CheckHandle(a[0].p, name, kind, texts ? &*texts : nullptr);
    if (!o) return TAsmData();
    try {
      // An exception here is recorded with FreeFailCode whatever the Fail rule. Success clears the
      // error under every Clear rule and answers FreeResult.
      FreeGuiObject(o);
    } catch (const std::exception& e) {
      c.Fail(fam->FreeFailCode, ExceptionMessage(e));
      return TAsmData();
    }
    fam->ClearError();
    return TAsmData::Number(fam->FreeResult);
  });
}
