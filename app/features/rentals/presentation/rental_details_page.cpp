/*
 * Shows one rental agreement: a header with status and actions, a card of facts and attachments,
 * and a card with the payments. Two providers under the same client and rental key supply the
 * data, and a change in either runs render(), which reads both again and redraws the page.
 * render() also keeps a copy of the agreement in shown_, which the action slots use and check
 * before they open a dialog or file. A dialog that reports a change leads to refresh(), whose new
 * data comes back through the same listeners. Widgets are therefore built first, listeners
 * attached next and the texts set last.
 */
#include "features/rentals/presentation/rental_details_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/rentals/presentation/rental_attachments.h"
#include "features/rentals/presentation/rental_lifecycle_dialogs.h"
#include "features/rentals/presentation/rental_payment_dialog.h"
#include "features/rentals/presentation/rental_payment_row_delegate.h"
#include "features/rentals/presentation/rental_payments_list_model.h"
#include "features/rentals/presentation/rental_status_badge.h"
#include "features/rentals/rental_files.h"
#include "features/rentals/rentals_controller.h"
#include "features/rentals/rentals_texts.h"
#include "router/route.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// With labels 150 wide and a gap of 8, a value gets at most 380 - 150 - 8 = 222 pixels, less the
// card's padding. The document id's value gives up 36 more to its edit button and that button's
// gap.
constexpr int rentalInfoCardWidth = 380;
constexpr int rentalInfoLabelWidth = 150;
// QColor reads the literal as a QRgb and ignores its alpha byte, leaving an opaque colour of red
// 23, green 178 and blue 106.
const QColor rentalDetailsGreen(0xFF17B26A);

// The payments' column titles, painted over the same cells as the rows below them.
class RentalPaymentTitles : public QWidget {
public:
    // The rows widget is not owned, only measured while painting, so it has to live as long as the
    // titles do.
    RentalPaymentTitles(QWidget* rows, QWidget* parent) : QWidget(parent), rows_(rows) {
        setObjectName(u"rentalPaymentTitles"_s);
        setFixedHeight(36);
    }
    void setTitles(QStringList titles) {
        titles_ = std::move(titles);
        update();
    }
    const QStringList& titles() const { return titles_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFont font = theme::uiFont(13, QFont::DemiBold);
        p.setFont(font);
        p.setPen(AppTheme::colors().secondaryText);
        // Both widgets are mapped to their common window to find how far the rows start from the
        // titles' own left edge. With the rows at x 417 and the titles at x 416, the cells start
        // at 1.
        const int left = rows_->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
        const QList<QRect> cells = rentalpayments::columnRects(QRect(left, 0, rows_->width(), height()));
        const QFontMetrics fm(font);
        // Stops at the shorter of the two lists, so a missing title leaves its column blank and an
        // extra one is dropped.
        for (qsizetype i = 0; i < titles_.size() && i < cells.size(); ++i)
            p.drawText(cells[i], rentalpayments::columnAlignment(int(i)),
                       fm.elidedText(titles_[i], Qt::ElideRight, cells[i].width()));
    }

private:
    QWidget* rows_;
    QStringList titles_;
};

// An absent value and an empty one look the same to the user: both become the missing-value mark.
QString rentalShownText(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? format::displayText(*value) : format::missingValue();
}

bool rentalHasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }

}  // namespace

