#pragma once
// The small pieces every returns screen shares: the refund-or-reason dialog and the reason
// dialog (both yield the body the page sends), the error strip and title row at a page's top,
// and the text, style and colour helpers of lines, sources and kinds.
//
//   const QList<Json> choices = returnCurrencyChoices(shopCurrencies);
//   std::optional<Json> body = co_await showReturnActionDialog(page, std::nullopt, total, choices);
//   if (body) ... mutateGuarded(suffix, *body)
#include "shared/models/json.h"
#include "shared/widgets/dialog_plumbing.h"
#include "theme/app_colors.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

struct CurrencyInfo;
struct ThemeColors;
class AppButton;
class ElidedLabel;
class NoteBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class TextField;

// The payout choices of the refund dialog: {"currency_id", "currency_code"} for every shop
// currency that has a code, in the list's order.
QList<Json> returnCurrencyChoices(const QList<CurrencyInfo>& currencies);

// Where a dialog leaves the body it confirmed: shared with whoever awaits the dialog, since the
// content goes away with its dialog.
struct ReturnDialogOutcome {
    std::shared_ptr<const Json> body;  // null: not confirmed
};

// Refund mode when a currency row ({"currency_id", "currency_code"}, a row of a document's
// totals) is given, reason mode when the row is null. Confirming yields, in this order,
// {"currency_id", "amount", "payment_method"} and, when the payout currency is not the row's,
// {"credit_currency_id", "credit_amount", "exchange_rate"}; in reason mode {"reason"}. Every
// amount stays the trimmed text that was typed.
class ReturnActionDialog : public DialogContent {
    Q_OBJECT
public:
    ReturnActionDialog(std::optional<QString> title, const Json& currency, const QList<Json>& currencies,
                       QWidget* parent = nullptr);
    ~ReturnActionDialog() override;

    bool isRefund() const { return refund_; }
    // Whether the payout currency differs from the row's: the credit and rate fields show.
    bool isCrossCurrency() const;
    // The body once confirmed; null before.
    std::shared_ptr<const Json> result() const { return outcome_->body; }
    std::shared_ptr<ReturnDialogOutcome> outcome() const { return outcome_; }

    QLabel* titleLabel() const { return title_; }
    QComboBox* payoutBox() const { return payout_; }
    QComboBox* methodBox() const { return method_; }
    // The amount in refund mode, the reason in reason mode.
    QWidget* mainField() const;
    QLineEdit* amountEdit() const;
    QPlainTextEdit* reasonEdit() const { return reason_; }
    TextField* creditField() const { return credit_; }
    TextField* rateField() const { return rate_; }
    // The error under the main field (empty: none).
    QString mainError() const;
    AppButton* confirmButton() const { return confirm_; }

    // Checks every field; when all pass, keeps the body and closes the dialog with true.
    void submit();

    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    struct Choice {
        qint64 id = 0;
        std::optional<QString> code;
    };
    QString codeOf(std::optional<qint64> id) const;
    QString rowCode() const;
    void choosePayout(int index);
    void reveal(QWidget* field);
    void render();

    std::optional<QString> givenTitle_;
    bool refund_ = false;
    qint64 rowId_ = 0;
    std::optional<QString> rowCode_;
    QList<Choice> choices_;  // the row first, then the other shop currencies
    std::optional<qint64> payoutId_;
    std::shared_ptr<ReturnDialogOutcome> outcome_ = std::make_shared<ReturnDialogOutcome>();
    bool reasonFailed_ = false;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    NoteBox* refundNote_ = nullptr;
    QLabel* payoutLabel_ = nullptr;
    QComboBox* payout_ = nullptr;
    NoteBox* fxNote_ = nullptr;
    TextField* credit_ = nullptr;
    TextField* rate_ = nullptr;
    TextField* amount_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QLabel* reasonError_ = nullptr;
    QLabel* methodLabel_ = nullptr;
    QComboBox* method_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* confirm_ = nullptr;
};

