#pragma once
// Windows of BASIC programs ("form" built-ins). A TBasForm is a top-level
// window on the frame's window list from its creator to form_free,
// FreeAllForms or a close that frees it. Its geometry is integer and kept
// in its own model: left, top, width and height are the outer frame,
// the client area (what children are aligned in) is that size less the
// window manager's decorations. Windows outlive the program that made
// them and keep calling its functions until the next RUN or NEW.

#include <QString>

#include "core/utils.h"
#include "core/value.h"
#include "lib/gui/frame/guiobject.h"

class TBasicEngine;
class TLineList;

extern const THandleKind kFormKind;

class TBasForm : public TGuiWindow {
public:
  // Close actions, window states, positions, border and form styles as
  // BASIC numbers them.
  enum TCloseAction { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };
  enum TWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
  enum TPosition {
    poDesigned = 0, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter,
  };
  enum TBorderStyle { bsNone = 0, bsSingle, bsSizeable, bsToolWindow, bsSizeToolWin };
  enum TFormStyle { fsNormal = 0, fsPopup, fsStayOnTop };
  // The modal result of a modal window closed without one.
  static constexpr int mrCancel = 2;

  TBasForm(const QString& caption, int width, int height);
  QString ClassName() const override { return QStringLiteral("TBasForm"); }

  // ---- geometry: the outer frame, integers ----
  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The program's moves: a window placed before its first show is not
  // placed again by its Position.
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetGeometry(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetGeometry(FLeft, FTop, FWidth, v); }
  // Centres the window on the primary screen.
  void Center();
  QSizeF ClientSize() const override;

  // Constraints: 0 (or less) means none; a maximum never makes a zero size.
  enum TConstraint { cMinWidth, cMinHeight, cMaxWidth, cMaxHeight };
  int Constraint(TConstraint c) const { return FConstraints[c]; }
  void SetConstraint(TConstraint c, int v);

  int Position() const { return FPosition; }
  void SetPosition(int v);
  int WindowState() const { return FWindowState; }
  void SetWindowState(int v);
  int BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(int v);
  int FormStyle() const { return FFormStyle; }
  void SetFormStyle(int v);
  bool FullScreen() const { return FFullScreen; }
  void SetFullScreen(bool v);
  bool ShowFullScreenIcon() const { return FShowFullScreenIcon; }
  void SetShowFullScreenIcon(bool v) { FShowFullScreenIcon = v; }
  bool Transparency() const { return FTransparency; }
  void SetTransparency(bool v);
  TAlphaColor Fill() const { return FFill; }
  void SetFill(TAlphaColor c);

  // The whole caption; the title bar shows its shown part (ShownText).
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& text);
  bool Visible() const;
  bool Active() const;
  std::int64_t Tag = 0;
  int CloseAction = caHide;
  bool AllowClose = true;

  // ---- showing and closing ----
  void Show();
  void Hide();
  // Shows the window modally and waits until its modal result is set, it
  // closes or goes, or the program is asked to stop; the modal result.
  int ShowModal();
  // The close path of the close box and of form_close: close query, close
  // function, then the close action.
  bool CloseRequested() override;
  void Activate();

protected:
  bool FilterEvent(QEvent* event) override;
  void WindowResized(QSize oldSize) override;

private:
  QWidget& W() const { return *Widget(); }
  void SetGeometry(int left, int top, int width, int height);
  // The window manager's decorations: outer size less client size; none
  // before the window is shown.
  QSize Decorations() const;
  // Takes new decorations: true when they only framed the window, whose
  // client area then gives way to keep the outer size.
  bool Reframe();
  // The widget follows the model.
  void ApplyGeometry(bool move);
  void ApplySizeLimits();
  void ApplyFlags();
  void ApplyState();
  void ApplyFill();
  void SizeChanged(QSizeF oldClient);
  // Puts the window where its Position says, at its first show.
  void Place();
  void CenterOn(const QRect& area);
  // The width or height within the constraints and the window-size cap.
  int ClampSide(int v, int min, int max) const;
  // The form itself was closed by the user or the program.
  void NoteClosed();
  // Key events for this window: the window's functions see them before the
  // focused control.
  friend class TFormInputFilter;
  bool KeyEvent(QEvent* event);

  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  int FConstraints[4] = {0, 0, 0, 0};
  int FPosition = poScreenCenter;
  int FWindowState = wsNormal;
  int FBorderStyle = bsSizeable;
  int FFormStyle = fsNormal;
  bool FFullScreen = false, FShowFullScreenIcon = true, FTransparency = false;
  TAlphaColor FFill = 0xFFFFFFFF;
  QString FCaption;
  bool FFillSet = false;
  bool FShown = false;   // shown once: Position has been applied
  bool FPlaced = false;  // the program placed the window before its first show
  int FApplying = 0;     // the widget is being changed by the model
  QSize FAppliedDecorations{0, 0};
  int FModalDepth = 0;
  int FCloseCount = 0;
};

void RegisterFormLib(TFunctionTable& table, TBasicEngine* engine, TLineList* console);
