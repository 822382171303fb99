#pragma once
// The page that creates a client's rental agreement: who rents what, the rate and its currency,
// the period, open-ended or a number of periods, the start, the reminder and an optional photo
// and PDF. A create that succeeds leaves the page with true; a failure keeps every value. A create
// whose answer was lost is checked with every value locked: found leaves as a success does, not
// made unlocks them to send again, and one that cannot be checked leaves with true too, for the
// client's rentals keep it on their band: sending it again from here might record it twice.
#include "core/state/subscription.h"
#include "features/rentals/data/rentals_models.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class AttachmentPicker;
class CurrencyDropdown;
class ProviderContainer;
class QComboBox;
class QLabel;
class QScrollArea;
class RentalDateField;
class SwitchRow;
class TextField;
struct RouteMatch;

// clientId from the route; the client's name from the extra (RentalsRoutes::clientNameOf).
QWidget* buildAddRentalPage(ProviderContainer& container, const RouteMatch& match);

class AddRentalPage : public QWidget {
    Q_OBJECT
public:
    // The periods and reminder timings the dropdowns offer, in their order.
    static const QStringList periods;
    static const QStringList reminderTimings;

    AddRentalPage(ProviderContainer& container, qint64 clientId, std::optional<QString> clientName,
                  QWidget* parent = nullptr);
    ~AddRentalPage() override;

    qint64 clientId() const { return clientId_; }

    QLabel* titleLabel() const { return title_; }
    QScrollArea* scroll() const { return scroll_; }
    QWidget* card() const { return card_; }
    TextField* customerField() const { return customer_; }
    TextField* propertyField() const { return property_; }
    TextField* rateField() const { return rate_; }
    CurrencyDropdown* currencyDropdown() const { return currency_; }
    QComboBox* periodBox() const { return period_; }
    SwitchRow* openEndedSwitch() const { return openEnded_; }
    TextField* periodsField() const { return periods_; }
    RentalDateField* startDateField() const { return startDate_; }
    QComboBox* reminderBox() const { return reminder_; }
    AttachmentPicker* attachments() const { return attachments_; }
    AppButton* createButton() const { return create_; }
    // What became of a create whose answer was lost: checking, or not made; hidden otherwise.
    QLabel* writeNote() const { return writeNote_; }

    // The form's state.
    QString period() const { return periodValue_; }
    QString reminderTiming() const { return reminderValue_; }
    bool isOpenEnded() const { return openEndedValue_; }
    QDate startDate() const { return startDateValue_; }
    std::optional<QString> imagePath() const { return imagePath_; }
    std::optional<QString> filePath() const { return filePath_; }
    bool isSaving() const { return saving_; }
    // A lost answer is being checked: what was sent stays as it is.
    bool isSettling() const { return settling_; }
    // The names and the rate filled in, and the number of periods unless open-ended.
    bool isValid() const;
    // The chosen currency, else the shop's main one as loaded, else the selected shop's own.
    std::optional<qint64> effectiveCurrency() const;

    // The actions of the controls, also for tests.
    void save();
    void pickStartDate();
    void pickImage();
    void pickFile();
    void removeImage();
    void removeFile();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> send(NewRental rental);
    void render();
    void retranslate();

    ProviderContainer& container_;
    qint64 clientId_;
    Subscriptions subscriptions_;
    std::optional<qint64> currencyOverride_;
    QString periodValue_ = QStringLiteral("monthly");
    QString reminderValue_ = QStringLiteral("beginning");
    bool openEndedValue_ = false;
    QDate startDateValue_;
    std::optional<QString> imagePath_;
    std::optional<QString> filePath_;
    bool saving_ = false;
    bool settling_ = false;
    bool notMade_ = false;  // the note says the lost create was not made
    bool focused_ = false;

    QLabel* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* card_ = nullptr;
    TextField* customer_ = nullptr;
    TextField* property_ = nullptr;
    QLabel* autoNote_ = nullptr;
    TextField* rate_ = nullptr;
    CurrencyDropdown* currency_ = nullptr;
    QLabel* periodLabel_ = nullptr;
    QComboBox* period_ = nullptr;
    SwitchRow* openEnded_ = nullptr;
    TextField* periods_ = nullptr;
    QLabel* startLabel_ = nullptr;
    RentalDateField* startDate_ = nullptr;
    QLabel* reminderLabel_ = nullptr;
    QComboBox* reminder_ = nullptr;
    QLabel* attachNote_ = nullptr;
    AttachmentPicker* attachments_ = nullptr;
    QLabel* writeNote_ = nullptr;
    AppButton* create_ = nullptr;
};
