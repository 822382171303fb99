#pragma once
// The one formatter of every amount field: while the user types, the text keeps digits and one
// decimal point (a comma counts as the point), at most `decimals` fraction digits, no leading
// zeros, and the whole part grouped in threes with spaces ("1 234 567.89"). With 0 decimals a
// typed point and its fraction stay, for the form to refuse as no whole amount. A text that is
// no number being typed (format::isAmountDraft) is left as typed, for the form to show
// format::typedAmountError and refuse it.
#include <QtCore/QString>

class QLineEdit;

struct MoneyInputFormatter {
    int decimals = 2;

    // The text to show after an edit that produced newValue.
    QString formatEditUpdate(const QString& oldValue, const QString& newValue) const;
    QString format(const QString& text) const { return formatEditUpdate({}, text); }
    // Formats edit's text after every edit by the user (or a paste), the cursor at the end.
    void attach(QLineEdit* edit) const;
};
