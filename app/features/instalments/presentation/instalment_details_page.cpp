/*
 * Shows one instalment agreement with its summary cards and payment schedule, and starts payments
 * on it. The constructor builds the widgets, subscribes to the details provider and to this
 * agreement's entry in the shared cache, then fills everything through retranslate, which ends in
 * render. From then on a change in either source leads back to render, which reads both afresh,
 * merges them with InstalmentShown::of and pushes the result into the widgets. User actions do not
 * edit the widgets' data: reload invalidates the provider, and pay hands over to payInstalment and
 * renders again afterwards.
 */
#include "features/instalments/presentation/instalment_details_page.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/instalments/instalments_controller.h"
#include "features/instalments/instalments_routes.h"
#include "features/instalments/presentation/instalment_payment_dialog.h"
#include "features/instalments/presentation/instalment_schedule_delegate.h"
#include "features/instalments/presentation/instalment_schedule_model.h"
#include "features/instalments/presentation/instalment_status_chip.h"
#include "features/instalments/presentation/instalment_texts.h"
#include "router/navigator.h"
#include "router/route.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/supplier_widgets.h"
#include "shared/widgets/unsettled_writes_band.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr char16_t detailsPaymentsGlyph = 0xef63;

// Presence decides, not content: an a that holds an empty string or a zero still wins over b.
template <class T>
std::optional<T> firstOf(const std::optional<T>& a, const std::optional<T>& b) {
    return a ? a : b;
}
}  // namespace

QWidget* buildInstalmentDetailsPage(ProviderContainer& container, const RouteMatch& match) {
    // A route without a usable id opens the page for id 0 instead of failing here.
    return new InstalmentDetailsPage(container, match.intParam(u"id"_s).value_or(0));
}

// ---- InstalmentShown

InstalmentShown InstalmentShown::of(const InstalmentDetails& details, const std::optional<Instalment>& cached,
                                    QDate today) {
    // Merges the loaded details with the cached list record. For the plain fields the details win
    // and the cache fills the gaps; paid amount, count, status and date have rules of their own
    // below. The date is passed in, so the result does not depend on reading a clock here.
    const Instalment& d = details.instalment;
    // An empty record stands in for a missing one, so the fallbacks can read c without testing
    // cached each time.
    const Instalment c = cached.value_or(Instalment{});
    InstalmentShown s;
    s.currency = firstOf(d.currency, c.currency);
    s.clientName = firstOf(d.clientName, c.clientName);
    s.description = firstOf(d.description, c.description);
    s.totalAmount = firstOf(d.totalAmount, c.totalAmount);
    s.remainingAmount = firstOf(d.remainingAmount, c.remainingAmount);
    s.initialPayment = firstOf(d.initialPayment, c.initialPayment);
    s.image = firstOf(d.image, c.image);
    s.pdf = firstOf(d.pdf, c.pdf);
    // Either amount in the details is enough to make them the source of the paid sum. With
    // neither, the cached record supplies it, or 0 if there is no record.
    if (!d.paidAmount && !d.totalAmount)
        s.paid = cached ? c.paid() : 0;
    else
        s.paid = d.paid();
    // The number of schedule rows is the last resort, used when neither record states a count.
    s.count = d.installmentCount ? *d.installmentCount
                                 : (c.installmentCount ? *c.installmentCount : qint64(details.payments.size()));
    // Here the order is reversed: a cached record decides the status, unless the details have
    // isCompleted set.
    s.status = d.isCompleted || !cached ? d.status(today) : c.status(today);
    const double total = format::parseAmount(s.totalAmount.value_or(QString()));
    // With a schedule the paid rows are counted. Without one the count is estimated from the
    // money, rounding down so that a part-paid instalment is not counted: 350 paid of 1000 over 10
    // instalments gives 3.5, so 3. The test on total also keeps the division from running on zero.
    if (!details.payments.isEmpty())
        s.paidCount = details.paidCount();
    else if (total > 0 && s.count > 0)
        s.paidCount = int(std::floor(s.paid / total * double(s.count)));
    s.nextPayment = details.nextPayment();

    const std::optional<InstalmentPayment>& next = s.nextPayment;
    std::optional<QDateTime> date;
    // The first date present wins, and the order matters: the next payment's due date, its payment
    // date, the next payment date of the details and then of the cache, and last the agreement's
    // own due date from the same two.
    for (const std::optional<QDateTime>& candidate :
         {next ? next->dueDate : std::nullopt, next ? next->paymentDate : std::nullopt, d.nextPaymentDate,
          c.nextPaymentDate, d.dueDate, c.dueDate})
        if (!date && candidate) date = candidate;
    // A completed agreement has no next date to show, so its status text takes that place on the
    // card.
    s.nextDate =
        s.status == InstalmentStatus::completed ? instalmenttexts::statusCompleted() : format::formatDate(date);
    const QString code = s.currency.value_or(QString());
    // What is still owed on the next payment goes before the amount stated in the details. If
    // neither exists the subtitle stays unset and the card is built without that line.
    if (next)
        s.nextSubtitle = format::formatMoney(next->remaining(), code);
    else if (d.nextPaymentAmount)
        s.nextSubtitle = format::formatMoney(*d.nextPaymentAmount, code);
    return s;
}

