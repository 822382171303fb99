/*
 * Shows the form for a new instalment agreement and sends it. The fields hold the typed text,
 * while the client, currency, day and file paths live in members; render() derives labels,
 * visibility and enabled states from both, so code that changes a member must call it afterwards.
 * submit() checks the form, copies it into a request and starts a coroutine that closes the dialog
 * on success. Coroutines here check that the dialog still exists and is open after each wait.
 * Callers learn the outcome from a shared flag that outlives the dialog.
 */
#include "features/instalments/presentation/add_instalment_dialog.h"

#include "core/currency/currency_models.h"
#include "core/currency/currency_providers.h"
#include "core/network/api_result.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "core/uploads/upload_repository.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/presentation/instalment_client_picker.h"
#include "shared/format/amount_input.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/format/number_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <charconv>
#include <limits>

using namespace Qt::StringLiterals;

// Holds the two file pickers as plain functions, so the dialog reaches them through the container
// and does not call the upload helpers itself.
const Provider<InstalmentFilePickers> instalmentFilePickersProvider([](Ref) {
    return InstalmentFilePickers{[](QWidget* parent) { return uploads::pickImages(parent, false); },
                                 [](QWidget* parent) { return uploads::pickFile(parent, {u"pdf"_s}); }};
});

namespace instalmentform {

// Rebuilds an amount from its digits alone, so separators already in the text do no harm when the
// user types in the middle of it. Text without a digit gives an empty string, which lets the field
// be cleared. Leading zeros go, since the text is made again from the number.
QString groupThousands(const QString& typed) {
    QString digits;
    for (QChar c : typed)
        if (c >= u'0' && c <= u'9') digits += c;
    if (digits.isEmpty()) return {};
    // Only ASCII digits passed the filter above, so the Latin-1 copy loses nothing.
    const QByteArray ascii = digits.toLatin1();
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
    // A number too large for qint64, such as twenty nines, becomes 0 and is not cut short to a
    // different amount.
    if (ec != std::errc() || end != ascii.constData() + ascii.size()) value = 0;
    return format::groupAmountText(format::integerText(value));
}

// Reverses the grouping done while typing: "1 200 000" gives 1200000. Only the plain space is
// dropped as a separator. Empty, malformed or overflowing text gives 0, so callers cannot tell a
// blank field from a typed zero.
qint64 readNumber(const QString& text) {
    QString compact = text;
    compact.remove(u' ');
    bool ok = false;
    const qint64 value = compact.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Spreads what is left after the initial payment evenly over the months: (1200000 - 200000) / 10 =
// 100000. A total or month count out of range gives 0. An initial payment equal to the total also
// gives 0 and a larger one a negative result, so callers test for a value above zero.
double monthlyPayment(qint64 total, qint64 initial, qint64 months) {
    if (total < 1 || months < 1 || months > maxMonths) return 0;
    return (double(total) - double(initial)) / double(months);
}

// Without a day the first payment falls on today. With one it falls in the next month, cut to that
// month's length: day 31 chosen on 15 January gives 28 February, or 29 in a leap year. In December
// the month step carries into January of the next year.
QDate firstPaymentDate(QDate today, std::optional<int> day) {
    if (!day) return today;
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    return QDate(next.year(), next.month(), std::min(*day, next.daysInMonth()));
}

}  // namespace instalmentform

namespace {

constexpr char16_t addInstalmentPersonSearchGlyph = 0xf106;
// Used both for the preview's fixed size and for placing the remove button in its corner, so the
// two stay in step.
constexpr int addInstalmentPreviewSize = 110;

QString addInstalmentCancelText() { return l10n::tr(u"Отменить", u"Bekor qilish"); }
QString addInstalmentTitleText() { return l10n::tr(u"Оформить рассрочку", u"Bo'lib to'lashni rasmiylashtirish"); }
QString addInstalmentPickClientText() { return l10n::tr(u"Выберите клиента", u"Mijozni tanlang"); }
QString addInstalmentRequiredText() { return l10n::tr(u"Введите значение", u"Qiymat kiriting"); }
// render() recognises its own error by comparing the field's error with this text, so each place
// that reports too many months must take the wording from here.
QString addInstalmentTooManyMonthsText() {
    return l10n::tr(u"От 1 до %1 месяцев", u"1 dan %1 oygacha").arg(instalmentform::maxMonths);
}
QString addInstalmentInitialTooBigText() {
    return l10n::tr(u"Должен быть меньше общей суммы", u"Umumiy narxdan kam bo'lishi kerak");
}
QString addInstalmentAmountHint() { return l10n::tr(u"введите сумму", u"miqdorni kiriting"); }

// Keeps only the digits of what was typed; grouped by threes where the field is an amount.
void addInstalmentDigitsOnly(QLineEdit* edit, bool grouped) {
    // textEdited comes from the user's edits and not from setText(), so the correction below does
    // not call this handler again. setText() does emit textChanged, and through that render() sees
    // the corrected amount.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, grouped](const QString& typed) {
        QString shown;
        if (grouped) {
            shown = instalmentform::groupThousands(typed);
        } else {
            for (QChar c : typed)
                if (c >= u'0' && c <= u'9') shown += c;
        }
        // Text that is already right is left alone, which keeps the caret and the undo history as
        // they are.
        if (shown == typed) return;
        // Read before setText(), which moves the caret to the end.
        const int cursor = edit->cursorPosition();
        edit->setText(shown);
        // Grouping moves the caret to the end; a plain filter keeps it where it was.
        edit->setCursorPosition(grouped ? int(shown.size()) : std::min(cursor, int(shown.size())));
    });
}

