/*
 * Draws small profile page parts (chips, label and value rows, a date field, a pager, tinted
 * notes) and runs the date and time pickers. The date field and the pager hold a value but do not
 * change it on a user's action: they call the owner's callback and show something new only when
 * the owner sets it. The pickers are coroutines that put their content into an overlay dialog,
 * wait for its result and return no value when it was dismissed. The date field opens its picker
 * this way and must therefore expect to be deleted while it waits.
 */
#include "shared/widgets/profile_widgets.h"

#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int chipPadX = 8;
constexpr int chipGlyphAdvance = 18;
constexpr int chipHeight = 24;

// Both the size hint and the painting take their look from here, so the width asked for matches
// what is drawn. A chip without an icon passes glyph 0.
ChipLook statusChipLook(QColor color, std::optional<char16_t> icon) {
    return {.color = color, .leading = true, .glyph = icon.value_or(0), .inset = chipPadX};
}

QToolButton* pagerButton(char16_t glyph, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFont(theme::iconFont(20));
    b->setText(QString(QChar(glyph)));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}  // namespace

// ---- StatusChip

StatusChip::StatusChip(QString label, QColor color, std::optional<char16_t> icon, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), color_(color), icon_(icon) {
    // A layout may make the chip narrower than its label, so the tooltip carries the whole text.
    setToolTip(label_);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void StatusChip::setLabel(const QString& label) {
    label_ = label;
    setToolTip(label_);
    // The preferred width follows the label, so the layout has to ask for it again; a repaint
    // alone would keep the old width.
    updateGeometry();
    update();
}

QSize StatusChip::sizeHint() const { return {chipWidthFor(label_, statusChipLook(color_, icon_)) + 1, chipHeight}; }

// The least width is 8 px on each side and 16 px for text, 32 in all, or 50 with the icon's 18.
QSize StatusChip::minimumSizeHint() const { return {chipPadX * 2 + (icon_ ? chipGlyphAdvance : 0) + 16, chipHeight}; }

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChip(p, rect(), label_, statusChipLook(color_, icon_));
}

// ---- InfoRow

InfoRow::InfoRow(const QString& label, const QString& value, std::optional<QColor> valueColor, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 7, 0, 7);
    row->setSpacing(8);
    label_ = plainLabel(u"secondary"_s, this, true);
    label_->setText(label);
    // A fixed label width lines up the values of rows placed under each other; the value takes the
    // rest.
    label_->setFixedWidth(170);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value_ = plainLabel(u"emphasis"_s, this, true);
    value_->setText(value);
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (valueColor) {
        // A changed copy of the label's own palette is set, so its other colours stay as they
        // were.
        QPalette pal = value_->palette();
        pal.setColor(QPalette::WindowText, *valueColor);
        value_->setPalette(pal);
    }
    row->addWidget(label_, 0, Qt::AlignTop);
    row->addWidget(value_, 1, Qt::AlignTop);
}

// ---- DateField

