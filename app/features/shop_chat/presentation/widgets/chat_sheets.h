#pragma once
// How every chat sheet is presented: the content on a rounded card in the in-window layer,
// 24 px from the window's sides and at least 32 px from its top and bottom, at most `width` wide
// and 85 % of the window high (taller content scrolls). A sheet closes with a value for its
// caller, or with nothing (an invalid QVariant) when dismissed by Esc, a click outside or its
// back button; callers act only on a value.
//
//   auto* sheet = new MySheet(...);                       // a DialogContent (dialog_plumbing.h)
//   const QVariant v = co_await showChatSheet(page, sheet, chatSheetMenuWidth);
//   ...inside the sheet: closeDialog(value) or closeDialog() for nothing.
//
// The content is a plain widget; it closes its sheet with closeDialogOf(this, value). For the
// sheets of this folder there are typed wrappers (showConfirmActionSheet, showMessageMenu, ...).
#include "shared/widgets/overlay_host.h"

#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;

// The widths the callers pass; everything else uses the default.
inline constexpr int chatSheetDefaultWidth = 480;
inline constexpr int chatSheetAcceptWidth = 540;  // invitation accept
inline constexpr int chatSheetInfoWidth = 440;    // chat information
inline constexpr int chatSheetLedgerWidth = 400;  // ledger choice
inline constexpr int chatSheetMenuWidth = 360;    // message menu, mute choice, record-open choice

// The card a chat sheet's content sits on (what showChatSheet puts in the dialog). Its height
// follows the content up to 85 % of the window; the content starts 16 px below its top.
class ChatSheetCard : public DialogFrame {
    Q_OBJECT
public:
    ChatSheetCard(QWidget* child, int width, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    int sheetWidth() const { return width_; }
    // The least of 85 % of the window's height and the window's height less both insets.
    int maxSheetHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* child_;
    QScrollArea* scroll_ = nullptr;
    int width_;
};

// Opens child as a chat sheet over context and returns its dialog; the dialog owns child. Null
// (and child deleted) when context has no in-window layer.
OverlayDialog* openChatSheet(QWidget* context, QWidget* child, int width = chatSheetDefaultWidth);

// The same, awaited: the value the sheet closes with; invalid when it is dismissed, destroyed
// open, or could not be opened. The caller checks its own lifetime after the await.
QCoro::Task<QVariant> showChatSheet(QWidget* context, QWidget* child, int width = chatSheetDefaultWidth);

// The chat's text tones in the theme in force, read when a sheet is built.
namespace chatsheet {
QColor titleColor();
QColor mutedColor();
QColor accentColor();      // filled accent surfaces
QColor accentTextColor();  // accent icons and text
QColor errorColor();
inline const QColor green{0x17, 0xB2, 0x6A};

// A plain-text label in the chat's style: colour, pixel size, weight (400 normal, 500, 600).
QLabel* label(const QString& text, const QColor& colour, int size, int weight = 400, QWidget* parent = nullptr);
void styleLabel(QLabel* label, const QColor& colour, int size, int weight = 400);
// The filled button of a sheet: white semi-bold 14 on fill, 46 high.
void styleFilledButton(QWidget* button, const QColor& fill);
}  // namespace chatsheet
