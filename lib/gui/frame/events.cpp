/*
 * Turns recipes of letters into the two sides of an event call: the handler's argument letters and
 * the cells handed to it. EventLetters and EventCells walk the same recipe, so their two switches
 * must agree on the type and number of cells of every letter. InputEvent gives a named event its
 * id, recipe and result rule, and VirtualKeyOf turns Qt keys into the codes that the k cell passes
 * on.
 */
#include "lib/gui/frame/events.h"

#include <QHash>
#include <cstring>

#include "core/utils.h"

// The handle's # comes first, even for an empty recipe. P is the one letter that gives several,
// for the four numbers EventCells appends: "hPV" becomes "##nnnn$".
QString EventLetters(const char* cells) {
  QString letters = QStringLiteral("#");
  for (const char* c = cells; *c; ++c) {
    switch (*c) {
      case 's': case 'c': case 'V': letters += QLatin1Char('$'); break;
      case 'h': letters += QLatin1Char('#'); break;
      case 'P': letters += QLatin1String("nnnn"); break;
      // A letter without a case counts as a number; EventCells appends one default cell for it, so
      // letters and cells stay equal in number.
      default: letters += QLatin1Char('n'); break;
    }
  }
  return letters;
}

// The order comes from `letters`, not from the bits: shift and ctrl give "CS" with "CS" and "SC"
// with "SCA". A bit whose letter is not listed is dropped.
QString ShiftLetters(std::uint32_t flags, const char* letters) {
  QString out;
  for (const char* c = letters; *c; ++c) {
    std::uint32_t bit = 0;
    switch (*c) {
      case 'S': bit = ssShift; break;
      case 'C': bit = ssCtrl; break;
      case 'A': bit = ssAlt; break;
      case 'M': bit = ssCommand; break;
      case 'L': bit = ssLeft; break;
      case 'R': bit = ssRight; break;
      case 'X': bit = ssMiddle; break;
    }
    if (flags & bit) out += QLatin1Char(*c);
  }
  return out;
}

QVector<TAsmData> EventCells(THandle self, const char* cells, const TInputInfo& in,
                             const TInputEncoding& enc) {
  QVector<TAsmData> out;
  out.append(TAsmData::Handle(self));
  int value = 0;
  // v, V and h share this one cursor, so Values must follow the order of these letters in the
  // recipe. Once the values run out, default cells take their place.
  auto next = [&]() { return value < in.Values.size() ? in.Values[value++] : TAsmData(); };
  for (const char* c = cells; *c; ++c) {
    switch (*c) {
      // A button outside 0 to 3 counts as other: 7 reads Buttons[3], which is 0 in the default
      // encoding.
      case 'b': out.append(TAsmData::Number(enc.Buttons[in.Button >= 0 && in.Button < 4 ? in.Button : 3])); break;
      case 'x': out.append(TAsmData::Number(in.X)); break;
      case 'y': out.append(TAsmData::Number(in.Y)); break;
      case 's': out.append(TAsmData::Text(ShiftLetters(in.Shift, enc.ShiftLetters))); break;
      case 'w': out.append(TAsmData::Number(in.WheelDelta)); break;
      case 'k': out.append(TAsmData::Number(in.Key)); break;
      case 'c': out.append(TAsmData::Text(QString(in.KeyChar))); break;
      case 'C': out.append(TAsmData::Number(in.KeyChar.unicode())); break;
      case 'W': out.append(TAsmData::Number(in.Width)); break;
      case 'H': out.append(TAsmData::Number(in.Height)); break;
      case 'P':
        out.append(TAsmData::Number(in.PaintRect.left()));
        out.append(TAsmData::Number(in.PaintRect.top()));
        out.append(TAsmData::Number(in.PaintRect.right()));
        out.append(TAsmData::Number(in.PaintRect.bottom()));
        break;
      // The cell is rebuilt from the field the letter stands for, so it has the type EventLetters
      // announced even if the value passed was of another.
      case 'v': { TAsmData d = next(); out.append(TAsmData::Number(d.n)); break; }
      case 'V': { TAsmData d = next(); out.append(TAsmData::Text(d.s)); break; }
      case 'h': { TAsmData d = next(); out.append(TAsmData::Handle(d.p)); break; }
      default: out.append(TAsmData()); break;
    }
  }
  return out;
}

