/*
 * Draws the widgets of the shelf-photo import: a scan panel over the controller's state, and a
 * virtual list of product lines. The model gives the view only line indexes; the delegate turns an
 * index into a line through a callback and paints the card from caches of texts, tags, heights and
 * pictures. At most one line is open as a real widget, CatalogImportLineCard, which the list lays
 * over its row while the delegate leaves that row unpainted. User edits go from the card's fields
 * into the line, then refresh() shows the line again and the owner is told. Painted and open cards
 * share their outline, tag and size rules, so a change to one side's geometry must be made on the
 * other too.
 */
#include "features/sklad/presentation/catalog_import/catalog_import_widgets.h"

#include "features/sklad/data/sklad_models.h"
#include "shared/format/trade_decimal.h"
#include "shared/l10n/l10n.h"
#include "shared/models/json_read.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/zoom_image_view.h"
#include "theme/app_colors.h"

#include "shared/models/json_io.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegularExpressionValidator>
#include <QtGui/QStaticText>
#include <QtGui/QTextLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace catalog_import {

using format::formatTradeMoney;
using format::TradeValue;

namespace {

// The chosen photo, 180 px high, with rounded corners.
class RoundedPhoto : public QWidget {
public:
    RoundedPhoto(QPixmap pixmap, QWidget* parent) : QWidget(parent), pixmap_(std::move(pixmap)) { setFixedHeight(180); }

protected:
    void paintEvent(QPaintEvent*) override {
        // A photo that could not be decoded gives a null pixmap; the widget then stays blank but
        // keeps its height.
        if (pixmap_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        p.setClipPath(clip);
        // Expanding covers the whole widget and lets the longer side stick out, and the negative
        // offset below centres it. An 800x600 photo in a 400x180 widget scales to 400x300 and is
        // drawn at y = (180 - 300) / 2 = -60; the clip cuts off the rest.
        const QPixmap scaled = pixmap_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }

private:
    QPixmap pixmap_;
};

QLabel* secondary(QWidget* parent, const QString& text, bool wrap = true) {
    QLabel* l = plainLabel(u"secondary"_s, parent, wrap);
    l->setText(text);
    return l;
}

void selectData(QComboBox* box, const QVariant& value) {
    // findData() gives -1 for a value not in the box, and setting -1 leaves the box blank instead
    // of showing a wrong choice. Setting an index from code does not emit activated(), so the
    // handlers connected to that signal do not run.
    const int at = box->findData(value);
    box->setCurrentIndex(at);
}

// The editor's tick, drawn as the painted cards draw theirs so the open card looks like the rest.
class TickBox : public QCheckBox {
public:
    // The same 20x20 as the delegate's tickRect(), so the tick keeps its size when a card opens.
    explicit TickBox(QWidget* parent) : QCheckBox(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton o;
        // initFrom() copies the widget's general state, such as enabled and focus, but knows
        // nothing of the check mark, so On or Off is added by hand.
        o.initFrom(this);
        o.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, this);
    }
};

QList<CardTag> cardTags(const CatalogImportLine& l, const CatalogImportOptions* options, const QPalette& palette) {
    // Builds the tags in display order: similar products, warnings, then one per other price. The
    // open card and the delegate both take them from here, which keeps the two looks the same.
    QList<CardTag> tags;
    if (l.hasSuggestions())
        tags.push_back({l10n::tr(u"Есть похожие товары", u"O‘xshash mahsulot bor"), AppColors::primaryColor()});
    if (l.hasWarnings()) tags.push_back({l10n::tr(u"Нужно проверить", u"Tekshirish kerak"), AppColors::caution()});
    // Without options there are no names for currencies and units, so price tags are left out
    // while the other two kinds still show.
    if (options)
        for (const Json& p : l.otherPrices()) {
            const QString code = options->currencyLabel(jsonread::readOptInt(p, "currency_id"));
            const QString unit = options->unitLabel(jsonread::readOptInt(p, "unit_id"));
            const Json* amount = jsonread::field(p, "amount");
            tags.push_back({formatTradeMoney(amount ? TradeValue::fromJson(*amount) : TradeValue(nullptr), code) +
                                u' ' + code + u" / "_s + unit,
                            palette.color(QPalette::PlaceholderText)});
        }
    return tags;
}

// The 12 px are the padding of both ends together: a text 50 px wide makes a 62 px chip. TagChip
// and the delegate both size chips with this.
int tagWidth(const QFontMetrics& fm, const QString& text) { return fm.horizontalAdvance(text) + 12; }

// A tag of the open card, the chip the painted cards draw.
class TagChip : public QWidget {
public:
    TagChip(CardTag tag, QWidget* parent) : QWidget(parent), tag_(std::move(tag)) {
        const QFontMetrics fm(chipFont());
        // The height must stay the chip font's height plus 4, which the delegate also uses in
        // sizeHint() and paint().
        setFixedSize(tagWidth(fm, tag_.text), fm.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintChip(p, rect(), tag_.text, ChipLook{.color = tag_.color, .fillAlpha = 0.14});
    }

private:
    CardTag tag_;
};

// The cards' outline, painted and open alike.
void paintCardShape(QPainter& p, const QRect& card, const QPalette& palette) {
    // The half-pixel inset puts the one-pixel pen on whole pixels: for a card 56 px wide the path
    // runs from 0.5 to 55.5 and the line fills columns 0 and 55. The hint, pen and brush stay set
    // on the painter afterwards, and paintCard() leaves the same state behind on its faster path.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette.color(QPalette::Mid));
    p.setBrush(palette.color(QPalette::Base));
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

}  // namespace

QString catalogOnlyNote() {
    return l10n::tr(
        u"Здесь добавляются только товары в каталог. Остатки, поставщики и долги не меняются. Начальные "
        u"остатки внесите отдельно через приход.",
        u"Bu yerda faqat katalogga mahsulot qo‘shiladi. Qoldiq, yetkazuvchi va qarz o‘zgarmaydi. "
        u"Boshlang‘ich qoldiqni keyin Kirim orqali kiriting.");
}

// ---- Scan panel ----

CatalogImportScanPanel::CatalogImportScanPanel(CatalogImportController& c, std::function<void()> onPickPhoto,
                                               std::function<void()> onScan, std::function<void()> onViewPhoto,
                                               QWidget* parent)
    : QWidget(parent), c_(c) {
    // Which widgets exist is decided once, here, from the controller's options, photo and image
    // bytes. refreshEnabled() only switches enabled states, so a new photo, price or free count
    // needs a new panel to show.
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(secondary(this, catalogOnlyNote()));

    QLabel* langTitle = plainLabel(u"fieldLabel"_s, this);
    langTitle->setText(l10n::tr(u"Язык названий товаров", u"Mahsulot nomlari tili"));
    col->addWidget(langTitle);
    language_ = new QComboBox(this);
    for (const CatalogLanguage& l : catalogLanguages()) language_->addItem(l.label, l.code);
    // A language code missing from the list leaves the box blank.
    selectData(language_, c.language());
    language_->setEnabled(!c.busy());
    // The handler goes through a QPointer, which turns null when the controller is destroyed, so a
    // late choice is dropped. refreshEnabled() uses the plain reference c_ and therefore needs the
    // controller to be alive.
    QPointer<CatalogImportController> ctl(&c);
    // activated() comes only from the user's choice, so the selectData() call above does not count
    // as a change of language.
    connect(language_, &QComboBox::activated, this, [this, ctl](int index) {
        if (ctl) ctl->changeLanguage(language_->itemData(index).toString());
    });
    col->addWidget(language_);
    col->addWidget(secondary(this, l10n::tr(u"Бренд, модель, размер и штрихкод сохраняются.",
                                            u"Brend, model, o‘lcham va shtrixkod saqlanadi.")));
    // The free count and the price are shown only once the options are there.
    if (c.options()) {
        QLabel* free = plainLabel({}, this);
        free->setText(l10n::tr(u"Бесплатные сканы", u"Bepul skanlar") + u": "_s + QString::number(c.freeRemaining()));
        col->addWidget(free);
        price_ = plainLabel({}, this);
        // No charge means the price is not known: a dash is shown, and the scan button further
        // down stays disabled for the same reason.
        const std::optional<double> charge = c.scanCharge();
        price_->setText(l10n::tr(u"Стоимость следующего скана", u"Keyingi skan narxi") + u": "_s +
                        (charge ? formatTradeMoney(*charge, c.currencyCode()) : u"—"_s) + u' ' + c.currencyCode());
        col->addWidget(price_);
    }
    pick_ = new AppButton(l10n::tr(u"Выбрать фото", u"Rasm tanlash"), AppButton::Variant::Outlined, this);
    pick_->setEnabled(!c.busy());
    connect(pick_, &QPushButton::clicked, this, [onPickPhoto] { onPickPhoto(); });
    col->addWidget(pick_);
    if (c.photo()) {
        QPixmap pixmap(*c.photo());
        col->addWidget(new RoundedPhoto(pixmap, this));
    }
    // Tested apart from photo(): the bytes alone are enough for the viewer button, even when there
    // is no photo to preview or scan.
    if (c.imageBytes()) {
        auto* view = new AppButton(l10n::tr(u"Посмотреть фото", u"Rasmni ko‘rish"), AppButton::Variant::Text, this);
        connect(view, &QPushButton::clicked, this, [onViewPhoto] { onViewPhoto(); });
        col->addWidget(view);
    }
    if (c.photo()) {
        scan_ = new AppButton(l10n::tr(u"Найти товары на фото", u"Rasmdagi mahsulotlarni topish"),
                              AppButton::Variant::Filled, this);
        // A scan needs an idle controller, a known charge and no conflict. refreshEnabled()
        // repeats this condition, and the two must stay equal or the button would change its mind
        // on the first refresh.
        scan_->setEnabled(!c.busy() && c.scanCharge().has_value() && !c.conflict());
        connect(scan_, &QPushButton::clicked, this, [onScan] { onScan(); });
        col->addWidget(scan_);
    }
}

void CatalogImportScanPanel::refreshEnabled() {
    language_->setEnabled(!c_.busy());
    pick_->setEnabled(!c_.busy());
    // The scan button is made only when a photo was present at construction, hence the null test.
    if (scan_) scan_->setEnabled(!c_.busy() && c_.scanCharge().has_value() && !c_.conflict());
}

// ---- Line card ----

CatalogImportLineCard::CatalogImportLineCard(std::function<CatalogImportLine*()> line,
                                             const CatalogImportOptions& options, std::function<void()> onChanged,
                                             QWidget* parent)
    : QFrame(parent), line_(std::move(line)), options_(options), onChanged_(std::move(onChanged)) {
    // The frame is off because paintEvent() draws the outline itself. The line is fetched through
    // line_() at each use and not kept as a pointer; it must already exist here, since
    // fillChoices() reads it unchecked.
    setFrameShape(QFrame::NoFrame);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);

