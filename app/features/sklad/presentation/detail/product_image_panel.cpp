/*
 * Shows a product's picture in a square and runs three server jobs on it: uploading a photo,
 * generating a picture and enhancing a photo. Each job is a coroutine that sets its own busy flag,
 * refreshes the veil and buttons, awaits the repository and hands the returned product to the
 * onUpdate callback; the panel's own copy changes only through setProduct(). The two paid jobs
 * first fetch a price and pass it through the charge dialog. The history strip loads its list once
 * when created, so a successful paid job replaces the whole strip. Widgets may be destroyed during
 * a wait, which is why the coroutines hold a QPointer to themselves.
 */
#include "features/sklad/presentation/detail/product_image_panel.h"

#include "core/network/parse_error.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/sklad/presentation/detail/card_widgets.h"
#include "features/sklad/presentation/detail/product_edit_dialogs.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "shared/models/json_io.h"
#include "theme/icons.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Both upload() and enhance() read the picker from here at the moment they need it and use only
// the first path it returns.
const Provider<ProductImagePicker> productImagePickerProvider([](Ref) {
    return ProductImagePicker{[](QWidget* parent) { return uploads::pickImages(parent, false); }};
});

// The picture address sits in the nested enhanced_image object. When that key is absent or holds
// something other than an object, url stays empty and the entry is still accepted; only a bad id
// is fatal.
ProductEnhancement ProductEnhancement::fromJson(const Json& o) {
    ProductEnhancement e;
    const auto id = o.find("id");
    if (id == o.end() || !id->is_number()) throw ParseError("enhancement \"id\" must be a number");
    e.id = id->get<qint64>();
    const auto enhanced = o.find("enhanced_image");
    if (enhanced != o.end() && enhanced->is_object()) e.url = skladjson::text(*enhanced, "url");
    e.status = skladjson::text(o, "status");
    // A missing price becomes 0, which the tile treats as no price to show. The cast drops a
    // fraction, so 1500.9 becomes 1500.
    e.priceUzs = qint64(skladjson::decimal(o, "price_uzs").value_or(0));
    e.source = skladjson::text(o, "source");
    return e;
}

namespace {

QString imageWalletText(double balance) { return format::formatMoney(double(std::llround(balance))) + u" UZS"_s; }

// Displays the preview it was given and asks the server nothing. The primary button closes with
// true and cancel with false, and showAiChargeDialog() turns that value into its answer.
class AiChargeContent : public DialogContent {
public:
    explicit AiChargeContent(AiChargePreview preview) : preview_(preview) {
        setObjectName(u"aiChargeDialog"_s);
        setFixedWidth(420);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        auto* head = new QHBoxLayout();
        head->addWidget(new IconWidget(
            cardglyph::sparkles, 22, [] { return AppColors::primaryColor(); }, this));
        QLabel* title = plainLabel(u"dialogTitle"_s, this);
        title->setText(l10n::uzRu(u"AI bilan yaxshilash", u"Улучшить с AI"));
        head->addWidget(title, 1);
        column->addLayout(head);
        QLabel* text = plainLabel(u"secondary"_s, this, true);
        text->setText(l10n::uzRu(u"AI fonni olib tashlaydi va studio sifatidagi mahsulot rasmini yaratadi.",
                                 u"AI уберёт фон и создаст студийное фото товара."));
        column->addWidget(text);
        auto* box = new QWidget(this);
        box->setObjectName(u"chargeBox"_s);
        auto* boxLayout = new QVBoxLayout(box);
        // Adds one line to the box. The label takes all the stretch, which pushes the values to
        // the right edge, and the object name goes on the value because that is the part that
        // varies.
        const auto row = [box, boxLayout](const QString& label, const QString& value, const QString& labelRole,
                                          const QString& valueRole, const QString& name) {
            auto* line = new QHBoxLayout();
            QLabel* l = plainLabel(labelRole, box);
            l->setText(label);
            QLabel* v = plainLabel(valueRole, box);
            v->setObjectName(name);
            v->setText(value);
            line->addWidget(l, 1);
            line->addWidget(v);
            boxLayout->addLayout(line);
        };
        row(l10n::uzRu(u"Narxi", u"Цена"), format::formatMoney(double(preview_.priceUzs)) + u" UZS"_s, u"strong"_s,
            u"boldTitle"_s, u"chargePrice"_s);
        row(l10n::uzRu(u"Hamyon balansi", u"Баланс кошелька"), imageWalletText(preview_.walletBalance), u"secondary"_s,
            u"strong"_s, u"chargeBalance"_s);
        // The shortfall comes from the hasBalance flag and is not worked out from price and
        // balance. The same flag enables the primary button below, so the error line and a
        // disabled button appear together.
        if (!preview_.hasBalance) {
            QLabel* short_ = plainLabel(u"error"_s, box);
            short_->setObjectName(u"chargeShort"_s);
            short_->setText(l10n::uzRu(u"Balans yetarli emas", u"Недостаточно средств"));
            boxLayout->addWidget(short_);
        }
        column->addWidget(box);
        DialogActionRow actions = dialogActionRow(this, u"continueButton"_s);
        actions.cancel->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        actions.primary->setText(l10n::uzRu(u"Davom etish", u"Продолжить"));
        actions.primary->setEnabled(preview_.hasBalance);
        column->addLayout(actions.row);
        connect(actions.cancel, &QPushButton::clicked, this, [this] { closeDialog(false); });
        connect(actions.primary, &QPushButton::clicked, this, [this] { closeDialog(true); });
        // The box is a plain QWidget without paint code, so its background is painted from this
        // object's event filter.
        box->installEventFilter(this);
    }

protected:
    // The constructor installs the filter on the charge box, hence the cast to a widget. Returning
    // false lets the box go on with its normal handling, and its labels are painted after it, so
    // the tint stays behind the text.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            QPainter p(w);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(AppColors::primaryColor(), 0.07));
            p.drawRoundedRect(QRectF(w->rect()), 12, 12);
        }
        return false;
    }