namespace {

// Built once, at the first lookup. The loops rely on Qt numbering letters, digits and function
// keys without gaps: F5 is four past F1 and gives 0x70 + 4 = 0x74.
const QHash<int, int>& KeyTable() {
  static const QHash<int, int> table = [] {
    QHash<int, int> t;
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) t.insert(k, 0x41 + (k - Qt::Key_A));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) t.insert(k, 0x30 + (k - Qt::Key_0));
    for (int k = Qt::Key_F1; k <= Qt::Key_F24; ++k) t.insert(k, 0x70 + (k - Qt::Key_F1));
    const std::pair<int, int> fixed[] = {
        {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09}, {Qt::Key_Clear, 0x0C},
        {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D}, {Qt::Key_Shift, 0x10}, {Qt::Key_Control, 0x11},
        {Qt::Key_Alt, 0x12}, {Qt::Key_Pause, 0x13}, {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
        {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
        {Qt::Key_Home, 0x24}, {Qt::Key_Left, 0x25}, {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27},
        {Qt::Key_Down, 0x28}, {Qt::Key_Print, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
        {Qt::Key_Help, 0x2F}, {Qt::Key_Meta, 0x5B}, {Qt::Key_Menu, 0x5D}, {Qt::Key_NumLock, 0x90},
        {Qt::Key_ScrollLock, 0x91},
        // The keys of US punctuation, shifted or not.
        {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Colon, 0xBA}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Plus, 0xBB},
        {Qt::Key_Comma, 0xBC}, {Qt::Key_Less, 0xBC}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Underscore, 0xBD},
        {Qt::Key_Period, 0xBE}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Slash, 0xBF}, {Qt::Key_Question, 0xBF},
        {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
        {Qt::Key_BraceLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_Bar, 0xDC},
        {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
        {Qt::Key_QuoteDbl, 0xDE},
        // Shifted digits.
        {Qt::Key_Exclam, 0x31}, {Qt::Key_At, 0x32}, {Qt::Key_NumberSign, 0x33}, {Qt::Key_Dollar, 0x34},
        {Qt::Key_Percent, 0x35}, {Qt::Key_AsciiCircum, 0x36}, {Qt::Key_Ampersand, 0x37},
        {Qt::Key_Asterisk, 0x38}, {Qt::Key_ParenLeft, 0x39}, {Qt::Key_ParenRight, 0x30},
    };
    for (auto [q, vk] : fixed) t.insert(q, vk);
    return t;
  }();
  return table;
}

}  // namespace

// The keypad is tried first because the same Qt key has another code there: Key_5 gives 0x65 with
// it and 0x35 without. Keypad keys outside this list, such as Enter, fall through to the common
// table.
int VirtualKeyOf(int qtKey, bool keypad) {
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period: case Qt::Key_Comma: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  return KeyTable().value(qtKey, 0);
}

// The result keeps pointers, not copies, so the recipe strings and, for a name not found, `name`
// itself must outlive it.
TEventDef InputEvent(const char* name, const TInputRecipes& recipes) {
  const TEventDef input[] = {
      {"click", TEventId::Click},
      {"dblclick", TEventId::DblClick},
      {"enter", TEventId::Enter},
      {"exit", TEventId::Exit},
      {"keydown", TEventId::KeyDown, recipes.Keys},
      {"keyup", TEventId::KeyUp, recipes.Keys},
      {"mousedown", TEventId::MouseDown, recipes.Press},
      {"mouseup", TEventId::MouseUp, recipes.Press},
      {"mousemove", TEventId::MouseMove, recipes.Move},
      {"mouseenter", TEventId::MouseEnter},
      {"mouseleave", TEventId::MouseLeave},
      {"resize", TEventId::Resize},
      {"dragenter", TEventId::DragEnter, "xy"},
      {"dragover", TEventId::DragOver, "xy", TEventResult::DragMove},
      {"dragdrop", TEventId::DragDrop, "xy"},
      {"dragleave", TEventId::DragLeave},
  };
  for (const TEventDef& e : input)
    if (std::strcmp(e.Name, name) == 0) return e;
  // The other fields take their defaults: id Other, no cells, result ignored. "paint" ends here
  // too, so its id and recipe are for the family to set.
  return {name};
}

QVector<TEventDef> InputEvents(std::initializer_list<const char*> names, const TInputRecipes& recipes) {
  QVector<TEventDef> out;
  out.reserve(qsizetype(names.size()));
  for (const char* name : names) out.append(InputEvent(name, recipes));
  return out;
}
