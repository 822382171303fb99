/*
 * Recognises scanner bursts among the key presses of the application. The event filter passes
 * presses meant for widgets through an activity check into handleKeyPress, which collects
 * characters in buffer_ and, on Enter, either drops them or bumps the shared tick, emits scanned
 * and runs the callback. A ShortcutOverride for that Enter is judged first by the same burst and
 * length rules without changing any state, so the key press that follows still finds the buffer.
 * The buffer and the times of the last key are reset together.
 */
#include "core/desktop/barcode_scanner_listener.h"

#include "core/time/clock.h"
#include "shared/widgets/overlay_host.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

void ScanTick::bump() {
    ++value_;
    // The value is raised before the signal, so a slot that calls value() reads the same number it
    // was passed.
    emit changed(value_);
}

ScanTick& scannerScanTick() {
    static ScanTick* tick = new ScanTick();  // lives for the process
    return *tick;
}

namespace {

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool isModifier(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_CapsLock:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return true;
    default: return false;
    }
}

bool isTextInput(const QWidget* w) {
    if (!w) return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    // The viewport of a text edit, or a custom field that takes typed text.
    if (w->parentWidget() &&
        (qobject_cast<const QTextEdit*>(w->parentWidget()) || qobject_cast<const QPlainTextEdit*>(w->parentWidget())))
        return true;
    return w->testAttribute(Qt::WA_InputMethodEnabled);
}

// The character a key types: its text, or else its one-character label in the case shift gives.
QString characterOf(const QKeyEvent* key) {
    const QString text = key->text();
    if (!text.isEmpty() && text.front().unicode() >= 32) return text;
    // Tab or Backspace carries a control character as text and fails the test above; its key code
    // lies in the range that begins at Key_Escape, so it yields an empty string here.
    if (key->key() <= 0 || key->key() >= Qt::Key_Escape) return {};
    const QString label = QKeySequence(key->key()).toString(QKeySequence::PortableText);
    if (label.size() != 1 || label.front().unicode() < 32) return {};
    return (key->modifiers() & Qt::ShiftModifier) ? label.toUpper() : label.toLower();
}

}  // namespace

BarcodeScannerListener::BarcodeScannerListener(QWidget* page, ScanFn onScan, ScannerOptions options, Clock* clock)
    : QObject(page), page_(page), onScan_(std::move(onScan)), options_(options), clock_(clock) {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

BarcodeScannerListener::~BarcodeScannerListener() = default;

void BarcodeScannerListener::setEnabled(bool enabled) {
    options_.enabled = enabled;
    if (!enabled) clear();
}

qint64 BarcodeScannerListener::nowMs() const { return (clock_ ? *clock_ : OverlayHost::clockFor(page_)).nowMs(); }

void BarcodeScannerListener::clear() {
    buffer_.clear();
    // Minus one marks "no earlier key", because a clock may really read 0. Platform stamps use 0
    // for the same purpose, so after a clear inBurst is false until a key is remembered.
    lastKeyMs_ = -1;
    lastKeyStamp_ = 0;
}

void BarcodeScannerListener::remember(const QKeyEvent* key) {
    lastKeyMs_ = nowMs();
    lastKeyStamp_ = key->timestamp();
}

bool BarcodeScannerListener::isActive(const QWidget* receiver) const {
    if (!options_.enabled || !page_) return false;
    if (!page_->isVisible() || !page_->isEnabled()) return false;
    // Keys typed into another window (a file dialog) are not the page's.
    if (receiver && receiver->window() != page_->window()) return false;
    if (const auto* host = OverlayHost::of(page_); host && host->isCovered(page_)) return false;
    if (options_.ignoreWhileEditing && isTextInput(QApplication::focusWidget())) return false;
    return true;
}

bool BarcodeScannerListener::inBurst(const QKeyEvent* key) const {
    // With a limit of 80 ms, a gap of 80 is still a burst and 81 is not. A negative gap, from a
    // clock that was set back, proves nothing, so it also falls through to the platform stamps.
    if (lastKeyMs_ >= 0) {
        const qint64 gap = nowMs() - lastKeyMs_;
        if (gap >= 0 && gap <= options_.maxKeyGapMs) return true;
    }
    // The UI thread may have been busy while the scanner typed: the platform's own time stamps
    // still tell a burst.
    const quint64 stamp = key->timestamp();
    if (stamp > 0 && lastKeyStamp_ > 0 && stamp >= lastKeyStamp_ &&
        stamp - lastKeyStamp_ <= quint64(options_.maxKeyGapMs))
        return true;
    return false;
}

bool BarcodeScannerListener::wouldEmit(const QKeyEvent* key) const {
    // The lower bound of 1 keeps an empty buffer from counting as a code when minLength is 0,
    // matching the isEmpty test in handleKeyPress.
    return isEnter(key->key()) && inBurst(key) && buffer_.trimmed().size() >= std::max(1, options_.minLength);
}

bool BarcodeScannerListener::handleKeyPress(QKeyEvent* key) {
    const int k = key->key();
    if (isEnter(k)) {
        // This tests the raw length; the trimmed length is tested below. Four spaces pass here
        // with a minimum of 4 but trim to nothing, while " 1234 " passes both.
        if (!inBurst(key) || buffer_.size() < options_.minLength) {
            clear();
            return false;
        }
        const QString code = buffer_.trimmed();
        clear();
        if (code.size() < options_.minLength || code.isEmpty()) return false;
        scannerScanTick().bump();
        // A slot of scanned may delete the page and this listener with it. The guard prevents
        // reading a dead object, and the copied callback stays alive on the stack even if it
        // destroys the listener while running.
        QPointer<BarcodeScannerListener> self(this);
        const ScanFn callback = onScan_;
        emit scanned(code);
        if (self && callback) callback(code);
        return true;
    }
    if (isModifier(k)) {
        // Shift between two letters keeps the burst going without adding text: with a limit of 80
        // ms, keys at 0, 60 (Shift) and 120 are one burst. A late modifier does not renew the
        // time.
        if (inBurst(key)) remember(key);
        return false;
    }
    const QString ch = characterOf(key);
    if (ch.isEmpty()) {
        clear();
        return false;
    }
    if (!inBurst(key)) buffer_.clear();
    buffer_ += ch;
    remember(key);
    return false;
}

bool BarcodeScannerListener::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    // A key reaches the window first and then its widgets; only the widgets count.
    if (!watched->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);

    if (type == QEvent::ShortcutOverride) {
        // The Enter that completes a code must not trigger a shortcut either: claiming the
        // override sends it on as a key press, which the filter then swallows.
        if (!key->isAutoRepeat() && isActive(receiver) && wouldEmit(key)) {
            key->accept();
            return true;
        }
        return false;
    }

    // A digit that a button ignores travels on to its parent as the same event object and would be
    // collected twice. The address alone is not enough, since a new event can reuse it, so parent,
    // key and stamp must match too. The fields are updated even for a repeat, so the check can
    // climb one parent at a time.
    const bool propagated = event == lastEvent_ && lastReceiver_ && lastReceiver_->parent() == receiver &&
                            key->key() == lastKey_ && key->timestamp() == lastStamp_;
    lastEvent_ = event;
    lastReceiver_ = receiver;
    lastKey_ = key->key();
    lastStamp_ = key->timestamp();
    if (propagated) return false;

    if (key->isAutoRepeat()) return false;
    if (!isActive(receiver)) {
        clear();
        return false;
    }
    return handleKeyPress(key);
}
