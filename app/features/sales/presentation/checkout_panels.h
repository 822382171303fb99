#pragma once
// The panels the checkout is put together from: the client pill, the total row, the payment
// section, the due date picker, the general-client switch, the per-currency summary and the
// client's balance preview. They keep no state of the sale and make no requests: each shows
// what the dialog hands it through its setters, works out the few figures it displays and
// reports the user's choices through its callbacks. The dialog decides; they only tell.
#include "core/time/clock.h"
#include "features/quick_transaction/quick_transaction_controller.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AppButton;
class IconWidget;
class PrefixLineEdit;
class QLabel;
class QToolButton;
class SwitchToggle;

namespace sales {

// Money as the panels write it: the amount for the currency, a space and the code, trimmed.
QString panelMoney(double amount, const QString& currencyCode);
// A balance with its sign: "+" in front of a positive amount, then the code.
QString panelBalance(double amount, const QString& currencyCode);
// Grey (settled) below 0.005 in magnitude, green when the shop holds the client's money, the
// error colour when the client owes.
QColor panelBalanceColor(double amount);

// The paid amount typed into a payment field: a comma is the decimal point ("12,50" is 12.5),
// spaces are ignored; an empty or unreadable text pays the total itself.
double paidFromInput(QStringView text, double total);
// What stays as debt: total - paid to cents (halves away from zero), never below 0.
double remainingDebtOf(double total, double paid);

// The text of a paid-amount field, kept by the dialog so that it outlives the payment section
// showing it (and is there while "nasiya" hides the field). The section writes what is typed
// and follows what the dialog sets.
class AmountTextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const QString& text() const { return text_; }
    // Emits textChanged when the text differs.
    void setText(const QString& text);

signals:
    void textChanged(const QString& text);

private:
    QString text_;
};

// The client at the top of the checkout: name and current balances, or a call to pick one.
class ClientPill : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 shakeMs = 900;

    explicit ClientPill(QWidget* parent = nullptr);
    ~ClientPill() override;

    void setClient(std::optional<RecentClient> client);
    // Empty: the pill cannot be tapped and shows no "choose" end (a client locked to the sale).
    void setOnTap(std::function<void()> onTap);
    // The sale needs a client and none is chosen: drawn in the error colour.
    void setAttention(bool attention);
    // Shakes the pill sideways with a red glow, once, on its window's clock.
    void shake();

    // The shake at v (0 to 1 of its run): the sideways shift, and the glow's opacity.
    static double shakeOffset(double v);
    static double shakeGlow(double v);

    const std::optional<RecentClient>& client() const { return client_; }
    bool attention() const { return attention_; }
    bool isTappable() const { return bool(onTap_); }
    bool isShaking() const { return shaking_.active(); }
    // The present shift and glow opacity (0 when still).
    double currentOffset() const { return offset_; }
    double currentGlow() const { return glow_; }
    // What the box is drawn with now.
    QColor boxBackground() const;
    QColor boxBorder() const;
    qreal boxBorderWidth() const;
    QColor iconColor() const;

    IconWidget* icon() const { return icon_; }
    QLabel* nameLabel() const { return name_; }
    // "Joriy balans: …", each balance in its own colour (rich text of escaped pieces).
    QLabel* balanceLabel() const { return balances_; }
    QLabel* chooseLabel() const { return choose_; }
    // The box inside the pill's margins that shifts while shaking.
    QWidget* box() const { return box_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void placeBox();
    void frame();

    std::optional<RecentClient> client_;
    std::function<void()> onTap_;
    bool attention_ = false;
    QWidget* box_ = nullptr;
    IconWidget* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* balances_ = nullptr;
    QLabel* choose_ = nullptr;
    IconWidget* chevron_ = nullptr;
    Clock* clock_ = nullptr;
    Timer shaking_;
    qint64 shakeStart_ = 0;
    double offset_ = 0;
    double glow_ = 0;
};

// A label on the left and a large value on the right ("Jami" and the total).
class TotalRow : public QWidget {
    Q_OBJECT
public:
    explicit TotalRow(QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setValue(const QString& value);
    QLabel* labelLabel() const { return label_; }
    QLabel* valueLabel() const { return value_; }

private:
    QLabel* label_;
    QLabel* value_;
};

// The payment of one currency: the type chips and, unless on credit, the paid-amount field with
// what the typed amount means.
class PaymentSection : public QWidget {
    Q_OBJECT
public:
    // In the order the chips are offered.
    static const QList<QString>& paymentTypes();

    explicit PaymentSection(QWidget* parent = nullptr);

    // None: "To'lov turi".
    void setTitle(std::optional<QString> title);
    void setTotal(double total);
    void setPaymentType(const QString& paymentType);
    // Called with the chosen type, also when the chosen chip is pressed again.
    void setOnTypeChanged(std::function<void(const QString&)> onTypeChanged);
    // The dialog's text of this field; the section neither owns nor keeps it past its life.
    void setAmountController(AmountTextController* controller);
    // May be empty.
    void setCurrencyCode(const QString& currencyCode);

    double total() const { return total_; }
    const QString& paymentType() const { return type_; }
    // The figures shown: the paid amount read from the field, and what remains as debt
    // (clamped to 0 .. total).
    double paid() const;
    double remainingDebt() const;

