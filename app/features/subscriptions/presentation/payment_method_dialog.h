#pragma once
// The payment method dialog's views: the tile of one way to pay, a provider's logo, a summary
// row and the dialog's content, which keeps the choice.
#include "core/state/subscription.h"
#include "features/subscriptions/data/subscription_models.h"
#include "features/subscriptions/subscriptions_feature.h"
#include "shared/widgets/dialog_plumbing.h"

#include <QtCore/QList>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

#include <memory>
#include <optional>

class AppButton;
class ProviderContainer;
class QLabel;
class QSvgRenderer;
class QVBoxLayout;

namespace subscriptions {

// A 56 px row: the child at the left, a radio mark at the right; framed in the primary colour
// when selected.
class MethodTile : public QAbstractButton {
    Q_OBJECT
public:
    MethodTile(QWidget* child, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_ = false;
};

// The 48 x 26 logo of an address: a vector picture for an ".svg" address, else a raster image
// fitted inside (an empty box when it cannot be had).
class LogoBox : public QWidget {
    Q_OBJECT
public:
    LogoBox(ProviderContainer& container, QString url, QWidget* parent = nullptr);
    ~LogoBox() override;
    bool isVector() const { return vector_; }
    bool hasPicture() const;
    QSize sizeHint() const override { return {48, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool vector_;
    std::unique_ptr<QSvgRenderer> svg_;
    QImage image_;
};

// Payme and Click by their own pictures for the theme; another provider by its label, behind
// the logo of an http address.
class ProviderLogo : public QWidget {
    Q_OBJECT
public:
    ProviderLogo(ProviderContainer& container, PaymentProvider provider, bool dark, QWidget* parent = nullptr);
    // The asset of a known provider (":/bexlora/icons/svg/…"); empty for another.
    QString picture() const { return picture_; }
    LogoBox* logo() const { return logo_; }
    QLabel* label() const { return label_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showPicture(bool dark);

    QString code_;
    QLabel* pictureLabel_ = nullptr;
    QString picture_;
    LogoBox* logo_ = nullptr;
    QLabel* label_ = nullptr;
};

class PaymentMethodDialog : public DialogContent {
    Q_OBJECT
public:
    PaymentMethodDialog(ProviderContainer& container, QList<QWidget*> summary, QString title, bool allowReferralBalance,
                        QList<QWidget*> footer, std::optional<double> requiredAmount, QWidget* parent = nullptr);
    ~PaymentMethodDialog() override;

    std::optional<QString> choice() const { return choice_; }
    void choose(const QString& code);
    // The referral balance is chosen, an amount is required and the balance (0 while unknown)
    // is below it.
    bool isShort() const;
    MethodTile* referralTile() const { return referralTile_; }
    QList<MethodTile*> providerTiles() const { return providerTiles_; }
    QList<ProviderLogo*> providerLogos() const;
    QLabel* shortfallWarning() const { return warning_; }
    AppButton* buyButton() const { return buy_; }
    AppButton* cancelButton() const { return cancel_; }

protected:
    void retranslate() override;
    void dialogClosed() override;

private:
    void showProviders();
    void showBalance();
    void follow();

    ProviderContainer& container_;
    bool allowReferral_;
    std::optional<double> required_;
    std::optional<QString> choice_;
    QList<PaymentProvider> providers_;
    QLabel* title_ = nullptr;
    QLabel* heading_ = nullptr;
    MethodTile* referralTile_ = nullptr;
    QLabel* referralText_ = nullptr;
    QWidget* warningRow_ = nullptr;
    QLabel* warning_ = nullptr;
    QVBoxLayout* providerColumn_ = nullptr;
    QWidget* providerSpinner_ = nullptr;
    QList<MethodTile*> providerTiles_;
    AppButton* buy_ = nullptr;
    AppButton* cancel_ = nullptr;
    QString titleText_;
    Subscriptions subscriptions_;
};

}  // namespace subscriptions
