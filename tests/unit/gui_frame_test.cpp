// The GUI frame: conversions and the align engine as pure functions, family
// tables and their keys, the report forms of failed event functions, and
// input through real widgets offscreen (QTest) into BASIC programs run with
// the frame's test families.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <cmath>
#include <limits>

#include "core/eventbridge.h"
#include "core/utils.h"
#include "core/registry.h"
#include "lib/gui/frame/align.h"
#include "lib/gui/frame/convert.h"
#include "lib/gui/frame/drag.h"
#include "lib/gui/frame/events.h"
#include "lib/gui/frame/family.h"
#include "tests/unit/gui_harness.h"

namespace {

// Checks the frame from the inside out: conversions, align engine and event encodings as plain
// calls, then error clearing in a family built on the spot, then widgets driven by QTest. The
// fixture tests follow one order: Run executes a program whose globals keep the handles,
// ShowWindows exposes the widgets, MarkSeen skips what was printed so far, input is sent, and
// Printed returns the lines since then and moves the mark. An event function therefore proves
// itself by what it prints, and two Printed calls never see the same line. Handles are checked
// with IsLive and widgets with QPointer, because a handle can die well before its widget does.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(GuiConvert, IntegersFlagsAndReductions) {
  struct TCase {
    double v;
    int trunc, even;
  };
  // NaN becomes 0 and values beyond int saturate: 2^63 gives 2147483647. HalfEven sends ties to
  // the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The lowest int is written as -2147483647 -
  // 1 because 2147483648 alone does not fit an int.
  const TCase cases[] = {
      {kNaN, 0, 0},           {kInf, 2147483647, 2147483647}, {-kInf, -2147483647 - 1, -2147483647 - 1},
      {9223372036854775808.0, 2147483647, 2147483647},         {-0.5, 0, 0},
      {2.5, 2, 2},            {3.5, 3, 4},                      {-2.5, -2, -2},
      {2.9, 2, 3},            {-2.9, -2, -3},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(gui::ToInt(c.v, TIntRule::Trunc), c.trunc) << c.v;
    EXPECT_EQ(gui::ToInt(c.v, TIntRule::HalfEven), c.even) << c.v;
  }
  // 9.5e18 lies above the largest 64-bit value, about 9.22e18, so the result saturates instead of
  // overflowing.
  EXPECT_EQ(gui::ToInt64(9.5e18, TIntRule::Trunc), std::numeric_limits<std::int64_t>::max());
  // Flags: not 0 (NaN true), truncated (0.5 false), rounded (0.5 false, 1.5 true).
  EXPECT_TRUE(gui::ToFlag(kNaN, TFlagRule::NonZero));
  EXPECT_TRUE(gui::ToFlag(0.5, TFlagRule::NonZero));
  // Negative zero compares equal to 0, so it counts as zero although its sign bit is set.
  EXPECT_FALSE(gui::ToFlag(-0.0, TFlagRule::NonZero));
  EXPECT_FALSE(gui::ToFlag(0.5, TFlagRule::TruncNonZero));
  EXPECT_FALSE(gui::ToFlag(-0.9, TFlagRule::TruncNonZero));
  EXPECT_TRUE(gui::ToFlag(-1, TFlagRule::TruncNonZero));
  // NaN reduces to the integer 0 first, so it is false here while NonZero, which compares the
  // double itself, calls it true.
  EXPECT_FALSE(gui::ToFlag(kNaN, TFlagRule::TruncNonZero));
  EXPECT_FALSE(gui::ToFlag(0.5, TFlagRule::RoundNonZero));
  EXPECT_TRUE(gui::ToFlag(1.5, TFlagRule::RoundNonZero));
  EXPECT_EQ(gui::Low8(-1), 255);
  // The fraction is cut before the low byte is taken: 256.7 becomes 256, whose low byte is 0.
  // Rounding to 257 would give 1.
  EXPECT_EQ(gui::Low8(256.7), 0);
  EXPECT_EQ(gui::Low32(-1), 0xFFFFFFFFu);
  // Values past 32 bits wrap instead of saturating, unlike ToInt: 2^32 + 5 keeps only the 5.
  EXPECT_EQ(gui::Low32(4294967296.0 + 5), 5u);
  EXPECT_EQ(gui::Low32(kNaN), 0u);
}

