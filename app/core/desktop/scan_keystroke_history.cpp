#include "core/desktop/scan_keystroke_history.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {
// More than any code is long; the oldest presses go first.
constexpr qsizetype scanHistoryLimit = 256;
}  // namespace

ScanKeystrokeHistory::ScanKeystrokeHistory(QWidget* scope) : QObject(scope), scope_(scope) {
    // An application filter sees the key before the field has changed its text.
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ScanKeystrokeHistory::~ScanKeystrokeHistory() = default;

std::optional<QString> ScanKeystrokeHistory::before(const QLineEdit* edit, int n) const {
    if (!edit || n <= 0) return std::nullopt;
    for (qsizetype i = presses_.size() - 1; i >= 0; --i) {
        if (presses_[i].edit != edit) continue;
        if (--n == 0) return presses_[i].before;
    }
    return std::nullopt;
}

QLineEdit* ScanKeystrokeHistory::restoreFocused(const QString& code) {
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit || !scope_ || !scope_->isAncestorOf(edit)) return nullptr;
    const std::optional<QString> text = before(edit, int(code.size()));
    if (!text) return nullptr;
    if (edit->text() != *text) {
        edit->setText(*text);
        emit edit->textEdited(edit->text());
    }
    return edit;
}

bool ScanKeystrokeHistory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || !scope_ || !scope_->isAncestorOf(edit)) return false;
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Enter, Backspace and the arrows type nothing; only what a scanner types counts.
    if (text.isEmpty() || !text.front().isPrint()) return false;
    presses_.append({edit, edit->text()});
    if (presses_.size() > scanHistoryLimit) presses_.removeFirst();
    return false;
}