private:
    AiChargePreview preview_;
};

// A tile of the history strip.
class EnhancementTile : public QWidget {
public:
    // Stacks three layers in a fixed 76 by 76 square: the picture, the overlay with the marks, and
    // the price text on top. All three let mouse events through, so a click on them reaches the
    // tile's own mouseReleaseEvent().
    EnhancementTile(ProviderContainer& container, const ProductEnhancement& e, bool current, QWidget* parent)
        : QWidget(parent), current_(current), failed_(e.isFailed()) {
        setFixedSize(76, 76);
        setObjectName(u"enhancement_"_s + QString::number(e.id));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // A failed entry does not show its picture even if it has an address, and gets a different
        // placeholder glyph.
        const bool shows = e.url && !failed_;
        picture_ = new ProductPicture(container, shows ? e.url : std::nullopt, 10,
                                      failed_ ? char16_t(0xe000) : icons::image, 28, this);
        picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(picture_);
        // Below 1 there is no price label; price_ stays null and the overlay leaves out the dark
        // band too.
        if (e.priceUzs >= 1) {
            generated_ = e.isGenerated();
            price_ = plainLabel(u"onBrand"_s, this);
            price_->setObjectName(u"enhancementPrice"_s);
            QFont f = price_->font();
            f.setPixelSize(10);
            price_->setFont(f);
            price_->setText(u" "_s + QString::number(e.priceUzs) + u" UZS"_s);
            price_->setAlignment(Qt::AlignCenter);
            // The label covers the bottom 18 pixels, as 58 + 18 = 76. For a generated entry it
            // starts at 12 and is 64 wide, which still ends at 76 but leaves space on the left for
            // the wand glyph painted by the overlay.
            price_->setGeometry(generated_ ? 12 : 0, 58, generated_ ? 64 : 76, 18);
            price_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // The marks go on a layer above the picture, which would cover the tile's own paint.
        overlay_ = new QWidget(this);
        // The overlay is not in the layout, so it is sized by hand. rect() is already 76 by 76
        // here because setFixedSize() ran first.
        overlay_->setGeometry(rect());
        overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
        overlay_->installEventFilter(this);
        overlay_->raise();
        // The overlay paints the dark band, so the price text has to lie above it to stay
        // readable.
        if (price_) price_->raise();
        // The hand cursor is left out in the same two cases that EnhancementHistoryView::select()
        // refuses.
        setCursor(failed_ || current_ ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
    bool isCurrent() const { return current_; }
    // The spinner is created on first use and afterwards only shown or hidden. Its position 29 is
    // (76 - 18) / 2, the centre of the tile. The overlay is repainted because it draws the dimming
    // while selecting_ is set.
    void setSelecting(bool on) {
        selecting_ = on;
        if (on && !spinner_) {
            spinner_ = new Spinner(
                18, 2.5, [] { return QColor(Qt::white); }, this);
            spinner_->move(29, 29);
        }
        if (spinner_) {
            spinner_->setVisible(on);
            spinner_->raise();
        }
        overlay_->update();
    }
    // Set by the strip after construction; until then it is empty, and a click does nothing.
    std::function<void()> onTap;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Other events on the overlay pass through untouched. The paint event is fully handled
        // here, so the filter ends with true.
        if (watched != overlay_ || event->type() != QEvent::Paint) return false;
        QPainter p(overlay_);
        p.setRenderHint(QPainter::Antialiasing);
        // The order of painting is the order of layers: price band, then dimming over it, then the
        // frame and badge of the current entry.
        if (price_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 150));
            p.drawRect(QRect(0, 58, 76, 18));
            if (generated_) {
                p.setPen(Qt::white);
                p.setFont(theme::iconFont(10));
                p.drawText(QRect(4, 58, 12, 18), Qt::AlignCenter, QString(QChar(cardglyph::magicWand)));
            }
        }
        if (selecting_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 110));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        if (current_) {
            p.setPen(QPen(AppColors::primaryColor(), 2));
            p.setBrush(Qt::NoBrush);
            // A 2 pixel pen reaches 1 pixel to each side of its path, so the rectangle is moved in
            // by 1 to keep the frame from being cut at the tile's edge.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primaryColor());
            p.drawEllipse(QRectF(56, 4, 16, 16));
            p.setPen(Qt::white);
            p.setFont(theme::iconFont(12));
            p.drawText(QRectF(56, 4, 16, 16), Qt::AlignCenter, QString(QChar(0xe5ca)));
        }
        return true;
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onTap) onTap();
    }