DateField::DateField(QString label, std::optional<QDate> value, ChangeFn onChanged, std::optional<QDate> firstDate,
                     std::optional<QDate> lastDate, bool clearable, QWidget* parent)
    : QFrame(parent),
      label_(std::move(label)),
      value_(value),
      onChanged_(std::move(onChanged)),
      first_(firstDate),
      last_(lastDate),
      clearable_(clearable) {
    setObjectName(u"dateField"_s);
    setProperty("role", u"dateField"_s);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(new IconWidget(
        icons::calendar, 18, [this] { return palette().color(QPalette::Dark); }, this));
    text_ = plainLabel({}, this);
    row->addWidget(text_, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName(u"dateFieldClear"_s);
    clear_->setFont(theme::iconFont(18));
    clear_->setText(QString(QChar(icons::close)));
    clear_->setAutoRaise(true);
    connect(clear_, &QToolButton::clicked, this, [this] {
        // Clearing only reports an empty date. The field goes on showing the old one until the
        // owner calls setValue().
        if (onChanged_) onChanged_(std::nullopt);
    });
    row->addWidget(clear_);
    refresh();
}

void DateField::setLabel(const QString& label) {
    label_ = label;
    refresh();
}

// Does not call onChanged_, so the owner may call this from inside that callback without starting
// a loop.
void DateField::setValue(std::optional<QDate> value) {
    value_ = value;
    refresh();
}

QString DateField::shownText() const { return value_ ? value_->toString(u"dd.MM.yyyy") : QString(); }

// Brings text, style role, tooltip and clear button in line with label_ and value_; whatever
// changes either of them must call it. An empty field shows its label in the value's place.
void DateField::refresh() {
    const bool empty = !value_;
    text_->setText(empty ? label_ : shownText());
    text_->setProperty("role", empty ? u"hint"_s : u"body"_s);
    // A style sheet does not look at a changed property by itself, so the label is polished again
    // to take the new role's look.
    repolish(text_);
    setToolTip(label_);
    clear_->setVisible(clearable_ && value_.has_value());
}

QDate DateField::pickerFirst() const { return first_.value_or(QDate(2000, 1, 1)); }
// Without a limit of its own the field reaches to 1 January twenty years on: for a day in 2025
// that is 01.01.2045.
QDate DateField::pickerLast(QDate today) const { return last_.value_or(QDate(today.year() + 20, 1, 1)); }
QDate DateField::pickerInitial(QDate today) const {
    const QDate initial = value_.value_or(today);
    // std::clamp needs its lower bound not above its upper one, so a last date before the first is
    // raised to the first. With the default limits a value of 10.05.1999 opens the picker on
    // 01.01.2000.
    return std::clamp(initial, pickerFirst(), std::max(pickerFirst(), pickerLast(today)));
}

void DateField::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    openPicker();
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // These keys open the picker as a click does and are not passed on; the other keys go to
        // the frame.
        openPicker();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DateField::openPicker() {
    // Today comes from the overlay host's clock, the one source of the date for the picker's
    // defaults.
    const QDate today = OverlayHost::clockFor(this).now().date();
    // The field may be deleted while the picker is open, and this pointer then turns null.
    QPointer<DateField> self(this);
    // The coroutine takes its state as parameters: captures would live in the lambda, which is
    // gone once this function returns.
    auto run = [](auto self, auto today) -> QCoro::Task<void> {
        if (!self) co_return;
        const std::optional<QDate> picked =
            co_await pickDate(self, self->pickerInitial(today), self->pickerFirst(), self->pickerLast(today));
        // The field is checked again because the wait lies between. A dismissed picker reports
        // nothing, so only the clear button sends an empty date.
        if (self && picked && self->onChanged_) self->onChanged_(*picked);
    };
    spawn(run(self, today), this);
}

// ---- PaginationBar

PaginationBar::PaginationBar(Paginator paginator, std::function<void(int)> onPage, QWidget* parent)
    : QWidget(parent), paginator_(paginator), onPage_(std::move(onPage)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(4);
    row->addStretch(1);
    first_ = pagerButton(icons::firstPage, u"pageFirst"_s, this);
    previous_ = pagerButton(icons::chevronLeft, u"pagePrevious"_s, this);
    text_ = plainLabel(u"body"_s, this);
    next_ = pagerButton(icons::chevronRight, u"pageNext"_s, this);
    last_ = pagerButton(icons::lastPage, u"pageLast"_s, this);
    for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(previous_), static_cast<QWidget*>(text_),
                       static_cast<QWidget*>(next_), static_cast<QWidget*>(last_)})
        row->addWidget(w);
    // Builds a click handler that works out its page from paginator_ at the time of the click, so
    // the handlers stay right after setPaginator(). The bar itself stays on its page until the
    // owner sets the new one.
    const auto go = [this](auto pageOf) {
        return [this, pageOf] {
            if (onPage_) onPage_(pageOf(paginator_));
        };
    };
    connect(first_, &QToolButton::clicked, this, go([](const Paginator&) { return 1; }));
    // The button is off on page 1, so this does not ask for page 0; the next button is bounded by
    // the last page in the same way.
    connect(previous_, &QToolButton::clicked, this, go([](const Paginator& p) { return p.currentPage - 1; }));
    connect(next_, &QToolButton::clicked, this, go([](const Paginator& p) { return p.currentPage + 1; }));
    connect(last_, &QToolButton::clicked, this, go([](const Paginator& p) { return p.lastPage; }));
    // Sets the text and the enabled buttons for the first time by the same path as later changes.
    setPaginator(paginator);
}

void PaginationBar::setPaginator(const Paginator& paginator) {
    paginator_ = paginator;
    // On page 1 of 5 only the two forward buttons work, on page 5 only the two back ones, and with
    // a single page none.
    const bool back = paginator.currentPage > 1;
    const bool forward = paginator.currentPage < paginator.lastPage;
    first_->setEnabled(back);
    previous_->setEnabled(back);
    next_->setEnabled(forward);
    last_->setEnabled(forward);
    text_->setText(text());
}

QString PaginationBar::text() const {
    return QString::number(paginator_.currentPage) + u" / "_s + QString::number(paginator_.lastPage);
}

// ---- NoteBox

NoteBox::NoteBox(QWidget* child, QColor color, char16_t icon, QWidget* parent)
    : QFrame(parent), child_(child), color_(color) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto* glyph = new IconWidget(
        icon, 18, [this] { return color_; }, this);
    row->addWidget(glyph, 0, Qt::AlignTop);
    // The box takes over the child, which is deleted with it. The font is read after this, so it
    // starts from what the child inherits here, and only its size is changed.
    child->setParent(this);
    QFont f = child->font();
    f.setPixelSize(13);
    child->setFont(f);
    row->addWidget(child, 1);
}