    QLabel* titleLabel() const { return title_; }
    AppButton* chip(const QString& paymentType) const;
    // The field and the lines under it; hidden for "nasiya".
    QWidget* amountBox() const { return amountBox_; }
    QLabel* amountLabel() const { return amountLabel_; }
    PrefixLineEdit* amountField() const { return field_; }
    // Why the typed text is refused, right under the field; hidden while it reads.
    QLabel* refusalLabel() const { return refusal_; }
    QLabel* hintLabel() const { return hint_; }
    QLabel* debtLine() const { return debtLine_; }
    QLabel* overpayLine() const { return overpayLine_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<QString> titleText_;
    double total_ = 0;
    QString type_ = QStringLiteral("cash");
    QString code_;
    std::function<void(const QString&)> onTypeChanged_;
    QPointer<AmountTextController> controller_;
    QMetaObject::Connection following_;
    QLabel* title_ = nullptr;
    QList<AppButton*> chips_;
    QWidget* amountBox_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    PrefixLineEdit* field_ = nullptr;
    QLabel* refusal_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* debtLine_ = nullptr;
    QLabel* overpayLine_ = nullptr;
};

// The due date of what stays as debt: a box showing the date (or a placeholder) that opens the
// in-window date picker, and a cross that clears it.
class DeadlinePicker : public QFrame {
    Q_OBJECT
public:
    explicit DeadlinePicker(QWidget* parent = nullptr);

    void setDeadline(std::optional<QDate> deadline);
    // Called with the picked day, or with none by the cross; cancelling the picker calls nothing.
    void setOnChanged(std::function<void(std::optional<QDate>)> onChanged);
    const std::optional<QDate>& deadline() const { return deadline_; }

    // The picker's days for the instant now: from a day before to 1095 days after, opening on
    // the deadline or a week from now.
    struct Range {
        QDate first;
        QDate last;
        QDate initial;
    };
    Range pickerRange(const QDateTime& now) const;

    QLabel* textLabel() const { return text_; }
    QToolButton* clearButton() const { return clear_; }
    // Opens the picker, as a tap does.
    void openPicker();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    std::optional<QDate> deadline_;
    std::function<void(std::optional<QDate>)> onChanged_;
    QLabel* text_ = nullptr;
    QToolButton* clear_ = nullptr;
};

// "Umumiy mijoz": whether a fully paid sale may go without a client.
class GeneralClientSwitch : public QWidget {
    Q_OBJECT
public:
    explicit GeneralClientSwitch(QWidget* parent = nullptr);

    void setValue(bool value);
    // Called with the switch's new position, or the opposite of the value on a tap elsewhere.
    void setOnChanged(std::function<void(bool)> onChanged);
    bool value() const { return value_; }

    QLabel* titleLabel() const { return title_; }
    QLabel* explanationLabel() const { return explanation_; }
    SwitchToggle* toggle() const { return toggle_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    bool value_ = false;
    std::function<void(bool)> onChanged_;
    QLabel* title_ = nullptr;
    QLabel* explanation_ = nullptr;
    SwitchToggle* toggle_ = nullptr;
};

// Three lines for one currency: the total, the paid amount, and what stays as debt or goes to
// the client's balance.
class ConfirmationSummary : public QWidget {
    Q_OBJECT
public:
    explicit ConfirmationSummary(QWidget* parent = nullptr);

    void setValues(double total, double paid, const QString& currencyCode);
    double remainingDebt() const { return remainingDebtOf(total_, paid_); }
    bool showsOverpayment() const { return paid_ > total_; }

    QLabel* totalLine() const { return totalLine_; }
    QLabel* paidLine() const { return paidLine_; }
    QLabel* resultLine() const { return resultLine_; }
    // The colour the last line is drawn in (red while a debt remains).
    QColor resultColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    double total_ = 0;
    double paid_ = 0;
    QString code_;
    QLabel* totalLine_ = nullptr;
    QLabel* paidLine_ = nullptr;
    QLabel* resultLine_ = nullptr;
};

// One currency of the sale as the summary and the preview take it.
struct SaleCurrencyLine {
    QString currencyCode;
    double total = 0;
    double paid = 0;
    bool operator==(const SaleCurrencyLine&) const = default;
};

// One row of the balance preview: the client's balance in a currency before and after the sale.
struct BalancePreviewRow {
    QString currencyCode;
    double before = 0;
    double after = 0;
    bool operator==(const BalancePreviewRow&) const = default;
};

// A row per sale line, in order, then one per other balance of the client that is not about 0.
QList<BalancePreviewRow> balancePreviewRows(const RecentClient& client, const QList<SaleCurrencyLine>& lines);

// The client's balances before and after the sale, a line per currency.
class BalancePreview : public QWidget {
    Q_OBJECT
public:
    explicit BalancePreview(QWidget* parent = nullptr);

    void setValues(const RecentClient& client, const QList<SaleCurrencyLine>& lines);
    const QList<BalancePreviewRow>& rows() const { return rows_; }

    QLabel* headingLabel() const { return heading_; }
    QLabel* columnsLabel() const { return columns_; }
    // The before and after labels of row i.
    QLabel* beforeLabel(int row) const;
    QLabel* afterLabel(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showRows();

    QList<BalancePreviewRow> rows_;
    QLabel* heading_ = nullptr;
    QLabel* columns_ = nullptr;
    QWidget* lines_ = nullptr;
    QList<std::pair<QLabel*, QLabel*>> rowLabels_;
};

}  // namespace sales
