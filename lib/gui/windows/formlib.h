#pragma once
// Windows opened by BASIC programs. Every live window is on the window list
// in creation order; the host frees them all before each engine rebuild and
// when the main window goes.

#include <QList>
#include <QWidget>

#include "core/handles.h"

class TBasForm : public QWidget, public THandleObject {
public:
  explicit TBasForm(QWidget* parent = nullptr) : QWidget(parent) {}
  QString ClassName() const override { return QStringLiteral("TBasForm"); }
  // Detaches every BASIC event function of the window.
  virtual void ClearEventHooks() {}
};

// The live windows of BASIC programs, in creation order.
QList<TBasForm*>& FormList();

// Closes and frees every window on the list, last created first: each is
// taken off the list, its event hooks are cleared, then it is closed and
// freed; a failure with one window is swallowed and the next is taken.
void FreeAllForms();