    auto* top = new QHBoxLayout();
    tick_ = new TickBox(this);
    top->addWidget(tick_, 0, Qt::AlignTop);
    top->addSpacing(2);
    auto* names = new QVBoxLayout();
    names->setSpacing(4);
    name_ = plainLabel({}, this, true);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    names->addWidget(name_);
    original_ = secondary(this, {});
    names->addWidget(original_);
    // Holds the tag chips, which refresh() throws away and builds again; the constructor leaves
    // the row empty.
    tags_ = new QWidget(this);
    auto* tagRow = new QHBoxLayout(tags_);
    tagRow->setContentsMargins(0, 0, 0, 0);
    tagRow->setSpacing(6);
    names->addWidget(tags_);
    top->addLayout(names, 1);
    expand_ = new QToolButton(this);
    expand_->setAutoRaise(true);
    top->addWidget(expand_, 0, Qt::AlignTop);
    col->addLayout(top);

    // The whole editor part sits in one widget, so refresh() can fold it away with a single
    // setVisible().
    fields_ = new QWidget(this);
    auto* fcol = new QVBoxLayout(fields_);
    fcol->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    nameEdit_ = new QLineEdit(fields_);
    nameEdit_->setPlaceholderText(l10n::tr(u"Название товара", u"Mahsulot nomi"));
    row->addWidget(nameEdit_, 1);
    action_ = new QComboBox(fields_);
    action_->setToolTip(l10n::tr(u"Выберите действие", u"Nima qilishni tanlang"));
    row->addWidget(action_);
    fcol->addLayout(row);

    // linkRow_ and createRows_ are alternatives: refresh() shows the first for "link", the second
    // for "create" and neither for "pending" or "skip".
    linkRow_ = new QWidget(fields_);
    auto* lrow = new QHBoxLayout(linkRow_);
    lrow->setContentsMargins(0, 0, 0, 0);
    lrow->addWidget(plainLabel({}, linkRow_));
    qobject_cast<QLabel*>(lrow->itemAt(0)->widget())
        ->setText(l10n::tr(u"Связать с существующим", u"Mavjud mahsulotga bog‘lash"));
    product_ = new QComboBox(linkRow_);
    lrow->addWidget(product_, 1);
    fcol->addWidget(linkRow_);