// Builds the header and the three body pages: loading, error and content. The header stays outside
// the stack, so refresh can be pressed whichever page is showing, while the badge and the cancel
// button have to be hidden by render() when there is no agreement.
RentalDetailsPage::RentalDetailsPage(ProviderContainer& container, qint64 clientId, qint64 rentalId, QWidget* parent)
    : QWidget(parent), container_(container), clientId_(clientId), rentalId_(rentalId) {
    setObjectName(u"rentalDetailsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    title_ = plainLabel(u"largeTitle"_s, this);
    title_->setObjectName(u"rentalDetailsTitle"_s);
    head->addWidget(title_);
    badge_ = new RentalStatusBadge(std::nullopt, this);
    head->addWidget(badge_);
    head->addStretch(1);
    refresh_ = iconButton(icons::refresh, u"rentalRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    head->addWidget(refresh_);
    cancel_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    cancel_->setObjectName(u"rentalCancel"_s);
    setTone(cancel_, u"dangerOutline"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelAgreement(); });
    head->addWidget(cancel_);
    column->addLayout(head);

    body_ = new QStackedWidget(this);
    loading_ = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading_), 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    // Retry does the same as the header's refresh button.
    errorView_ = new ErrorView(
        QString(), [this] { refresh(); }, body_);
    errorView_->setObjectName(u"rentalError"_s);
    body_->addWidget(errorView_);
    content_ = new QWidget(body_);
    auto* cards = new QHBoxLayout(content_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    // The first card has a fixed width; the payments card takes the stretch and so all the
    // remaining width.
    cards->addWidget(buildInfoCard());
    cards->addWidget(buildPaymentsCard(), 1);
    body_->addWidget(content_);
    column->addWidget(body_, 1);

    // The listeners come after both cards, because render() touches widgets from each of them.
    const RentalDetailsKey key{clientId_, rentalId_};
    subscriptions_ +=
        container_.listen(rentalDetailsProvider(key), [this](const AsyncValue<RentalDetails>&) { render(); });
    subscriptions_ +=
        container_.listen(rentalPaymentsProvider(key), [this](const AsyncValue<QList<RentalPayment>>&) { render(); });
    // Ends in render(), so this call also draws the first state and does not depend on a provider
    // changing.
    retranslate();
}

RentalDetailsPage::~RentalDetailsPage() = default;

// Builds the left card inside a vertical scroll area. Every widget is made here whatever the
// agreement holds; renderInfo() later fills them and hides what does not apply.
QWidget* RentalDetailsPage::buildInfoCard() {
    infoArea_ = new QScrollArea(content_);
    infoArea_->setObjectName(u"rentalInfoArea"_s);
    infoArea_->setProperty("role", u"clearScroll"_s);
    infoArea_->setFrameShape(QFrame::NoFrame);
    infoArea_->setWidgetResizable(true);
    infoArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    infoArea_->setFixedWidth(rentalInfoCardWidth);
    // Made without a parent because setWidget() below takes ownership of it.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(holder);
    card->setObjectName(u"rentalInfoCard"_s);
    QVBoxLayout* body = card->body();
    body->setSpacing(10);
    property_ = wrappedTextLabel(u"heading"_s, card);
    property_->setObjectName(u"rentalProperty"_s);
    body->addWidget(property_);
    customer_ = wrappedTextLabel(u"secondary"_s, card);
    customer_->setObjectName(u"rentalCustomer"_s);
    body->addWidget(customer_);
    cancelledBox_ = NoteBox::text(QString(), AppColors::errorColor(), icons::cancel, card);
    cancelledBox_->setObjectName(u"rentalCancelledBox"_s);
    // The box is built by NoteBox::text, and its child has to be a label for this cast to hold.
    // Keeping the label lets renderInfo() change the text without rebuilding the box.
    cancelledText_ = static_cast<QLabel*>(cancelledBox_->child());
    setTone(cancelledText_, u"danger"_s);
    body->addWidget(cancelledBox_);
    reason_ = wrappedTextLabel(u"secondary"_s, card);
    reason_->setObjectName(u"rentalCancelledReason"_s);
    QFont italic = reason_->font();
    italic.setItalic(true);
    reason_->setFont(italic);
    body->addWidget(reason_);
    body->addWidget(dividerLine(card));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    // The index ties together labels_, values_ and rows_, so one row constant reaches all three.
    // The whole row is kept as a widget so that hiding it removes the label and value together.
    for (int i = 0; i < InfoRowCount; ++i) {
        auto* row = new QWidget(card);
        row->setObjectName(u"rentalInfoRow"_s + QString::number(i));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 5, 0, 5);
        line->setSpacing(8);
        labels_[i] = plainLabel(u"secondary"_s, row, true);
        labels_[i]->setFixedWidth(rentalInfoLabelWidth);
        values_[i] = wrappedTextLabel(u"emphasis"_s, row);
        values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The document id's row is as tall as its edit button: its label sits in the middle.
        line->addWidget(labels_[i], 0, i == DocumentIdRow ? Qt::AlignVCenter : Qt::AlignTop);
        line->addWidget(values_[i], 1);
        if (i == DocumentIdRow) {
            edit_ = iconButton(icons::edit, u"rentalEditDocument"_s, row, IconButtonTone::normal, 18);
            edit_->setFixedSize(28, 28);
            connect(edit_, &QToolButton::clicked, this, [this] { editDocumentId(); });
            line->addWidget(edit_, 0, Qt::AlignVCenter);
        }
        rows_[i] = row;
        rows->addWidget(row);
    }
    setTone(values_[TotalPaidRow], QString());
    // The colour is put on this label's own palette, starting from a copy of the current one so
    // that its other roles stay as they were.
    QPalette green = values_[TotalPaidRow]->palette();
    green.setColor(QPalette::WindowText, rentalDetailsGreen);
    values_[TotalPaidRow]->setPalette(green);
    body->addLayout(rows);

    return_ = new AppButton(QString(), AppButton::Variant::Filled, card);
    return_->setObjectName(u"rentalReturn"_s);
    return_->setIcon(glyphIcon(icons::assignmentReturn, Qt::white, 18));
    connect(return_, &QPushButton::clicked, this, [this] { takeBack(); });
    body->addWidget(return_);

    attachmentsDivider_ = dividerLine(card);
    body->addWidget(attachmentsDivider_);
    // Both attachment buttons share a holder, so hiding it takes away the whole block, spacing
    // included, when the agreement has neither picture nor file.
    attachments_ = new QWidget(card);
    attachments_->setObjectName(u"rentalAttachments"_s);
    auto* flow = new FlowLayout(attachments_, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    image_ = new AppButton(QString(), AppButton::Variant::Outlined, attachments_);
    image_->setObjectName(u"rentalImage"_s);
    image_->setIcon(glyphIcon(icons::image, AppColors::primaryColor(), 18));
    connect(image_, &QPushButton::clicked, this, [this] { showImage(); });
    flow->addWidget(image_);
    file_ = new AppButton(QString(), AppButton::Variant::Outlined, attachments_);
    file_->setObjectName(u"rentalFile"_s);
    file_->setIcon(glyphIcon(icons::document, AppColors::primaryColor(), 18));
    connect(file_, &QPushButton::clicked, this, [this] { openFile(); });
    flow->addWidget(file_);
    body->addWidget(attachments_);

    holderColumn->addWidget(card);
    // The stretch takes up spare height, keeping a short card at the top instead of pulling it out
    // over the area.
    holderColumn->addStretch(1);
    infoArea_->setWidget(holder);
    return infoArea_;
}

// Builds the right card: a title row with the add button, the column titles, and a stack that
// shows the spinner, the error, the empty text or the rows. The stack is separate from the page's
// own, so payments can load or fail while the agreement's facts stay in view.
QWidget* RentalDetailsPage::buildPaymentsCard() {
    auto* card = new CardFrame(content_);
    card->setObjectName(u"rentalPaymentsCard"_s);
    // No padding, so the dividers and rows reach the card's edges; the title row brings its own
    // margins.
    card->setPadding(0);
    card->body()->setSpacing(0);
    paymentsCard_ = card;
    auto* titleBox = new QWidget(card);
    auto* titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(16, 12, 16, 12);
    paymentsTitle_ = plainLabel(u"heading"_s, titleBox);
    titleRow->addWidget(paymentsTitle_);
    titleRow->addStretch(1);
    addPayment_ = new AppButton(QString(), AppButton::Variant::Filled, titleBox);
    addPayment_->setObjectName(u"rentalAddPayment"_s);
    addPayment_->setIcon(glyphIcon(icons::add, Qt::white, 18));
    connect(addPayment_, &QPushButton::clicked, this, [this] { addPayment(); });
    titleRow->addWidget(addPayment_);
    card->body()->addWidget(titleBox);
    card->body()->addWidget(dividerLine(card));

    // The list is made before the stack it ends up in, because the titles above need its viewport.
    // Adding it to the stack below gives it its final parent.
    paymentsList_ = rowListView(card, u"rentalPaymentsList"_s);
    // Lets the view measure one row and use that size for the rest, which holds only while the
    // delegate gives every row the same height.
    paymentsList_->setUniformItemSizes(true);
    // The viewport is measured rather than the list, since it is the area the rows are painted in
    // and it excludes a scroll bar.
    paymentTitles_ = new RentalPaymentTitles(paymentsList_->viewport(), card);
    card->body()->addWidget(paymentTitles_);
    paymentTitlesLine_ = dividerLine(card);
    card->body()->addWidget(paymentTitlesLine_);

    paymentsBody_ = new QStackedWidget(card);
    paymentsLoading_ = new QWidget(paymentsBody_);
    auto* loadingColumn = new QVBoxLayout(paymentsLoading_);
    loadingColumn->addWidget(new Spinner(32, 3, {}, paymentsLoading_), 0, Qt::AlignCenter);
    paymentsBody_->addWidget(paymentsLoading_);
    // This retry reloads the payments alone and leaves the agreement as it is.
    paymentsError_ = new ErrorView(
        QString(), [this] { reloadPayments(); }, paymentsBody_);
    paymentsError_->setObjectName(u"rentalPaymentsError"_s);
    paymentsBody_->addWidget(paymentsError_);
    paymentsEmpty_ = plainLabel(u"secondaryBody"_s, paymentsBody_, true);
    paymentsEmpty_->setObjectName(u"rentalPaymentsEmpty"_s);
    paymentsEmpty_->setAlignment(Qt::AlignCenter);
    paymentsBody_->addWidget(paymentsEmpty_);
    paymentsModel_ = new RentalPaymentsListModel(paymentsList_);
    paymentsList_->setModel(paymentsModel_);
    paymentsDelegate_ = new RentalPaymentRowDelegate(paymentsList_, paymentsModel_);
    paymentsList_->setItemDelegate(paymentsDelegate_);
    addPaintedActionKeys(paymentsList_, paymentsDelegate_);
    // The delegate reports a press as a row number, not as a payment, so the slots look the
    // payment up in the model at that moment.
    connect(paymentsDelegate_, &RentalPaymentRowDelegate::imagePressed, this,
            [this](int row) { showPaymentImage(row); });
    connect(paymentsDelegate_, &RentalPaymentRowDelegate::filePressed, this, [this](int row) { openPaymentFile(row); });
    paymentsBody_->addWidget(paymentsList_);
    card->body()->addWidget(paymentsBody_, 1);
    return card;
}

// Shared by the header button, the error page's retry and each dialog that changed something. It
// draws nothing itself: the listeners redraw when the providers change.
void RentalDetailsPage::refresh() { invalidateRental(container_, clientId_, rentalId_); }

// Narrower than refresh(): only the payments provider is invalidated, so the agreement's own
// provider is not touched by a retry in the payments card.
void RentalDetailsPage::reloadPayments() { container_.invalidate(rentalPaymentsProvider({clientId_, rentalId_})); }

// No answer and false are treated alike and leave the page as it is; only true reloads.
void RentalDetailsPage::afterDialog(std::optional<bool> changed) {
    if (changed.value_or(false)) refresh();
}

// Each action slot checks shown_ and the allowed actions again rather than relying on the button's
// visibility, so a call made before the data is there, or for an action the agreement does not
// permit, ends without a dialog.
void RentalDetailsPage::cancelAgreement() {
    if (!shown_ || !RentalActions::of(*shown_).cancel) return;
    // The confirmation answers with a plain bool, not an optional one, so it reloads here without
    // going through afterDialog().
    spawn(confirmCancelRental(this, container_, *shown_), this, [this](bool cancelled) {
        if (cancelled) refresh();
    });
}

void RentalDetailsPage::addPayment() {
    if (!shown_ || !RentalActions::of(*shown_).addPayment) return;
    spawn(showAddRentalPaymentDialog(this, container_, *shown_), this,
          [this](std::optional<bool> saved) { afterDialog(saved); });
}

void RentalDetailsPage::takeBack() {
    if (!shown_ || !RentalActions::of(*shown_).returnRental) return;
    // The same dialog function serves two tasks: true asks for taking the property back, false, as
    // in editDocumentId(), for changing the document id.
    spawn(showRentalLifecycleDialog(this, container_, true, *shown_), this,
          [this](std::optional<bool> saved) { afterDialog(saved); });
}

void RentalDetailsPage::editDocumentId() {
    if (!shown_ || !RentalActions::of(*shown_).editDocumentId) return;
    spawn(showRentalLifecycleDialog(this, container_, false, *shown_), this,
          [this](std::optional<bool> saved) { afterDialog(saved); });
}

void RentalDetailsPage::showImage() {
    // The path goes in by value, so a render that replaces shown_ while the viewer is open does
    // not affect the picture being shown.
    if (shown_ && rentalHasText(shown_->image)) spawn(showRentalImage(this, container_, *shown_->image), this);
}

void RentalDetailsPage::openFile() {
    // Goes straight to the opener with no viewer between, so there is no task to spawn; the page
    // is passed along as the widget the call belongs to.
    if (shown_ && rentalHasText(shown_->file)) openRentalFile(container_, *shown_->file, this);
}

void RentalDetailsPage::showPaymentImage(int row) {
    // The model's rows can be replaced by any render, so the number is checked before use. With
    // three payments, rows 0 to 2 pass, while -1 and 3 are ignored.
    if (row < 0 || row >= paymentsModel_->rowCount()) return;
    const RentalPayment& payment = paymentsModel_->at(row);
    if (rentalHasText(payment.image)) spawn(showRentalImage(this, container_, *payment.image), this);
}

void RentalDetailsPage::openPaymentFile(int row) {
    if (row < 0 || row >= paymentsModel_->rowCount()) return;
    const RentalPayment& payment = paymentsModel_->at(row);
    // A payment without a file is skipped quietly, just as one without a picture is above.
    if (rentalHasText(payment.file)) openRentalFile(container_, *payment.file, this);
}

// Sets every text that depends on the language alone, then renders, because dates, amounts, the
// frequency and the cancelled note are worded from the data and need the new language too.
void RentalDetailsPage::retranslate() {
    title_->setText(rentals_texts::detailsTitleFor(rentalId_));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    cancel_->setText(rentals_texts::cancelAgreement());
    cancel_->setIcon(glyphIcon(icons::cancel, AppColors::errorColor(), 18));
    // The order has to follow the row constants used in renderInfo(): the text at position i
    // labels the value at position i. Moving one without the other puts a caption beside the wrong
    // value.
    const QString labels[InfoRowCount] = {
        rentals_texts::documentId(),   rentals_texts::rentAmount(), rentals_texts::period(),
        rentals_texts::periodsCount(), rentals_texts::startDate(),  rentals_texts::reminderTime(),
        rentals_texts::totalPaid(),    rentals_texts::returnDate(), rentals_texts::settledTotal()};
    for (int i = 0; i < InfoRowCount; ++i) labels_[i]->setText(labels[i]);
    edit_->setToolTip(rentals_texts::editDocumentId());
    return_->setText(rentals_texts::takeBack());
    image_->setText(rentals_texts::image());
    file_->setText(rentals_texts::openFile());
    paymentsTitle_->setText(rentals_texts::payments());
    addPayment_->setText(rentals_texts::addPayment());
    // The cast relies on buildPaymentsCard() having put a RentalPaymentTitles in this member. The
    // fifth title is blank, so that column has no heading, but its place in the list is kept.
    static_cast<RentalPaymentTitles*>(paymentTitles_)
        ->setTitles({rentals_texts::date(), rentals_texts::amount(), rentals_texts::paymentMethod(),
                     rentals_texts::notes(), QString()});
    paymentsEmpty_->setText(rentals_texts::noPayments());
    render();
}

// Picks the page from the agreement's state. Data is tested before the error, so a value that
// still carries data along with a failure keeps the content on screen; the error page needs a
// failure with no data, and the spinner is what remains when there is neither.
void RentalDetailsPage::render() {
    const AsyncValue<RentalDetails> value = container_.read(rentalDetailsProvider({clientId_, rentalId_}));
    const RentalDetails* rental = value.valueIf();
    // The slots need the agreement after this call has returned, so they get a copy. Without data
    // it is cleared, which turns all of them off.
    shown_ = rental ? std::optional<RentalDetails>(*rental) : std::nullopt;
    badge_->setVisible(rental != nullptr);
    cancel_->setVisible(rental && RentalActions::of(*rental).cancel);
    if (rental) {
        badge_->setStatus(rental->status);
        renderInfo(*rental);
        // Payments are drawn only once there is an agreement, since their card sits on the content
        // page. A payments change that arrives earlier is not lost: this call reads the provider
        // afresh.
        renderPayments();
        body_->setCurrentWidget(content_);
    } else if (value.hasError()) {
        errorView_->setMessage(value.error().message);
        body_->setCurrentWidget(errorView_);
    } else {
        body_->setCurrentWidget(loading_);
    }
}

// Fills the left card from the agreement. Hidden widgets get their text as well, with an empty
// string for an absent value, so nothing from the previous agreement data stays behind in them.
void RentalDetailsPage::renderInfo(const RentalDetails& rental) {
    const RentalActions actions = RentalActions::of(rental);
    property_->setText(rentalShownText(rental.propertyName));
    customer_->setText(format::displayText(rental.customerName.value_or(QString())));
    // An unnamed customer hides the line, unlike the property above, which shows the missing-value
    // mark.
    customer_->setVisible(rentalHasText(rental.customerName));

    cancelledBox_->setVisible(rental.isCancelled());
    // Reads as the cancelled text alone, or followed by a colon and the date when the agreement
    // has one.
    cancelledText_->setText(rentals_texts::cancelled() +
                            (rental.cancelledAt ? u": "_s + format::formatDate(rental.cancelledAt) : QString()));
    reason_->setVisible(rental.isCancelled() && rentalHasText(rental.cancelledReason));
    // The reason is free text and gets the note limit in place of the default one.
    reason_->setText(format::displayText(rental.cancelledReason.value_or(QString()), format::displayNoteLimit));

    // One currency serves all three amounts; when the agreement has none, an empty code is passed
    // to the formatter.
    const QString code = rental.currencyCode().value_or(QString());
    values_[DocumentIdRow]->setText(rentalShownText(rental.documentId));
    values_[RateRow]->setText(format::formatMoney(rental.ratePerPeriod.value_or(QString()), code));
    values_[PeriodRow]->setText(format::displayText(rentals_texts::frequencyText(rental.rentalFrequency)));
    // Open-ended is shown only while the property is still out. An open-ended agreement returned
    // after 7 periods shows 7, and one with no count that is not open-ended shows 0.
    values_[PeriodsRow]->setText(rental.isOpenEnded && !rental.returnedOn
                                     ? rentals_texts::openEnded()
                                     : QString::number(rental.totalPeriods.value_or(0)));
    values_[StartRow]->setText(rentalShownText(rental.startDate));
    values_[ReminderRow]->setText(format::displayText(rentals_texts::reminderText(rental.reminderTiming)));
    values_[TotalPaidRow]->setText(format::formatMoney(rental.totalPaid.value_or(QString()), code));
    // This row and the next appear only when their value exists. The other rows stay visible and
    // show a substitute text where they have one.
    rows_[ReturnedRow]->setVisible(rental.returnedOn.has_value());
    values_[ReturnedRow]->setText(format::displayText(rental.returnedOn.value_or(QString())));
    rows_[SettledRow]->setVisible(rental.settledTotal.has_value());
    values_[SettledRow]->setText(format::formatMoney(rental.settledTotal.value_or(QString()), code));
    // The edit button is disabled rather than hidden, so the document id's row keeps its height
    // and layout. The return, cancel and add-payment buttons are hidden when not allowed.
    edit_->setEnabled(actions.editDocumentId);

    return_->setVisible(actions.returnRental);
    const bool image = rentalHasText(rental.image);
    const bool file = rentalHasText(rental.file);
    // One attachment is enough for the divider and the holder: with a picture and no file, both
    // show and only the file button is hidden.
    attachmentsDivider_->setVisible(image || file);
    attachments_->setVisible(image || file);
    image_->setVisible(image);
    file_->setVisible(file);
    addPayment_->setVisible(actions.addPayment);
}

// Chooses the page of the payments stack in the same order as render(): data, then error, then
// spinner. An empty list counts as data and gets the empty text, not the error.
void RentalDetailsPage::renderPayments() {
    const AsyncValue<QList<RentalPayment>> value = container_.read(rentalPaymentsProvider({clientId_, rentalId_}));
    const QList<RentalPayment>* payments = value.valueIf();
    // Without data the model is emptied, so rows from an earlier state cannot be pressed or
    // opened.
    paymentsModel_->setPayments(payments ? *payments : QList<RentalPayment>());
    if (payments) {
        // The cast gives both branches a common type, as a label pointer and a list pointer do not
        // convert to each other.
        paymentsBody_->setCurrentWidget(payments->isEmpty() ? static_cast<QWidget*>(paymentsEmpty_) : paymentsList_);
    } else if (value.hasError()) {
        paymentsError_->setMessage(value.error().message);
        paymentsBody_->setCurrentWidget(paymentsError_);
    } else {
        paymentsBody_->setCurrentWidget(paymentsLoading_);
    }
    // The titles line up with the rows: without rows they have nothing to stand over.
    const bool rowsShown = paymentsBody_->currentWidget() == paymentsList_;
    paymentTitles_->setVisible(rowsShown);
    paymentTitlesLine_->setVisible(rowsShown);
    // The titles take their cells from the viewport's position and width, which can change with
    // the rows, for instance when a scroll bar appears, although the titles themselves did not.
    paymentTitles_->update();
}

void RentalDetailsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Runs retranslate(), which also redraws the data, so open pages follow a language switch
    // without fetching anything again.
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// Makes the page for a matched route. An id that the route does not yield becomes 0, and the page
// is still built and asks for that id. No parent is passed, so the caller has to place and own the
// result.
QWidget* buildRentalDetailsPage(ProviderContainer& container, const RouteMatch& match) {
    return new RentalDetailsPage(container, match.intParam(u"clientId"_s).value_or(0),
                                 match.intParam(u"rentalId"_s).value_or(0));
}
