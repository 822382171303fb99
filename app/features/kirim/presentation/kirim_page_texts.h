#pragma once
// The texts of the goods-receipt page, its two lists, the phone-drafts banner and the draft link.
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtGui/QColor>

namespace kirim::pagetexts {

QString title();
QString aiScan();
QString nakladnoy();
QString newReceipt();
QString historyTab();
// With the count when there is at least one unfinished draft.
QString draftsTab(int unfinished);
QString refresh();

QString supplierHead();
QString dateHead();
QString goodsHead();
QString amountHead();
QString statusHead();
QString sourceHead();
QString linesHead();
QString updatedHead();

QString historyEmpty();
QString draftsEmpty();
// "5 ta" / "5 шт."
QString goodsCount(qint64 lines);
QString cancelled();
QString owing();
QString paid();

QString createdBy(const QString& name);
// "ai_scan", "qr_import", anything else by hand.
QString sourceLabel(QStringView source);
QColor sourceColor(QStringView source);
QString resume();
QString remove();
QString deleteDraftTitle();

QString bannerText(int count);
QString noDraftShop();

// The status chip tones the lists use beside the theme's.
inline QColor owingColor() { return QColor(0xEF, 0x6C, 0x00); }
inline QColor paidColor() { return QColor(0x17, 0xB2, 0x6A); }
inline QColor greyColor() { return QColor(0x86, 0x86, 0x86); }

}  // namespace kirim::pagetexts