    createRows_ = new QWidget(fields_);
    auto* ccol = new QVBoxLayout(createRows_);
    ccol->setContentsMargins(0, 0, 0, 0);
    auto* prow = new QHBoxLayout();
    price_ = new QLineEdit(createRows_);
    price_->setPlaceholderText(l10n::tr(u"Цена продажи (необязательно)", u"Sotuv narxi (ixtiyoriy)"));
    // The validator restricts only what the user types. setText() is not validated, so a price
    // already in the line is shown as it stands.
    price_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(skladDecimalChars.toString() + u"*"_s), price_));
    prow->addWidget(price_, 1);
    unit_ = new QComboBox(createRows_);
    unit_->setToolTip(l10n::tr(u"Единица", u"Birlik"));
    prow->addWidget(unit_);
    currency_ = new QComboBox(createRows_);
    currency_->setToolTip(l10n::tr(u"Валюта", u"Valyuta"));
    prow->addWidget(currency_);
    ccol->addLayout(prow);
    ccol->addWidget(
        secondary(createRows_, l10n::tr(u"Пустое поле — цена неизвестна. 0 означает бесплатно.",
                                        u"Bo‘sh qoldirilsa, narx noma’lum bo‘lib qoladi. 0 — bepul degani.")));
    observed_ = secondary(createRows_, {});
    ccol->addWidget(observed_);
    fcol->addWidget(createRows_);
    col->addWidget(fields_);

    invalid_ = plainLabel(u"error"_s, this, true);
    setTone(invalid_, u"danger"_s);
    col->addWidget(invalid_);

    // clicked() is emitted for the user's action and not by setChecked(), so the refresh() that
    // follows from report() cannot come back into this handler.
    connect(tick_, &QCheckBox::clicked, this, [this](bool on) {
        if (!enabled_) return;
        line_()->select(on);
        report();
    });
    connect(expand_, &QToolButton::clicked, this, [this] {
        // Unfolding has no enabled_ test: a disabled card can still be opened and read.
        line_()->expanded = !line_()->expanded;
        report();
    });
    // textEdited() fires for typing and not for setText(), so writing the line's own value back
    // into the field does not report an edit.
    connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        line_()->name = t;
        report();
    });
    connect(action_, &QComboBox::activated, this, [this](int i) {
        line_()->action = action_->itemData(i).toString();
        report();
    });
    connect(product_, &QComboBox::activated, this, [this](int i) {
        line_()->productId = product_->itemData(i).toLongLong();
        report();
    });
    connect(price_, &QLineEdit::textEdited, this, [this](const QString& t) {
        line_()->price = t;
        report();
    });
    connect(unit_, &QComboBox::activated, this, [this](int i) {
        // Only the unit is handed over here, and only the currency in the handler below. The line
        // may hold another price after the call, so the field is set from it directly; refresh()
        // alone would skip a price field that has the focus.
        line_()->changeTuple(unit_->itemData(i).toLongLong(), std::nullopt);
        price_->setText(line_()->price);
        report();
    });
    connect(currency_, &QComboBox::activated, this, [this](int i) {
        line_()->changeTuple(std::nullopt, currency_->itemData(i).toLongLong());
        price_->setText(line_()->price);
        report();
    });
    // The choices must be filled before the first refresh(): it selects entries by their data, and
    // in an empty box findData() would find nothing and leave the boxes blank.
    fillChoices();
    refresh();
}

void CatalogImportLineCard::fillChoices() {
    const CatalogImportLine* l = line_();
    // While this is set report() does nothing, so a signal raised by refilling cannot be taken for
    // an edit of the line.
    filling_ = true;
    action_->clear();
    // The item data are the very strings kept in the line's action; refresh(), actionText() and
    // fieldsSummary() compare against the same ones, while the labels are only for display.
    action_->addItem(l10n::tr(u"Выберите действие", u"Nima qilishni tanlang"), u"pending"_s);
    action_->addItem(l10n::tr(u"Создать новый товар", u"Yangi mahsulot yaratish"), u"create"_s);
    // Linking is offered only when there is something to link to. A line whose action is "link"
    // but has no suggestions finds no entry here, and its action box stays blank.
    if (l->hasSuggestions())
        action_->addItem(l10n::tr(u"Связать с существующим", u"Mavjud mahsulotga bog‘lash"), u"link"_s);
    action_->addItem(l10n::tr(u"Пока пропустить", u"Hozircha qo‘shmaslik"), u"skip"_s);
    product_->clear();
    for (const Json& s : l->suggestions()) product_->addItem(jsonread::readText(s, "name"), jsonread::readInt(s, "id"));
    unit_->clear();
    for (const CatalogOption& o : options_.units) unit_->addItem(o.label, o.id);
    currency_->clear();
    for (const CatalogOption& o : options_.currencies) currency_->addItem(o.label, o.id);
    // Sets both texts even if a field has the focus, unlike refresh(), because a refill starts
    // from what the line holds.
    nameEdit_->setText(l->name);
    price_->setText(l->price);
    filling_ = false;
}

void CatalogImportLineCard::report() {
    if (filling_) return;
    // Shown first, then told: the page measures the card for its row as it now is.
    refresh();
    onChanged_();
}

void CatalogImportLineCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCardShape(p, rect(), palette());
}

void CatalogImportLineCard::setCardEnabled(bool enabled) {
    // An unchanged state returns early, since refresh() deletes and rebuilds the tag chips on each
    // run.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    refresh();
}