// A title, a message and a reason; confirming yields {"reason": trimmed text}.
class ReturnReasonDialog : public DialogContent {
    Q_OBJECT
public:
    ReturnReasonDialog(QString title, QString message, QWidget* parent = nullptr);

    std::shared_ptr<const Json> result() const { return outcome_->body; }
    std::shared_ptr<ReturnDialogOutcome> outcome() const { return outcome_; }
    QPlainTextEdit* reasonEdit() const { return reason_; }
    QString reasonError() const;
    AppButton* confirmButton() const { return confirm_; }
    void submit();

protected:
    void retranslate() override;

private:
    std::shared_ptr<ReturnDialogOutcome> outcome_ = std::make_shared<ReturnDialogOutcome>();
    bool failed_ = false;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* reasonLabel_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QLabel* reasonError_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* confirm_ = nullptr;
};

// Open the dialogs in the window's layer; none when closed without confirming (or no layer).
// A blank title gives the dialog's own.
QCoro::Task<std::optional<Json>> showReturnActionDialog(QWidget* context, std::optional<QString> title, Json currency,
                                                        QList<Json> currencies);
QCoro::Task<std::optional<Json>> showReturnReasonDialog(QWidget* context, QString title, QString message);

// An error icon and the message in the error colour, then "Qayta urinish" when a retry is given.
class ReturnErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ReturnErrorBox(const QString& message, std::function<void()> onRetry = {}, QWidget* parent = nullptr);

    QString message() const;
    void setMessage(const QString& message);
    QLabel* messageLabel() const { return message_; }
    AppButton* retryButton() const { return retry_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* message_ = nullptr;
    AppButton* retry_ = nullptr;
};

// A back arrow when onBack is given (none: the page may not be left now), the title cut with
// "…", then the trailing element.
class ReturnPageHeader : public QWidget {
    Q_OBJECT
public:
    ReturnPageHeader(const QString& title, std::function<void()> onBack = {}, QWidget* trailing = nullptr,
                     QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Shows the back arrow running onBack, or hides it for an empty one.
    void setOnBack(std::function<void()> onBack);
    ElidedLabel* titleLabel() const { return title_; }
    QToolButton* backButton() const { return back_; }
    QWidget* trailing() const { return trailing_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* back_ = nullptr;
    ElidedLabel* title_ = nullptr;
    QWidget* trailing_ = nullptr;
    std::function<void()> onBack_;
};

// A secondary line under what is above it: body text in the muted colour, 2 px below.
QLabel* returnDetail(const QString& text, QWidget* parent = nullptr);

// The product names of return lines: the medium title size at weight 700; lines 1.2 apart.
struct ReturnTextStyle {
    QFont font;
    qreal lineHeight = 1.2;
};
ReturnTextStyle returnProductNameStyle(const QWidget* context);

// Whether a source document the return form offers can be returned against, and the second
// line of its entry (its date, then the two-business note or why it is unavailable).
bool returnSourceAvailable(const Json& source);
QString returnSourceSubtitle(const Json& source);

// The colour roles a kind's tile reads; roles a theme lacks stay empty and fall back.
struct ReturnColorScheme {
    Brightness brightness = Brightness::Light;
    std::optional<QColor> tertiary;
    std::optional<QColor> tertiaryContainer;
    QColor secondary;
    QColor error;
    std::optional<QColor> errorContainer;

    // The theme's roles: it has no tertiary, so customer returns take its accent, and its
    // containers are the tone laid lightly over the surface.
    static ReturnColorScheme fromTheme(Brightness brightness, const ThemeColors& colors);
    static ReturnColorScheme current();
};

struct ReturnVisual {
    QColor container;
    QColor foreground;
    char16_t icon = 0;
};
ReturnVisual returnVisual(const ReturnColorScheme& scheme, QStringView kind);

// A dialog's body that scrolls on a small window; on a large one the dialog takes the body's
// whole height, and grows when a field or an error line appears.
class ReturnDialogScroll : public QScrollArea {
public:
    ReturnDialogScroll(int width, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int width_;
};