private:
    bool current_;
    bool failed_;
    bool generated_ = false;
    bool selecting_ = false;
    ProductPicture* picture_;
    QLabel* price_ = nullptr;
    Spinner* spinner_ = nullptr;
    QWidget* overlay_ = nullptr;
};

// The product's AI pictures, read once per view.
class EnhancementHistoryView : public QWidget {
public:
    // Starts the request at once and stays hidden until build() has entries, so an empty or failed
    // read takes no space in the panel. The current address is a copy fixed at construction.
    EnhancementHistoryView(ProviderContainer& container, qint64 productId, std::optional<QString> currentUrl,
                           ProductImagePanel::Update onUpdate, QWidget* parent)
        : QWidget(parent),
          container_(container),
          productId_(productId),
          currentUrl_(std::move(currentUrl)),
          onUpdate_(std::move(onUpdate)) {
        setObjectName(u"enhancementHistory"_s);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(4);
        hide();
        spawn(load(), this);
    }
    int entryCount() const { return int(items_.size()); }

private:
    // The view can be deleted while the request is out, so self is tested before any member is
    // used. A failure is not reported; the strip just stays hidden.
    QCoro::Task<> load() {
        QPointer<EnhancementHistoryView> self(this);
        ApiResult<SkladJsonEntries> result =
            co_await container_.read(skladRepositoryProvider).fetchEnhancementHistory(productId_);
        if (!self || result.isFailure()) co_return;
        // The entries are collected in a local list first. If the second of three throws, items_
        // stays empty and none of the three is shown.
        QList<ProductEnhancement> items;
        try {
            for (const std::shared_ptr<const Json>& e : result.data()) items << ProductEnhancement::fromJson(*e);
        } catch (const ParseError&) {
            co_return;
        }
        items_ = items;
        build();
    }

