#pragma once
// The waybill of a recorded sale as the service makes it: an A4 PDF, or a picture of the
// receipt with its QR code, in the language asked for ("ru", else Uzbek).
#include <QtCore/QByteArray>
#include <QtCore/QString>

struct ReceiptData;

namespace devserver {

// Empty when the page cannot be painted.
QByteArray demoNakladnoyPdf(const ReceiptData& receipt, const QString& language);
QByteArray demoNakladnoyPng(const ReceiptData& receipt, const QString& language);

}  // namespace devserver
