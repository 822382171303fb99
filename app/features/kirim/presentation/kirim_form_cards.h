#pragma once
// The cards of the goods-receipt form's right column: the supplier (with the opening-stock
// switch), the shop's dollar rate, the payment and the summary with the two buttons. Each card
// shows its part of the form controller and hands every edit to it; the page calls refresh()
// after each change of the form.
#include "features/kirim/kirim_controller.h"
#include "shared/widgets/restyle_later.h"
#include "shared/widgets/section_card.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class AppButton;
class NoteBox;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class SwitchToggle;
class TextField;

namespace kirim {

// A compact switch row: the title, a muted subtitle, the switch at the right; a click anywhere
// on the row toggles it.
class KirimOpeningStockSwitch : public QWidget {
    Q_OBJECT
public:
    explicit KirimOpeningStockSwitch(QWidget* parent = nullptr);

    void setValue(bool on);
    bool value() const;
    SwitchToggle* toggle() const { return toggle_; }
    QLabel* titleLabel() const { return title_; }

signals:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* title_;
    QLabel* subtitle_;
    SwitchToggle* toggle_;
};

class KirimSupplierCard : public SectionCard {
    Q_OBJECT
public:
    KirimSupplierCard(ProviderContainer& container, std::shared_ptr<KirimFormController> form,
                      QWidget* parent = nullptr);
    ~KirimSupplierCard() override;

    void refresh();

    AppButton* pickButton() const { return pick_; }
    KirimOpeningStockSwitch* openingStockSwitch() const { return openingStock_; }
    NoteBox* openingStockNote() const { return openingNote_; }
    TextField* nameField() const { return name_; }
    TextField* phoneField() const { return phone_; }
    // The chosen supplier's name and balances; hidden without one.
    NoteBox* supplierNote() const { return supplierNote_; }
    QList<QLabel*> balanceLabels() const { return balances_; }
    QLabel* newSupplierHint() const { return newHint_; }
    AppButton* inviteButton() const { return invite_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle();
    void showSupplier();
    QCoro::Task<> pickFlow();
    QCoro::Task<> inviteFlow();

    ProviderContainer& container_;
    std::shared_ptr<KirimFormController> form_;
    std::optional<MatchedSupplier> shown_;
    bool shownOnce_ = false;

    AppButton* pick_;
    KirimOpeningStockSwitch* openingStock_;
    NoteBox* openingNote_;
    QWidget* fields_;
    TextField* name_;
    TextField* phone_;
    NoteBox* supplierNote_;
    QLabel* supplierName_;
    QVBoxLayout* balanceColumn_;
    QList<QLabel*> balances_;
    QLabel* newHint_;
    AppButton* invite_;
    // The balances wear the theme's colours: made anew once a theme switch is over.
    RestyleLater balancesLater_{this, [this] { showSupplier(); }};
};

class KirimRateCard : public SectionCard {
    Q_OBJECT
public:
    explicit KirimRateCard(std::shared_ptr<KirimFormController> form, QWidget* parent = nullptr);
    ~KirimRateCard() override;

    void refresh();

    AppButton* editButton() const { return trailing(); }
    QLabel* rateLabel() const { return rate_; }
    QLabel* sinceLabel() const { return since_; }
    QLabel* noteLabel() const { return note_; }
    QLabel* hintLabel() const { return hint_; }
    TextField* rateField() const { return field_; }
    AppButton* saveButton() const { return save_; }
    AppButton* cancelButton() const { return cancel_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void save();

    std::shared_ptr<KirimFormController> form_;
    bool wasEditing_ = false;

    QWidget* shownRate_;
    QLabel* rate_;
    QLabel* since_;
    QLabel* note_;
    QWidget* editor_;
    QLabel* hint_;
    TextField* field_;
    AppButton* save_;
    AppButton* cancel_;
};

class KirimPaymentCard : public SectionCard {
    Q_OBJECT
public:
    // The methods in the order of their chips.
    static const QStringList& methods();

    explicit KirimPaymentCard(std::shared_ptr<KirimFormController> form, QWidget* parent = nullptr);
    ~KirimPaymentCard() override;

    void refresh(const QList<KirimTotal>& totals);

    QList<AppButton*> chips() const { return chips_; }
    NoteBox* settlementNote() const { return settlement_; }
    QLabel* creditNote() const { return credit_; }
    // The paid field of a currency; null before it was first needed.
    TextField* paidField(qint64 currencyId) const;
    // The paid fields shown, in the order of the totals.
    QList<TextField*> shownPaidFields() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    TextField* fieldFor(qint64 currencyId);

    std::shared_ptr<KirimFormController> form_;
    QList<KirimTotal> totals_;

    NoteBox* settlement_;
    QWidget* chipRow_;
    QList<AppButton*> chips_;
    QLabel* credit_;
    QVBoxLayout* paidColumn_;
    QList<std::pair<qint64, TextField*>> paid_;  // in the order made
    QList<TextField*> shownPaid_;
};

class KirimSummaryCard : public SectionCard {
    Q_OBJECT
public:
    explicit KirimSummaryCard(std::shared_ptr<KirimFormController> form, QWidget* parent = nullptr);
    ~KirimSummaryCard() override;

    void refresh(const QList<KirimTotal>& totals);

    // "114 750 UZS" per total; "0" without one.
    QStringList totalTexts() const;
    QList<QLabel*> totalLabels() const { return totals_; }
    QLabel* errorLabel() const { return error_; }
    AppButton* submitButton() const { return submit_; }
    AppButton* draftButton() const { return draft_; }

signals:
    void submitRequested();
    void draftRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle();

    std::shared_ptr<KirimFormController> form_;

    QLabel* jami_;
    QVBoxLayout* totalsColumn_;
    QList<QLabel*> totals_;
    QLabel* error_;
    AppButton* submit_;
    AppButton* draft_;
};

}  // namespace kirim