    // Called once per view, from load(), and therefore only adds widgets without clearing earlier
    // ones.
    void build() {
        setVisible(!items_.isEmpty());
        if (items_.isEmpty()) return;
        QLabel* heading = plainLabel(u"strong"_s, this);
        heading->setText(l10n::uzRu(u"AI yaxshilash tarixi", u"История AI улучшений"));
        layout_->addWidget(heading);
        QLabel* count = plainLabel(u"caption"_s, this);
        count->setObjectName(u"enhancementCount"_s);
        count->setText(QString::number(items_.size()) + u" "_s + l10n::uzRu(u"yaxshilash", u"улучшений"));
        layout_->addWidget(count);
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        // The height is 16 pixels more than a tile's 76, which leaves room for the horizontal
        // scroll bar.
        scroll->setFixedHeight(92);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* strip = new QWidget(scroll);
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (const ProductEnhancement& e : items_) {
            // An entry is current when its address equals the product's enhanced address; if
            // either address is missing it is not.
            auto* tile = new EnhancementTile(container_, e, e.url && currentUrl_ && *e.url == *currentUrl_, strip);
            // The lambda keeps its own copy of the entry, and the tile it points to is also its
            // owner, so the pointer is valid while the lambda exists.
            tile->onTap = [this, e, tile] { spawn(select(e, tile), this); };
            row->addWidget(tile);
        }
        row->addStretch(1);
        // The strip is handed over after its tiles are in the layout, because the scroll area is
        // not set to resize it and shows it at its own size.
        scroll->setWidget(strip);
        layout_->addWidget(scroll);
    }

    // selecting_ is a lock for the whole strip: a second tap on any tile is ignored until the
    // first answer arrives. The entry is taken by value because the coroutine goes on using it
    // after the caller has returned.
    QCoro::Task<> select(ProductEnhancement e, EnhancementTile* tile) {
        if (selecting_ || tile->isCurrent() || e.isFailed()) co_return;
        selecting_ = e.id;
        tile->setSelecting(true);
        QPointer<EnhancementHistoryView> self(this);
        QPointer<EnhancementTile> tileGuard(tile);
        ApiResult<SkladProduct> result =
            co_await container_.read(skladRepositoryProvider).selectEnhancement(e.id, productId_);
        // The view is tested before its lock is released, and the tile separately before its
        // spinner is stopped.
        if (!self) co_return;
        selecting_.reset();
        if (tileGuard) tile->setSelecting(false);
        // The callback may lead to this view being replaced, so no member is used after it.
        if (result.isSuccess())
            onUpdate_(result.data());
        else
            showError(this, cardFailureText(result.failure()));
    }

    ProviderContainer& container_;
    qint64 productId_;
    std::optional<QString> currentUrl_;
    ProductImagePanel::Update onUpdate_;
    QVBoxLayout* layout_;
    QList<ProductEnhancement> items_;
    // The id of the entry whose selection is under way; empty when the strip accepts taps.
    std::optional<qint64> selecting_;
};

// Black at 40 % over the picture while the panel is busy.
class ImageVeil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // 102 / 255 gives the 40 %. The corner radius 12 is the same value that showPicture()
        // passes to the picture.
        p.setBrush(QColor(0, 0, 0, 102));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// placeButtons() subtracts the same 44 to reach the right and bottom edges, so the two places must
// change together.
QToolButton* imageRoundButton(char16_t glyph, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFixedSize(44, 44);
    b->setFont(theme::iconFont(22));
    b->setText(QString(QChar(glyph)));
    b->setProperty("role", u"imageAction"_s);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// Without an overlay host nothing can be shown and the answer is false, so a caller never takes a
// missing dialog for consent.
QCoro::Task<bool> showAiChargeDialog(QWidget* context, AiChargePreview preview) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return false;
    OverlayDialog* dialog = host->open(new AiChargeContent(preview), {.width = 468});
    const QVariant result = co_await dialog->result();
    // A dialog dismissed without a value gives an invalid QVariant, which counts as a refusal.
    co_return result.isValid() && result.toBool();
}