void CatalogImportLineCard::refresh() {
    // Copies the line's state into the widgets and never the other way round, so it can run after
    // any change. With no line to show, the widgets keep what they had.
    const CatalogImportLine* l = line_();
    if (!l) return;
    tick_->setChecked(l->selected());
    tick_->setEnabled(enabled_);
    name_->setText(l->name);
    original_->setText(l->originalName());
    original_->setVisible(!l->originalName().isEmpty());
    // Tags: similar products, warnings, the other stored prices.
    QLayout* tl = tags_->layout();
    // takeAt() hands over the layout item but not its widget, so both are deleted. The closing
    // stretch has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem* item = tl->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<CardTag> tags = cardTags(*l, &options_, palette());
    for (const CardTag& t : tags) tl->addWidget(new TagChip(t, tags_));
    // The cast holds because the constructor gives tags_ a QHBoxLayout. The stretch was removed
    // with the chips, so it is added anew to keep them at the left.
    static_cast<QHBoxLayout*>(tl)->addStretch(1);
    // An empty tag row is hidden, so the names column reserves no spacing for it.
    tags_->setVisible(!tags.isEmpty());
    expand_->setText(l->expanded ? u"▴"_s : u"▾"_s);

    fields_->setVisible(l->expanded);
    // The unit box is left out of this list because it has a stricter rule of its own below.
    for (QWidget* w :
         {static_cast<QWidget*>(nameEdit_), static_cast<QWidget*>(action_), static_cast<QWidget*>(product_),
          static_cast<QWidget*>(price_), static_cast<QWidget*>(currency_)})
        w->setEnabled(enabled_);
    // A focused field is left alone: setText() would move the cursor to the end while the user is
    // typing. An unfocused field takes up changes made elsewhere.
    if (nameEdit_->text() != l->name && !nameEdit_->hasFocus()) nameEdit_->setText(l->name);
    if (price_->text() != l->price && !price_->hasFocus()) price_->setText(l->price);
    selectData(action_, l->action);
    linkRow_->setVisible(l->action == u"link");
    // With no product chosen the box is blanked, so that its first entry does not look like the
    // user's choice. Unit and currency are handled in the same way below.
    if (l->productId)
        selectData(product_, *l->productId);
    else
        product_->setCurrentIndex(-1);
    createRows_->setVisible(l->action == u"create");
    // The unit can be changed only while the line's raw data has no sale prices; one stored price
    // is enough to lock it.
    unit_->setEnabled(enabled_ && jsonread::readList(l->raw(), "sale_prices").empty());
    if (l->unitId)
        selectData(unit_, *l->unitId);
    else
        unit_->setCurrentIndex(-1);
    if (l->currencyId)
        selectData(currency_, *l->currencyId);
    else
        currency_->setCurrentIndex(-1);
    // The price read from the photo is only shown for checking; nothing here copies it into the
    // price field.
    const Json* observed = jsonread::field(l->raw(), "observed_price");
    observed_->setVisible(observed != nullptr);
    if (observed) {
        const QString code = jsonread::readText(l->raw(), "observed_currency");
        observed_->setText(l10n::tr(u"Цена на фото — проверьте", u"Rasmda topilgan narx — tekshiring") + u": "_s +
                           formatTradeMoney(TradeValue::fromJson(*observed), code) + u' ' + code);
    }
    invalid_->setVisible(!l->valid());
    // The text is set even while the label is hidden, so it already fits the action when the line
    // turns invalid. The delegate's invalidText() has the same two wordings.
    invalid_->setText(l->action == u"link" ? l10n::tr(u"Выберите существующий товар", u"Mavjud mahsulotni tanlang")
                                           : l10n::tr(u"Проверьте название, цену, единицу и валюту.",
                                                      u"Nomni, narxni, birlik va valyutani tekshiring."));
}

// ---- Lines model ----

int CatalogImportLinesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant CatalogImportLinesModel::data(const QModelIndex& index, int role) const {
    // Only Qt::UserRole is answered, and the value is the index of the line in the draft, not the
    // row: with lines {4, 7}, row 1 gives 7. The delegate keys its caches by that line index.
    if (!index.isValid() || index.row() >= lines_.size() || role != Qt::UserRole) return {};
    return lines_[index.row()];
}