// The dialog's body: as tall as its fields on a large window, scrolling on a small one.
class AddInstalmentScroll : public QScrollArea {
public:
    AddInstalmentScroll(int width, QWidget* parent) : QScrollArea(parent), width_(width) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setProperty("role", u"clearScroll"_s);
    }
    // Asks for the full height of the body at the fixed width, so wrapped labels are counted. The
    // layout may still give less, down to the minimum below, and then the area scrolls.
    QSize sizeHint() const override {
        QWidget* body = widget();
        if (!body) return QScrollArea::sizeHint();
        const int h = body->hasHeightForWidth() ? body->heightForWidth(width_) : body->sizeHint().height();
        return {width_, h};
    }
    QSize minimumSizeHint() const override { return {width_, 120}; }

protected:
    // The body posts a layout request when a row appears or an error line changes its height.
    // Passing that on as updateGeometry() makes the outer layout ask for the size hint again;
    // otherwise the area would keep its old height and scroll needlessly.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    int width_;
};

// The chosen image, cut to a rounded square.
class AddInstalmentPreview : public QWidget {
public:
    explicit AddInstalmentPreview(QWidget* parent) : QWidget(parent) {
        setFixedSize(addInstalmentPreviewSize, addInstalmentPreviewSize);
    }
    void setPath(const QString& path) {
        QImageReader reader(path);
        // Applies the orientation stored in the image, so a photo taken sideways is shown upright.
        reader.setAutoTransform(true);
        // A file that cannot be read leaves a null image, and the widget then paints just its
        // background square.
        image_ = reader.read();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        p.setClipPath(path);
        const ThemeColors& colors = AppTheme::colors();
        p.fillRect(rect(), colors.outline);
        if (image_.isNull()) return;
        // Scales the image to cover the whole square and centres it, so the overhang is clipped
        // evenly. A 200 by 100 image becomes 220 by 110 and is drawn from x = (110 - 220) / 2 =
        // -55.
        const QImage scaled = image_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
    }

private:
    QImage image_;
};

// A caption over a field, as the form's own labels look.
QLabel* addInstalmentCaption(QWidget* parent) { return plainLabel(u"inputLabel"_s, parent, true); }

// Names the pair from one word: "instalmentTotal" is the line edit and "instalmentTotalField" the
// field around it.
TextField* addInstalmentField(const QString& name, QWidget* parent) {
    auto* field = new TextField(parent);
    field->setObjectName(name + u"Field"_s);
    field->edit()->setObjectName(name);
    return field;
}

}  // namespace

