/*
 * Keeps the interface language as one process-wide flag, Uzbek at first, by which each pair of
 * texts is chosen at the time of the call. setLanguage reduces a code to that flag and, when it
 * flips, notifies the widgets so that they fetch their texts again.
 */
#include "shared/l10n/l10n.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <atomic>

using namespace Qt::StringLiterals;

namespace l10n {
namespace {
std::atomic<bool> russian{false};
}

QString tr(QStringView ru, QStringView uz) { return (russian.load(std::memory_order_relaxed) ? ru : uz).toString(); }

QString uzRu(QStringView uz, QStringView ru) { return tr(ru, uz); }

QString resolveLanguage(QStringView code) {
    qsizetype end = 0;
    while (end < code.size() && code[end] != u'_' && code[end] != u'-') ++end;
    return code.first(end) == u"ru" ? u"ru"_s : u"uz"_s;
}

void setLanguage(QStringView code) {
    const bool ru = resolveLanguage(code) == u"ru";
    // The flag is set before the events go out, because the handlers call tr while they run. Going
    // from "ru" to "ru_RU" leaves it true and sends nothing.
    if (russian.exchange(ru) == ru) return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // A widget passes the event on to its children, so the top-level ones are enough.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &change);
    }
}

QString language() { return russian.load() ? u"ru"_s : u"uz"_s; }
bool isRussian() { return russian.load(); }

}  // namespace l10n