// ---- InstalmentProgressBar

InstalmentProgressBar::InstalmentProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"instalmentProgress"_s);
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A count below 1 hides the bar altogether, so it takes no room in the header card's layout.
void InstalmentProgressBar::setCounts(qint64 count, int paidCount) {
    count_ = count;
    paidCount_ = paidCount;
    setVisible(count >= 1);
    update();
}

// Colours are looked up on each call and not stored, so after a theme change a repaint is enough.
// A count of 5 with 2 paid gives two positive segments followed by three in the outline colour.
QList<QColor> InstalmentProgressBar::segmentColors() const {
    QList<QColor> out;
    // A count beyond what a row can show still paints one pixel a segment at most.
    const qint64 shown = std::min<qint64>(count_, 1000);
    for (qint64 i = 0; i < shown; ++i) out << (i < paidCount_ ? AppColors::positive() : AppTheme::colors().outline);
    return out;
}

void InstalmentProgressBar::paintEvent(QPaintEvent*) {
    const QList<QColor> colors = segmentColors();
    if (colors.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal step = qreal(width()) / qreal(colors.size());
    for (qsizetype i = 0; i < colors.size(); ++i) {
        // Each segment gives up a pixel on both sides, which makes a gap of 2: at width 300 with
        // 10 segments the step is 30 and a segment is 28 wide. The floor of 1 keeps segments
        // visible once the step drops below 3.
        const QRectF r(i * step + 1, 0, std::max<qreal>(1, step - 2), height());
        const bool first = i == 0;
        const bool last = i == colors.size() - 1;
        QPainterPath path;
        if (!first && !last) {
            path.addRect(r);
        } else {
            // Rounded at the outer ends only.
            QPainterPath rounded;
            rounded.addRoundedRect(r, 6, 6);
            QPainterPath square;
            // The inner half is covered by a plain rectangle, which squares off the corners facing
            // the neighbour. A lone segment is both first and last, gets no rectangle, and stays
            // rounded at both ends.
            if (first && !last) square.addRect(r.adjusted(r.width() / 2, 0, 0, 0));
            if (last && !first) square.addRect(r.adjusted(0, 0, -r.width() / 2, 0));
            path = rounded.united(square);
        }
        p.setBrush(colors[i]);
        p.drawPath(path);
    }
}

// ---- InstalmentDetailsPage

InstalmentDetailsPage::InstalmentDetailsPage(ProviderContainer& container, qint64 id, QWidget* parent)
    : QWidget(parent), container_(container), id_(id) {
    setObjectName(u"instalmentDetailsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    back_ = iconButton(icons::arrowBack, u"backButton"_s, this);
    top->addWidget(back_, 0, Qt::AlignVCenter);
    title_ = plainLabel(u"headline"_s, this);
    top->addWidget(title_, 0, Qt::AlignVCenter);
    number_ = plainLabel(u"secondaryBody"_s, this);
    number_->setObjectName(u"agreementNumber"_s);
    number_->setText(u"№"_s + QString::number(id_));
    top->addWidget(number_, 0, Qt::AlignVCenter);
    top->addStretch(1);
    pay_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    pay_->setObjectName(u"payNext"_s);
    top->addWidget(pay_, 0, Qt::AlignVCenter);
    reloading_ = new Spinner(18, 2, {}, this);
    reloading_->setObjectName(u"detailsReloading"_s);
    top->addWidget(reloading_, 0, Qt::AlignVCenter);
    refresh_ = iconButton(icons::refresh, u"detailsRefresh"_s, this);
    top->addWidget(refresh_, 0, Qt::AlignVCenter);
    // The row keeps its height when the pay button goes (a completed agreement).
    top->addStrut(pay_->sizeHint().height());
    column->addLayout(top);

    // The check callback holds the container by reference, so the container must outlive the band.
    // When a write settles, render runs again because the pay button's enabled state depends on
    // it.
    band_ = new UnsettledWritesBand(
        container_, instalmentPaymentFamily,
        [&container](UnsettledWrite write) { return checkUnsettledInstalmentPayment(container, std::move(write)); },
        this);
    connect(band_, &UnsettledWritesBand::settled, this, [this] { render(); });
    column->addWidget(band_);

    stack_ = new AsyncStack([this] { reload(); }, 36, 4, this);
    auto* scroll = new QScrollArea(stack_);
    scroll->setObjectName(u"detailsScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body comes back without a parent and the scroll area takes ownership of it here.
    // setWidget also turns on the body's background fill, so the fill has to be switched off after
    // this call, not before.
    scroll->setWidget(buildBody());
    scroll->viewport()->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    stack_->setContent(scroll);
    column->addWidget(stack_, 1);

    connect(back_, &QToolButton::clicked, this, [this] { back(); });
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    connect(pay_, &QPushButton::clicked, this, [this] { pay(); });

    // The subscriptions are kept in a member because their callbacks use this page.
    subscriptions_ += container_.listen(instalmentDetailsProvider(id_), [this] { render(); });
    // The selector gets its own copy of the id and so does not need the page pointer. It narrows
    // the cache to this agreement's entry, or nullopt when the entry is absent.
    const qint64 key = id_;
    subscriptions_ += container_.listen(instalmentsCacheProvider.select([key](const QMap<qint64, Instalment>& cache) {
        return cache.contains(key) ? std::optional<Instalment>(cache.value(key)) : std::nullopt;
    }),
                                        [this] { render(); });
    // Must come last: it sets texts on widgets made above and in buildBody, and its closing render
    // gives the page its first content.
    retranslate();
}

InstalmentDetailsPage::~InstalmentDetailsPage() = default;

// Builds the scrolling part once and stores the widgets that retranslate and render fill later, so
// it has to run before either of them. Only the avatar and the summary cards are recreated on a
// render; the other widgets are updated in place.
QWidget* InstalmentDetailsPage::buildBody() {
    auto* body = new QWidget;
    body->setObjectName(u"detailsBody"_s);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* head = new CardFrame(body);
    head->setObjectName(u"detailsHeaderCard"_s);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    avatarBox_ = new QWidget(head);
    avatarBox_->setFixedSize(48, 48);
    // The layout installs itself on the box through its parent argument; render reaches it by
    // layout() to swap the avatar.
    new QVBoxLayout(avatarBox_);
    avatarBox_->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(avatarBox_, 0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    client_ = wrappedTextLabel(u"boldTitle"_s, head);
    client_->setObjectName(u"detailsClient"_s);
    phone_ = plainLabel(u"secondaryBody"_s, head);
    phone_->setObjectName(u"detailsPhone"_s);
    description_ = wrappedTextLabel(u"lead"_s, head);
    description_->setObjectName(u"detailsDescription"_s);
    who->addWidget(client_);
    who->addWidget(phone_);
    who->addWidget(description_);
    row->addLayout(who, 1);
    status_ = new InstalmentStatusChip(InstalmentStatus::active, head);
    status_->setObjectName(u"detailsStatus"_s);
    row->addWidget(status_, 0, Qt::AlignTop);
    head->body()->addLayout(row);
    progress_ = new InstalmentProgressBar(head);
    head->body()->addWidget(progress_);
    paidCount_ = plainLabel(u"caption"_s, head);
    paidCount_->setObjectName(u"paidCount"_s);
    head->body()->addWidget(paidCount_);
    documents_ = new QWidget(head);
    auto* docs = new QHBoxLayout(documents_);
    docs->setContentsMargins(0, 0, 0, 0);
    docs->setSpacing(8);
    imageChip_ = new AppButton(QString(), AppButton::Variant::Outlined, documents_);
    imageChip_->setObjectName(u"imageDocument"_s);
    pdfChip_ = new AppButton(u"PDF"_s, AppButton::Variant::Outlined, documents_);
    pdfChip_->setObjectName(u"pdfDocument"_s);
    docs->addWidget(imageChip_);
    docs->addWidget(pdfChip_);
    docs->addStretch(1);
    head->body()->addWidget(documents_);
    // The address is read at the click, not at connection time, so one connection serves whatever
    // render last stored in image_. The PDF button works the same way.
    connect(imageChip_, &QPushButton::clicked, this, [this] {
        if (image_) openDocument(*image_);
    });
    connect(pdfChip_, &QPushButton::clicked, this, [this] {
        if (pdf_) openDocument(*pdf_);
    });
    column->addWidget(head);

    summaryBox_ = new QWidget(body);
    summaryBox_->setObjectName(u"summaryCards"_s);
    auto* flow = new FlowLayout(summaryBox_, 12, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(summaryBox_);

    scheduleTitle_ = plainLabel(u"heading"_s, body);
    column->addWidget(scheduleTitle_);
    scheduleCard_ = new CardFrame(body);
    scheduleCard_->setObjectName(u"scheduleCard"_s);
    scheduleCard_->setPadding(0);
    scheduleCard_->body()->setSpacing(0);
    auto* scheduleHead = new QWidget(scheduleCard_);
    auto* headColumn = new QVBoxLayout(scheduleHead);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(0);
    headColumn->addWidget(new InstalmentScheduleHeader(scheduleHead));
    headColumn->addWidget(dividerLine(scheduleHead));
    scheduleHead_ = scheduleHead;
    scheduleCard_->body()->addWidget(scheduleHead_);
    schedule_ = rowListView(scheduleCard_, u"scheduleList"_s, QAbstractItemView::SingleSelection);
    // Sound because the schedule's rows share one height, which render also relies on to size the
    // list.
    schedule_->setUniformItemSizes(true);
    schedule_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page scrolls, not the schedule: the list is as high as its rows.
    schedule_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scheduleModel_ = new InstalmentScheduleModel(schedule_);
    schedule_->setModel(scheduleModel_);
    auto* delegate = new InstalmentScheduleDelegate(schedule_, scheduleModel_);
    schedule_->setItemDelegate(delegate);
    // Lets eventFilter see the list's key presses, so that Enter can pay the current row.
    schedule_->installEventFilter(this);
    // The delegate reports a row number, which takes the same path through pay as the keyboard
    // does.
    connect(delegate, &InstalmentScheduleDelegate::payPressed, this, [this](int r) { pay(r); });
    scheduleCard_->body()->addWidget(schedule_);
    noSchedule_ = plainLabel(u"secondaryBody"_s, scheduleCard_);
    noSchedule_->setObjectName(u"noSchedule"_s);
    noSchedule_->setAlignment(Qt::AlignCenter);
    noSchedule_->setContentsMargins(16, 28, 16, 28);
    scheduleCard_->body()->addWidget(noSchedule_);
    column->addWidget(scheduleCard_);
    column->addStretch(1);
    return body;
}

// Serves language and theme changes alike: the icons are drawn in a fixed colour and must be made
// again for a new theme. The final render is needed because the card labels and the completed text
// are also translated strings, written there.
void InstalmentDetailsPage::retranslate() {
    back_->setToolTip(instalmenttexts::back());
    title_->setText(instalmenttexts::detailsTitle());
    pay_->setText(instalmenttexts::pay());
    pay_->setIcon(glyphIcon(detailsPaymentsGlyph, Qt::white, 18));
    refresh_->setToolTip(instalmenttexts::retry());
    imageChip_->setText(instalmenttexts::documents());
    imageChip_->setIcon(glyphIcon(icons::image, AppColors::primaryColor(), 18));
    pdfChip_->setIcon(glyphIcon(icons::pdf, AppColors::primaryColor(), 18));
    scheduleTitle_->setText(instalmenttexts::schedule());
    noSchedule_->setText(instalmenttexts::noSchedule());
    render();
}

void InstalmentDetailsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) retranslate();
}

bool InstalmentDetailsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == schedule_ && event->type() == QEvent::KeyPress) {
        // Anything but a definite true in isPaid counts as unpaid. Returning true keeps the list
        // from handling the key as well; on a paid row, or with no current one, the key goes on as
        // usual.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = schedule_->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid() &&
            scheduleModel_->at(current.row()).isPaid != true) {
            pay(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void InstalmentDetailsPage::render() {
    const AsyncValue<InstalmentDetails> value = container_.read(instalmentDetailsProvider(id_));
    // A null result means there are no details to draw, and the stack has already been given the
    // state to show. The pay button sits outside the stack, so it has to be hidden separately.
    const InstalmentDetails* details = stack_->showValue(value);
    // Runs only for a reload over details already on screen; a first load has no details and
    // leaves this spinner hidden.
    reloading_->setVisible(details && value.isLoading());
    if (!details) {
        pay_->setVisible(false);
        return;
    }
    const QMap<qint64, Instalment> cache = container_.read(instalmentsCacheProvider);
    const std::optional<Instalment> cached =
        cache.contains(id_) ? std::optional<Instalment>(cache.value(id_)) : std::nullopt;
    const QDate today = instalmentsToday(container_);
    const InstalmentShown shown = InstalmentShown::of(*details, cached, today);
    // Visibility follows the agreement, the enabled state follows earlier writes: while a payment
    // on this agreement is unsettled the button stays in view but cannot be pressed.
    pay_->setVisible(shown.status != InstalmentStatus::completed && shown.nextPayment.has_value());
    pay_->setEnabled(!instalmentPaymentUnsettled(container_, id_));

    clearLayout(avatarBox_->layout());
    avatarBox_->layout()->addWidget(
        new SupplierAvatar(SupplierAvatarLook{shown.clientName, {}, false, false}, 24, avatarBox_));
    // Trimming first makes a name of nothing but spaces count as missing.
    const QString name = shown.clientName.value_or(QString()).trimmed();
    client_->setText(name.isEmpty() ? format::missingValue() : format::displayText(name));
    phone_->setVisible(details->clientPhone.has_value());
    phone_->setText(details->clientPhone.value_or(QString()));
    const QString description = shown.description.value_or(QString());
    description_->setVisible(!description.isEmpty());
    description_->setText(description);
    status_->setStatus(shown.status);
    progress_->setCounts(shown.count, shown.paidCount);
    paidCount_->setText(QString::number(shown.paidCount) + u" / "_s + QString::number(shown.count));
    // Kept in members because the document buttons read them when clicked.
    image_ = shown.image;
    pdf_ = shown.pdf;
    imageChip_->setVisible(image_.has_value());
    pdfChip_->setVisible(pdf_.has_value());
    documents_->setVisible(image_ || pdf_);

    renderSummary(shown);

    scheduleModel_->setEntries(details->payments, today, shown.currency.value_or(QString()));
    const bool hasSchedule = !details->payments.isEmpty();
    scheduleHead_->setVisible(hasSchedule);
    schedule_->setVisible(hasSchedule);
    // Twelve payments make the list twelve times rowHeight high. Its own scroll bar is off, so the
    // delegate's rows must match this constant, or the last ones would be cut off or leave a gap.
    schedule_->setFixedHeight(int(details->payments.size()) * instalmentschedule::rowHeight);
    noSchedule_->setVisible(!hasSchedule);
}

void InstalmentDetailsPage::renderSummary(const InstalmentShown& shown) {
    // The old cards are destroyed later, from the event loop, but leave the list at once. The
    // height pass below, summary and summaryValue therefore see the new cards alone.
    for (CardFrame* card : std::as_const(summaryCards_)) card->deleteLater();
    summaryCards_.clear();
    const QString code = shown.currency.value_or(QString());
    // Without a tone the value keeps its label style, and without a subtitle no third label is
    // made. The object names set here are how summary and summaryValue find the labels again.
    const auto add = [this](const QString& label, const QString& value, std::optional<QString> tone,
                            std::optional<QString> subtitle) {
        auto* card = new CardFrame(summaryBox_);
        card->setFixedWidth(220);
        card->body()->setSpacing(4);
        QLabel* l = plainLabel(u"secondarySmall"_s, card);
        l->setObjectName(u"summaryLabel"_s);
        l->setText(label);
        QLabel* v = plainLabel(u"boldTitle"_s, card);
        v->setObjectName(u"summaryValue"_s);
        v->setText(value);
        if (tone) setTone(v, *tone);
        card->body()->addWidget(l);
        card->body()->addWidget(v);
        if (subtitle) {
            QLabel* s = plainLabel(u"secondarySmall"_s, card);
            s->setObjectName(u"summarySubtitle"_s);
            s->setText(*subtitle);
            card->body()->addWidget(s);
        }
        card->body()->addStretch(1);
        summaryBox_->layout()->addWidget(card);
        summaryCards_ << card;
    };
    const double remaining = format::parseAmount(shown.remainingAmount.value_or(QString()));
    add(instalmenttexts::columnTotal(), format::formatMoney(shown.totalAmount.value_or(QString()), code), std::nullopt,
        std::nullopt);
    add(instalmenttexts::columnPaid(), format::formatMoney(shown.paid, code), u"positive"_s, std::nullopt);
    add(instalmenttexts::columnRemaining(), format::formatMoney(shown.remainingAmount.value_or(QString()), code),
        remaining > 0 ? std::optional<QString>(u"danger"_s) : std::nullopt, std::nullopt);
    // This card is optional, so the next payment card is at index 3 without it and at index 4 with
    // it. Callers of summaryValue have to allow for that.
    if (shown.initialPayment)
        add(instalmenttexts::initialPayment(), format::formatMoney(*shown.initialPayment, code), std::nullopt,
            std::nullopt);
    add(instalmenttexts::columnNextPayment(), shown.nextDate,
        shown.status == InstalmentStatus::expired ? u"danger"_s : u"primary"_s, shown.nextSubtitle);
    // One height for the row: the card with a subtitle sets it.
    int height = 0;
    for (CardFrame* card : std::as_const(summaryCards_)) height = std::max(height, card->sizeHint().height());
    for (CardFrame* card : std::as_const(summaryCards_)) card->setMinimumHeight(height);
}

// Reads label and value back from the cards on screen, in display order, so it reflects the last
// render and not the provider's current state.
QList<QPair<QString, QString>> InstalmentDetailsPage::summary() const {
    QList<QPair<QString, QString>> out;
    for (CardFrame* card : summaryCards_)
        out.append(
            {card->findChild<QLabel*>(u"summaryLabel"_s)->text(), card->findChild<QLabel*>(u"summaryValue"_s)->text()});
    return out;
}

// An index past the last card gives nullptr; a negative one is not checked, so callers must pass 0
// or more. The label belongs to its card and goes away after the next render, so it should not be
// kept.
QLabel* InstalmentDetailsPage::summaryValue(int index) const {
    return index < summaryCards_.size() ? summaryCards_[index]->findChild<QLabel*>(u"summaryValue"_s) : nullptr;
}

void InstalmentDetailsPage::openDocument(const QString& address) {
    if (!openServiceFile(container_, address)) showError(this, fileOpenFailedText());
}

// With a row, that schedule entry is paid; without one, payInstalment gets just the details, as
// from the button at the top.
void InstalmentDetailsPage::pay(std::optional<int> row) {
    const AsyncValue<InstalmentDetails> value = container_.read(instalmentDetailsProvider(id_));
    const InstalmentDetails* details = value.valueIf();
    if (!details) return;
    // The disabled top button does not cover this: a row's pay press and the Enter key come here
    // without passing through it.
    if (instalmentPaymentUnsettled(container_, id_)) {
        showError(this, settledWriteMessage(WriteState::unsettled));
        return;
    }
    // Rendering after the payment flow picks up the unsettled state again, which sets whether the
    // top button can be pressed.
    const auto after = [this] { render(); };
    if (row) {
        // Guards the at() call below against a row number that no longer fits the model.
        if (*row < 0 || *row >= scheduleModel_->rowCount()) return;
        spawn(payInstalment(this, container_, id_, *details, scheduleModel_->at(*row)), this, after);
    } else {
        spawn(payInstalment(this, container_, id_, *details), this, after);
    }
}

void InstalmentDetailsPage::back() {
    Navigator& navigator = container_.read(navigatorProvider);
    // With nothing to pop, for instance when this page is the first in the history, the agreement
    // list is opened instead.
    if (navigator.canPop())
        navigator.pop();
    else
        navigator.go(QStringView(InstalmentsRoutes::page).toString());
}

// Nothing is fetched or drawn here directly: the provider's change reaches the page through the
// listener set in the constructor.
void InstalmentDetailsPage::reload() { container_.invalidate(instalmentDetailsProvider(id_)); }
