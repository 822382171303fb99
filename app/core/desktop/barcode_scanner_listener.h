#pragma once
// A USB barcode scanner types its code as very fast key presses ending with Enter. The listener
// watches the keys of the whole application (an application event filter), recognises such
// bursts wherever the focus is, and hands each code to its page. It swallows only the Enter
// that completes a code; every other key reaches its widget as usual.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class Clock;
class QKeyEvent;
class QWidget;

// Bumped by one before every recognised code is handed on, so that others (the on-screen
// keyboard, a field that would take the scan's Enter) can tell that a scan just happened.
class ScanTick : public QObject {
    Q_OBJECT
public:
    int value() const { return value_; }

signals:
    void changed(int value);

private:
    friend class BarcodeScannerListener;
    void bump();
    int value_ = 0;
};

ScanTick& scannerScanTick();

struct ScannerOptions {
    bool enabled = true;
    int minLength = 4;     // shortest accepted code
    int maxKeyGapMs = 80;  // longest pause between two keys of one burst
    // Leave the keys alone while a text input has the focus.
    bool ignoreWhileEditing = false;
};

class BarcodeScannerListener : public QObject {
    Q_OBJECT
public:
    using ScanFn = std::function<void(const QString& code)>;

    // Listens for page (and is deleted with it). The listener is active only while the page is
    // shown, enabled and not under a dialog or the lock of its OverlayHost. The clock times the
    // keys; null: the clock of the page's host.
    BarcodeScannerListener(QWidget* page, ScanFn onScan, ScannerOptions options = {}, Clock* clock = nullptr);
    ~BarcodeScannerListener() override;

    bool isEnabled() const { return options_.enabled; }
    void setEnabled(bool enabled);
    void setIgnoreWhileEditing(bool ignore) { options_.ignoreWhileEditing = ignore; }
    const ScannerOptions& options() const { return options_; }
    QWidget* page() const { return page_; }

signals:
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isActive(const QWidget* receiver) const;
    bool inBurst(const QKeyEvent* key) const;
    bool wouldEmit(const QKeyEvent* key) const;
    bool handleKeyPress(QKeyEvent* key);
    void remember(const QKeyEvent* key);
    void clear();
    qint64 nowMs() const;

    QPointer<QWidget> page_;
    ScanFn onScan_;
    ScannerOptions options_;
    Clock* clock_;

    QString buffer_;
    qint64 lastKeyMs_ = -1;
    quint64 lastKeyStamp_ = 0;

    // The same key event reaches the filter again for each parent it propagates to; these tell
    // a propagated event from a new one.
    const QEvent* lastEvent_ = nullptr;
    QPointer<QObject> lastReceiver_;
    int lastKey_ = 0;
    quint64 lastStamp_ = 0;
};
