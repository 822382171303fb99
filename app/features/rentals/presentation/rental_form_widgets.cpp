/*
 * Builds the controls that rental forms are put together from, with helpers that open the file
 * dialogs and turn a failure into text. The controls report user actions through callbacks and
 * take their new state back through setters: a picked path arrives by setPaths, a chosen method by
 * setMethod, a new day by setDate. The constructors create the child widgets first and then run
 * the same text and state methods that later updates use, so those methods rely on the children
 * being there. A language change reaches the attachment and payment controls as an event, which
 * sets their texts again.
 */
#include "features/rentals/presentation/rental_form_widgets.h"

#include "core/state/container.h"
#include "core/uploads/file_pickers.h"
#include "core/uploads/upload_repository.h"
#include "features/rentals/rentals_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

// Both pick functions below read their dialogs from here at the time of the call, so an override
// in the container takes effect without touching a widget.
const Provider<RentalFilePickers> rentalFilePickersProvider([](Ref) {
    return RentalFilePickers{
        [](QWidget* parent) { return uploads::pickImages(parent, false); },
        [](QWidget* parent, QStringList extensions) { return uploads::pickFile(parent, std::move(extensions)); }};
});

namespace {
namespace rentalwidgets {

// Glyphs of the icon font the theme's list does not name.
constexpr char16_t attachGlyph = 0xe226;    // attach_file
constexpr char16_t cashGlyph = 0xef63;      // payments
constexpr char16_t cardGlyph = 0xe870;      // credit_card
constexpr char16_t transferGlyph = 0xe84f;  // account_balance

// Longest a chip's file name grows before it is cut.
constexpr int chipNameWidth = 220;

// A chosen file: its icon, its name cut at 220, and a remove control.
QWidget* attachmentChip(char16_t glyph, const QString& objectName, QLabel*& name, QToolButton*& remove,
                        QWidget* parent) {
    // name and remove are out parameters: the caller's pointers are set here, while the chip owns
    // both widgets through Qt's parent link. The inner object names are built from objectName, so
    // "attachedImage" gives "attachedImageName" and "attachedImageRemove".
    auto* chip = new QFrame(parent);
    chip->setObjectName(objectName);
    chip->setProperty("role", u"outlinedBox"_s);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(6);
    row->addWidget(new IconWidget(
        glyph, 18, [] { return AppColors::primaryColor(); }, chip));
    name = plainLabel(u"body"_s, chip);
    name->setObjectName(objectName + u"Name"_s);
    row->addWidget(name);
    remove = new QToolButton(chip);
    remove->setObjectName(objectName + u"Remove"_s);
    remove->setFont(theme::iconFont(18));
    remove->setText(QString(QChar(icons::close)));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    row->addWidget(remove);
    return chip;
}

// The name on one line, cut with "…" beyond 220; the whole of it in the tooltip.
void showChipName(QLabel* label, const std::optional<QString>& path) {
    // No path gives an empty name, which clears both the text and the tooltip.
    const QString name = path ? fileNameOf(*path) : QString();
    // Polishing applies the style's font now; without it a label not yet shown could be measured
    // in another font and cut at the wrong place.
    label->ensurePolished();
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, chipNameWidth));
    label->setToolTip(name);
}

}  // namespace rentalwidgets
}  // namespace

// The pickers are copied into the coroutine's frame, so the function that made the task stays
// alive while the dialog is open. container is not used after the co_await.
QCoro::Task<std::optional<QString>> pickRentalImage(ProviderContainer& container, QWidget* context) {
    const RentalFilePickers pickers = container.read(rentalFilePickersProvider);
    QCoro::Task<QStringList> picking = pickers.images(context);
    const QStringList paths = co_await std::move(picking);
    if (paths.isEmpty()) co_return std::nullopt;
    co_return paths.first();
}

// Works as pickRentalImage does, with "pdf" as the one extension, written without a dot; the
// dialog's optional is handed on as it is.
QCoro::Task<std::optional<QString>> pickRentalPdf(ProviderContainer& container, QWidget* context) {
    const RentalFilePickers pickers = container.read(rentalFilePickersProvider);
    QCoro::Task<std::optional<QString>> picking = pickers.file(context, QStringList{u"pdf"_s});
    std::optional<QString> path = co_await std::move(picking);
    co_return path;
}