// Given a client id, the dialog is bound to that client for its whole life: the client section
// stays hidden and pickClient() refuses to run. The name is just a starting text and can be edited
// either way.
AddInstalmentDialog::AddInstalmentDialog(ProviderContainer& container, std::optional<qint64> clientId,
                                         std::optional<QString> clientName, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      fixedClient_(clientId.has_value()),
      clientId_(clientId),
      clientLabel_(clientName) {
    setObjectName(u"addInstalmentDialog"_s);
    // Starts with the shop's own currency. With no shop or currency known yet the id stays empty,
    // and submit() looks at the shop once more.
    if (const std::optional<UserShop> shop = container_.read(selectedShopProvider); shop && shop->currency)
        currencyId_ = shop->currency->id;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    title_->setObjectName(u"addInstalmentTitle"_s);
    outer->addWidget(title_);

    scroll_ = new AddInstalmentScroll(contentWidth, this);
    auto* body = new QWidget;
    scroll_->setWidget(body);
    body->installEventFilter(scroll_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addWidget(scroll_, 1);

    // The client, chosen here only when the dialog was not opened for one.
    clientSection_ = new QWidget(body);
    clientSection_->setObjectName(u"addInstalmentClientSection"_s);
    auto* clientColumn = new QVBoxLayout(clientSection_);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    clientColumn->setSpacing(6);
    clientCaption_ = addInstalmentCaption(clientSection_);
    clientColumn->addWidget(clientCaption_);
    clientButton_ = new AppButton(AppButton::Variant::Outlined, clientSection_);
    clientButton_->setObjectName(u"addInstalmentClientButton"_s);
    clientButton_->setIcon(glyphIcon(addInstalmentPersonSearchGlyph, AppColors::primaryColor()));
    // The horizontal hint is ignored so that a long client name cannot widen the dialog. render()
    // shortens the text to the width the layout gives, and the event filter runs it again after a
    // resize.
    clientButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    clientButton_->installEventFilter(this);
    connect(clientButton_, &QPushButton::clicked, this, [this] { pickClient(); });
    clientColumn->addWidget(clientButton_);
    clientSection_->setVisible(!fixedClient_);
    column->addWidget(clientSection_);

    clientName_ = addInstalmentField(u"instalmentClientName"_s, body);
    clientName_->edit()->setText(clientName.value_or(QString()));
    column->addWidget(clientName_);
    description_ = addInstalmentField(u"instalmentDescription"_s, body);
    column->addWidget(description_);

    auto* totalRow = new QHBoxLayout;
    totalRow->setSpacing(12);
    total_ = addInstalmentField(u"instalmentTotal"_s, body);
    total_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    addInstalmentDigitsOnly(total_->edit(), true);
    // Top alignment keeps the neighbours in line when an error text makes one of them taller.
    totalRow->addWidget(total_, 7, Qt::AlignTop);
    auto* currencyColumn = new QVBoxLayout;
    currencyColumn->setSpacing(6);
    currencyLabel_ = addInstalmentCaption(body);
    currency_ = new QComboBox(body);
    currency_->setObjectName(u"instalmentCurrency"_s);
    // activated reports the user's choice only, so selecting a row from code does not come back
    // here. The index is valid for currencies_ because fillCurrencies() adds one row per entry in
    // the same order.
    connect(currency_, &QComboBox::activated, this, [this](int index) {
        if (submitting_ || index < 0 || index >= currencies_.size()) return;
        currencyId_ = currencies_.at(index).id;
        render();
    });
    currencyColumn->addWidget(currencyLabel_);
    currencyColumn->addWidget(currency_);
    currencyColumn->addStretch(1);
    totalRow->addLayout(currencyColumn, 3);
    column->addLayout(totalRow);

    auto* monthsRow = new QHBoxLayout;
    monthsRow->setSpacing(12);
    months_ = addInstalmentField(u"instalmentMonths"_s, body);
    months_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    addInstalmentDigitsOnly(months_->edit(), false);
    initial_ = addInstalmentField(u"instalmentInitial"_s, body);
    initial_->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    addInstalmentDigitsOnly(initial_->edit(), true);
    monthsRow->addWidget(months_, 1, Qt::AlignTop);
    monthsRow->addWidget(initial_, 1, Qt::AlignTop);
    column->addLayout(monthsRow);

    monthlyLabel_ = plainLabel(u"emphasis"_s, nullptr, true);
    monthlyLabel_->setObjectName(u"instalmentMonthly"_s);
    monthlyBox_ = new NoteBox(monthlyLabel_, AppColors::primaryColor(), icons::calculate, body);
    monthlyBox_->setObjectName(u"instalmentMonthlyBox"_s);
    column->addWidget(monthlyBox_);

    dayCaption_ = addInstalmentCaption(body);
    column->addWidget(dayCaption_);
    auto* dayRow = new QHBoxLayout;
    dayRow->setSpacing(12);
    dayBox_ = new QComboBox(body);
    dayBox_->setObjectName(u"instalmentDay"_s);
    dayBox_->setFixedWidth(200);
    const QIcon calendar = glyphIcon(icons::calendar, AppTheme::colors().secondaryText, 18);
    // Each row carries its day as item data, and row = day - 1 holds throughout. The texts stay
    // empty here because retranslate() writes them.
    for (int d = 1; d <= 31; ++d) dayBox_->addItem(calendar, QString(), d);
    // Adding the first row to an empty box can select it. Clearing the selection keeps the box in
    // agreement with day_, which is empty, and lets the placeholder show.
    dayBox_->setCurrentIndex(-1);
    connect(dayBox_, &QComboBox::activated, this, [this](int index) {
        chooseDay(index < 0 ? std::nullopt : std::optional<int>(dayBox_->itemData(index).toInt()));
    });
    dayRow->addWidget(dayBox_);
    firstPayment_ = plainLabel(u"secondaryBody"_s, body);
    firstPayment_->setObjectName(u"instalmentFirstPayment"_s);
    dayRow->addWidget(firstPayment_, 1);
    column->addLayout(dayRow);

    smsCaption_ = addInstalmentCaption(body);
    column->addWidget(smsCaption_);
    auto* smsRow = new QHBoxLayout;
    smsRow->setSpacing(12);
    smsBefore_ = addInstalmentField(u"instalmentSmsBefore"_s, body);
    smsAfter_ = addInstalmentField(u"instalmentSmsAfter"_s, body);
    for (TextField* f : {smsBefore_, smsAfter_}) {
        f->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        addInstalmentDigitsOnly(f->edit(), false);
        smsRow->addWidget(f, 1, Qt::AlignTop);
    }
    column->addLayout(smsRow);

    documentsCaption_ = addInstalmentCaption(body);
    column->addWidget(documentsCaption_);
    auto* docRow = new QHBoxLayout;
    docRow->setSpacing(12);
    imageButton_ = new AppButton(AppButton::Variant::Outlined, body);
    imageButton_->setObjectName(u"instalmentImageButton"_s);
    connect(imageButton_, &QPushButton::clicked, this, [this] { pickImage(); });
    pdfButton_ = new AppButton(AppButton::Variant::Outlined, body);
    pdfButton_->setObjectName(u"instalmentPdfButton"_s);
    connect(pdfButton_, &QPushButton::clicked, this, [this] { pickPdf(); });
    docRow->addWidget(imageButton_, 1);
    docRow->addWidget(pdfButton_, 1);
    column->addLayout(docRow);

    imagePreview_ = new AddInstalmentPreview(body);
    imagePreview_->setObjectName(u"instalmentImagePreview"_s);
    // A child of the preview, so it is hidden along with it when no image is chosen.
    imageRemove_ = iconButton(icons::close, u"instalmentImageRemove"_s, imagePreview_, IconButtonTone::destructive, 18);
    // The preview has no layout, so the button is placed by hand in the top right corner. A button
    // 28 wide lands at x = 110 - 28 - 2 = 80.
    imageRemove_->move(addInstalmentPreviewSize - imageRemove_->sizeHint().width() - 2, 2);
    connect(imageRemove_, &QToolButton::clicked, this, [this] { clearImage(); });
    column->addWidget(imagePreview_);

    pdfRow_ = new QWidget(body);
    pdfRow_->setObjectName(u"instalmentPdfRow"_s);
    auto* pdfLine = new QHBoxLayout(pdfRow_);
    pdfLine->setContentsMargins(0, 0, 0, 0);
    pdfLine->setSpacing(8);
    pdfLine->addWidget(new IconWidget(
        icons::pdf, 22, [] { return AppColors::errorColor(); }, pdfRow_));
    pdfName_ = plainLabel(u"body"_s, pdfRow_);
    pdfName_->setObjectName(u"instalmentPdfName"_s);
    // As with the client button, a long file name must not set the width; render() shortens it to
    // fit.
    pdfName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pdfName_->installEventFilter(this);
    pdfLine->addWidget(pdfName_, 1);
    pdfRemove_ = iconButton(icons::close, u"instalmentPdfRemove"_s, pdfRow_, IconButtonTone::destructive, 18);
    connect(pdfRemove_, &QToolButton::clicked, this, [this] { clearPdf(); });
    pdfLine->addWidget(pdfRemove_);
    column->addWidget(pdfRow_);
    column->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"cancelButton"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    actions->addWidget(cancel_);
    submit_ = new AppButton(AppButton::Variant::Filled, this);
    submit_->setObjectName(u"addInstalmentSubmit"_s);
    submit_->setBusyMark(buttonSpinner());
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(submit_);
    outer->addLayout(actions);

    // These three fields decide the monthly payment and whether the form can be sent. textChanged
    // is used because it also follows setText(), including the regrouping of digits.
    for (TextField* f : {total_, months_, initial_})
        connect(f->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    // Enter in any field commits the form as the button would.
    for (TextField* f : {clientName_, description_, total_, months_, initial_, smsBefore_, smsAfter_})
        connect(f->edit(), &QLineEdit::returnPressed, this, [this] {
            // Enter does not pass through the button, so its state is checked here. It is off
            // while sending and while the monthly payment is not above zero.
            if (submit_->isEnabled()) submit();
        });

    // Both fillCurrencies() and retranslate() end in render(), which touches nearly every widget,
    // so they must stay after the last widget is built. The subscription refills the box when the
    // currency list changes, and the direct call takes what is there now.
    subscriptions_ += container_.listen(shopCurrenciesProvider, [this] { fillCurrencies(); });
    fillCurrencies();
    retranslate();
}

AddInstalmentDialog::~AddInstalmentDialog() = default;

// Recomputed from the text on each call, with nothing cached. A blank initial payment counts as 0,
// while a blank total or month count makes the result 0.
double AddInstalmentDialog::monthly() const {
    return instalmentform::monthlyPayment(instalmentform::readNumber(total_->text()),
                                          instalmentform::readNumber(initial_->text()),
                                          instalmentform::readNumber(months_->text()));
}

// Counts from the container's clock in local time, not UTC, so the date is the one on the user's
// calendar. The label and the request both go through here.
QDate AddInstalmentDialog::dueDate() const {
    const QDate today = container_.clock().now().toLocalTime().date();
    return instalmentform::firstPaymentDate(today, day_);
}

// Copies the form into a value that no longer depends on the widgets. submit() has made sure of a
// client before calling, so the 0 fallback is not reached from there. Blank SMS fields go out as
// 0, and the date goes out as text such as 2025-02-28.
CreateInstalmentRequest AddInstalmentDialog::request(qint64 shopId, qint64 currencyId) const {
    CreateInstalmentRequest r;
    r.shopId = shopId;
    r.clientId = clientId_.value_or(0);
    r.currencyId = currencyId;
    r.totalAmount = instalmentform::readNumber(total_->text());
    r.initialPayment = instalmentform::readNumber(initial_->text());
    r.installmentCount = instalmentform::readNumber(months_->text());
    r.dueDate = dueDate().toString(u"yyyy-MM-dd"_s);
    r.sendSmsBeforeDeadline = instalmentform::readNumber(smsBefore_->text());
    r.sendSmsAfterDeadline = instalmentform::readNumber(smsAfter_->text());
    r.description = description_->text().trimmed();
    r.clientName = clientName_->text().trimmed();
    r.imagePath = imagePath_;
    r.filePath = pdfPath_;
    return r;
}

// Rebuilds the currency rows and leaves currencyId_ untouched, so the user's choice survives a
// reload and is selected again once its row is back.
void AddInstalmentDialog::fillCurrencies() {
    const AsyncValue<QList<CurrencyInfo>> value = container_.read(shopCurrenciesProvider);
    // A list still loading or one that failed offers nothing; the shop's currency still goes out.
    const QList<CurrencyInfo>* list = value.hasError() ? nullptr : value.valueIf();
    // The pointer leads into the value read above, so the list is copied to a member that later
    // calls can use.
    currencies_ = list ? *list : QList<CurrencyInfo>{};
    // clear() and the first added row both move the current index. Signals are held back
    // meanwhile, and render() sets the proper row at the end.
    const QSignalBlocker block(currency_);
    currency_->clear();
    for (const CurrencyInfo& c : currencies_) {
        // Labels fall back from code to name to the bare id, so no row is blank.
        QString label = c.code && !c.code->isEmpty()   ? *c.code
                        : c.name && !c.name->isEmpty() ? *c.name
                                                       : QString::number(c.id);
        currency_->addItem(label, c.id);
    }
    render();
}

// Brings the widgets into line with the present state. It may run at any time and repeatedly,
// since it does not change the choices themselves. It is also called from textChanged, so it must
// not write to the amount or month fields, or it would call itself.
void AddInstalmentDialog::render() {
    // A currency that is not in the list leaves the box without a selection and the amount without
    // a code; currencyId_ itself is kept.
    int currencyIndex = -1;
    QString code;
    for (int i = 0; i < currencies_.size(); ++i)
        if (currencyId_ && currencies_.at(i).id == *currencyId_) {
            currencyIndex = i;
            code = currencies_.at(i).code.value_or(QString());
        }
    {
        const QSignalBlocker block(currency_);
        currency_->setCurrentIndex(currencyIndex);
    }

    // Months past a plan's length are told at once: the submit button stays off for them.
    const bool tooManyMonths = instalmentform::readNumber(months_->text()) > instalmentform::maxMonths;
    // The error is removed only if it is the one set here, so a "required" message from validate()
    // is not wiped by an unrelated refresh.
    if (tooManyMonths)
        months_->setError(addInstalmentTooManyMonthsText());
    else if (months_->error() == addInstalmentTooManyMonthsText())
        months_->setError(QString());
    // One figure serves both the note and the submit button, so the button cannot be enabled while
    // the payment is hidden.
    const double perMonth = monthly();
    monthlyBox_->setVisible(perMonth > 0);
    monthlyLabel_->setText(l10n::tr(u"Ежемесячный платёж", u"Oylik to'lov") + u": "_s +
                           format::formatMoney(perMonth, code));
    firstPayment_->setText(l10n::tr(u"Первый платёж", u"Birinchi to'lov") + u": "_s +
                           format::formatDate(QDateTime(dueDate(), QTime(0, 0))));

    const QString label = clientLabel_ && !clientLabel_->isEmpty() ? *clientLabel_ : addInstalmentPickClientText();
    // The width left for the text, never below zero: a button 300 wide with a 20 wide icon leaves
    // 300 - 20 - 48 = 232. When there is no room, as may happen before the first layout, the whole
    // label is set, and the tooltip carries it in full in either case.
    const int room = std::max(0, clientButton_->width() - clientButton_->iconSize().width() - 48);
    clientButton_->setText(room > 0 ? clientButton_->fontMetrics().elidedText(label, Qt::ElideRight, room) : label);
    clientButton_->setToolTip(label);

    const QColor chosen = AppColors::positive();
    const QColor normal = AppColors::primaryColor();
    imageButton_->setIcon(glyphIcon(icons::image, imagePath_ ? chosen : normal));
    pdfButton_->setIcon(glyphIcon(icons::pdf, pdfPath_ ? chosen : normal));
    imagePreview_->setVisible(imagePath_.has_value());
    pdfRow_->setVisible(pdfPath_.has_value());
    if (pdfPath_) {
        const QString name = fileNameOf(*pdfPath_);
        pdfName_->setToolTip(name);
        const int width = std::max(0, pdfName_->width());
        pdfName_->setText(width > 0 ? pdfName_->fontMetrics().elidedText(name, Qt::ElideRight, width) : name);
    }

    // While a request is on its way the whole form is locked, cancel included. The submit button
    // also needs a positive payment, so it may stay off after the lock ends.
    const bool idle = !submitting_;
    for (QWidget* w : std::initializer_list<QWidget*>{clientButton_, currency_, dayBox_, imageButton_, pdfButton_,
                                                      imageRemove_, pdfRemove_, cancel_, clientName_, description_,
                                                      total_, months_, initial_, smsBefore_, smsAfter_})
        w->setEnabled(idle);
    submit_->setEnabled(idle && perMonth > 0);
}

// Writes the texts that depend on the language and leaves what the user typed alone. render()
// comes last because it composes the remaining texts, such as the payment and date labels.
void AddInstalmentDialog::retranslate() {
    title_->setText(addInstalmentTitleText());
    clientCaption_->setText(l10n::tr(u"Клиент", u"Mijoz"));
    clientName_->setLabel(l10n::tr(u"Имя клиента", u"Mijozning ismi"));
    clientName_->setPlaceholder(l10n::tr(u"Ф.И.О", u"F.I.Sh"));
    description_->setLabel(l10n::tr(u"Что продали?", u"Nima sotdingiz?"));
    description_->setPlaceholder(l10n::tr(u"введите название продукта", u"mahsulot nomini kiriting"));
    total_->setLabel(l10n::tr(u"Общая стоимость", u"Umumiy narxi"));
    total_->setPlaceholder(addInstalmentAmountHint());
    currencyLabel_->setText(l10n::tr(u"Валюта", u"Valyuta"));
    months_->setLabel(l10n::tr(u"Сколько месяцев?", u"Nechi oyga?"));
    months_->setPlaceholder(l10n::tr(u"кол-во месяцев", u"oylar soni"));
    initial_->setLabel(l10n::tr(u"Первоначальный взнос", u"Boshlang‘ich to‘lov"));
    initial_->setPlaceholder(addInstalmentAmountHint());
    dayCaption_->setText(l10n::tr(u"Выберите дату оплаты", u"To‘lov sanasini tanlang"));
    dayBox_->setPlaceholderText(l10n::tr(u"День месяца не выбран", u"Oy kuni tanlanmagan"));
    // Row i stands for day i + 1, matching the item data set in the constructor.
    for (int i = 0; i < dayBox_->count(); ++i)
        dayBox_->setItemText(i, QString::number(i + 1) + l10n::tr(u"-е число", u"-sana"));
    smsCaption_->setText(l10n::tr(u"SMS уведомления", u"SMS bildirishnomalar"));
    smsBefore_->setLabel(l10n::tr(u"До дня оплаты", u"Necha kun oldin?"));
    smsAfter_->setLabel(l10n::tr(u"После просрочки", u"Necha kun keyin?"));
    for (TextField* f : {smsBefore_, smsAfter_}) f->prefixEdit()->setSuffix(l10n::tr(u"день", u"kun"));
    documentsCaption_->setText(l10n::tr(u"Документы по рассрочке", u"Bo‘lib to‘lash hujjatlari"));
    imageButton_->setText(l10n::tr(u"Загрузить изображение", u"Rasm yuklash"));
    pdfButton_->setText(l10n::tr(u"Загрузить PDF", u"PDF yuklash"));
    cancel_->setText(addInstalmentCancelText());
    submit_->setText(addInstalmentTitleText());
    // Errors already on show are produced again in the new language. Before the first check
    // nothing is flagged, so an untouched form does not turn red on a language switch.
    if (validated_) validate();
    render();
}

// Dropping the subscriptions stops currency updates from rendering a closed form, and the flag
// lets a coroutine that resumes later see that it should stop.
void AddInstalmentDialog::dialogClosed() {
    closed_ = true;
    subscriptions_.clear();
}

// Stricter than the object being alive: a dialog can be closed or finished while its widget still
// exists. The coroutines test this after waiting, before they touch the form.
bool AddInstalmentDialog::isOpen() const { return !closed_ && !hasClosed() && dialog() && !dialog()->isFinished(); }

QSize AddInstalmentDialog::sizeHint() const { return DialogContent::sizeHint().expandedTo({contentWidth, 0}); }

// Sets or clears the errors of all three number fields before returning, so the user sees every
// problem at once. The limits agree with a positive result from monthlyPayment(), which enables
// the button, so change the two together.
bool AddInstalmentDialog::validate() {
    validated_ = true;
    const qint64 total = instalmentform::readNumber(total_->text());
    const qint64 months = instalmentform::readNumber(months_->text());
    const qint64 initial = instalmentform::readNumber(initial_->text());
    const bool totalOk = total >= 1;
    const bool monthsOk = months >= 1 && months <= instalmentform::maxMonths;
    // Compared only when there is a total, so an empty total is not reported under both fields.
    // With a total of 1000000, an initial payment of 999999 passes and 1000000 does not.
    const bool initialOk = !(total >= 1 && initial >= total);
    total_->setError(totalOk ? QString() : addInstalmentRequiredText());
    months_->setError(monthsOk                             ? QString()
                      : months > instalmentform::maxMonths ? addInstalmentTooManyMonthsText()
                                                           : addInstalmentRequiredText());
    initial_->setError(initialOk ? QString() : addInstalmentInitialTooBigText());
    return totalOk && monthsOk && initialOk;
}

// Also moves the box, so a day set from code and one picked by the user end in the same state. An
// empty day clears the selection, and the first payment goes back to today.
void AddInstalmentDialog::chooseDay(std::optional<int> day) {
    if (submitting_) return;
    day_ = day;
    const QSignalBlocker block(dayBox_);
    dayBox_->setCurrentIndex(day ? *day - 1 : -1);
    render();
}

void AddInstalmentDialog::pickClient() {
    if (submitting_ || fixedClient_) return;
    spawn(runPickClient(), this);
}

QCoro::Task<void> AddInstalmentDialog::runPickClient() {
    // The dialog may be deleted while the picker is open. After the wait the code goes through
    // this guarded pointer, never through members directly.
    QPointer<AddInstalmentDialog> self(this);
    auto picking = showClientPickerDialog(this, container_);
    const std::optional<ClientOption> chosen = co_await std::move(picking);
    // A cancelled picker returns nothing and leaves the earlier client in place.
    if (!chosen || !self || !self->isOpen()) co_return;
    self->clientId_ = chosen->id;
    QStringList parts;
    if (chosen->name && !chosen->name->isEmpty()) parts << *chosen->name;
    if (chosen->phone && !chosen->phone->isEmpty()) parts << *chosen->phone;
    self->clientLabel_ = parts.join(u" · "_s);
    // Replaces whatever was typed as the name, and empties the field when the chosen client has
    // none, so the previous client's name cannot stay behind.
    self->clientName_->edit()->setText(chosen->name.value_or(QString()));
    self->render();
}

// An agreement takes one document, either an image or a PDF. A chosen PDF has to be removed first,
// whereas picking again over an image simply replaces it.
void AddInstalmentDialog::pickImage() {
    if (submitting_) return;
    if (pdfPath_) {
        showError(this,
                  l10n::tr(u"Вы уже выбрали PDF-файл. Можно загрузить только один файл: фото или PDF",
                           u"Siz allaqachon PDF faylni tanlagansiz. Faqat bitta fayl yuklash mumkin: rasm yoki PDF"));
        return;
    }
    spawn(runPickImage(), this);
}

QCoro::Task<void> AddInstalmentDialog::runPickImage() {
    QPointer<AddInstalmentDialog> self(this);
    // Kept as a local so that the picker function lives in the coroutine's frame until its task is
    // done.
    const InstalmentFilePickers pickers = container_.read(instalmentFilePickersProvider);
    auto picking = pickers.image(this);
    const QStringList paths = co_await std::move(picking);
    // Cancelling gives an empty list and keeps the earlier image. Only the first path is used.
    if (paths.isEmpty() || paths.first().isEmpty() || !self || !self->isOpen()) co_return;
    self->imagePath_ = paths.first();
    // The cast relies on the constructor having put an AddInstalmentPreview in this member.
    static_cast<AddInstalmentPreview*>(self->imagePreview_)->setPath(paths.first());
    self->render();
}

// The mirror of pickImage(): a chosen image blocks the PDF until it is removed.
void AddInstalmentDialog::pickPdf() {
    if (submitting_) return;
    if (imagePath_) {
        showError(this, l10n::tr(u"Вы уже выбрали изображение. Можно загрузить только один файл: фото или PDF",
                                 u"Siz allaqachon rasm tanlagansiz. Faqat bitta fayl yuklash mumkin: rasm yoki PDF"));
        return;
    }
    spawn(runPickPdf(), this);
}

QCoro::Task<void> AddInstalmentDialog::runPickPdf() {
    QPointer<AddInstalmentDialog> self(this);
    const InstalmentFilePickers pickers = container_.read(instalmentFilePickersProvider);
    auto picking = pickers.pdf(this);
    const std::optional<QString> path = co_await std::move(picking);
    if (!path || path->isEmpty() || !self || !self->isOpen()) co_return;
    self->pdfPath_ = *path;
    self->render();
}

void AddInstalmentDialog::clearImage() {
    if (submitting_) return;
    imagePath_.reset();
    render();
}

void AddInstalmentDialog::clearPdf() {
    if (submitting_) return;
    pdfPath_.reset();
    render();
}

// Checks the client first, then the fields, then shop and currency, and stops at the first that
// fails. Nothing is locked or sent until all have passed.
void AddInstalmentDialog::submit() {
    if (submitting_ || !isOpen()) return;
    if (!clientId_) {
        showError(this, addInstalmentPickClientText());
        return;
    }
    if (!validate()) return;
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    std::optional<qint64> currency = currencyId_;
    // Covers a shop whose currency became known only after the dialog was built.
    if (!currency && shop && shop->currency) currency = shop->currency->id;
    if (!shop || !currency) {
        showError(this, l10n::tr(u"Выберите валюту", u"Valyutani tanlang"));
        return;
    }
    // The lock is set before the coroutine starts, so a second click or Enter finds submitting_
    // true and cannot send the agreement twice.
    setSubmitting(true);
    spawn(runSubmit(request(shop->id, *currency)), this);
}

// The member is assigned first because render() reads it to lock or release the form.
void AddInstalmentDialog::setSubmitting(bool submitting) {
    submitting_ = submitting;
    submit_->setBusy(submitting);
    render();
}

QCoro::Task<void> AddInstalmentDialog::runSubmit(CreateInstalmentRequest request) {
    QPointer<AddInstalmentDialog> self(this);
    ProviderContainer& container = container_;
    // The write reloads the instalment data itself once the agreement is there.
    auto creating = createInstalment(container, std::move(request));
    const ApiResult<Unit> result = co_await std::move(creating);
    // With the dialog gone or closed there is no form left to release and no place for a message.
    if (!self || !self->isOpen()) co_return;
    // Released before the result is examined, so after a failure the user can correct the form and
    // send it again with everything still filled in.
    self->setSubmitting(false);
    if (result.isFailure()) {
        showError(self, localizedMessage(result.failure()));
        co_return;
    }
    *self->created_ = true;
    // Fetched before closing, since the success message appears after the dialog is gone and needs
    // another widget to attach to. The guarded pointer covers that widget vanishing too.
    QPointer<QWidget> anchor = self->anchor();
    // The shared flag must already be true here, because the waiting caller reads it as soon as
    // the dialog finishes.
    self->closeDialog(true);
    if (anchor)
        showSuccess(anchor, l10n::tr(u"Рассрочка успешно оформлена", u"Bo'lib to'lash muvaffaqiyatli yaratildi"));
}

// Both watched widgets show shortened text, so a new width needs a new cut. The call is queued to
// avoid changing texts in the middle of a layout pass, and having this object as its context drops
// it if the dialog is deleted first.
bool AddInstalmentDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == clientButton_ || watched == pdfName_) && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this, [this] { render(); }, Qt::QueuedConnection);
    return DialogContent::eventFilter(watched, event);
}