NoteBox* NoteBox::text(const QString& text, QColor color, char16_t icon, QWidget* parent) {
    // The label is made without a parent because the constructor adopts it.
    QLabel* label = plainLabel({}, nullptr, true);
    label->setText(text);
    return new NoteBox(label, color, icon, parent);
}

void NoteBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The background is a faint tint of the colour the icon wears at full strength, painted under
    // the child.
    p.fillPath(path, withAlpha(color_, 0.08));
}

// ---- the date picker

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last, QString helpText) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host there is nowhere to show the dialog; the caller gets the same empty
    // answer as for a cancelled one.
    if (!host) co_return std::nullopt;
    auto* content = new QWidget;
    content->setObjectName(u"datePicker"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!helpText.isEmpty()) {
        QLabel* help = plainLabel(u"heading"_s, content);
        help->setText(helpText);
        column->addWidget(help);
    }
    auto* calendar = new QCalendarWidget(content);
    calendar->setObjectName(u"datePickerCalendar"_s);
    // The range is set before the selected date, because the calendar holds its selection within
    // the range.
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(initial);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month and day names in the program's language, not the system's.
    calendar->setLocale(l10n::isRussian() ? QLocale(QLocale::Russian, QLocale::Russia)
                                          : QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan));
    column->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new AppButton(l10n::tr(u"Отменить", u"Bekor qilish"), AppButton::Variant::Text, content);
    auto* ok = new AppButton(u"OK"_s, AppButton::Variant::Filled, content);
    ok->setObjectName(u"datePickerOk"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    // The calendar gets the focus at once, so the arrow keys move the date without a click first.
    OverlayDialog* dialog = host->open(content, {.width = 360, .initialFocus = calendar});
    QObject::connect(cancel, &QPushButton::clicked, dialog, &OverlayDialog::dismiss);
    // The date is read when OK is clicked, so it is the last one selected. The dialog is the
    // connection's context, so the handler cannot run after it is gone.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, calendar] { dialog->done(calendar->selectedDate()); });
    // Activating a day, by Enter or a double click, answers with it directly and needs no OK.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog](QDate d) { dialog->done(d); });
    const QVariant result = co_await dialog->result();
    // An invalid variant is the mark of a dismissed dialog; both ways of choosing a day pass a
    // date.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toDate();
}

// Asks for an hour and a minute in the same way as pickDate(). The parameters are taken by value,
// so they stay valid while the coroutine waits.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title, QString cancelText) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new QWidget;
    content->setObjectName(u"timePicker"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel* heading = plainLabel(u"dialogTitle"_s, content);
    heading->setText(title);
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    auto* hour = new QSpinBox(content);
    hour->setObjectName(u"pickerHour"_s);
    // The range comes before the value: an invalid time gives an hour of -1, which the box raises
    // to 0, and the minute does likewise, so the picker opens at 00:00.
    hour->setRange(0, 23);
    hour->setValue(initial.hour());
    auto* minute = new QSpinBox(content);
    minute->setObjectName(u"pickerMinute"_s);
    minute->setRange(0, 59);
    minute->setValue(initial.minute());
    for (QSpinBox* box : {hour, minute}) {
        box->setFont(theme::uiFont(22, QFont::Medium));
        box->setAlignment(Qt::AlignCenter);
        // Stepping up from 23 gives 0, and so does stepping up from 59. The boxes are not linked,
        // so minutes that wrap leave the hour alone.
        box->setWrapping(true);
        // Typed, or stepped with the arrow keys and the wheel: the style draws no usable arrows
        // inside the rounded field.
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setMinimumWidth(72);
    }
    QLabel* colon = plainLabel(u"heading"_s, content);
    colon->setText(u":"_s);
    row->addStretch(1);
    row->addWidget(hour);
    row->addWidget(colon);
    row->addWidget(minute);
    row->addStretch(1);
    column->addLayout(row);
    const DialogActionRow actions = dialogActionRow(content, u"pickerOk"_s);
    actions.cancel->setText(cancelText);
    actions.primary->setText(u"OK"_s);
    column->addLayout(actions.row);
    OverlayDialog* dialog = host->open(content, {.width = 320});
    QObject::connect(actions.cancel, &QPushButton::clicked, dialog, [dialog] { dialog->dismiss(); });
    // The two ranges let through only real times, so OK always gives a valid one, with its seconds
    // at zero.
    QObject::connect(actions.primary, &QPushButton::clicked, dialog,
                     [dialog, hour, minute] { dialog->done(QTime(hour->value(), minute->value())); });
    const QVariant result = co_await dialog->result();
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toTime();
}
