/*
 * Lets the user choose how to pay and hands the chosen code back to the awaiting caller. The
 * dialog listens to the provider list and, when the referral balance is allowed, to the balance
 * history; changes in either, like clicks on a tile, end in follow(), which brings the tiles, the
 * warning and the buy button in line with choice_. Tiles are rebuilt when the provider list
 * changes, and each holds a logo that is a bundled picture, a downloaded one with the name, or the
 * name alone. Closing without a choice gives no value.
 */
#include "features/subscriptions/presentation/payment_method_dialog.h"

#include "core/network/plain_download.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/settings_controller.h"
#include "features/subscriptions/presentation/tariff_dialogs.h"
#include "features/subscriptions/subscriptions_controller.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace subscriptions {

namespace {

QColor dividerColor() { return withAlpha(AppColors::muted(), 0.45); }

// An asset picture drawn at a height, keeping its proportions; tinted when a colour is given.
QPixmap svgPixmap(const QString& path, int height, qreal dpr, std::optional<QColor> tint = std::nullopt) {
    QSvgRenderer renderer(path);
    // An unreadable drawing gives an empty pixmap, so the label stays blank but keeps its height.
    if (!renderer.isValid()) return {};
    const QSizeF natural = renderer.defaultSize();
    // A drawing of 120 by 40 at height 26 becomes 78 wide (120 * 26 / 40). One without a height of
    // its own is drawn as a square, which also avoids dividing by zero.
    const int width = natural.height() > 0 ? qRound(natural.width() * height / natural.height()) : height;
    // The image is made in device pixels: 78 by 26 at a ratio of 2 is 156 by 52. The ratio set on
    // the pixmap at the end brings it back to 78 by 26 on the screen, but sharp.
    QImage image(QSize(width, height) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in a block of its own so that it has finished before the image is
        // turned into a pixmap.
        QPainter p(&image);
        renderer.render(&p);
        if (tint) {
            // SourceIn keeps the drawing's transparency and replaces its colours, so the fill
            // colours the shape and not the whole rectangle.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), *tint);
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    out.setDevicePixelRatio(dpr);
    return out;
}

QLabel* pictureLabel(const QString& path, int height, QWidget* parent, std::optional<QColor> tint = std::nullopt) {
    auto* label = new QLabel(parent);
    label->setPixmap(svgPixmap(path, height, parent ? parent->devicePixelRatioF() : 1.0, tint));
    label->setFixedHeight(height);
    return label;
}

}  // namespace

// ---- MethodTile ----

MethodTile::MethodTile(QWidget* child, QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    // The wide right margin is room for the radio mark, whose centre lies 24 from the right edge
    // and whose ring reaches 10 further in.
    row->setContentsMargins(14, 0, 44, 0);
    row->addWidget(child, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Without this the content would receive the clicks that land on it, and the button would miss
    // them.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MethodTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize MethodTile::sizeHint() const { return {QAbstractButton::sizeHint().width(), 56}; }

void MethodTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppColors::primaryColor();
    const qreal border = selected_ ? 2 : 1;
    // A pen draws half its width to either side of the line, so the frame is moved in by that
    // half: 1 for the selected border of 2. Otherwise the widget's edge would cut it off.
    const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(selected_ ? primary : dividerColor(), border));
    p.setBrush(selected_ ? QBrush(withAlpha(primary, 0.06)) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(frame, 12, 12);
    if (hasFocus()) {
        p.setPen(QPen(withAlpha(primary, 0.5), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame.adjusted(3, 3, -3, -3), 9, 9);
    }
    // The radio mark.
    const QPointF centre(width() - 24, height() / 2.0);
    p.setPen(QPen(selected_ ? primary : dividerColor(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 9, 9);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawEllipse(centre, 5, 5);
    }
}

// ---- LogoBox ----

LogoBox::LogoBox(ProviderContainer& container, QString url, QWidget* parent)
    : QWidget(parent), vector_(url.toLower().endsWith(u".svg")) {
    setFixedSize(48, 26);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation) + u"/bexlora-pictures"_s;
    QDir().mkpath(dir);
    // Named by the address's hash: nothing of the server's goes into the file name.
    const QString target =
        dir + u'/' + QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) +
        u".logo"_s;
    spawn(plainDownload(container.clock(), url, target), this, [this](ApiResult<QString> result) {
        // A failed download leaves the box blank; it reports nothing, and the provider's name
        // stands beside it anyway.
        if (result.isFailure()) return;
        QFile file(result.data());
        if (file.open(QIODevice::ReadOnly)) {
            // The whole file goes into memory, so the copy on disk can be deleted a few lines
            // later.
            const QByteArray bytes = file.readAll();
            // The kind was decided in the constructor from the end of the address in lower case,
            // not from the content: "a.SVG" is read as a vector drawing, "a.png" as an image.
            if (vector_) {
                auto renderer = std::make_unique<QSvgRenderer>(bytes);
                // A drawing that can't be parsed is dropped, so hasPicture stays false and nothing
                // is painted.
                if (renderer->isValid()) svg_ = std::move(renderer);
            } else {
                image_.loadFromData(bytes);
            }
        }
        // Closed before removal, because some systems refuse to delete a file that is open.
        file.close();
        QFile::remove(result.data());
        update();
    });
}

// Defined here because destroying the held QSvgRenderer needs its full class, which this source
// file includes.
LogoBox::~LogoBox() = default;

bool LogoBox::hasPicture() const { return svg_ || !image_.isNull(); }

void LogoBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (svg_) {
        QSizeF size = svg_->defaultSize();
        // The largest size that fits with the proportions kept, then centred: 100 by 40 in the box
        // of 48 by 26 becomes 48 by 19.2, with 3.4 free above and below.
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
        svg_->render(&p, target);
    } else if (!image_.isNull()) {
        const QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), image_);
    }
}

