#pragma once
// The fixed words printed on receipts and the test receipt, and the sentence a failed print
// shows, in the current language. Built anew for every print.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringView>

struct ReceiptPrintTexts {
    QString number;
    QString date;
    QString client;
    QString phone;
    QString name;
    QString price;
    QString quantity;
    QString sum;
    QString total;
    QHash<QString, QString> paymentLabels;  // payment type key -> label
    QString paid;
    QString balanceBefore;
    QString balanceAfter;
    QString seller;
    QString discount;
};

struct TestReceiptTexts {
    QString title;
    QString readyLine;
    QString name;
    QString price;
    QString total;
    QString paperWidth;
};

ReceiptPrintTexts receiptPrintTexts();
TestReceiptTexts testReceiptTexts();
// The text for a failed print by its short code ("not_configured", "write_failed", ...), and for
// a job the spooler holds unprinted ("queued"); any other code, or a failure that is not the
// printer's own (empty code), gets the generic text.
QString printerErrorText(QStringView code);

namespace printsites {
// The service's address printed at the foot of receipts, and the public web base the test
// receipt's QR code links to: build settings.
QString receiptFooterSite();
QString serviceWebBase();
}  // namespace printsites
