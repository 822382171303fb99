/*
 * Applies on-screen keyboard actions to whichever editable text widget currently has the focus.
 * Each editing call looks the widget up afresh through target(), wraps it in a Field that hides
 * the differences between the three widget classes, reads the selection and then issues one
 * replacement, caret move or key event. Nothing is kept between calls, so a change of focus takes
 * effect on the next key. Positions are QString code units, and the boundary helpers turn them
 * into whole-character steps before a caret move or a one-character delete.
 */
#include "shared/virtual_keyboard/vk_editing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <algorithm>

namespace vk {
namespace {

bool isTextField(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// A widget that is none of the three text classes counts as read-only, so target() turns it down.
bool isReadOnly(const QWidget* w) {
    if (auto* l = qobject_cast<const QLineEdit*>(w)) return l->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->isReadOnly();
    return true;
}

// The grapheme boundary before (or after) pos in text.
qsizetype previousBoundary(const QString& text, qsizetype pos) {
    // With "ab" plus a four-unit flag and pos 6, the result is 2: the whole flag is one step. At 0
    // there is nothing before, and 0 comes back.
    if (pos <= 0) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(std::min(pos, text.size()));
    const qsizetype to = finder.toPreviousBoundary();
    return to < 0 ? 0 : to;
}
qsizetype nextBoundary(const QString& text, qsizetype pos) {
    if (pos >= text.size()) return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(std::max<qsizetype>(pos, 0));
    const qsizetype to = finder.toNextBoundary();
    // The finder reports -1 when it has no further boundary; the end of the text stands in for it,
    // so callers get a usable position.
    return to < 0 ? text.size() : to;
}
// A position inside a cluster moves back to the cluster's start.
qsizetype snapBack(const QString& text, qsizetype pos) {
    // For a surrogate pair and pos 1, the finder is not at a boundary and the result is 0; pos 2
    // is kept as it is.
    pos = std::clamp<qsizetype>(pos, 0, text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(pos);
    return finder.isAtBoundary() ? pos : previousBoundary(text, pos);
}

// The longest prefix of s, whole characters only, that is at most room units long.
QString fitting(const QString& s, qsizetype room) {
    if (s.size() <= room) return s;
    // A negative room must stop here, because QString::left would return the whole string for a
    // negative length in some Qt releases.
    if (room <= 0) return {};
    return s.left(snapBack(s, room));
}

// The field's text and selection as one view, whatever kind of field it is.
struct Field {
    // One of the three pointers is set, since target() returns a widget of one of these classes.
    // The methods rely on it: when line and rich are null, plain is dereferenced unchecked.
    QLineEdit* line = nullptr;
    QTextEdit* rich = nullptr;
    QPlainTextEdit* plain = nullptr;

    QString text() const {
        if (line) return line->text();
        return rich ? rich->toPlainText() : plain->toPlainText();
    }
    QTextCursor cursor() const { return rich ? rich->textCursor() : plain->textCursor(); }
    void setCursor(const QTextCursor& c) const {
        if (rich)
            rich->setTextCursor(c);
        else
            plain->setTextCursor(c);
    }
    // Start and end of the selection; a collapsed one at the caret.
    std::pair<qsizetype, qsizetype> selection() const {
        qsizetype a = -1;
        qsizetype b = -1;
        if (line) {
            if (line->hasSelectedText()) {
                a = line->selectionStart();
                b = line->selectionEnd();
            } else {
                a = b = line->cursorPosition();
            }
        } else {
            const QTextCursor c = cursor();
            a = c.selectionStart();
            b = c.selectionEnd();
        }
        const qsizetype n = text().size();
        // An unusable range becomes a caret at the end of the text, so callers can take 0 <= from
        // <= to <= size for granted.
        if (a < 0 || b < 0 || a > n || b > n) return {n, n};
        return {std::min(a, b), std::max(a, b)};
    }

    // Replaces [from, to) with s as typed input.
    void replace(qsizetype from, qsizetype to, const QString& s) const {
        if (line) {
            // QLineEdit inserts and deletes at its own selection, so the range is selected first;
            // insert() then overwrites it in one operation.
            if (to > from)
                line->setSelection(int(from), int(to - from));
            else
                line->setCursorPosition(int(from));
            if (s.isEmpty()) {
                if (to > from) line->del();
                return;
            }
            // The field's own length limit would cut a character in half; keep whole ones.
            const qsizetype room = line->maxLength() - (line->text().size() - (to - from));
            // The room counts the replaced units as already gone: in "abc" with a maximum of 3,
            // replacing one unit leaves 3 - (3 - 1) = 1.
            const QString fits = fitting(s, room);
            // When not even one whole character fits, the field keeps its text and the range stays
            // selected.
            if (fits.isEmpty()) return;
            line->insert(fits);
            return;
        }
        // textCursor() returns a copy. Edits made through it change the document, but the visible
        // caret follows only after setCursor() hands the copy back.
        QTextCursor c = cursor();
        c.setPosition(int(from));
        c.setPosition(int(to), QTextCursor::KeepAnchor);
        if (s.isEmpty())
            c.removeSelectedText();
        else
            c.insertText(s);
        setCursor(c);
    }

    void moveTo(qsizetype pos) const {
        if (line) {
            line->setCursorPosition(int(pos));
            return;
        }
        QTextCursor c = cursor();
        c.setPosition(int(pos));
        setCursor(c);
    }
};

std::optional<Field> field() {
    QWidget* w = target();
    if (!w) return std::nullopt;
    return Field{qobject_cast<QLineEdit*>(w), qobject_cast<QTextEdit*>(w), qobject_cast<QPlainTextEdit*>(w)};
}

// sendEvent delivers synchronously, so both events can live on the stack and their effects are in
// place on return. The events carry no text, just the key code.
void sendKey(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &release);
}

}  // namespace

// Picks a candidate from the focus widget itself, then from the editor inside a combo or spin box,
// then from the enclosing widgets, and checks at the end whether it can be edited.
QWidget* target() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return nullptr;
    QWidget* candidate = nullptr;
    if (isTextField(focus)) {
        candidate = focus;
    } else if (auto* combo = qobject_cast<QComboBox*>(focus)) {
        candidate = combo->lineEdit();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
        candidate = spin->findChild<QLineEdit*>();
    }
    // Runs when nothing was found above, for example for a combo box without a line edit. The
    // window itself is still tested before the walk stops.
    for (QWidget* w = focus; !candidate && w; w = w->parentWidget()) {
        if (isTextField(w)) candidate = w;
        if (w->isWindow()) break;
    }
    // A rejected candidate ends the search: a read-only field does not pass the keys on to a field
    // around it.
    if (!candidate || isReadOnly(candidate) || !candidate->isVisible() || !candidate->isEnabled()) return nullptr;
    return candidate;
}

void insert(const QString& text) {
    const auto f = field();
    if (!f) return;
    const auto [from, to] = f->selection();
    f->replace(from, to, text);
}

void backspace() {
    const auto f = field();
    if (!f) return;
    const auto [from, to] = f->selection();
    if (from != to) {
        f->replace(from, to, QString());
        return;
    }
    // Without this check a caret at the start would still issue an empty replacement.
    if (from == 0) return;
    f->replace(previousBoundary(f->text(), from), from, QString());
}

void enter() {
    const auto f = field();
    if (!f) return;
    // A real Return press lets the line edit run its own handling, including returnPressed;
    // inserting a newline would bypass that.
    if (f->line) {
        sendKey(f->line, Qt::Key_Return);
        return;
    }
    const auto [from, to] = f->selection();
    f->replace(from, to, QStringLiteral("\n"));
}

void move(int delta) {
    const auto f = field();
    if (!f || delta == 0) return;
    const QString text = f->text();
    const auto [from, to] = f->selection();
    // Just the sign of delta counts. With 2 to 4 selected in "abcdef", left starts from 2 and
    // lands on 1, right starts from 4 and lands on 5.
    f->moveTo(delta < 0 ? previousBoundary(text, from) : nextBoundary(text, to));
}

void clear() {
    const auto f = field();
    if (!f) return;
    const qsizetype n = f->text().size();
    // An empty field is left alone, so clearing it causes no edit.
    if (n > 0) f->replace(0, n, QString());
}

void focusNext() {
    // The raw focus widget is used instead of target(), so moving on also works from a button or a
    // read-only field.
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // A multi-line field would take the Tab as a character; here it moves on.
    auto* rich = qobject_cast<QTextEdit*>(focus);
    auto* plain = qobject_cast<QPlainTextEdit*>(focus);
    const bool richTabbed = rich && rich->tabChangesFocus();
    const bool plainTabbed = plain && plain->tabChangesFocus();
    if (rich) rich->setTabChangesFocus(true);
    if (plain) plain->setTabChangesFocus(true);
    // Handling Tab can run code that destroys the field; the guarded pointers turn null then, and
    // the restore below is skipped.
    QPointer<QTextEdit> richGuard(rich);
    QPointer<QPlainTextEdit> plainGuard(plain);
    sendKey(focus, Qt::Key_Tab);
    if (richGuard) richGuard->setTabChangesFocus(richTabbed);
    if (plainGuard) plainGuard->setTabChangesFocus(plainTabbed);
}

}  // namespace vk