void CatalogImportLinesModel::setLines(QList<int> lines) {
    // A reset makes the view read the rows anew. Plain row numbers held elsewhere, such as the
    // list's editorRow_, are not adjusted and may then mean another line.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

void CatalogImportLinesModel::refreshAll() {
    // The test keeps an empty model from announcing a range that ends at row -1.
    if (!lines_.isEmpty()) emit dataChanged(index(0), index(int(lines_.size()) - 1));
}

// ---- Line delegate ----

namespace {

// These three are used by sizeHint() to add up a card's height and by paint() to step down it. If
// one of the two stopped using them, texts would run over the card's edge.
constexpr int cardPadX = 12;
constexpr int cardPadY = 10;
constexpr int cardLineGap = 4;

QString actionText(const QString& action) {
    if (action == u"create") return l10n::tr(u"Создать новый товар", u"Yangi mahsulot yaratish");
    if (action == u"link") return l10n::tr(u"Связать с существующим", u"Mavjud mahsulotga bog‘lash");
    if (action == u"skip") return l10n::tr(u"Пока пропустить", u"Hozircha qo‘shmaslik");
    // "pending" and any unknown action fall through to the prompt to choose.
    return l10n::tr(u"Выберите действие", u"Nima qilishni tanlang");
}

// What an expanded line not being edited shows of its fields.
QString fieldsSummary(const CatalogImportLine& l, const CatalogImportOptions* options) {
    QString text = actionText(l.action);
    if (l.action == u"link") {
        // The linked product's name is looked up by id among the suggestions; without a chosen
        // product, or with an id not among them, only the action is shown.
        for (const Json& s : l.suggestions())
            if (l.productId && jsonread::readInt(s, "id") == *l.productId)
                text += u": "_s + jsonread::readText(s, "name");
    } else if (l.action == u"create" && options) {
        // A price of "5000" gives the action, then " · 5000 ", the currency, " / " and the unit.
        // An empty price becomes a dash, which keeps unknown apart from a price of 0.
        text += u" · "_s + (l.price.isEmpty() ? u"—"_s : l.price) + u' ' + options->currencyLabel(l.currencyId) +
                u" / "_s + options->unitLabel(l.unitId);
    }
    return text;
}

QString invalidText(const CatalogImportLine& l) {
    // The wordings match the open card's error label, so the message stays the same when the line
    // is opened for editing.
    return l.action == u"link" ? l10n::tr(u"Выберите существующий товар", u"Mavjud mahsulotni tanlang")
                               : l10n::tr(u"Проверьте название, цену, единицу и валюту.",
                                          u"Nomni, narxni, birlik va valyutani tekshiring.");
}

// Where drawText(rect, Qt::AlignLeft | Qt::AlignVCenter) puts one line of the font.
void drawLine(QPainter& p, const QRect& r, const QStaticText& text, const QFontMetricsF& metrics) {
    // drawStaticText() takes the text's top left corner and has no alignment, so the centring is
    // done here: a 16 px font in a 20 px row starts 2 px lower.
    p.drawStaticText(QPointF(r.x(), r.y() + (r.height() - metrics.height()) / 2), text);
}

QFont boldOf(QFont f) {
    f.setBold(true);
    return f;
}

}  // namespace

CatalogImportLineDelegate::CatalogImportLineDelegate(std::function<const CatalogImportLine*(int)> line,
                                                     std::function<const CatalogImportOptions*()> options,
                                                     QObject* parent)
    : QStyledItemDelegate(parent), line_(std::move(line)), options_(std::move(options)) {}

const CatalogImportLineDelegate::Fonts& CatalogImportLineDelegate::fontsFor(const QFont& base) const {
    const QFont chip = chipFont();
    // A changed list font or chip font rebuilds the metrics and drops the caches below. They must
    // go, because their keys hold at most a letter for the font and would return texts and sizes
    // measured with the old one. Card, chip and tick pictures contain no text and stay.
    if (!fonts_ || fonts_->base != base || fonts_->chip != chip) {
        const QFont bold = boldOf(base);
        fonts_ = Fonts{base,
                       chip,
                       bold,
                       QFontMetrics(base),
                       QFontMetrics(bold),
                       QFontMetrics(chip),
                       QFontMetricsF(base),
                       QFontMetricsF(bold)};
        fonts_->lineHeight = fonts_->line->height();
        fonts_->boldHeight = fonts_->boldLine->height();
        fonts_->chipHeight = fonts_->chipLine->height();
        elided_.clear();
        chipWidths_.clear();
        centred_.clear();
        heights_.clear();
        tags_.clear();
    }
    return *fonts_;
}

const QStaticText& CatalogImportLineDelegate::elided(const QFontMetrics& metrics, const QFont& font, char fontKey,
                                                     const QString& text, int width) const {
    // The letter tells the bold font from the normal one, since the same text is cut at different
    // places in each. The height part of the key is unused here and stays 0.
    TextKey key{width, 0, fontKey, text};
    auto it = elided_.find(key);
    if (it != elided_.end()) return *it;
    // A long edited draft makes new texts with every key: the oldest go all at once.
    if (elided_.size() > 4096) elided_.clear();
    QStaticText fitted(metrics.elidedText(text, Qt::ElideRight, width));
    // Plain text is set explicitly: by default QStaticText guesses the format, and a product name
    // that looks like markup would be drawn as rich text.
    fitted.setTextFormat(Qt::PlainText);
    // Laying out now, with the font the painter will have, is what makes the later draws cheap.
    fitted.prepare(QTransform(), font);
    return *elided_.insert(std::move(key), fitted);
}

const CatalogImportLineDelegate::Centred& CatalogImportLineDelegate::centred(const QFont& font, char fontKey,
                                                                             const QString& text, QSize box) const {
    // The box is part of the key because the kept offset depends on it: a glyph 10 px wide and 16
    // px high in a 28x28 box gets (9, 6).
    TextKey key{box.width(), box.height(), fontKey, text};
    auto it = centred_.find(key);
    if (it != centred_.end()) return *it;
    if (centred_.size() > 4096) centred_.clear();
    // The line's own height and advance, as the painter's text layout measures them: a glyph
    // from a fallback font brings that font's ascent and descent.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    QPointF offset;
    if (line.isValid()) {
        // A width far beyond any label, so the text stays on one line and its own advance can be
        // measured.
        line.setLineWidth(0x01000000);
        offset = QPointF((box.width() - line.horizontalAdvance()) / 2, (box.height() - line.height()) / 2);
    }
    layout.endLayout();
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.prepare(QTransform(), font);
    return *centred_.insert(std::move(key), Centred{std::move(prepared), offset});
}

int CatalogImportLineDelegate::chipWidth(const QString& text) const {
    const auto it = chipWidths_.constFind(text);
    if (it != chipWidths_.constEnd()) return *it;
    if (chipWidths_.size() > 4096) chipWidths_.clear();
    // Reads fonts_ without a check, so fontsFor() must have run before; paint() calls it ahead of
    // the tags.
    const int w = tagWidth(*fonts_->chipLine, text);
    chipWidths_.insert(text, w);
    return w;
}

// A card is its outline painted once per height: the ends hold the rounded corners, and the
// middle, the same all along, is filled row by row between them (or repeated from a piece on
// a screen of fractional scale). Drawn whole, a wide card's antialiased outline and fill cost
// more than the rest of the row.
namespace {
constexpr int cardEnd = 12;     // the corner's radius, the outline and a pixel to spare
constexpr int cardMiddle = 32;  // the repeated piece
// 12 + 32 + 12 = 56 px. Cards no wider than this have no room for two ends and a middle, so
// paintCard() draws them directly and coveredRect() reports nothing for them.
constexpr int cardShapeWidth = 2 * cardEnd + cardMiddle;
}  // namespace

const CatalogImportLineDelegate::CardShape* CatalogImportLineDelegate::cardShape(int height, const QPalette& palette,
                                                                                 qreal ratio) const {
    // Callers test for null unless they have checked the height themselves, as paintCard() does.
    // The returned pointer leads into the cache, so it is to be used before the next call, which
    // may clear or grow it.
    if (height <= 0) return nullptr;
    // Both colours are in the key, so a change of theme makes new pictures and needs no clearing.
    // The width is not, since one shape serves cards of any width.
    const PictureKey key{.height = height,
                         .color = palette.color(QPalette::Mid).rgba(),
                         .fill = palette.color(QPalette::Base).rgba(),
                         .ratio = ratio};
    auto it = cards_.find(key);
    if (it == cards_.end()) {
        if (cards_.size() > 32) cards_.clear();
        // The pixmap is made in device pixels and then told its ratio, so painting below goes on
        // in the card's logical pixels.
        QPixmap shape(QSize(cardShapeWidth, height) * ratio);
        shape.setDevicePixelRatio(ratio);
        shape.fill(Qt::transparent);
        QPainter sp(&shape);
        paintCardShape(sp, QRect(0, 0, cardShapeWidth, height), palette);
        sp.end();
        CardShape made{shape, {}, {}};
        if (ratio == 1) {
            // Rows of one colour are filled, far cheaper than copying or repeating pixels.
            const QImage pixels = shape.toImage();
            for (int y = 0; y < pixels.height(); ++y) {
                // Column 12 is the first one past the left corner, so its colours from top to
                // bottom stand for the whole middle.
                const QColor c = QColor::fromRgba(pixels.pixel(cardEnd, y));
                // Neighbouring rows of one colour are merged into a run of start, count and
                // colour. With opaque colours a 70 px card gives three runs: outline at row 0, 68
                // rows of fill from row 1, outline at row 69.
                if (!made.middleRows.isEmpty() && std::get<2>(made.middleRows.back()) == c)
                    ++std::get<1>(made.middleRows.back());
                else
                    made.middleRows.push_back({y, 1, c});
            }
            // The longest band of whole rows the middle covers: nothing under it shows.
            int top = 0;
            int rows = 0;
            for (const auto& [y, n, c] : made.middleRows) {
                // A run that lets anything show through ends the band; the next one can start only
                // below it.
                if (c.alpha() < 255) {
                    top = y + n;
                    rows = 0;
                    continue;
                }
                // The height of the band from its top to the end of this run. For the three opaque
                // runs of a 70 px card it grows 1, 69, 70, so the band is the full height from row
                // 0.
                rows = y + n - top;
                if (rows > made.opaqueRows) {
                    made.opaqueTop = top;
                    made.opaqueRows = rows;
                }
            }
        } else {
            // Here the middle is kept as a 32 px piece to be tiled. No opaque band is worked out
            // on this path, so coveredRect() returns nothing and the list paints its background
            // under the whole card.
            made.piece = shape.copy(QRect(QPoint(cardEnd, 0) * ratio, QSize(cardMiddle, height) * ratio));
            made.piece.setDevicePixelRatio(ratio);
        }
        it = cards_.insert(key, made);
    }
    return &*it;
}

QRect CatalogImportLineDelegate::coveredRect(const QRect& row, int lineIndex, const QPalette& palette,
                                             qreal ratio) const {
    // Nothing is painted for the open line or a missing one, so nothing is covered: claiming
    // otherwise would leave unpainted pixels in an opaque viewport.
    if (lineIndex == openLine_ || !line_(lineIndex)) return {};
    // Must be the same rectangle and width test as in paint() and paintCard(), or the list would
    // skip background that no card covers.
    const QRect card = row.adjusted(0, 0, -1, -gap - 1);
    if (card.width() <= cardShapeWidth) return {};
    const CardShape* shape = cardShape(card.height(), palette, ratio);
    if (!shape || shape->opaqueRows <= 0) return {};
    // The rounded ends are left out because the background shows at their corners. A row 400 px
    // wide has a card of 399, so the covered part starts 12 px in and is 399 - 24 = 375 px wide.
    return {card.left() + cardEnd, card.top() + shape->opaqueTop, card.width() - 2 * cardEnd, shape->opaqueRows};
}

void CatalogImportLineDelegate::paintCard(QPainter& p, const QRect& card, const QPalette& palette, qreal ratio) const {
    constexpr int end = cardEnd;
    constexpr int shapeWidth = cardShapeWidth;
    // A narrow card is drawn whole. This also catches a height of 0 or less, so the cardShape()
    // call below cannot return null.
    if (card.width() <= shapeWidth || card.height() <= 0) {
        paintCardShape(p, card, palette);
        return;
    }
    const CardShape* it = cardShape(card.height(), palette, ratio);
    const CardShape& shape = *it;
    const int h = card.height();
    // Whole pixels, no scaling: a plain copy of the prepared pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The target is in logical pixels, the source in the pixmap's own device pixels, hence the
    // factor on the source alone.
    p.drawPixmap(QRect(card.left(), card.top(), end, h), shape.ends, QRectF(0, 0, end * ratio, h * ratio));
    const int middleWidth = card.width() - 2 * end;
    if (shape.piece.isNull()) {
        // Fully transparent rows are skipped, as filling them would change nothing.
        for (const auto& [y, rows, c] : shape.middleRows)
            if (c.alpha() > 0) p.fillRect(QRect(card.left() + end, card.top() + y, middleWidth, rows), c);
    } else {
        p.drawTiledPixmap(QRect(card.left() + end, card.top(), middleWidth, h), shape.piece);
    }
    // QRect::right() is the last column inside, hence the + 1. For a card of 399 px from x = 0 the
    // ends cover 0 to 11 and 387 to 398, and the 375 px of the middle fit exactly between.
    p.drawPixmap(QRect(card.right() + 1 - end, card.top(), end, h), shape.ends,
                 QRectF((shapeWidth - end) * ratio, 0, end * ratio, h * ratio));
    // What drawing the card leaves set, as the row's other parts expect it.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(palette.color(QPalette::Mid));
    p.setBrush(palette.color(QPalette::Base));
}

void CatalogImportLineDelegate::setOpenLine(int line, int height) {
    // The height is the editor card's own, without the gap that sizeHint() adds. This only stores
    // the values; a view that has already laid out its rows keeps them until its next layout.
    openLine_ = line;
    openHeight_ = height;
}

QRect CatalogImportLineDelegate::tickRect(const QRect& row) {
    // Takes the card's rectangle, not the full row. paint() and the list's mouse handler both use
    // this and expanderRect(), so what is drawn and what reacts to a click stay the same area.
    return {row.left() + cardPadX, row.top() + cardPadY, 20, 20};
}

QRect CatalogImportLineDelegate::expanderRect(const QRect& row) {
    // For a card of 399 px from x = 0, right() is 398, so the 28 px button begins at 358. It sits
    // 4 px above the padding line, which centres it on the 20 px name row.
    return {row.right() - cardPadX - 28, row.top() + cardPadY - 4, 28, 28};
}

const QList<CardTag>& CatalogImportLineDelegate::tagsOf(int lineIndex, const CatalogImportLine& line,
                                                        const CatalogImportOptions* options,
                                                        const QPalette& palette) const {
    // The pair of codes serves to learn the current language. Tag texts are already translated and
    // their colours already chosen when kept, so a change of language or palette drops them all.
    const QString language = l10n::tr(u"ru", u"uz");
    if (language != tagsLanguage_ || palette.cacheKey() != tagsPalette_) {
        tags_.clear();
        tagsLanguage_ = language;
        tagsPalette_ = palette.cacheKey();
    }
    // Kept by line index alone: a hit looks neither at the line nor at the options, so the entry
    // must be gone before a changed line or new options can show.
    auto it = tags_.find(lineIndex);
    if (it == tags_.end()) it = tags_.insert(lineIndex, cardTags(line, options, palette));
    return *it;
}

const QPixmap& CatalogImportLineDelegate::chipFill(QSize size, const QColor& color, qreal ratio) const {
    // The alpha must stay equal to TagChip's, or the chips would change shade when a card opens.
    const ChipLook look{.color = color, .fillAlpha = 0.14};
    // Only the background is cached, without the text, so tags of equal size and colour share one
    // picture.
    const PictureKey key{.width = size.width(), .height = size.height(), .color = color.rgba(), .ratio = ratio};
    auto it = chipFills_.find(key);
    if (it != chipFills_.end()) return *it;
    if (chipFills_.size() > 256) chipFills_.clear();
    QPixmap fill(size * ratio);
    fill.setDevicePixelRatio(ratio);
    fill.fill(Qt::transparent);
    QPainter fp(&fill);
    fp.setRenderHint(QPainter::Antialiasing);
    fp.setPen(Qt::NoPen);
    fp.setBrush(withAlpha(color, look.fillAlpha));
    fp.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), look.radius, look.radius);
    fp.end();
    return *chipFills_.insert(key, fill);
}

