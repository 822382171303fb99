#pragma once
// The goods-receipt form's texts: its checks, the posting's refusals and the draft's.
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace kirim_texts {

// "Строка 3…" / "3…", with the rest given in each language.
QString line(int n, QStringView ru, QStringView uz);
// "Line 2, quantity: why" for a field refused as typed.
QString field(int n, QStringView ruField, QStringView uzField, const QString& why);
// "Payment USD: why".
QString payment(const QString& code, const QString& why);
QString needsLine();
QString needsSupplier();
QString noOpeningStock();
QString noPayment();
QString soldCostOwner();
QString stale();
QString lostPosting();
QString draftReceived();
QString wrongShop();
QString badRate();
QString noUnit(const QString& title);
QString noSaleCurrency(const QString& title);
// Added after a new product's lost create.
QString recheckProduct();

}  // namespace kirim_texts
