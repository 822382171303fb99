#pragma once
// The field for Uzbek phone numbers: "+998 " in front, at most nine digits grouped as typed;
// its value is the grouped national digits without "+998".
#include "shared/widgets/text_field.h"

#include <functional>

class QLineEdit;

class PhoneField : public TextField {
    Q_OBJECT
public:
    explicit PhoneField(QWidget* parent = nullptr);

    // Shows the label as the error unless the value has nine digits; true when it has.
    bool validate();
    void clearError();

    void setOnChanged(std::function<void(const QString&)> fn) { onChanged_ = std::move(fn); }
    void setOnSubmitted(std::function<void(const QString&)> fn) { onSubmitted_ = std::move(fn); }

    // The label of a phone number field, also its error text.
    static QString labelText();
    // Keeps only the digits of edit's text, at most maxDigits of them, grouped for Uzbekistan
    // when groupUz; the cursor goes to the end.
    static void normalise(QLineEdit* edit, int maxDigits, bool groupUz);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool showingError_ = false;
    std::function<void(const QString&)> onChanged_;
    std::function<void(const QString&)> onSubmitted_;
};
