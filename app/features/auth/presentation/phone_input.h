#pragma once
// The phone field of sign-in and sign-up: the country from the service's list, then the national
// number; and the country picker. (Uzbek numbers only: PhoneField of shared/widgets.)
#include "core/state/subscription.h"
#include "features/auth/data/auth_models.h"
#include "shared/widgets/prefix_line_edit.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QLabel;
class QPushButton;
class Spinner;

namespace phoneinput {
// At most this many national digits for the country: 9 for Uzbekistan, else 15 minus the
// digits of the dial code, held between 4 and 14.
int maxNationalDigits(const BusinessCountry& country);
}  // namespace phoneinput

class CountryPhoneField : public QWidget {
    Q_OBJECT
public:
    // initialText: a number given before the field is first shown ("+998..." or local digits).
    CountryPhoneField(ProviderContainer& container, bool autofocus, QString initialText = {},
                      QWidget* parent = nullptr);
    ~CountryPhoneField() override;

    // The dial code followed by the typed digits; "" when no digit is typed.
    QString text() const { return outer_; }
    const BusinessCountry& country() const { return country_; }
    QLineEdit* numberEdit() const { return number_; }
    QPushButton* countryButton() const { return countryButton_; }

    // Shows the field's text when the number is not complete; true when it is.
    bool validate();
    void clearError();

    static bool isComplete(const QString& text, const BusinessCountry& country);

    void setOnChanged(std::function<void(const QString&)> fn) { onChanged_ = std::move(fn); }
    void setOnSubmitted(std::function<void(const QString&)> fn) { onSubmitted_ = std::move(fn); }
    void setOnCountryChanged(std::function<void(const BusinessCountry&)> fn) { onCountryChanged_ = std::move(fn); }

    // Opens the picker (nothing while the list loads).
    void pickCountry();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void onCountries(const BusinessCountries& list, bool loading);
    void showCountry();
    void applyInput();
    QCoro::Task<void> runPicker(BusinessCountries list);

    ProviderContainer& container_;
    Subscriptions subs_;
    BusinessCountry country_ = BusinessCountry::defaultCountry();
    BusinessCountries list_;
    bool loading_ = true;
    bool tookInitial_ = false;
    QString outer_;

    QLabel* countryLabel_;
    QPushButton* countryButton_;
    QLabel* flag_;
    QLabel* countryName_;
    QLabel* chevron_;
    Spinner* spinner_;
    QLabel* numberLabel_;
    PrefixLineEdit* number_;
    QLabel* error_;
    QLabel* note_;

    std::function<void(const QString&)> onChanged_;
    std::function<void(const QString&)> onSubmitted_;
    std::function<void(const BusinessCountry&)> onCountryChanged_;
};

// The countries that match a query (trimmed and lower-cased by the caller or not: done here).
BusinessCountries filterCountries(const BusinessCountries& list, const QString& query, const QString& language);

// The picker: the chosen country, or nothing when cancelled or dismissed.
QCoro::Task<std::optional<BusinessCountry>> showCountryPickerDialog(QWidget* context, BusinessCountries list,
                                                                    QString selectedIso2);
