#include "lib/gui/windows/formlib.h"

QList<TBasForm*>& FormList() {
  static QList<TBasForm*> forms;
  return forms;
}

void FreeAllForms() {
  QList<TBasForm*>& forms = FormList();
  while (!forms.isEmpty()) {
    TBasForm* form = forms.takeLast();
    try {
      form->ClearEventHooks();
      form->close();
      FreeHandleObject(form);
    } catch (...) {
    }
  }
}