const QPixmap& CatalogImportLineDelegate::tick(QStyle::State state, const QStyleOptionViewItem& option) const {
    const QWidget* widget = option.widget;
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1;
    // The picture depends on the palette, on enabled and checked, and on the screen's scale; a few
    // entries therefore serve the whole list.
    const PictureKey key{.palette = option.palette.cacheKey(), .state = int(state), .ratio = ratio};
    auto it = ticks_.find(key);
    if (it != ticks_.end()) return *it;
    if (ticks_.size() > 16) ticks_.clear();
    const QSize size = tickRect(QRect()).size();
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Without a widget there is no style to ask, and the picture stays transparent.
    if (QStyle* style = widget ? widget->style() : nullptr) {
        // The painter as the card's outline leaves it, as the tick was drawn over the card.
        QPainter tp(&picture);
        tp.setRenderHint(QPainter::Antialiasing);
        tp.setPen(option.palette.color(QPalette::Mid));
        tp.setBrush(option.palette.color(QPalette::Base));
        QStyleOptionButton box;
        box.rect = QRect(QPoint(0, 0), size);
        box.state = state;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &tp, widget);
    }
    return *ticks_.insert(key, picture);
}

QSize CatalogImportLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int lineIndex = index.data(Qt::UserRole).toInt();
    // The width does not influence the height, because texts are cut to one line and chips do not
    // wrap. The 400 only stands in while the view has no width yet.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    // The open row takes the editor's measured height. Before that is known, it falls through to
    // the height of the painted card.
    if (lineIndex == openLine_ && openHeight_ > 0) return {width, openHeight_ + gap};
    if (fonts_ && fonts_->base == option.font) {
        // A hit is returned without looking at the line, so the entry must be dropped when a
        // change adds or removes one of the rows counted below.
        const auto kept = heights_.constFind(lineIndex);
        if (kept != heights_.cend()) return {width, *kept};
    }
    const CatalogImportLine* l = line_(lineIndex);
    // A row whose line is gone shrinks to the bare gap, and this height is not kept.
    if (!l) return {width, gap};
    // The kept heights hold while the list's font does; so do the fonts they were measured
    // with (a paint checks the chips' font too).
    const Fonts& fonts = fonts_ && fonts_->base == option.font ? *fonts_ : fontsFor(option.font);
    const int line = fonts.lineHeight;
    // Adds up the same blocks as paint(), in the same order and under matching conditions. With a
    // bold height of 18, a line of 16 and a chip font of 14, a plain card is 10 + 20 + 10 = 40; an
    // original name adds 4 + 16, tags add 4 + 18, giving 82, plus the gap.
    int h = cardPadY + std::max(fonts.boldHeight, 20);
    if (!l->originalName().isEmpty()) h += cardLineGap + line;
    if (l->hasSuggestions() || l->hasWarnings() || l->hasOtherPrices()) h += cardLineGap + fonts.chipHeight + 4;
    if (l->expanded) h += cardLineGap + line;
    if (!l->valid()) h += cardLineGap + line;
    h += cardPadY + gap;
    heights_.insert(lineIndex, h);
    return {width, h};
}

void CatalogImportLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int lineIndex = index.data(Qt::UserRole).toInt();
    const CatalogImportLine* l = line_(lineIndex);
    if (!l || lineIndex == openLine_) return;  // the editor card lies over the open line
    const CatalogImportOptions* options = options_();
    const QPalette& pal = option.palette;
    // The row minus the gap below it and one more pixel at the right and bottom; coveredRect() and
    // the mouse handler cut the row the same way.
    const QRect card = option.rect.adjusted(0, 0, -1, -gap - 1);
    p->save();
    const QWidget* widget = option.widget;
    paintCard(*p, card, pal, widget ? widget->devicePixelRatioF() : p->device()->devicePixelRatioF());

    const QRect tickAt = tickRect(card);
    const QPixmap& tickPicture = tick((enabled_ ? QStyle::State_Enabled : QStyle::State_None) |
                                          (l->selected() ? QStyle::State_On : QStyle::State_Off),
                                      option);
    if (!tickPicture.isNull()) p->drawPixmap(tickAt.topLeft(), tickPicture);

    const QColor text = pal.color(enabled_ ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    const QColor secondaryColor = pal.color(QPalette::PlaceholderText);
    // Must come before the tags are drawn: chipWidth() relies on the metrics set here, and a font
    // change clears the caches that the references below point into.
    const Fonts& fonts = fontsFor(option.font);
    const QFontMetrics& fm = *fonts.line;
    const QFontMetrics& boldMetrics = *fonts.boldLine;
    const int left = tickAt.right() + 10;
    const int right = expanderRect(card).left() - 6;
    // For a card of 399 px from x = 0 the text runs from 41 to 352, so it is 311 px wide. In a
    // very narrow list the difference would be negative, hence the lower limit.
    const int width = std::max(0, right - left);
    int y = card.top() + cardPadY;

    // The painter's font must be the one the text was prepared with: drawStaticText() uses the
    // painter's font and lays the text out again when the two differ. That is why the font is
    // switched before each group of texts.
    p->setFont(fonts.bold);
    p->setPen(text);
    // At least as high as the tick, so that name and tick share a centre line.
    const int nameHeight = std::max(fonts.boldHeight, 20);
    drawLine(*p, QRect(left, y, width, nameHeight), elided(boldMetrics, fonts.bold, 'b', l->name, width),
             *fonts.boldLineF);
    p->setFont(option.font);
    const QRect expander = expanderRect(card);
    const Centred& arrow = centred(fonts.base, 'n', l->expanded ? u"▴"_s : u"▾"_s, expander.size());
    p->drawStaticText(QPointF(expander.topLeft()) + arrow.offset, arrow.text);
    y += nameHeight;

    if (!l->originalName().isEmpty()) {
        y += cardLineGap;
        p->setPen(secondaryColor);
        drawLine(*p, QRect(left, y, width, fonts.lineHeight), elided(fm, fonts.base, 'n', l->originalName(), width),
                 *fonts.lineF);
        y += fonts.lineHeight;
    }
    const QList<CardTag>& tags = tagsOf(lineIndex, *l, options, pal);
    if (!tags.isEmpty()) {
        y += cardLineGap;
        const int chipHeight = fonts.chipHeight + 4;
        int x = left;
        p->setFont(fonts.chip);
        const qreal ratio = widget ? widget->devicePixelRatioF() : p->device()->devicePixelRatioF();
        for (const CardTag& t : tags) {
            const int w = chipWidth(t.text);
            // The first chip that does not fit ends the row: with the limit at 352, a 60 px chip
            // at x = 300 would reach 360 and is left out with those after it. The row keeps its
            // height in any case.
            if (x + w > right) break;
            // The chip as paintChip draws it, its text as wide as the chip (nothing to elide) and
            // laid out once.
            const QRect chip(x, y, w, chipHeight);
            p->drawPixmap(chip.topLeft(), chipFill(chip.size(), t.color, ratio));
            p->setPen(t.color);
            const Centred& label = centred(fonts.chip, 'c', t.text, chip.size());
            p->drawStaticText(QPointF(chip.topLeft()) + label.offset, label.text);
            x += w + 6;
        }
        // The lines below are prepared with the list's font, so the chip font must not stay set.
        p->setFont(option.font);
        y += chipHeight;
    }
    if (l->expanded) {
        y += cardLineGap;
        p->setPen(secondaryColor);
        drawLine(*p, QRect(left, y, width, fm.height()), elided(fm, fonts.base, 'n', fieldsSummary(*l, options), width),
                 *fonts.lineF);
        y += fm.height();
    }
    // The last block, so y is not moved on; sizeHint() still counts its height.
    if (!l->valid()) {
        y += cardLineGap;
        p->setPen(AppColors::errorColor());
        drawLine(*p, QRect(left, y, width, fm.height()), elided(fm, fonts.base, 'n', invalidText(*l), width),
                 *fonts.lineF);
    }
    p->restore();
}

