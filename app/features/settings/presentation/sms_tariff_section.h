#pragma once
// The SMS packages section: one of the packages the service sells, or a number of SMS typed in
// (priced by the service first), bought through the payment method dialog.
#include "core/state/subscription.h"
#include "features/settings/data/profile_models.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ErrorView;
class ProviderContainer;
class QAction;
class QVBoxLayout;
class TextField;

namespace settings {

// The count as the field shows it: spaces removed, read as an integer (0 when it is none, as
// for one too long) and grouped by thousands; empty stays empty.
QString thousandsFormat(const QString& text);
// The field's number without its spaces; none when empty or no number.
std::optional<qint64> customCountOf(const QString& text);

// One package: name and radio mark, its SMS limit, its price. Faded and inert when disabled.
class TariffTile : public QAbstractButton {
    Q_OBJECT
public:
    TariffTile(SmsTariff tariff, bool selected, QWidget* parent = nullptr);
    const SmsTariff& tariff() const { return tariff_; }
    bool isSelected() const { return selected_; }
    QString limitText() const;
    QString priceText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SmsTariff tariff_;
    bool selected_;
};

class SmsTariffSection : public QWidget {
    Q_OBJECT
public:
    explicit SmsTariffSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~SmsTariffSection() override;

    TextField* countField() const { return count_; }
    QAction* clearAction() const { return clear_; }
    QList<TariffTile*> tiles() const { return tiles_; }
    ErrorView* errorView() const { return error_; }
    AppButton* buyButton() const { return buy_; }
    std::optional<qint64> selectedPackage() const { return selected_; }

    QCoro::Task<void> buy();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onTextEdited(const QString& text);
    void select(qint64 id);
    void showPackages();
    void followButton();
    void retranslate();

    ProviderContainer& container_;
    std::optional<qint64> selected_;
    QWidget* scaffold_ = nullptr;
    TextField* count_ = nullptr;
    QAction* clear_ = nullptr;
    QWidget* packages_ = nullptr;
    QVBoxLayout* packagesColumn_ = nullptr;
    QList<TariffTile*> tiles_;
    ErrorView* error_ = nullptr;
    AppButton* buy_ = nullptr;
    Subscriptions subscriptions_;
};

}  // namespace settings