ProductImagePanel::ProductImagePanel(ProviderContainer& container, SkladProduct product, bool readOnly, Update onUpdate,
                                     QWidget* parent)
    : QWidget(parent),
      container_(container),
      product_(std::move(product)),
      readOnly_(readOnly),
      onUpdate_(std::move(onUpdate)) {
    setObjectName(u"imagePanel"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    square_ = new QWidget(this);
    square_->setMinimumSize(240, 240);
    square_->setMaximumWidth(340);
    column_->addWidget(square_);
    // The veil is a child of the square but in no layout; placeButtons() gives it its size and its
    // place in the stack.
    veil_ = new ImageVeil(square_);
    veil_->setObjectName(u"imageVeil"_s);
    auto* veilLayout = new QVBoxLayout(veil_);
    veilLayout->addWidget(new Spinner(
                              36, 4, [] { return QColor(Qt::white); }, veil_),
                          0, Qt::AlignCenter);
    veil_->hide();
    upload_ = imageRoundButton(icons::addPhoto, u"uploadImage"_s, square_);
    enhance_ = imageRoundButton(cardglyph::sparkles, u"enhanceImage"_s, square_);
    generate_ = imageRoundButton(cardglyph::magicWand, u"generateImage"_s, square_);
    connect(upload_, &QToolButton::clicked, this, [this] { spawn(upload(), this); });
    connect(enhance_, &QToolButton::clicked, this, [this] { spawn(enhance(), this); });
    connect(generate_, &QToolButton::clicked, this, [this] { spawn(generate(), this); });
    lastEnhanced_ = plainLabel(u"caption"_s, this);
    lastEnhanced_->setObjectName(u"lastEnhanced"_s);
    column_->addWidget(lastEnhanced_);
    // These calls need the veil, the buttons and the label to exist already: showPicture() ends in
    // placeButtons(), which moves them all.
    showPicture();
    rebuildHistory();
    retranslate();
    updateButtons();
}

// All three refreshes depend on the product: its address for the picture, the date for the
// caption, and whether it has a picture at all for the generate button.
void ProductImagePanel::setProduct(const SkladProduct& product) {
    const std::optional<QString> before = product_.enhancedImageUrl;
    product_ = product;
    showPicture();
    retranslate();
    updateButtons();
    Q_UNUSED(before);
}

void ProductImagePanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// The height is made to follow the width, which keeps the picture square. Its children are then
// placed by hand, since the square has no layout.
void ProductImagePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    square_->setFixedHeight(square_->width());
    placeButtons();
}

// Places everything inside the square with a 10 pixel margin. At a width of 340 the right-hand
// buttons start at 340 - 44 - 10 = 286. picture_ may still be null here; the veil and buttons may
// not.
void ProductImagePanel::placeButtons() {
    const int w = square_->width();
    const int h = square_->height();
    if (picture_) picture_->setGeometry(0, 0, w, h);
    veil_->setGeometry(0, 0, w, h);
    upload_->move(w - 44 - 10, 10);
    enhance_->move(w - 44 - 10, h - 44 - 10);
    generate_->move(10, h - 44 - 10);
    // A picture created later than its siblings lies above them. Raising the veil and then the
    // buttons restores the order of picture, veil, buttons.
    veil_->raise();
    for (QToolButton* b : {upload_, enhance_, generate_}) b->raise();
}

// An enhanced picture wins over the raw one. An unchanged address keeps the existing widget, and
// the test of picture_ makes the first call build one even when both addresses are empty and so
// equal to the empty shownUrl_.
void ProductImagePanel::showPicture() {
    const std::optional<QString> url = product_.enhancedImageUrl ? product_.enhancedImageUrl : product_.rawImageUrl;
    if (picture_ && url == shownUrl_) return;
    shownUrl_ = url;
    delete picture_;
    picture_ = new ProductPicture(container_, url, 12, icons::basket, 80, square_);
    picture_->setObjectName(u"productPicture"_s);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    picture_->show();
    placeButtons();
}

// Replaces the strip, since a view reads its list only once. It takes the id and enhanced address
// that product_ holds at this moment. A read-only panel has no strip, and the counter gives each
// new one a distinct object name.
void ProductImagePanel::rebuildHistory() {
    delete history_;
    history_ = nullptr;
    if (readOnly_) return;
    history_ = new EnhancementHistoryView(container_, product_.id, product_.enhancedImageUrl, onUpdate_, this);
    history_->setObjectName(u"enh-"_s + QString::number(product_.id) + u"-"_s + QString::number(historyCounter_));
    column_->addWidget(history_);
}

