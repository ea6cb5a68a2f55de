#pragma once
// Widgets of the main window by name, for the GUI tests. The pages are made
// when first needed; the page of a control asked for by name is made first,
// as a call of the core for it would make it.
#include <QString>
#include <QWidget>
#include <string>

#include "gui/qt/main_window.h"

namespace vestrant::qt::testing {

template <typename W>
W* NamedWidget(QWidget& root, const QString& name) {
  if (auto* main = dynamic_cast<MainWindow*>(&root)) {
    const std::string bytes = ToBytes(name);
    main->Deferred().MakePage(main->Deferred().DeferredPageOf(ControlId(bytes)));
  }
  return root.findChild<W*>(name);
}

template <typename W>
W* NamedWidget(QWidget& root, const char16_t* name) {
  return NamedWidget<W>(root, QString::fromUtf16(name));
}

}  // namespace vestrant::qt::testing