AddInstalmentDialog* openAddInstalmentDialog(QWidget* context, ProviderContainer& container,
                                             std::optional<qint64> clientId, std::optional<QString> clientName) {
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the content is created, so nothing is left without an owner when there is no
    // host.
    if (!host) return nullptr;
    auto* content = new AddInstalmentDialog(container, clientId, std::move(clientName));
    DialogOptions o;
    o.dismissible = false;
    // The padding is added on both sides so that the form itself gets exactly contentWidth.
    o.width = AddInstalmentDialog::contentWidth + 2 * o.padding;
    o.maxWidth = o.width;
    // With a fixed client the client button is hidden and could not take the focus, so it goes to
    // the name field.
    o.initialFocus = clientId ? static_cast<QWidget*>(content->clientNameField()->edit())
                              : static_cast<QWidget*>(content->clientButton());
    host->open(content, o);
    return content;
}

namespace {
// Waits for the dialog to finish and tells whether an agreement was created. No content, which
// means no overlay host was found, counts as false.
QCoro::Task<bool> addInstalmentAwait(AddInstalmentDialog* content) {
    if (!content) co_return false;
    // Taken before the wait: the content may be deleted along with the dialog, but this shared
    // copy keeps the flag readable.
    const std::shared_ptr<bool> created = content->outcome();
    OverlayDialog* dialog = content->dialog();
    // The dialog's own result is ignored; the flag alone decides the answer.
    if (dialog) (void)co_await dialog->result();
    co_return bool(*created);
}
}  // namespace

QCoro::Task<bool> showAddInstalmentDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                          QString clientName) {
    AddInstalmentDialog* content = openAddInstalmentDialog(context, container, clientId, std::move(clientName));
    const bool created = co_await addInstalmentAwait(content);
    co_return created;
}

// Passing no client id is what makes the client section visible and requires a choice before
// sending.
QCoro::Task<bool> showNewInstalmentDialog(QWidget* context, ProviderContainer& container) {
    AddInstalmentDialog* content = openAddInstalmentDialog(context, container, std::nullopt, std::nullopt);
    const bool created = co_await addInstalmentAwait(content);
    co_return created;
}
