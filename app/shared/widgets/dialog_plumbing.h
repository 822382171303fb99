#pragma once
// What the content of every in-window dialog repeats: finding the dialog it sits in, closing
// it, and setting its texts again when the language changes.
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class OverlayDialog;

// The dialog that holds w; null when w is in none.
OverlayDialog* dialogOf(const QWidget* w);
// Closes the dialog that holds w with result (invalid: as if dismissed); nothing when none.
void closeDialogOf(const QWidget* w, QVariant result = {});

class DialogContent : public QWidget {
public:
    explicit DialogContent(QWidget* parent = nullptr) : QWidget(parent) {}

    OverlayDialog* dialog() const { return dialogOf(this); }
    // What the dialog was opened over: where a follow-up dialog or toast goes. Null once the
    // content is out of its dialog.
    QWidget* anchor() const;
    void closeDialog(QVariant result = {}) { closeDialogOf(this, std::move(result)); }
    // Whether the dialog that held the content has closed. The content outlives the closing by a
    // little: nothing may search, land or prefill in it after.
    bool hasClosed() const { return closed_; }

protected:
    // Sets every text in the current language; the subclass calls it once when built.
    virtual void retranslate() {}
    // Once, when the dialog that holds the content closes: stop what still runs (searches,
    // listeners, timers).
    virtual void dialogClosed() {}
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool watchingClose_ = false;
    bool closed_ = false;
};