void ProductImagePanel::retranslate() {
    upload_->setToolTip(l10n::uzRu(u"Rasm qo'shish", u"Добавить фото"));
    enhance_->setToolTip(l10n::uzRu(u"AI bilan yaxshilash", u"Улучшить с AI"));
    generate_->setToolTip(l10n::uzRu(u"AI bilan yaratish", u"Создать с AI"));
    lastEnhanced_->setVisible(product_.lastEnhancedAt.has_value());
    if (product_.lastEnhancedAt)
        lastEnhanced_->setText(l10n::uzRu(u"AI yaxshilash tarixi", u"История AI улучшений") + u": "_s +
                               format::formatDateTime(*product_.lastEnhancedAt));
}

// Generation is offered only while the product has neither a raw nor an enhanced picture.
void ProductImagePanel::updateButtons() {
    const bool busy = isBusy();
    veil_->setVisible(busy);
    upload_->setVisible(!readOnly_);
    enhance_->setVisible(!readOnly_);
    generate_->setVisible(!readOnly_ && !product_.rawImageUrl && !product_.enhancedImageUrl);
    // The buttons lie above the veil, so the veil does not stop clicks on them; they must be
    // disabled as well.
    for (QToolButton* b : {upload_, enhance_, generate_}) b->setEnabled(!busy);
    placeButtons();
}

QCoro::Task<> ProductImagePanel::upload() {
    if (isBusy() || readOnly_) co_return;
    QPointer<ProductImagePanel> self(this);
    const ProductImagePicker picker = container_.read(productImagePickerProvider);
    const QStringList paths = co_await picker.pick(this);
    // The busy test is repeated because another job may have started while the file dialog was
    // open.
    if (!self || paths.isEmpty() || isBusy()) co_return;
    // The flag is raised only after a file was chosen, so a cancelled file dialog leaves no busy
    // state to undo.
    uploading_ = true;
    updateButtons();
    SkladUploadResult result =
        co_await container_.read(skladRepositoryProvider).uploadRawProductImage(paths.first(), product_.id);
    if (!self) co_return;
    uploading_ = false;
    updateButtons();
    // The result holds either an error about the file or the server's answer. In both cases an
    // empty message is replaced by the general text.
    if (const SkladFileError* file = std::get_if<SkladFileError>(&result)) {
        showError(this, file->message.isEmpty() ? cardSomethingWrong() : file->message);
        co_return;
    }
    const ApiResult<SkladProduct>& answer = std::get<ApiResult<SkladProduct>>(result);
    if (answer.isFailure()) {
        showError(this, answer.failure().message.isEmpty() ? cardSomethingWrong() : answer.failure().message);
        co_return;
    }
    onUpdate_(answer.data());
    showSuccess(this, l10n::uzRu(u"Rasm yuklandi", u"Фото загружено"));
}