// ---- ProviderLogo ----

ProviderLogo::ProviderLogo(ProviderContainer& container, PaymentProvider provider, bool dark, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Lower case makes "Payme" and "payme" the same here. The code that is sent on is the
    // provider's own, taken elsewhere.
    code_ = provider.code.toLower();
    if (code_ == u"payme" || code_ == u"click") {
        pictureLabel_ = new QLabel(this);
        pictureLabel_->setObjectName(u"providerPicture"_s);
        // The picture takes the place of the name, so the name is given to screen readers this
        // way.
        pictureLabel_->setAccessibleName(provider.label());
        pictureLabel_->setFixedHeight(26);
        row->addWidget(pictureLabel_);
        showPicture(dark);
        // These two need neither a download nor a text label, so logo_ and label_ aren't made for
        // them.
        return;
    }
    // The test lets both http and https addresses through; with another kind of address the
    // provider is shown by name alone.
    if (provider.logoUrl && provider.logoUrl->startsWith(u"http")) {
        logo_ = new LogoBox(container, *provider.logoUrl, this);
        row->addWidget(logo_);
    }
    label_ = plainLabel(u"strong"_s, this);
    label_->setText(provider.label());
    row->addWidget(label_);
}

void ProviderLogo::showPicture(bool dark) {
    // changeEvent calls this for providers without a bundled picture too, so a missing label is
    // normal.
    if (!pictureLabel_) return;
    if (code_ == u"payme")
        picture_ = dark ? u":/bexlora/icons/svg/payme_dark.svg"_s : u":/bexlora/icons/svg/payme.svg"_s;
    else
        picture_ = dark ? u":/bexlora/icons/svg/click_dark_mode.svg"_s : u":/bexlora/icons/svg/click.svg"_s;
    pictureLabel_->setPixmap(svgPixmap(picture_, 26, devicePixelRatioF()));
}

void ProviderLogo::changeEvent(QEvent* event) {
    // The theme can change while the dialog is open.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        showPicture(AppColors::brightness() == Brightness::Dark);
    QWidget::changeEvent(event);
}

// ---- summary row ----

QWidget* summaryRow(const QString& label, const QString& value, bool highlight, bool strikethrough) {
    // Made without a parent: it belongs to the caller until a layout takes it in, as the dialog
    // does with its summary rows.
    auto* row = new QWidget;
    row->setObjectName(u"summaryRow"_s);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    QLabel* name = plainLabel(u"secondary"_s, row);
    name->setObjectName(u"summaryLabel"_s);
    name->setText(label);
    layout->addWidget(name, 1);
    QLabel* amount = plainLabel(highlight ? u"primaryStrong"_s : u"medium"_s, row);
    amount->setObjectName(u"summaryValue"_s);
    amount->setText(value);
    QFont font = theme::uiFont(highlight ? 16 : 14, highlight ? QFont::Bold : QFont::Medium);
    font.setStrikeOut(strikethrough);
    amount->setFont(font);
    layout->addWidget(amount);
    return row;
}

// ---- the dialog ----