// A missing failure counts as an empty message, so it gives fallback too. Trimming serves the test
// alone: "   " gives fallback, while " abc " is returned with its spaces.
QString rentalFailureText(const std::optional<ApiFailure>& failure, const QString& fallback) {
    const QString message = failure ? localizedMessage(*failure) : QString();
    if (message.trimmed().isEmpty() || message == ApiFailure::genericMessage()) return fallback;
    return message;
}

// ---- AttachmentPicker

AttachmentPicker::AttachmentPicker(std::optional<QString> imagePath, std::optional<QString> filePath, Action pickImage,
                                   Action pickFile, Action removeImage, Action removeFile, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"attachmentPicker"_s);
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);

    addImage_ = new AppButton(AppButton::Variant::Outlined, this);
    addImage_->setObjectName(u"attachImage"_s);
    addImage_->setIcon(glyphIcon(icons::image, AppColors::primaryColor()));
    imageChip_ = rentalwidgets::attachmentChip(icons::image, u"attachedImage"_s, imageName_, removeImage_, this);
    addFile_ = new AppButton(AppButton::Variant::Outlined, this);
    addFile_->setObjectName(u"attachFile"_s);
    addFile_->setIcon(glyphIcon(rentalwidgets::attachGlyph, AppColors::primaryColor()));
    fileChip_ = rentalwidgets::attachmentChip(icons::pdf, u"attachedFile"_s, fileName_, removeFile_, this);
    // The order puts each chip right after the button it replaces. The casts give the braced list
    // a single element type, which the range-for needs.
    for (QWidget* w : {static_cast<QWidget*>(addImage_), imageChip_, static_cast<QWidget*>(addFile_), fileChip_})
        flow->addWidget(w);

    // Each connection keeps its own copy of the action, and an empty action makes the click do
    // nothing. Running an action changes nothing here by itself: the owner has to call setPaths
    // for the picker to show the result.
    const auto run = [](const Action& action) {
        return [action] {
            if (action) action();
        };
    };
    connect(addImage_, &QPushButton::clicked, this, run(pickImage));
    connect(addFile_, &QPushButton::clicked, this, run(pickFile));
    connect(removeImage_, &QToolButton::clicked, this, run(removeImage));
    connect(removeFile_, &QToolButton::clicked, this, run(removeFile));
    // These two come last because between them they use both buttons, both chips and both labels.
    retranslate();
    setPaths(std::move(imagePath), std::move(filePath));
}

AttachmentPicker::~AttachmentPicker() = default;

// Replaces both paths at once, so a caller changing one must pass the other again or its chip
// disappears. What counts is whether a path is present, not what it holds: an optional with an
// empty string still shows the chip.
void AttachmentPicker::setPaths(std::optional<QString> imagePath, std::optional<QString> filePath) {
    image_ = std::move(imagePath);
    file_ = std::move(filePath);
    addImage_->setVisible(!image_);
    imageChip_->setVisible(image_.has_value());
    rentalwidgets::showChipName(imageName_, image_);
    addFile_->setVisible(!file_);
    fileChip_->setVisible(file_.has_value());
    rentalwidgets::showChipName(fileName_, file_);
}

// Disables the four buttons rather than the whole widget, so the chips and their names keep their
// normal look.
void AttachmentPicker::setEnabledActions(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(addImage_), static_cast<QWidget*>(addFile_),
                       static_cast<QWidget*>(removeImage_), static_cast<QWidget*>(removeFile_)})
        w->setEnabled(enabled);
}

// Only the add buttons carry translated text; the chips show file names, which no language change
// affects.
void AttachmentPicker::retranslate() {
    addImage_->setText(rentals_texts::addImage());
    addFile_->setText(rentals_texts::addFile());
}

void AttachmentPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- PaymentMethodSelector

const QStringList PaymentMethodSelector::methods{u"cash"_s, u"card"_s, u"bank_transfer"_s};