// Runs in four steps: make sure of a description, fetch the price, get the confirmation, start the
// job. Leaving any of them early ends the run before generating_ is set.
QCoro::Task<> ProductImagePanel::generate() {
    if (isBusy() || readOnly_) co_return;
    QPointer<ProductImagePanel> self(this);
    SkladProduct product = product_;
    // A description made only of spaces counts as missing.
    if (product.description.value_or(QString()).trimmed().isEmpty()) {
        const std::optional<SkladProduct> saved = co_await showEditProductInfoDialog(
            container_, this, product, l10n::uzRu(u"Tavsif kerak", u"Нужно описание"),
            l10n::uzRu(u"Sifatli rasm yaratish uchun mahsulot tavsifini kiriting.",
                       u"Введите описание товара, чтобы создать качественное изображение."));
        if (!self || !saved) co_return;
        // product_ is read again after the dialog, so keepingLocalFrom() gets the panel's present
        // product and not the copy taken at the start.
        product = saved->keepingLocalFrom(product_);
        onUpdate_(product);
        // The callback may have destroyed the panel, so self is tested again. Saving a blank
        // description also ends the run here.
        if (!self || product.description.value_or(QString()).trimmed().isEmpty()) co_return;
    }
    SkladRepository& repository = container_.read(skladRepositoryProvider);
    ApiResult<AiChargePreview> priced = co_await withLoading(this, repository.preCalculateGeneration(product.id));
    if (!self) co_return;
    // Without a price the dialog still opens, but the preset preview says there is no balance, so
    // its primary button is disabled and nothing can be confirmed.
    AiChargePreview preview{1000, false, 0};
    if (priced.isSuccess())
        preview = priced.data();
    else
        showError(this, cardSomethingWrong());
    const bool confirmed = co_await showAiChargeDialog(this, preview);
    if (!self || !confirmed || isBusy()) co_return;
    generating_ = true;
    updateButtons();
    ApiResult<SkladProduct> result = co_await repository.generateProductImage(product.id);
    if (!self) co_return;
    generating_ = false;
    updateButtons();
    if (result.isSuccess()) {
        onUpdate_(result.data());
        if (!self) co_return;
        // The counter is raised before the rebuild because its value becomes part of the new
        // strip's name.
        ++historyCounter_;
        rebuildHistory();
        showSuccess(this, l10n::uzRu(u"Rasm yaratildi", u"Изображение создано"));
        co_return;
    }
    // The status may be empty. An empty optional equals neither 402 nor 422, so such a failure
    // gets the general text at the end.
    const std::optional<int> status = result.failure().statusCode;
    if (status == 402)
        showError(this, l10n::uzRu(u"Balans yetarli emas", u"Недостаточно средств"));
    else if (status == 422)
        showError(this, l10n::uzRu(u"Sifatli rasm yaratish uchun mahsulot tavsifini kiriting.",
                                   u"Введите описание товара, чтобы создать качественное изображение."));
    else
        showError(this, l10n::uzRu(u"Rasm yaratib bo'lmadi, qayta urinib ko'ring",
                                   u"Не удалось создать изображение, попробуйте снова"));
}

// The price is confirmed before the file dialog opens, so a photo is only asked for once the
// charge is accepted. The product id is fixed at the start, which ties the price and the job to
// the same product.
QCoro::Task<> ProductImagePanel::enhance() {
    if (isBusy() || readOnly_) co_return;
    QPointer<ProductImagePanel> self(this);
    const qint64 productId = product_.id;
    SkladRepository& repository = container_.read(skladRepositoryProvider);
    ApiResult<AiChargePreview> priced = co_await withLoading(this, repository.preCalculateEnhancement(productId));
    if (!self) co_return;
    AiChargePreview preview{2000, false, 0};
    if (priced.isSuccess())
        preview = priced.data();
    else
        showError(this, cardSomethingWrong());
    const bool confirmed = co_await showAiChargeDialog(this, preview);
    if (!self || !confirmed) co_return;
    const ProductImagePicker picker = container_.read(productImagePickerProvider);
    const QStringList paths = co_await picker.pick(this);
    // Cancelling the file dialog ends the run although the charge was confirmed, since the
    // enhancement request has not been sent yet.
    if (!self || paths.isEmpty() || isBusy()) co_return;
    enhancing_ = true;
    updateButtons();
    SkladUploadResult result = co_await repository.enhanceProductImage(paths.first(), productId);
    if (!self) co_return;
    enhancing_ = false;
    updateButtons();
    if (const SkladFileError* file = std::get_if<SkladFileError>(&result)) {
        showError(this, file->message.isEmpty() ? cardSomethingWrong() : file->message);
        co_return;
    }
    const ApiResult<SkladProduct>& answer = std::get<ApiResult<SkladProduct>>(result);
    if (answer.isSuccess()) {
        onUpdate_(answer.data());
        if (!self) co_return;
        ++historyCounter_;
        rebuildHistory();
        showSuccess(this, l10n::uzRu(u"Rasm yaxshilandi", u"Фото улучшено"));
        co_return;
    }
    if (answer.failure().statusCode == 402)
        showError(this, l10n::uzRu(u"Balans yetarli emas", u"Недостаточно средств"));
    else
        showError(this, l10n::uzRu(u"Rasmni yaxshilab bo'lmadi, qayta urinib ko'ring",
                                   u"Не удалось улучшить фото, попробуйте снова"));
}