PaymentMethodDialog::PaymentMethodDialog(ProviderContainer& container, QList<QWidget*> summary, QString title,
                                         bool allowReferralBalance, QList<QWidget*> footer,
                                         std::optional<double> requiredAmount, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      allowReferral_(allowReferralBalance),
      required_(requiredAmount),
      titleText_(std::move(title)) {
    setObjectName(u"paymentMethodDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setText(titleText_);
    column->addWidget(title_);
    column->addSpacing(12);
    // Adding a row to the layout makes the dialog its parent, so from here on the dialog deletes
    // it. The footer rows follow the same rule.
    for (QWidget* w : summary) column->addWidget(w);
    if (!summary.isEmpty()) column->addSpacing(16);
    heading_ = plainLabel(u"strong"_s, this);
    column->addWidget(heading_);
    column->addSpacing(10);

    // The referral widgets exist just in this case. The methods that touch them therefore test the
    // pointers first.
    if (allowReferral_) {
        auto* inside = new QWidget;
        auto* row = new QHBoxLayout(inside);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(
            pictureLabel(u":/bexlora/icons/svg/wallet.svg"_s, 22, this, palette().color(QPalette::WindowText)));
        referralText_ = plainLabel({}, inside);
        row->addWidget(referralText_);
        referralTile_ = new MethodTile(inside, this);
        referralTile_->setObjectName(u"referralTile"_s);
        connect(referralTile_, &QAbstractButton::clicked, this, [this] { choose(PaySys::referralBalance); });
        column->addWidget(referralTile_);
        warningRow_ = new QWidget(this);
        auto* warn = new QHBoxLayout(warningRow_);
        warn->setContentsMargins(0, 6, 0, 0);
        warn->setSpacing(6);
        QLabel* icon = plainLabel(u"danger"_s, warningRow_);
        icon->setFont(theme::iconFont(14));
        icon->setText(QString(QChar(icons::info)));
        setTone(icon, u"danger"_s);
        warn->addWidget(icon);
        warning_ = plainLabel({}, warningRow_, true);
        warning_->setObjectName(u"referralShortfall"_s);
        warning_->setFont(theme::uiFont(12));
        setTone(warning_, u"danger"_s);
        warn->addWidget(warning_, 1);
        warningRow_->hide();
        column->addWidget(warningRow_);
    }
    auto* providers = new QWidget(this);
    providerColumn_ = new QVBoxLayout(providers);
    providerColumn_->setContentsMargins(0, 0, 0, 0);
    providerColumn_->setSpacing(10);
    column->addSpacing(10);
    column->addWidget(providers);
    auto* spinner = new Spinner(20, 2.5, {}, providers);
    providerSpinner_ = spinner;
    providerColumn_->addWidget(spinner, 0, Qt::AlignHCenter);
    for (QWidget* w : footer) column->addWidget(w);
    column->addSpacing(20);

    const DialogActionRow actions = dialogActionRow(this, u"buyButton"_s);
    cancel_ = actions.cancel;
    buy_ = actions.primary;
    column->addLayout(actions.row);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(buy_, &QPushButton::clicked, this, [this] {
        // Checks the conditions again at the moment of the click instead of relying on the
        // button's enabled state alone.
        if (choice_ && !isShort()) closeDialog(*choice_);
    });

    subscriptions_ += container_.listen(paymentProvidersProvider, [this] { showProviders(); });
    if (allowReferral_) subscriptions_ += container_.listen(settings::balanceHistoryProvider, [this] { follow(); });
    // Shows providers that are loaded already, without waiting for a change. It has to come after
    // the buttons are made, because it can reach follow(), which uses buy_.
    showProviders();
    retranslate();
}

PaymentMethodDialog::~PaymentMethodDialog() = default;

// Drops the listeners as soon as the dialog closes, so later changes don't update a dialog that is
// on its way out.
void PaymentMethodDialog::dialogClosed() { subscriptions_.clear(); }

QList<ProviderLogo*> PaymentMethodDialog::providerLogos() const {
    QList<ProviderLogo*> out;
    for (MethodTile* t : providerTiles_) out << t->findChild<ProviderLogo*>();
    return out;
}

void PaymentMethodDialog::choose(const QString& code) {
    choice_ = code;
    follow();
}

// Applies to the referral balance with a required amount and to nothing else. With 50 000
// required, 30 000 is short and exactly 50 000 is enough. A balance that isn't loaded or has an
// error counts as 0, so a positive amount can't be paid from it until the balance is known.
bool PaymentMethodDialog::isShort() const {
    if (!choice_ || *choice_ != PaySys::referralBalance || !required_) return false;
    const auto balance = container_.read(settings::balanceHistoryProvider);
    const double have = balance.hasValue() && !balance.hasError() ? double(balance.value().total) : 0;
    return have < *required_;
}

void PaymentMethodDialog::showProviders() {
    const auto value = container_.read(paymentProvidersProvider);
    // With no list to show, the spinner or the tiles from before stay in place.
    if (!value.hasValue()) return;
    // An unchanged list keeps its tiles, and with them the keyboard focus and the downloaded
    // logos. The second condition lets a first, empty list through, which equals the initial
    // providers_ but still has to remove the spinner.
    if (value.value() == providers_ && !providerTiles_.isEmpty()) return;
    providers_ = value.value();
    if (providerSpinner_) {
        providerSpinner_->deleteLater();
        providerSpinner_ = nullptr;
    }
    // Deleting a tile also takes it out of the layout, so the new ones start from an empty column.
    qDeleteAll(providerTiles_);
    providerTiles_.clear();
    const bool dark = AppColors::brightness() == Brightness::Dark;
    for (const PaymentProvider& p : providers_) {
        auto* tile = new MethodTile(new ProviderLogo(container_, p, dark), providerColumn_->parentWidget());
        tile->setObjectName(u"provider_"_s + p.code);
        tile->setAccessibleName(p.label());
        // The code is copied into the handler, because providers_ is replaced when a new list
        // arrives.
        connect(tile, &QAbstractButton::clicked, this, [this, code = p.code] { choose(code); });
        providerColumn_->addWidget(tile);
        // Tiles are added in the order of providers_; follow() matches the two lists by index.
        providerTiles_ << tile;
    }
    // The first default provider is chosen once, while nothing is; never the referral balance.
    if (!choice_ && !providers_.isEmpty()) {
        // The first provider stands in when none is marked as default. For the built-in pair the
        // loop moves on from Payme and picks "click".
        const PaymentProvider* pick = &providers_.front();
        for (const PaymentProvider& p : providers_)
            if (p.isDefault) {
                pick = &p;
                break;
            }
        choice_ = pick->code;
    }
    follow();
}

// Shows "…" while the balance is loading or has failed, although isShort counts that case as 0:
// the user sees that the amount isn't known, not a false zero.
void PaymentMethodDialog::showBalance() {
    if (!referralText_) return;
    const auto balance = container_.read(settings::balanceHistoryProvider);
    const QString amount =
        balance.hasValue() && !balance.hasError() ? format::formatMoney(double(balance.value().total), u"UZS") : u"…"_s;
    referralText_->setText(SubStr().referralBalance() + u" — "_s + amount);
}

void PaymentMethodDialog::follow() {
    showBalance();
    // An empty choice_ equals no code, so with nothing chosen this tile and the ones below are all
    // unmarked.
    if (referralTile_) referralTile_->setSelected(choice_ == PaySys::referralBalance);
    for (int i = 0; i < providerTiles_.size() && i < providers_.size(); ++i)
        providerTiles_[i]->setSelected(choice_ == providers_[i].code);
    // One result serves both the warning and the button, so the two can't disagree.
    const bool shortOfMoney = isShort();
    if (warningRow_) warningRow_->setVisible(shortOfMoney);
    buy_->setEnabled(choice_.has_value() && !shortOfMoney);
}

// Sets the texts that depend on the language. The title isn't among them, since it came ready from
// the caller. The balance line is, because its label is translated too.
void PaymentMethodDialog::retranslate() {
    const SubStr t;
    heading_->setText(t.selectPaymentType());
    if (warning_) warning_->setText(t.referralShort());
    buy_->setText(t.buy());
    cancel_->setText(t.cancel());
    showBalance();
}

// The lists and the title are taken by value, so they live in the coroutine while it waits. The
// container is a reference and must outlive the dialog.
QCoro::Task<std::optional<QString>> showPaymentMethodDialog(QWidget* context, ProviderContainer& container,
                                                            QList<QWidget*> summary, QString title,
                                                            bool allowReferralBalance, QList<QWidget*> footer,
                                                            std::optional<double> requiredAmount) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) {
        // No dialog will take these rows over, so they are deleted here; otherwise they would
        // leak.
        qDeleteAll(summary);
        qDeleteAll(footer);
        co_return std::nullopt;
    }
    auto* content = new PaymentMethodDialog(container, std::move(summary), std::move(title), allowReferralBalance,
                                            std::move(footer), requiredAmount);
    QPointer<OverlayDialog> dialog = host->open(content, {.width = 528, .maxWidth = 528});
    // Waits here until the dialog closes. The code passed to closeDialog arrives as the result.
    const QVariant result = co_await dialog->result();
    // Cancelling passes no code, which gives an invalid result; an empty code is treated the same
    // way.
    if (!result.isValid() || result.toString().isEmpty()) co_return std::nullopt;
    co_return result.toString();
}

}  // namespace subscriptions