PaymentMethodSelector::PaymentMethodSelector(QString method, ChangeFn onChanged, QWidget* parent)
    : QWidget(parent), method_(std::move(method)), onChanged_(std::move(onChanged)) {
    setObjectName(u"paymentMethodSelector"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // glyphs, methods and the texts in retranslate are matched by index, so a method added or
    // moved in one has to be added or moved in all three.
    const char16_t glyphs[] = {rentalwidgets::cashGlyph, rentalwidgets::cardGlyph, rentalwidgets::transferGlyph};
    for (qsizetype i = 0; i < methods.size(); ++i) {
        auto* segment = new AppButton(QString(), AppButton::Variant::Chip, this);
        segment->setObjectName(u"method_"_s + methods.at(i));
        segment->setCheckable(true);
        segment->setIcon(glyphIcon(glyphs[i], AppColors::primaryColor(), 18));
        const QString value = methods.at(i);
        // A checkable button flips itself before clicked is sent, so render() has to set the
        // checks again from method_. With "cash" shown, a click on the third segment calls
        // onChanged_("bank_transfer"); if the owner answers with setMethod the third stays on,
        // otherwise the first comes back on. The callback must not delete the selector, as
        // render() still runs after it.
        connect(segment, &QPushButton::clicked, this, [this, value] {
            // A click on the segment already on leaves it on: exactly one is always chosen.
            if (onChanged_ && value != method_) onChanged_(value);
            render();
        });
        row->addWidget(segment, 1);
        segments_ << segment;
    }
    retranslate();
    render();
}

PaymentMethodSelector::~PaymentMethodSelector() = default;

// Does not call onChanged_, so the owner can call this from inside that callback without starting
// a loop.
void PaymentMethodSelector::setMethod(const QString& method) {
    method_ = method;
    render();
}

// setChecked does not send clicked, so the handler above is not run again. A method_ that is not
// in methods matches no segment and leaves them all off.
void PaymentMethodSelector::render() {
    for (qsizetype i = 0; i < segments_.size(); ++i) segments_[i]->setChecked(methods.at(i) == method_);
}

void PaymentMethodSelector::retranslate() {
    segments_[0]->setText(rentals_texts::cash());
    segments_[1]->setText(rentals_texts::card());
    segments_[2]->setText(rentals_texts::bankTransfer());
}

void PaymentMethodSelector::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

// ---- RentalDateField

RentalDateField::RentalDateField(QDate date, std::function<void()> onOpen, QWidget* parent)
    : QFrame(parent), date_(date), onOpen_(std::move(onOpen)) {
    setObjectName(u"rentalDateField"_s);
    // paintEvent draws the border, so QFrame's own is turned off.
    setFrameShape(QFrame::NoFrame);
    // Takes focus by Tab as well as by click; focus is what brings key presses to keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 10, 4);
    row->setSpacing(8);
    text_ = plainLabel(u"body"_s, this);
    row->addWidget(text_, 1);
    row->addWidget(new IconWidget(
        icons::calendar, 18, [] { return AppTheme::colors().secondaryText; }, this));
    setDate(date);
}

void RentalDateField::setDate(QDate date) {
    date_ = date;
    text_->setText(shownText());
}

// Pads day and month to two digits, so 5 March 2025 reads "05.03.2025"; an invalid date gives an
// empty string.
QString RentalDateField::shownText() const { return date_.toString(u"dd.MM.yyyy"); }

void RentalDateField::paintEvent(QPaintEvent*) {
    // Drawn as the text inputs are: the surface, rounded, in the input's border.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = AppTheme::colors();
    const bool focused = hasFocus();
    p.setPen(QPen(focused ? colors.focusBorder : colors.inputBorder, focused ? 2 : 1));
    p.setBrush(colors.surface);
    // A pen is centred on its path, so the inset is half its width: 2 wide at inset 1 covers 0 to
    // 2, and 1 wide at 0.5 covers 0 to 1. Without it the outer half of the border would be
    // clipped.
    const qreal inset = focused ? 1 : 0.5;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
}

void RentalDateField::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (isEnabled() && onOpen_) onOpen_();
}

void RentalDateField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (onOpen_) onOpen_();
        // Returning without the base handler leaves the event accepted, so Enter does not travel
        // on to a parent such as a dialog. Other keys go to the base class, which lets them pass.
        return;
    }
    QFrame::keyPressEvent(event);
}
