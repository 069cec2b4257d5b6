// Menus as text for the tests that compare them with tables kept under data/: one line per
// item, submenus indented, separators as "-", disabled items marked " (off)"; with keys also
// the key text the shortcut table put after the tab and " (checked)" for a checked item.
// menuShot saves the menu's picture where VG_MENU_SHOTS names a folder, to look at by eye.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QString>

#include <cstdlib>

namespace vg::app::test {

inline QString menuText(QMenu& menu, bool keys = false, const QString& indent = QString()) {
  emit menu.aboutToShow();
  QString out;
  for (QAction* a : menu.actions()) {
    if (a->isSeparator()) {
      out += indent + QStringLiteral("-\n");
      continue;
    }
    out += indent + a->text().section(u'\t', 0, 0);
    if (keys) {
      const QString key = a->text().section(u'\t', 1);
      if (!key.isEmpty()) out += QStringLiteral(" [") + key + u']';
      if (a->isChecked()) out += QStringLiteral(" (checked)");
    }
    out += (a->isEnabled() ? QString() : QStringLiteral(" (off)")) + u'\n';
    if (a->menu() != nullptr) out += menuText(*a->menu(), keys, indent + QStringLiteral("  "));
  }
  return out;
}

inline void menuShot(QMenu& menu, const char* name) {
  const char* dir = std::getenv("VG_MENU_SHOTS");
  if (dir == nullptr) return;
  menu.popup(QPoint(0, 0));
  QApplication::processEvents();
  menu.grab().save(QString::fromUtf8(dir) + u'/' + QLatin1String(name) + QStringLiteral(".png"));
  menu.hide();
}

}  // namespace vg::app::test