// ---- Line list ----

CatalogImportLineList::CatalogImportLineList(QWidget* parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    // Cards are tall and differ in height, so scrolling goes by pixels instead of jumping from
    // card to card.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The view's own editing is off; the open line's card is placed by setEditorWidget() instead.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    // The viewport paints every pixel itself (see paintEvent): the column's background is not
    // filled first under a list of cards that cover most of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void CatalogImportLineList::paintEvent(QPaintEvent* event) {
    // The background the column would have shown through the viewport: that of the nearest
    // ancestor filling its own, laid out from that ancestor's corner.
    const QWidget* under = parentWidget();
    while (under && !under->isWindow() && !under->autoFillBackground()) under = under->parentWidget();
    // Fills the background first and leaves out the parts that opaque card middles will cover, so
    // those pixels are painted once.
    if (under) {
        QRegion shown = event->region();
        // Only this delegate can tell what it covers. With another one, nothing is cut out and the
        // background is filled in full.
        const auto* cards = qobject_cast<CatalogImportLineDelegate*>(itemDelegate());
        if (cards && model()) {
            // The rows where they are about to be painted, and the palette and scale they are
            // painted with (the view's own).
            executeDelayedItemsLayout();
            const qreal ratio = devicePixelRatioF();
            const QRect area = viewport()->rect();
            const QModelIndex first = indexAt(area.topLeft());
            // If no item lies at the top left corner, the loop starts past the last row and cuts
            // out nothing, which costs time but leaves no gap in the background.
            for (int r = first.isValid() ? first.row() : model()->rowCount(); r < model()->rowCount(); ++r) {
                const QModelIndex at = model()->index(r, 0, rootIndex());
                const QRect row = visualRect(at);
                if (row.top() > area.bottom()) break;
                shown -= cards->coveredRect(row, at.data(Qt::UserRole).toInt(), palette(), ratio);
            }
        }
        QPainter p(viewport());
        // Moves the brush to the ancestor's corner: a viewport at (20, 100) inside it gets the
        // origin (-20, -100), so a texture runs on without a seam.
        p.setBrushOrigin(-viewport()->mapTo(under, QPoint()));
        const QBrush brush = under->palette().brush(under->backgroundRole());
        for (const QRect& r : shown) p.fillRect(r, brush);
    }
    QListView::paintEvent(event);
}

void CatalogImportLineList::setEditorWidget(QWidget* editor, int row) {
    // The former editor is hidden, not deleted; its owner may hand it in again.
    if (editor_ && editor_ != editor) editor_->hide();
    editor_ = editor;
    editorRow_ = editor ? row : -1;
    // The editor has to be a child of the viewport, because visualRect() gives viewport
    // coordinates. setParent() also hides a widget, and placeEditor() shows it again.
    if (editor_ && editor_->parentWidget() != viewport()) editor_->setParent(viewport());
    placeEditor();
}

void CatalogImportLineList::placeEditor() {
    if (!editor_) return;
    // The row is turned into an index anew each time, so after the model has changed a row that no
    // longer exists hides the editor instead of leaving it over another card.
    const QModelIndex at = model() ? model()->index(editorRow_, 0) : QModelIndex();
    const QRect r = at.isValid() ? visualRect(at) : QRect();
    if (r.isEmpty()) {
        editor_->hide();
        return;
    }
    // The row's height is the editor's height plus the gap, as sizeHint() gave it, so taking the
    // gap off returns exactly the height passed to setOpenLine().
    editor_->setGeometry(r.left(), r.top(), viewport()->width(), r.height() - CatalogImportLineDelegate::gap);
    editor_->show();
}

void CatalogImportLineList::updateGeometries() {
    // The base class goes first, since placing the editor needs the rows' new positions;
    // scrollContentsBy() keeps the same order.
    QListView::updateGeometries();
    placeEditor();
}

void CatalogImportLineList::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    placeEditor();
}

void CatalogImportLineList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex at = indexAt(event->position().toPoint());
    // Clicks at the editor's row belong to the editor card, and those below the last row to no
    // card.
    if (!at.isValid() || at.row() == editorRow_) return;
    const QRect row = visualRect(at).adjusted(0, 0, -1, -CatalogImportLineDelegate::gap - 1);
    const QPoint pos = event->position().toPoint();
    // Reports the row, not the line index. Both flags are false for a press elsewhere on the card,
    // and they cannot both be true unless the card is so narrow that tick and expander overlap.
    emit cardPressed(at.row(), CatalogImportLineDelegate::tickRect(row).contains(pos),
                     CatalogImportLineDelegate::expanderRect(row).contains(pos));
}

// ---- Photo viewer ----

void openCatalogPhotoViewer(QWidget* context, const QByteArray& bytes) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host around the context nothing opens, and no content has been created
    // yet.
    if (!host) return;
    auto* content = new QWidget();
    // The dialog's width less its padding on both sides: 800 - 24 = 776 by 640 - 24 = 616. The 12
    // must follow the padding given to open() below.
    content->setFixedSize(800 - 2 * 12, 640 - 2 * 12);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    auto* view = new ZoomImageView(content);
    QPixmap pixmap;
    // Bytes that do not decode still open the viewer, which then shows its failed state.
    if (pixmap.loadFromData(bytes))
        view->setPixmap(pixmap);
    else
        view->setFailed();
    col->addWidget(view);
    host->open(content, DialogOptions{.width = 800, .minWidth = 800, .maxWidth = 800, .padding = 12});
}

}  // namespace catalog_import