TEST(GuiConvert, SinglePrecisionClampsAndAngles) {
  EXPECT_EQ(double(gui::ToSingle(0.1)), 0.10000000149011612);
  EXPECT_TRUE(std::isnan(gui::ToSingle(kNaN)));
  // Too large a double becomes infinity rather than the largest float. The largest float itself,
  // two lines down, must still come through unchanged.
  EXPECT_EQ(gui::ToSingle(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(gui::ToSingle(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(gui::ToSingle(double(std::numeric_limits<float>::max())), std::numeric_limits<float>::max());
  // NaN compares false with both bounds, so a result has to be chosen for it: the lower bound.
  EXPECT_EQ(gui::Clamp(kNaN, 0, 1), 0);
  EXPECT_EQ(gui::Clamp(2, 0, 1), 1);
  EXPECT_EQ(gui::AtLeast(-3, 0), 0);
  // The result lies in the half-open range from 0 to 360: -30 gains a turn and gives 330, while
  // 720 is two whole turns and gives 0. Infinity and NaN have no angle and give 0.
  EXPECT_EQ(gui::WrapAngle(-30), 330);
  EXPECT_EQ(gui::WrapAngle(720), 0);
  EXPECT_EQ(gui::WrapAngle(kInf), 0);
  EXPECT_EQ(gui::WrapAngle(kNaN), 0);
  const double big = gui::WrapAngle(1e300);
  EXPECT_TRUE(big >= 0 && big < 360);
  // The setter's bounds, then the class's range.
  EXPECT_EQ(gui::ClampTwice(5, 0, 10, 0, 2), 2.0f);
  // The order of the two ranges shows here: -5 is first raised to -1 by the setter's bounds, then
  // to 0 by the class's range.
  EXPECT_EQ(gui::ClampTwice(-5, -1, 10, 0, 2), 0.0f);
}

// Runs the engine on one visible child and returns its new rectangle. The parent's size is passed
// as the old size too, so a Scale child sees a factor of 1 and stays where it is.
TRectF AlignOne(TAlignLayout a, TRectF r, TBoundsF margins = {}, TBoundsF padding = {}, float w = 200,
                float h = 100) {
  TAlignItem it{a, r, margins, true};
  AlignChildren(w, h, padding, std::span<TAlignItem>(&it, 1), w, h);
  return it.Rect;
}

TEST(GuiAlign, EachModeAlone) {
  using A = TAlignLayout;
  const TRectF r{10, 10, 40, 20};
  const TBoundsF m{1, 2, 3, 4};
  struct TCase {
    A align;
    TRectF expected;
  };
  // With margins 1, 2, 3, 4 a 200 by 100 parent leaves 196 by 94, starting at 1,2. Right starts at
  // 200 - 3 - 40 = 157 and Center at 1 + (196 - 40) / 2 = 79. Fit grows the 40 by 20 child by the
  // smaller factor, 94 / 20 = 4.7, to 188 by 94; the 8 units left over put it at x 5, FitLeft at 1
  // and FitRight at 9.
  const TCase cases[] = {
      {A::None, {10, 10, 40, 20}},       {A::Top, {1, 2, 196, 20}},        {A::MostTop, {1, 2, 196, 20}},
      {A::Bottom, {1, 76, 196, 20}},     {A::Left, {1, 2, 40, 94}},        {A::Right, {157, 2, 40, 94}},
      {A::Client, {1, 2, 196, 94}},      {A::Contents, {1, 2, 196, 94}},   {A::Center, {79, 39, 40, 20}},
      {A::VertCenter, {1, 39, 196, 20}}, {A::HorzCenter, {79, 2, 40, 94}}, {A::Horizontal, {1, 10, 196, 20}},
      {A::Vertical, {10, 2, 40, 94}},    {A::Fit, {5, 2, 188, 94}},        {A::FitLeft, {1, 2, 188, 94}},
      {A::FitRight, {9, 2, 188, 94}},    {A::Scale, {10, 10, 40, 20}},
  };
  for (const TCase& c : cases) {
    const TRectF got = AlignOne(c.align, r, m);
    EXPECT_EQ(got, c.expected) << int(c.align) << ": " << got.X << "," << got.Y << "," << got.W << "," << got.H;
  }
}

TEST(GuiAlign, OrderPaddingContentsAndScale) {
  using A = TAlignLayout;
  // Top, then Left, then Client in what is left, inside the padding; the
  // Most- edges go before the plain ones whatever their child order.
  TAlignItem items[] = {{A::Client, {0, 0, 5, 5}, {}, true},
                        {A::Left, {0, 0, 30, 5}, {}, true},
                        {A::Top, {0, 0, 5, 20}, {}, true},
                        {A::MostLeft, {0, 0, 10, 5}, {}, true},
                        {A::Top, {0, 0, 5, 7}, {}, false}};  // invisible: untouched
  AlignChildren(200, 100, {5, 5, 5, 5}, items, 200, 100);
  // Padding leaves 190 by 90 at 5,5. MostLeft takes 10 off the left over the full height, Top
  // takes 20 off what remains, Left takes 30 below Top, and Client gets the rest: 195 - 45 = 150
  // wide and 95 - 25 = 70 high.
  EXPECT_EQ(items[3].Rect, (TRectF{5, 5, 10, 90}));
  EXPECT_EQ(items[2].Rect, (TRectF{15, 5, 180, 20}));
  EXPECT_EQ(items[1].Rect, (TRectF{15, 25, 30, 70}));
  EXPECT_EQ(items[0].Rect, (TRectF{45, 25, 150, 70}));
  EXPECT_EQ(items[4].Rect, (TRectF{0, 0, 5, 7}));
  // Contents ignores the padding.
  EXPECT_EQ(AlignOne(A::Contents, {}, {}, {10, 10, 10, 10}), (TRectF{0, 0, 200, 100}));
  // Fit keeps the aspect of the child.
  EXPECT_EQ(AlignOne(A::Fit, {0, 0, 10, 10}), (TRectF{50, 0, 100, 100}));
  // Scale follows the parent's resize.
  TAlignItem s{A::Scale, {10, 20, 30, 40}, {}, true};
  // The last two arguments are the parent's size before the change. 200 by 100 becomes 400 by 50,
  // so x and width double while y and height halve.
  AlignChildren(400, 50, {}, std::span<TAlignItem>(&s, 1), 200, 100);
  EXPECT_EQ(s.Rect, (TRectF{20, 10, 60, 20}));
}

TEST(GuiAlign, BasicNumbers) {
  // Numbers outside the map give None instead of being clamped to the nearest mode, and in the
  // other direction a mode the map lacks gives 0. Subset and NoFit are narrower maps, so one
  // number can be valid in one and None in another.
  EXPECT_EQ(BasicAlignToAlignLayout(2), TAlignLayout::Left);
  EXPECT_EQ(BasicAlignToAlignLayout(19), TAlignLayout::FitRight);
  EXPECT_EQ(BasicAlignToAlignLayout(20), TAlignLayout::None);
  EXPECT_EQ(BasicAlignToAlignLayout(-1), TAlignLayout::None);
  EXPECT_EQ(BasicAlignToAlignLayout(5, TAlignMap::Subset), TAlignLayout::None);
  EXPECT_EQ(BasicAlignToAlignLayout(11, TAlignMap::Subset), TAlignLayout::Center);
  EXPECT_EQ(AlignLayoutToBasicAlign(TAlignLayout::TopLeft), 0);
  EXPECT_EQ(AlignLayoutToBasicAlign(TAlignLayout::Left), 2);
  EXPECT_EQ(AlignLayoutToBasicAlign(TAlignLayout::MostTop, TAlignMap::Subset), 0);
  EXPECT_EQ(BasicAlignToAlignLayout(16, TAlignMap::NoFit), TAlignLayout::Scale);
  EXPECT_EQ(BasicAlignToAlignLayout(17, TAlignMap::NoFit), TAlignLayout::None);
  EXPECT_EQ(AlignLayoutToBasicAlign(TAlignLayout::Scale, TAlignMap::NoFit), 16);
  EXPECT_EQ(AlignLayoutToBasicAlign(TAlignLayout::Fit, TAlignMap::NoFit), 0);
}

TEST(GuiEvents, RecipesShiftLettersAndVirtualKeys) {
  // The letters form the argument part of a function's key: a leading # for the sender, then what
  // each recipe letter stands for. One letter can mean several arguments, as P does with four
  // numbers, so recipe length and argument count differ.
  EXPECT_EQ(EventLetters("bxys"), QStringLiteral("#nnn$"));
  EXPECT_EQ(EventLetters("P"), QStringLiteral("#nnnn"));
  EXPECT_EQ(EventLetters("kC"), QStringLiteral("#nn"));
  const std::uint32_t all = ssShift | ssCtrl | ssAlt | ssCommand | ssLeft | ssRight | ssMiddle;
  // The second argument both filters and orders: a letter comes out only if it is listed and its
  // bit is set, in the listed order. With Ctrl, Alt and Shift down, "SACM" therefore gives SAC.
  EXPECT_EQ(ShiftLetters(all, "SCAMLRX"), QStringLiteral("SCAMLRX"));
  EXPECT_EQ(ShiftLetters(all, "SCA"), QStringLiteral("SCA"));
  EXPECT_EQ(ShiftLetters(ssCtrl | ssAlt | ssShift, "SACM"), QStringLiteral("SAC"));
  EXPECT_EQ(ShiftLetters(ssShift | ssRight, "SCAMLRX"), QStringLiteral("SR"));
  struct TKey {
    int qt;
    bool keypad;
    int vk;
  };
  // The keypad flag separates keys that share a Qt code: 5 is 53 on the main row and 0x65 on the
  // keypad. A shifted character maps back to its key, so the exclamation mark gives 0x31, the code
  // of 1. An unknown key gives 0.
  const TKey keys[] = {{Qt::Key_A, false, 65},      {Qt::Key_Z, false, 90},      {Qt::Key_5, false, 53},
                       {Qt::Key_5, true, 0x65},     {Qt::Key_Left, false, 37},   {Qt::Key_Down, false, 40},
                       {Qt::Key_F1, false, 112},    {Qt::Key_F12, false, 123},   {Qt::Key_Return, false, 13},
                       {Qt::Key_Enter, true, 13},   {Qt::Key_Escape, false, 27}, {Qt::Key_Exclam, false, 0x31},
                       {Qt::Key_Semicolon, false, 0xBA}, {Qt::Key_unknown, false, 0}};
  for (const TKey& k : keys) EXPECT_EQ(VirtualKeyOf(k.qt, k.keypad), k.vk) << k.qt;
  TInputInfo in;
  in.Button = 1;
  in.X = 1.5;
  in.Shift = ssShift;
  TInputEncoding enc;
  enc.Buttons[1] = 2;
  // The sender's handle comes first, then one cell for each recipe letter in recipe order, five in
  // all. Button 1 goes through the encoding's table and arrives as 2.
  const QVector<TAsmData> cells = EventCells(7, "bsxy", in, enc);
  ASSERT_EQ(cells.size(), 5);
  EXPECT_EQ(cells[0].p, 7u);
  EXPECT_EQ(cells[1].n, 2);
  EXPECT_EQ(cells[2].s, QStringLiteral("S"));
  EXPECT_EQ(cells[3].n, 1.5);
}

// ---- tables and reports --------------------------------------------------

const THandleKind kProbeKind{"probe", &kControlKind};

TEST(GuiFamilyTable, KeysInOrderDuplicatesAndMessageNames) {
  TFunctionTable table;
  // Null engine and console will do, since only the keys are looked at and no entry is called.
  RegisterGuiTestFamilies(table, nullptr, nullptr);
  QStringList tst;
  for (const QString& k : table.KeysInOrder())
    if (k.startsWith(QLatin1String("tst_")) || k.startsWith(QLatin1String("tst#"))) tst << k;
  const QStringList head = {"tst_error@",    "tst_errormsg$@",   "tst_strerror$@n", "tst_clearerror@",
                            "tst#@#",        "tst#@#nnnn",       "tst_free@#",      "tst_parent#@#",
                            "tst_parent#@##", "tst_childcount@#", "tst_child#@#n",   "tst_bringtofront#@#",
                            "tst_sendtoback#@#", "tst_x@#",      "tst_x#@#n"};
  // Only the start of the list is pinned in order; further keys are looked up singly, so adding
  // functions in the middle does not break the test, while reordering the first fifteen does.
  EXPECT_EQ(tst.mid(0, head.size()), head);
  EXPECT_TRUE(tst.contains(QStringLiteral("tst_color$@#")));
  EXPECT_EQ(tst.last(), QStringLiteral("tst_clearcallbacks#@#"));
  EXPECT_TRUE(tst.contains(QStringLiteral("tst_onmousedown#@#$")));
  // A second registration into the same table raises, as the table does.
  try {
    RegisterGuiTestFamilies(table, nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const EBasicError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Duplicates not allowed"));
  }
  TGuiFamily rect("rectangle", kProbeKind);
  rect.MessagePrefix = QStringLiteral("rect");
  // MessageName swaps the family name at the front for the prefix and cuts the key at the @, but
  // keeps the sign of the result type: rectangle_fill$@# becomes rect_fill$.
  EXPECT_EQ(rect.MessageName(QStringLiteral("rectangle_fill$@#")), QStringLiteral("rect_fill$"));
  EXPECT_EQ(rect.MessageName(QStringLiteral("rectangle#@#nnnn")), QStringLiteral("rect#"));
}

TEST(GuiFamilyTable, ClearingRules) {
  struct TProbe : TGuiControl {
    explicit TProbe(TGuiFamily& f) : TGuiControl(f) {}
  };
  // Each rule gets a fresh family, table and control and goes through the same three calls. Every
  // call starts from error 9, so a 9 afterwards means nothing was cleared.
  for (TClearRule rule : {TClearRule::OnCheck, TClearRule::OnSuccess, TClearRule::OnEntry, TClearRule::Never}) {
    TGuiFamily fam("probe", kProbeKind);
    fam.Clear = rule;
    // Without Swallow the exception from _boom would leave the entry and end the test before
    // LastError could be read.
    fam.Fail = TFailRule::Swallow;
    TFunctionTable table;
    TGuiRegistrar r(table, fam, {});
    r.Set<TProbe>(QStringLiteral("_boom#@#"), [](TProbe&, TGuiCall&) { throw EBasicError(QStringLiteral("x")); });
    r.Get<TProbe>(QStringLiteral("_x@#"), [](TProbe& p) { return p.X(); });
    // The control has no parent that would free it, so it must be given to FreeGuiObject at the
    // end of each round.
    auto* p = new TProbe(fam);
    const THandle h = THandleTable::Add(p, kProbeKind);
    auto call = [&](const char* key) {
      TAsmData a = TAsmData::Handle(h);
      return table.Find(QString::fromLatin1(key))->Entry(TArgs(&a, 1));
    };
    const int passedCheck = [&] {
      fam.SetError(9, QStringLiteral("old"));
      call("probe_boom#@#");  // check passes, platform failure swallowed
      return fam.LastError;
    }();
    const int afterGet = [&] {
      fam.SetError(9, QStringLiteral("old"));
      call("probe_x@#");
      return fam.LastError;
    }();
    // A default cell is a nil handle, so the check fails before the getter's body runs.
    const int afterNil = [&] {
      fam.SetError(9, QStringLiteral("old"));
      TAsmData nil;
      table.Find(QStringLiteral("probe_x@#"))->Entry(TArgs(&nil, 1));
      return fam.LastError;
    }();
    // _boom passes the check but fails in its body, which sets OnSuccess apart from the rules that
    // clear regardless: it keeps the 9 there, yet clears after the getter. OnCheck and OnEntry
    // give equal values in both calls.
    switch (rule) {
      case TClearRule::OnCheck: EXPECT_EQ(passedCheck, 0); EXPECT_EQ(afterGet, 0); break;
      case TClearRule::OnSuccess: EXPECT_EQ(passedCheck, 9); EXPECT_EQ(afterGet, 0); break;
      case TClearRule::OnEntry: EXPECT_EQ(passedCheck, 0); EXPECT_EQ(afterGet, 0); break;
      case TClearRule::Never: EXPECT_EQ(passedCheck, 9); EXPECT_EQ(afterGet, 9); break;
    }
    // A failed check records its own error whatever the clearing rule, Never included. The message
    // names the function without its argument letters.
    EXPECT_EQ(afterNil, 1);
    EXPECT_EQ(fam.LastErrorMsg, QStringLiteral("probe_x: Nil pointer"));
    FreeGuiObject(p);
  }
}

using guitest::TStubEngine;

// Gives the widget tests a suite of their own. Each test gets a fresh engine and console, and the
// base's destructor frees the windows even when a test fails halfway.
class GuiInput : public guitest::TGuiFixture {};

TEST_F(GuiInput, ReportFormsOfFailedEventFunctions) {
  TStubEngine stub;
  SetEventEngine(&stub);
  // The event functions are bound while the stub still defines nothing, so a name can be set
  // before its function exists.
  Run(QStringLiteral("w# = tstwin#(300, 200)\nc# = tst#(w#, 0, 0, 50, 50)\nn# = tstn#(w#)\n"
                     "x# = tst_onclick#(c#, \"Clicked\")\nx# = tstn_onclick#(n#, \"Clicked\")\n"
                     "x# = tstn_onmousewheel#(n#, \"Wheel\")\n"));
  stub.Functions = {QStringLiteral("clicked@#"), QStringLiteral("wheel@#n$")};
  // Every function the stub knows also throws, so each event below ends in a report and none
  // returns a value.
  stub.Throwing = stub.Functions;
  ShowWindows();
  MarkSeen();
  QTest::mouseClick(WidgetOf("c"), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(WidgetOf("n"), Qt::LeftButton, {}, QPoint(5, 5));
  // The wheel event is built by hand. An angle delta of 120 is one notch of an ordinary mouse
  // wheel.
  QWheelEvent wheel(QPointF(5, 5), QPointF(WidgetOf("n")->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(WidgetOf("n"), &wheel);
  EXPECT_EQ(Printed(), QStringList({"*** Tst Event Callback Error ***", "Function: clicked@#", "Error: broken",
                                    "*** Tstn Callback Error: broken", "*** Tstn Event Callback Error: broken"}));
  // Both flags must be down again although the functions threw. A flag left up would make later
  // input look nested inside a running callback.
  EXPECT_FALSE(CallbackRunning || InEventCallback);
  // The stub is a local, so the pointer to it must be withdrawn before the test returns; the
  // fixture frees its windows only after that.
  SetEventEngine(nullptr);
}

TEST_F(GuiInput, MouseArgumentsFollowEachFamilysEncoding) {
  Run(QStringLiteral(
      "FUNCTION Down(o#, b, x, y, s$)\n  PRINTLN \"tst \"; b; \" \"; x; \" \"; y; \" \"; s$\nENDFUNCTION\n"
      "FUNCTION NDown(o#, b, s$, x, y)\n  PRINTLN \"tstn \"; b; \" \"; s$; \" \"; x; \" \"; y\nENDFUNCTION\n"
      "FUNCTION Click(o#)\n  PRINTLN \"click\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nc# = tst#(w#, 10, 10, 50, 50)\nn# = tstn#(w#)\nx# = tstn_x#(n#, 100)\n"
      "x# = tst_onmousedown#(c#, \"Down\")\nx# = tstn_onmousedown#(n#, \"NDown\")\n"
      "x# = tst_onclick#(c#, \"Click\")\n"));
  ShowWindows();
  MarkSeen();
  const Qt::KeyboardModifiers mods = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
  QTest::mousePress(WidgetOf("c"), Qt::LeftButton, mods, QPoint(3, 4));
  QTest::mouseRelease(WidgetOf("c"), Qt::LeftButton, mods, QPoint(3, 4));
  QTest::mousePress(WidgetOf("c"), Qt::MiddleButton, Qt::ShiftModifier, QPoint(7, 8));
  QTest::mouseRelease(WidgetOf("c"), Qt::MiddleButton, Qt::ShiftModifier, QPoint(7, 8));
  QTest::mousePress(WidgetOf("n"), Qt::RightButton, mods, QPoint(2, 1));
  QTest::mouseRelease(WidgetOf("n"), Qt::RightButton, mods, QPoint(2, 1));
  // The two families number buttons differently: 2 is the middle button for tst and the right one
  // for tstn. tst also adds a letter for the pressed button, L or X, while tstn lists only
  // modifiers and puts Alt before Ctrl. Only the left button produces a click, on its release.
  EXPECT_EQ(Printed(), QStringList({"tst 0 3 4 SCAL", "click", "tst 2 7 8 SX", "tstn 2 SAC 2 1"}));
}

TEST_F(GuiInput, KeysWheelHitTestAndPropagation) {
  Run(QStringLiteral(
      "FUNCTION Key(o#, k, c$, s$)\n  PRINTLN k; \" \"; asc(c$); \" \"; s$\nENDFUNCTION\n"
      "FUNCTION Inner(o#, d, s$)\n  PRINTLN \"inner \"; d\n  RETURN handled\nENDFUNCTION\n"
      "FUNCTION Outer(o#, d, s$)\n  PRINTLN \"outer \"; d\n  RETURN 1\nENDFUNCTION\n"
      "FUNCTION PClick(o#)\n  PRINTLN \"parent click\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 200, 200)\nc# = tst#(p#, 10, 10, 50, 50)\n"
      "x# = tst_onkeydown#(c#, \"Key\")\nx# = tst_onmousewheel#(c#, \"Inner\")\n"
      "x# = tst_onmousewheel#(p#, \"Outer\")\nx# = tst_onclick#(p#, \"PClick\")\nhandled = 0\n"
      "FUNCTION SetHandled(v)\n  handled = v\nENDFUNCTION\n"
      "FUNCTION NoHits()\n  x# = tst_hittest#(c#, 0)\nENDFUNCTION\n"));
  ShowWindows();
  QWidget* c = WidgetOf("c");
  // Keys go to the focused widget, so the control must accept focus and hold it before the first
  // key is sent.
  c->setFocusPolicy(Qt::StrongFocus);
  c->setFocus();
  MarkSeen();
  // QTest presses the modifier itself first, so this one call prints two lines: 16 0 S for Shift
  // and 65 65 S for the letter. Keys without text, such as Left and F5, report character 0.
  QTest::keyClick(c, 'A', Qt::ShiftModifier);
  QTest::keyClick(c, Qt::Key_Left);
  QTest::keyClick(c, Qt::Key_F5, Qt::ControlModifier);
  QTest::keyClick(c, Qt::Key_Return);
  QTest::keyClick(c, Qt::Key_Escape);
  // Modifier keys go down as keys of their own.
  EXPECT_EQ(Printed(), QStringList({"16 0 S", "65 65 S", "37 0 ", "17 0 C", "116 0 C", "13 13 ", "27 27 "}));
  auto wheel = [&] {
    QWheelEvent e(QPointF(5, 5), QPointF(c->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);  // as from the window system: unhandled, it goes to the parent
    // notify is called directly because sendEvent would reset the spontaneous flag set on the line
    // above, and the wheel would then stop at the child.
    qApp->notify(c, &e);
  };
  wheel();  // not handled inside: the parent gets it too
  EXPECT_EQ(Printed(), QStringList({"inner -120", "outer -120"}));
  // Sets the global that Inner returns. With 1 the child reports the wheel as handled, so Outer
  // must stay silent.
  CallUser(QStringLiteral("sethandled@n"), {TAsmData::Number(1)});
  wheel();
  EXPECT_EQ(Printed(), QStringList({"inner -120"}));
  // A child that takes no hits passes the click to its parent.
  CallUser(QStringLiteral("nohits@"));
  QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(Printed(), QStringList({"parent click"}));
}

TEST_F(GuiInput, FreedByItsOwnClickAndGuardDrops) {
  // Gone frees its own sender and GoneDown calls it from the press, so the control disappears
  // while Qt is still delivering the event to its widget.
  Run(QStringLiteral(
      "FUNCTION Gone(o#)\n  PRINTLN \"free \"; tst_free(o#); \" \"; tst_error()\nENDFUNCTION\n"
      "FUNCTION GoneDown(o#, b, x, y, s$)\n  Gone(o#)\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nc# = tst#(w#, 0, 0, 50, 50)\nx# = tst_onclick#(c#, \"Gone\")\n"
      "x# = tst_onmousedown#(c#, \"GoneDown\")\n"));
  ShowWindows();
  QPointer<QWidget> widget = WidgetOf("c");
  const THandle c = Global("c");
  MarkSeen();
  {
    // While another guarded callback runs, input is dropped, not queued.
    TCallbackGuard guard;
    // Outside the guard this click would run both GoneDown and Gone. Nothing is printed now, and
    // nothing may turn up later either.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
  }
  EXPECT_TRUE(Printed().isEmpty());
  // Another button, so Qt sees no double click.
  QTest::mousePress(widget, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(Printed(), QStringList({"free 0 0"}));
  // The handle is dead as soon as the press returns, although the widget may still exist.
  EXPECT_FALSE(THandleTable::IsLive(c));
  // The widget waits for the event loop; the release reaches nothing.
  if (widget) QTest::mouseRelease(widget, Qt::RightButton, {}, QPoint(5, 5));
  // Deferred deletions are asked for by type, since the test never returns to an event loop that
  // would carry them out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(widget.isNull());
  EXPECT_TRUE(Printed().isEmpty());
}

TEST_F(GuiInput, DragEnterOverDropAndRefusal) {
  Run(QStringLiteral(
      "FUNCTION Enter(o#, x, y)\n  PRINTLN \"enter \"; x; \" \"; y\nENDFUNCTION\n"
      "FUNCTION Over(o#, x, y)\n  PRINTLN \"over \"; x; \" \"; y\n  RETURN accept\nENDFUNCTION\n"
      "FUNCTION Drop(o#, x, y)\n  PRINTLN \"drop \"; x; \" \"; y\nENDFUNCTION\n"
      "FUNCTION Leave(o#)\n  PRINTLN \"leave\"\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\na# = tst#(w#, 0, 0, 50, 50)\nb# = tst#(w#, 100, 0, 50, 50)\n"
      "x# = tst_dragmode#(a#, 1)\nx# = tst_ondragenter#(b#, \"Enter\")\nx# = tst_ondragover#(b#, \"Over\")\n"
      "x# = tst_ondragdrop#(b#, \"Drop\")\nx# = tst_ondragleave#(b#, \"Leave\")\naccept = 1\n"
      "FUNCTION Refuse()\n  accept = 0\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  TGuiObject* a = Object("a");
  TGuiObject* b = Object("b");
  EXPECT_EQ(a->DragMode(), TDragMode::Automatic);
  // The drag is driven through guidrag without mouse events. Positions are relative to the object
  // under the pointer, and only b has drag functions, so a adds no lines.
  guidrag::Press(a, QPointF(5, 5));
  guidrag::MoveOver(b, QPointF(3, 4));
  guidrag::MoveOver(b, QPointF(6, 7));
  // Over returned the global accept, which is 1, and that allows the move. The release then prints
  // drop with the last position, 6 7, and no leave.
  EXPECT_EQ(guidrag::Accepted(), TDragOperation::Move);
  guidrag::Release();
  EXPECT_EQ(Printed(), QStringList({"enter 3 4", "over 3 4", "over 6 7", "drop 6 7"}));
  CallUser(QStringLiteral("refuse@"));
  guidrag::Press(a, QPointF(5, 5));
  guidrag::MoveOver(b, QPointF(1, 1));
  // No object under the pointer counts as leaving b, so coming back starts with enter again.
  guidrag::MoveOver(nullptr, QPointF());
  guidrag::MoveOver(b, QPointF(2, 2));
  // Over refused the drag, so the release ends it with leave in place of drop.
  guidrag::Release();
  EXPECT_EQ(Printed(), QStringList({"enter 1 1", "over 1 1", "leave", "enter 2 2", "over 2 2", "leave"}));
  EXPECT_FALSE(guidrag::Active());
}

TEST_F(GuiInput, PaintFunctionThatResizesItsControl) {
  Run(QStringLiteral(
      "FUNCTION Paint(o#, l, t, r, b)\n  PRINTLN \"paint \"; l; \" \"; t; \" \"; r; \" \"; b\n"
      "  x# = tst_width#(o#, 80)\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nc# = tst#(w#, 0, 0, 40, 30)\nx# = tst_onpaint#(c#, \"Paint\")\n"));
  ShowWindows();
  QWidget* c = WidgetOf("c");
  MarkSeen();
  // repaint paints before it returns, so the line is there without running the event loop.
  c->repaint();
  EXPECT_EQ(Printed(), QStringList({"paint 0 0 40 30"}));
  // The model changed at once; the widget follows after the paint.
  EXPECT_EQ(static_cast<TGuiControl*>(Object("c"))->Width(), 80.0f);
  // The widget must keep its old size while it is being painted; the wait below runs the event
  // loop, which lets the posted change through.
  EXPECT_EQ(c->width(), 40);
  QTest::qWait(20);
  EXPECT_EQ(c->width(), 80);
}

TEST_F(GuiInput, WindowResizeRealignsAndZOrderFollowsTheChildList) {
  Run(QStringLiteral(
      "FUNCTION Resized(o#, w, h)\n  PRINTLN \"window \"; w; \" \"; h\nENDFUNCTION\n"
      "w# = tstwin#(300, 200)\nc# = tst#(w#, 0, 0, 40, 30)\nd# = tst#(w#, 0, 0, 40, 30)\n"
      "x# = tst_align#(c#, 9)\nx# = tstwin_onresize#(w#, \"Resized\")\n"
      "FUNCTION Front()\n  x# = tst_bringtofront#(c#)\nENDFUNCTION\n"));
  ShowWindows();
  MarkSeen();
  QWidget* window = WindowList().first()->Widget();
  // Resizing a visible widget delivers the resize event at once, so both the BASIC function and
  // the realignment are done when this returns.
  window->resize(400, 250);
  EXPECT_EQ(Printed(), QStringList({"window 400 250"}));
  auto* c = static_cast<TGuiControl*>(Object("c"));
  EXPECT_EQ(c->Width(), 400.0f);
  EXPECT_EQ(c->Height(), 250.0f);
  // Both controls cover the point 5,5, c because it fills the window. d was created later and lies
  // on top until c is brought to the front, which also moves c to the end of the child list.
  EXPECT_EQ(window->childAt(5, 5), WidgetOf("d"));
  CallUser(QStringLiteral("front@"));
  EXPECT_EQ(window->childAt(5, 5), WidgetOf("c"));
  EXPECT_EQ(WindowList().first()->Children().last(), Object("c"));
}

// Counts the children Qt takes out of a widget one at a time: each such
// removal searches the widget's child list, so a tree freed child by child
// costs the square of its size. A widget deleted with its parent is no such
// removal.
class TChildRemovals : public QObject {
public:
  // Qt drops the filter when the watched widget or this object is destroyed, so Count can still be
  // read after the widget is gone.
  explicit TChildRemovals(QWidget* w) { w->installEventFilter(this); }
  int Count = 0;

protected:
  // Returns false so the widget still gets the event; the filter only counts.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ChildRemoved) ++Count;
    return false;
  }
};

TEST_F(GuiInput, FreedTreesGoInOnePass) {
  Run(QStringLiteral(
      "x = 0\nw# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 100, 100)\nq# = tst#(p#, 0, 0, 50, 50)\n"
      "FOR i = 1 TO 40\n  c# = tst#(q#, i, i, 10, 10)\n  d# = tst#(w#, i, 150, 10, 10)\nNEXT\n"
      "FUNCTION FreePanel()\n  x = tst_free(p#)\nENDFUNCTION\n"
      "FUNCTION FreeWindow()\n  x = tstwin_free(w#)\nENDFUNCTION\n"));
  ShowWindows();
  TChildRemovals window(WidgetOf("w")), panel(WidgetOf("p")), inner(WidgetOf("q"));
  // The loop reuses c# and d#, so these are the last of 40 controls each: c two levels down in the
  // panel, d directly in the window.
  const THandle c = Global("c"), d = Global("d");
  // A container freed in a live window: the window lets go of one widget,
  // the containers inside of none.
  CallUser(QStringLiteral("freepanel@"));
  EXPECT_FALSE(THandleTable::IsLive(c));
  EXPECT_EQ(window.Count, 1);
  EXPECT_EQ(panel.Count + inner.Count, 0);
  QPointer<QWidget> last = WidgetOf("d");
  CallUser(QStringLiteral("freewindow@"));
  EXPECT_FALSE(THandleTable::IsLive(d));
  // No deferred deletion has to be run here: outside any event of the tree the widgets are deleted
  // within the call.
  EXPECT_TRUE(last.isNull());
  // Still 1 from the panel before: the window went with its 40 remaining children inside and let
  // go of none of them singly.
  EXPECT_EQ(window.Count, 1);

  // Freed by an event of a control inside it: the tree goes once the event
  // has returned, still in one pass.
  Run(QStringLiteral("x = 0\nw# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 100, 100)\n"
                     "FOR i = 1 TO 40\n  c# = tst#(p#, i, i, 10, 10)\nNEXT\n"
                     "x# = tst_onclick#(c#, \"FreeMine\")\n"
                     "FUNCTION FreeMine(o#)\n  x = tstwin_free(w#)\nENDFUNCTION\n"));
  ShowWindows();
  TChildRemovals panel2(WidgetOf("p"));
  QPointer<QWidget> clicked = WidgetOf("c");
  QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(2, 2));
  // The handles die inside the click, while the clicked widget has to last until deferred
  // deletions run.
  EXPECT_FALSE(THandleTable::IsLive(Global("w")));
  EXPECT_FALSE(THandleTable::IsLive(Global("c")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(clicked.isNull());
  EXPECT_EQ(panel2.Count, 0);
}

TEST_F(GuiInput, FreedInItsOwnEventItsTreeGoesAtOnce) {
  // A container freed by its own click: everything inside it is refused in
  // the function already, and the widgets go in one pass once the click has
  // returned.
  Run(QStringLiteral("x = 0\nw# = tstwin#(300, 200)\np# = tst#(w#, 0, 0, 100, 100)\nq# = tst#(p#, 0, 0, 50, 50)\n"
                     "FOR i = 1 TO 20\n  c# = tst#(q#, i, i, 10, 10)\nNEXT\n"
                     "qw = -1\ncw = -1\nmade = -1\nz# = w#\nx# = tst_onclick#(p#, \"FreeMine\")\n"
                     "FUNCTION FreeMine(o#)\n  x = tst_free(o#)\n  qw = tst_width(q#)\n  cw = tst_width(c#)\n"
                     "  z# = tst#(q#)\n  made = tst_error()\nENDFUNCTION\n"));
  ShowWindows();
  TChildRemovals window(WidgetOf("w")), panel(WidgetOf("p")), inner(WidgetOf("q"));
  QPointer<QWidget> clicked = WidgetOf("p"), last = WidgetOf("c");
  TGuiObject* busy = Object("c");
  const THandle q = Global("q"), c = Global("c");
  TGuiObject* w = Object("w");
  {
    // The last control runs an event of its own meanwhile: it is silenced
    // and let go of at once, and deleted when its event returns.
    TEventScope running(busy);
    // The point 80,80 lies outside q, which covers only 50 by 50, so the click belongs to p
    // itself.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(80, 80));
    EXPECT_FALSE(THandleTable::IsLive(Global("p")));
    EXPECT_FALSE(THandleTable::IsLive(q));
    EXPECT_FALSE(THandleTable::IsLive(c));
    EXPECT_TRUE(busy->Silenced());
    // The busy object is detached so that it can outlive its parent's object. Its widget stays in
    // the tree, which is why inner counts no removal at the end.
    EXPECT_EQ(busy->Parent(), nullptr);
    EXPECT_TRUE(w->Children().isEmpty());
  }
  int index = -1;
  // qw and cw start at -1, so a 0 shows that FreeMine ran on past the free and that a width asked
  // of a dead handle is 0.
  EXPECT_EQ(Engine.GetGlobalNum(QStringLiteral("@qw"), index), 0);
  EXPECT_EQ(Engine.GetGlobalNum(QStringLiteral("@cw"), index), 0);
  // z# started as the window's handle, so 0 shows that creating a control in the freed q gave nil
  // instead of leaving the variable alone.
  EXPECT_EQ(Engine.GetGlobalPtr(QStringLiteral("@z"), index), THandle(0));
  EXPECT_EQ(Engine.GetGlobalNum(QStringLiteral("@made"), index), 2);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(clicked.isNull());
  EXPECT_TRUE(last.isNull());
  EXPECT_EQ(window.Count, 1);
  EXPECT_EQ(panel.Count + inner.Count, 0);
}

TEST_F(GuiInput, RebuildFreesWindowsAndSilencesSurvivors) {
  Run(QStringLiteral("w# = tstwin#(300, 200)\nc# = tst#(w#)\n"));
  TGuiObject* c = Object("c");
  // Handles are taken before the free, because the object may not be asked for them once it is
  // gone.
  const THandle ch = c->Handle(), wh = Global("w");
  {
    // An object whose own event is still on the stack survives the free
    // until that event returns, but forgets the engine at once.
    TEventScope busy(c);
    FreeAllForms();
    EXPECT_FALSE(THandleTable::IsLive(ch));
    // c may be read here only because the scope keeps the object alive. After the closing brace
    // the pointer is invalid and only the handles may be used.
    EXPECT_EQ(c->Target.Engine, nullptr);
  }
  EXPECT_FALSE(THandleTable::IsLive(wh));
  EXPECT_TRUE(WindowList().isEmpty());
}

}  // namespace
