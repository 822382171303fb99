#pragma once
// What the supplier screens share with the goods receipt, the instalments, the orders and the
// confirmations: the supplier's round avatar (a widget, and the painter the list delegates use),
// the labels of payment methods and record kinds, the date display and the local part of a
// stored phone.
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;
class RemoteImages;

struct SupplierAvatarLook {
    std::optional<QString> name;
    std::optional<QString> imageUrl;
    bool verified = false;  // the supplier is itself a business on the service
    bool unseen = false;    // it has records this shop has not seen
};

// The first character (grapheme) of the trimmed name, upper-cased; "?" for a blank name.
QString supplierAvatarLetter(const std::optional<QString>& name);
// Whether the address is one the avatar fetches (it starts with "http").
bool supplierAvatarFetches(const std::optional<QString>& imageUrl);
// The circle at centre with radius: the letter on a soft primary fill, the picture over it
// when one has arrived (a null image: the letter stays), the verified badge at the bottom right
// and the unseen dot at the top right.
void paintSupplierAvatar(QPainter* painter, QPointF centre, qreal radius, const SupplierAvatarLook& look,
                         const QImage& image = {});

class SupplierAvatar : public QWidget {
    Q_OBJECT
public:
    explicit SupplierAvatar(SupplierAvatarLook look, qreal radius = 20, QWidget* parent = nullptr);

    // Where the picture comes from; without one only the letter shows.
    void setImages(RemoteImages* images);
    const SupplierAvatarLook& look() const { return look_; }
    qreal radius() const { return radius_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    SupplierAvatarLook look_;
    qreal radius_;
    RemoteImages* images_ = nullptr;
};

// "naqd"/"cash", "karta"/"card", "terminal", "bank_hisob"/"bank_account" and "nasiya" by their
// labels; any other text as it is; none or empty "—".
QString paymentMethodLabel(const std::optional<QString>& method);
// An income is goods received from the supplier, an expense a payment to it.
QString supplierTxTypeLabel(bool isIncome);
// A record the service wrote for an accepted confirmation ("Transaction confirmation #12 - debt
// from Shop (A)", the whole text) in the interface's language; any other description unchanged.
QString localizedSupplierTxDescription(const QString& description);
// "—" for none or empty; an ISO 8601 date or date-time as a local date (and time); any other
// text unchanged.
QString formatDateText(const std::optional<QString>& text, bool withTime = true);
// The local part a "+998 " phone field shows for a stored phone: its digits, less a leading
// 998 when there are twelve, grouped as the field groups them.
QString localDigits(const std::optional<QString>& phone);
