#pragma once
// Stand-ins for a seller's profile and route until those pages are built: titled with the
// seller's name when the caller gave one (else the page's own title), with the note that the
// page is coming.
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <optional>

class EmptyState;

class SellerStandInPage : public QWidget {
    Q_OBJECT
public:
    SellerStandInPage(QString pageName, std::optional<QString> name, QString location, QWidget* parent = nullptr);

    QString pageName() const { return pageName_; }
    const std::optional<QString>& name() const { return name_; }
    QString title() const;
    EmptyState* state() const { return state_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString pageName_;
    std::optional<QString> name_;
    QString location_;
    EmptyState* state_ = nullptr;
};

// "/shop/sellers/:sellerId": the seller id and the extra data as it came.
class SellerProfilePage : public SellerStandInPage {
    Q_OBJECT
public:
    SellerProfilePage(qint64 sellerId, QVariant extra, std::optional<QString> name, QString location,
                      QWidget* parent = nullptr);
    qint64 sellerId() const { return sellerId_; }
    const QVariant& extra() const { return extra_; }

private:
    qint64 sellerId_;
    QVariant extra_;
};

// "/shop/tracking/:userId": one seller's route.
class SellerRoutePage : public SellerStandInPage {
    Q_OBJECT
public:
    SellerRoutePage(qint64 userId, std::optional<QString> name, QString location, QWidget* parent = nullptr);
    qint64 userId() const { return userId_; }

private:
    qint64 userId_;
};
