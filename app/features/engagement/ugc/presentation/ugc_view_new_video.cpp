/*
 * Lets the user choose a style, pick a clip, give two consents and send the video. The tab keeps
 * what the user did in state_ and what the service said in ugcCampaignProvider; render() draws
 * both and can be run at any time. Taps, ticks and coroutines change the state and then call
 * render(), so the widgets are not a second source of truth. Picking and sending are coroutines
 * that may outlive the tab, so they hold a QPointer to it and look at it after each wait. A sent
 * video ends in the closing dialog.
 */
#include "features/engagement/ugc/presentation/ugc_view_new_video.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/engagement/common/engagement_utils.h"
#include "features/engagement/ugc/data/mp4_duration.h"
#include "features/engagement/ugc/ugc_controller.h"
#include "features/engagement/ugc/ugc_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ugc {

namespace {

// At this width two tiles and their gap fit in a row (300 + 12 + 300 = 612), while a third would
// need 924 and goes to the next row.
constexpr int ugcColumnWidth = 820;
constexpr int ugcCardWidth = 300;
constexpr char16_t ugcFaceGlyph = 0xe87c;       // "face"
constexpr char16_t ugcVideoFileGlyph = 0xe02c;  // "movie"

// Leaves out what isn't known: a file whose length couldn't be read shows name and size. Seconds
// are cut, not rounded, so 21500 ms gives "21 s"; a megabyte is 1048576 bytes, so 1572864 bytes
// give "1.5 MB".
QString ugcFileLine(const UgcNewVideoTab::State& s) {
    if (!s.filePath) return {};
    const UgcText t;
    QString line = engagement::fileNameOf(*s.filePath);
    if (s.durationMs) line += u" · "_s + t.videoDuration() + u": "_s + QString::number(*s.durationMs / 1000) + u" s"_s;
    if (s.fileBytes) line += u" · "_s + QString::number(double(*s.fileBytes) / 1048576.0, 'f', 1) + u" MB"_s;
    return line;
}

// The box of why no video can be sent now: an orange tint with an information mark.
class UgcReasonFrame : public QFrame {
public:
    explicit UgcReasonFrame(QWidget* parent) : QFrame(parent) {}

protected:
    // QFrame's own painting isn't called, so no frame line is drawn over the tint.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(AppColors::attention(), 0.10));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// A consent: the box, and its text wrapped beside it; a click on the text ticks the box too.
class UgcConsentText : public QLabel {
public:
    // The box is borrowed, not owned: both are children of the same row and go with it.
    UgcConsentText(QCheckBox* box, QWidget* parent) : QLabel(parent), box_(box) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setProperty("role", u"body"_s);
        // The long consent sentence must not dictate the tab's width; with Ignored it takes the
        // room it's given and wraps there.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the text doesn't count, so a press can be taken back by dragging away.
        // click() makes the box send toggled as usual, which is how the tab learns of it; a box
        // disabled during an upload stays as it is.
        if (event->button() == Qt::LeftButton && box_->isEnabled() && rect().contains(event->position().toPoint()))
            box_->click();
        QLabel::mouseReleaseEvent(event);
    }

private:
    QCheckBox* box_;
};

// Fills the caller's two pointers and returns the row that owns both widgets. The text gets the
// box's object name with "Text" added, for example ugcConsent18Text.
QWidget* ugcConsentRow(QCheckBox*& box, QLabel*& text, const QString& name, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    box = new QCheckBox(row);
    box->setObjectName(name);
    layout->addWidget(box, 0, Qt::AlignTop);
    text = new UgcConsentText(box, row);
    text->setObjectName(name + u"Text"_s);
    layout->addWidget(text, 1);
    return row;
}

}  // namespace

// runPick() asks the container for the picker instead of opening the dialog itself, so the way a
// file is chosen can be changed without touching the tab.
const Provider<UgcVideoPicker> ugcVideoPickerProvider([](Ref) {
    return UgcVideoPicker{[](QWidget* parent) { return uploads::pickFile(parent, ugcVideoExtensions()); }};
});

QStringList ugcVideoExtensions() {
    QStringList out{u"mp4"_s, u"mov"_s, u"m4v"_s};
#ifndef Q_OS_WIN
    // The dialogs here match "*.mp4" against "CLIP.MP4" letter by letter.
    out << u"MP4"_s << u"MOV"_s << u"M4V"_s;
#endif
    return out;
}

// ---- the style's tile

UgcTemplateCard::UgcTemplateCard(ProviderContainer& container, UgcCampaignTemplate campaignTemplate, QWidget* parent)
    : QWidget(parent), container_(container), template_(std::move(campaignTemplate)) {
    setObjectName(u"ugcTemplateCard"_s);
    setFixedWidth(ugcCardWidth);
    setAttribute(Qt::WA_Hover);
    // Starts as a plain picture of the style. setTapAction() turns focus on once the tile may be
    // chosen.
    setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout();
    head->setSpacing(8);
    auto* icon = new IconWidget(
        template_.isWithFace() ? ugcFaceGlyph : icons::storefront, 22, [] { return AppColors::primaryColor(); }, this);
    head->addWidget(icon);
    title_ = plainLabel(u"emphasis"_s, this);
    title_->setObjectName(u"ugcTemplateTitle"_s);
    head->addWidget(title_, 1);
    reward_ = plainLabel(u"emphasis"_s, this);
    reward_->setObjectName(u"ugcTemplateReward"_s);
    setTone(reward_, u"positive"_s);
    // Set once, as the amount doesn't depend on the language. It has to be there before
    // retranslate(), which puts it into the accessible name.
    reward_->setText(u"+"_s + engagement::formatAmount(double(template_.rewardAmount)) + u" UZS"_s);
    head->addWidget(reward_);
    column->addLayout(head);
    description_ = wrappedTextLabel(u"secondarySmall"_s, this);
    description_->setObjectName(u"ugcTemplateDescription"_s);
    column->addWidget(description_);
    column->addStretch(1);  // tiles of a row are evened: the example links line up at the foot
    // Without an address no button is made and example_ stays null, which retranslate() and
    // orderTabs() check for.
    if (const QString url = template_.exampleVideoUrl.value_or(QString()); !url.isEmpty()) {
        example_ = new AppButton(AppButton::Variant::Text, this);
        example_->setObjectName(u"ugcTemplateExample"_s);
        example_->setIcon(glyphIcon(icons::play, AppColors::primaryColor(), 18));
        connect(example_, &QPushButton::clicked, this, [this, url] { engagement::openExternalUrl(container_, url); });
        column->addWidget(example_, 0, Qt::AlignLeft);
    }
    blend_ = new QVariantAnimation(this);
    blend_->setDuration(200);
    // shownSelected_ runs from 0 (not chosen) to 1 (chosen) and is the value paintEvent() draws
    // from, while selected_ jumps at once to the target.
    connect(blend_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shownSelected_ = v.toDouble();
        update();
    });
    retranslate();
}

// render() calls this for every tile each time, so an unchanged value must return early or a
// running blend would start over.
void UgcTemplateCard::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    blend_->stop();
    // A hidden tile takes the end state directly, so no leftover blend plays when the tab is shown
    // later.
    if (!isVisible()) {
        shownSelected_ = selected ? 1 : 0;
        update();
        return;
    }
    // Starts from what is on screen: a choice taken back at 0.4 fades from 0.4 to 0 and doesn't
    // jump to 1 first.
    blend_->setStartValue(shownSelected_);
    blend_->setEndValue(selected ? 1.0 : 0.0);
    blend_->start();
}

// An empty function takes the tap away, and with it the focus and the hand cursor. orderTabs()
// reads the focus policy set here, so it must run afterwards.
void UgcTemplateCard::setTapAction(std::function<void()> action) {
    tap_ = std::move(action);
    setFocusPolicy(tap_ ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void UgcTemplateCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = AppColors::primaryColor();
    const QColor outline = AppTheme::colors().outline;
    const qreal s = shownSelected_;
    // Mixes each channel in a straight line by s: 0 gives the first colour, 1 the second, 0.5 the
    // middle.
    const auto mix = [s](const QColor& a, const QColor& b) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * s, a.greenF() + (b.greenF() - a.greenF()) * s,
                                a.blueF() + (b.blueF() - a.blueF()) * s, a.alphaF() + (b.alphaF() - a.alphaF()) * s);
    };
    QColor fill = withAlpha(primary, 0.08 * s);
    // The hover tint meets the chosen one without a step: 0.04 at s = 0, 0.06 at 0.5, and it would
    // be 0.08 at 1, which is the plain chosen fill.
    if (tap_ && underMouse() && s < 1) fill = withAlpha(primary, 0.04 + 0.04 * s);
    // The border grows from 1 to 1.5 while the tile becomes chosen. Focus overrides both width and
    // colour, so it can be seen on a chosen tile too.
    const qreal width = hasFocus() ? 2.0 : 1.0 + 0.5 * s;
    const QColor border = hasFocus() ? primary : mix(outline, primary);
    p.setPen(QPen(border, width));
    p.setBrush(fill);
    // A pen is drawn half on either side of its path, so the path moves in by half the width;
    // otherwise the outer half would be cut off at the widget's edge.
    const qreal inset = width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
}

void UgcTemplateCard::mouseReleaseEvent(QMouseEvent* event) {
    if (tap_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Runs a copy: the action ends in render(), which calls setTapAction() on this same tile
        // and replaces tap_ while it is still being run. After the action the handler returns
        // without touching the tile.
        const std::function<void()> action = tap_;
        action();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void UgcTemplateCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Other keys, and these three when the tile can't be chosen, go on to QWidget. The action is
    // copied for the same reason as with the mouse.
    if (tap_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const std::function<void()> action = tap_;
        action();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UgcTemplateCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void UgcTemplateCard::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void UgcTemplateCard::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

// New texts can change the height the tile needs, so after a language change the tiles have to be
// measured again by evenCards().
void UgcTemplateCard::retranslate() {
    const UgcText t;
    const bool face = template_.isWithFace();
    title_->setText(face ? t.withFaceTitle() : t.withoutFaceTitle());
    description_->setText(face ? t.withFaceDesc() : t.withoutFaceDesc());
    if (example_) example_->setText(t.watchExample());
    setAccessibleName(title_->text() + u", "_s + reward_->text());
}

// ---- the tab

UgcNewVideoTab::UgcNewVideoTab(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"ugcNewVideoTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new AsyncStack([this] { reload(); }, 36, 4, this);
    stack_->setObjectName(u"ugcNewVideoStack"_s);
    outer->addWidget(stack_);

    // Two pages inside the loaded state: a line saying there is no campaign, and the scrolled
    // form. Loading and failure belong to the stack around them.
    content_ = new QStackedWidget(stack_);
    noCampaign_ = plainLabel(u"secondaryBody"_s, content_, true);
    noCampaign_->setObjectName(u"ugcNoCampaign"_s);
    noCampaign_->setAlignment(Qt::AlignCenter);
    content_->addWidget(noCampaign_);

    scroll_ = new QScrollArea(content_);
    scroll_->setObjectName(u"ugcNewVideoScroll"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setProperty("role", u"clearScroll"_s);
    auto* body = new QWidget(scroll_);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 16, 16);
    auto* columnBox = new QWidget(body);
    columnBox->setMaximumWidth(ugcColumnWidth);
    // The column takes all the width up to its maximum; what is left goes to the empty stretch
    // after it, so on a wide window the form stays at the left.
    bodyRow->addWidget(columnBox, 1);
    bodyRow->addStretch(0);
    auto* column = new QVBoxLayout(columnBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(4);
    name_ = wrappedTextLabel(u"title"_s, columnBox);
    name_->setObjectName(u"ugcCampaignName"_s);
    titles->addWidget(name_);
    subtitle_ = wrappedTextLabel(u"secondaryBody"_s, columnBox);
    subtitle_->setObjectName(u"ugcCampaignSubtitle"_s);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    badge_ = plainLabel(u"badge"_s, columnBox);
    badge_->setObjectName(u"ugcShareBonus"_s);
    header->addWidget(badge_, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(16);

    reasonBox_ = new UgcReasonFrame(columnBox);
    reasonBox_->setObjectName(u"ugcReasonBox"_s);
    auto* reasonRow = new QHBoxLayout(reasonBox_);
    reasonRow->setContentsMargins(14, 12, 14, 12);
    reasonRow->setSpacing(10);
    reasonRow->addWidget(new IconWidget(
                             icons::info, 20, [] { return AppColors::attention(); }, reasonBox_),
                         0, Qt::AlignTop);
    reason_ = wrappedTextLabel(u"body"_s, reasonBox_);
    reason_->setObjectName(u"ugcReason"_s);
    reasonRow->addWidget(reason_, 1);
    column->addWidget(reasonBox_);
    column->addSpacing(16);

    chooser_ = wrappedTextLabel(u"heading"_s, columnBox);
    chooser_->setObjectName(u"ugcChooserTitle"_s);
    column->addWidget(chooser_);
    column->addSpacing(12);
    cardsBox_ = new QWidget(columnBox);
    cardsBox_->setObjectName(u"ugcTemplateCards"_s);
    new FlowLayout(cardsBox_, 12, 12);
    cardsBox_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(cardsBox_);
    column->addSpacing(16);

    scriptBox_ = new QFrame(columnBox);
    scriptBox_->setObjectName(u"ugcScriptBox"_s);
    scriptBox_->setProperty("role", u"outlinedBox"_s);
    auto* scriptColumn = new QVBoxLayout(scriptBox_);
    scriptColumn->setContentsMargins(14, 12, 14, 12);
    script_ = wrappedTextLabel(u"body"_s, scriptBox_);
    script_->setObjectName(u"ugcScript"_s);
    // Lets the user copy the script. It also makes the label take focus, so it isn't dropped from
    // the chain in orderTabs().
    script_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    scriptColumn->addWidget(script_);
    column->addWidget(scriptBox_);

    selectHint_ = wrappedTextLabel(u"secondaryBody"_s, columnBox);
    selectHint_->setObjectName(u"ugcSelectHint"_s);
    column->addWidget(selectHint_);

    upload_ = new QWidget(columnBox);
    upload_->setObjectName(u"ugcUploadBlock"_s);
    auto* uploadColumn = new QVBoxLayout(upload_);
    uploadColumn->setContentsMargins(0, 16, 0, 0);
    uploadColumn->setSpacing(10);
    auto* pickRow = new QHBoxLayout();
    pickRow->setSpacing(12);
    pick_ = new AppButton(AppButton::Variant::Outlined, upload_);
    pick_->setObjectName(u"ugcPickVideo"_s);
    pick_->setIcon(glyphIcon(ugcVideoFileGlyph, AppColors::primaryColor(), 18));
    connect(pick_, &QPushButton::clicked, this, [this] { pickVideo(); });
    pick_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pickRow->addWidget(pick_);
    fileLine_ = elidedLabel(u"body"_s, upload_);
    fileLine_->setObjectName(u"ugcFileLine"_s);
    pickRow->addWidget(fileLine_, 1);
    pickRow->addStretch(0);  // keeps the button at its width before a file is picked
    uploadColumn->addLayout(pickRow);
    range_ = plainLabel(u"caption"_s, upload_);
    range_->setObjectName(u"ugcDurationRange"_s);
    uploadColumn->addWidget(range_);
    uploadColumn->addWidget(ugcConsentRow(consent18_, consent18Text_, u"ugcConsent18"_s, upload_));
    uploadColumn->addWidget(ugcConsentRow(consentShowcase_, consentShowcaseText_, u"ugcConsentShowcase"_s, upload_));
    // The tick goes into state_ first and render() then works out the hint and the send button
    // from it.
    connect(consent18_, &QCheckBox::toggled, this, [this](bool on) {
        state_.consent18 = on;
        render();
    });
    connect(consentShowcase_, &QCheckBox::toggled, this, [this](bool on) {
        state_.consentShowcase = on;
        render();
    });
    consentHint_ = wrappedTextLabel(u"caption"_s, upload_);
    consentHint_->setObjectName(u"ugcConsentRequired"_s);
    uploadColumn->addWidget(consentHint_);
    progress_ = new ProgressLine(6, upload_);
    progress_->setObjectName(u"ugcUploadProgress"_s);
    uploadColumn->addWidget(progress_);
    submit_ = new AppButton(AppButton::Variant::Filled, upload_);
    submit_->setObjectName(u"ugcSubmit"_s);
    submit_->setIcon(glyphIcon(icons::upload, Qt::white, 18));
    submit_->setMinimumWidth(140);
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    uploadColumn->addWidget(submit_, 0, Qt::AlignLeft);
    column->addWidget(upload_);
    column->addStretch(1);

    scroll_->setWidget(body);
    content_->addWidget(scroll_);
    stack_->setContent(content_);

    // Listening begins once all the widgets exist, because render() touches nearly all of them.
    subscriptions_ += container_.listen(ugcCampaignProvider, [this] { render(); });
    // Draws the tab for the first time as well: it sets the texts and ends in render(), which
    // shows whatever the provider holds by now.
    retranslate();
}

// The callback holds a bare this, so listening must end before the members begin to go.
UgcNewVideoTab::~UgcNewVideoTab() { subscriptions_.clear(); }

// Doesn't redraw anything itself; the provider's change comes back through the listener to
// render().
void UgcNewVideoTab::reload() { container_.invalidate(ugcCampaignProvider); }

void UgcNewVideoTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Sets the fixed texts here and leaves the reason, the file line and the length range to render(),
// since they also depend on the data.
void UgcNewVideoTab::retranslate() {
    const UgcText t;
    noCampaign_->setText(t.noCampaign());
    subtitle_->setText(t.programSubtitle());
    badge_->setText(t.shareBonusBadge());
    chooser_->setText(t.chooserTitle());
    selectHint_->setText(t.selectToContinue());
    pick_->setText(t.pickVideo());
    consent18Text_->setText(t.consent18());
    consent18_->setAccessibleName(t.consent18());
    consentShowcaseText_->setText(t.consentShowcase());
    consentShowcase_->setAccessibleName(t.consentShowcase());
    consentHint_->setText(t.consentRequired());
    submit_->setText(t.submit());
    evenCards();
    render();
}

// Rebuilds the tiles only when the templates differ in number, order or content. On an ordinary
// render() the same widgets stay, and with them their focus and a running blend.
void UgcNewVideoTab::syncCards(const QList<UgcCampaignTemplate>& templates) {
    bool same = cards_.size() == templates.size();
    // The sizes are compared first and the loop stops at the first difference, so cards_[i] is not
    // read past its end.
    for (qsizetype i = 0; same && i < templates.size(); ++i) same = cards_[i]->campaignTemplate() == templates[i];
    if (same) return;
    // Deleted at once rather than later, so the old tiles leave the layout before the new ones are
    // added.
    for (UgcTemplateCard* card : std::as_const(cards_)) delete card;
    cards_.clear();
    for (const UgcCampaignTemplate& t : templates) {
        auto* card = new UgcTemplateCard(container_, t, cardsBox_);
        cardsBox_->layout()->addWidget(card);
        // A child made after its parent is on screen starts hidden, so it's shown explicitly.
        card->show();
        cards_ << card;
    }
    evenCards();
}

void UgcNewVideoTab::evenCards() {
    // The tiles of a row line up: each as tall as the tallest one's texts need.
    int tallest = 0;
    for (UgcTemplateCard* card : std::as_const(cards_)) {
        // Texts come first, because a tile measured in the old language would get the wrong
        // height; its own language event is handled separately from the tab's.
        card->retranslate();
        card->ensurePolished();  // the style sheet's fonts set the texts' heights
        // Asked of the layout and not of the tile, so the fixed height from an earlier run doesn't
        // count. If two tiles need 150 and 172, both get 172.
        tallest = std::max(tallest, card->layout()->heightForWidth(ugcCardWidth));
    }
    for (UgcTemplateCard* card : std::as_const(cards_)) card->setFixedHeight(tallest);
}

void UgcNewVideoTab::orderTabs() {
    // Cards made after the rest of the tab still come first under Tab. Qt leaves out of the
    // order what takes no focus, so it is set again once the cards' taps are known.
    QList<QWidget*> chain;
    for (UgcTemplateCard* card : std::as_const(cards_)) {
        chain << card;
        if (card->exampleButton()) chain << card->exampleButton();
    }
    chain << script_ << pick_ << consent18_ << consentShowcase_ << submit_;
    // When the user isn't eligible the tiles themselves drop out here, while their example buttons
    // stay reachable.
    chain.removeIf([](const QWidget* w) { return w->focusPolicy() == Qt::NoFocus; });
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Brings the widgets into line with the campaign and state_. It starts no request and changes no
// field of state_, so calling it once too often does no harm.
void UgcNewVideoTab::render() {
    const AsyncValue<UgcActiveCampaign> value = container_.read(ugcCampaignProvider);
    // Null means there is no campaign answer to draw yet, and the stack shows its own state
    // instead of the form.
    const UgcActiveCampaign* loaded = stack_->showValue(value);
    if (!loaded) return;
    if (!loaded->campaign) {
        content_->setCurrentWidget(noCampaign_);
        return;
    }
    content_->setCurrentWidget(scroll_);
    const UgcCampaign& campaign = *loaded->campaign;
    const std::optional<UgcEligibility>& eligibility = loaded->eligibility;
    // A missing eligibility counts as not eligible. There is no reason to show then either, so the
    // tiles can be read but not chosen and the box stays hidden.
    const bool eligible = eligibility && eligibility->isEligible;
    const UgcText t;

    name_->setText(campaign.name);
    const QString reason = eligibility && !eligibility->isEligible
                               ? t.reason(eligibility->reason.value_or(QString()), eligibility->daysUntilEligible,
                                          eligibility->cooldownRemainingDays)
                               : QString();
    reason_->setText(reason);
    reasonBox_->setVisible(!reason.isEmpty());

    syncCards(campaign.templates);
    // Points into the provider's value and holds for this call alone. If the chosen style is no
    // longer in the campaign it stays null, and script and upload block disappear though the id is
    // still kept.
    const UgcCampaignTemplate* selected = nullptr;
    if (state_.selectedTemplateId)
        for (const UgcCampaignTemplate& candidate : campaign.templates)
            if (candidate.id == *state_.selectedTemplateId) {
                selected = &candidate;
                break;
            }
    for (UgcTemplateCard* card : std::as_const(cards_)) {
        const qint64 id = card->campaignTemplate().id;
        card->setSelected(state_.selectedTemplateId == id);
        // The lambda keeps the id and not the tile, as tiles may be rebuilt.
        card->setTapAction(eligible ? std::function<void()>([this, id] { selectTemplate(id); })
                                    : std::function<void()>());
    }

    // Must follow the loop above, which decides which tiles take the focus.
    orderTabs();

    scriptBox_->setVisible(selected && !selected->script.isEmpty());
    script_->setText(selected ? selected->script : QString());
    selectHint_->setVisible(eligible && !selected);
    const bool showUpload = eligible && selected;
    upload_->setVisible(showUpload);

    const bool busy = state_.submitting;
    pick_->setEnabled(!busy);
    fileLine_->setText(ugcFileLine(state_));
    fileLine_->setVisible(state_.filePath.has_value());
    // Limits of 15 and 60 read "15–60 s". The line is hidden just when both are zero, so a single
    // limit still shows.
    range_->setText(t.videoDuration() + u": "_s + QString::number(campaign.minDurationSec) + u"–"_s +
                    QString::number(campaign.maxDurationSec) + u" s"_s);
    range_->setVisible(campaign.minDurationSec > 0 || campaign.maxDurationSec > 0);
    {
        // Without the blockers setChecked() would send toggled, whose handler calls render() again
        // from inside this one.
        const QSignalBlocker quiet18(consent18_);
        const QSignalBlocker quietShowcase(consentShowcase_);
        consent18_->setChecked(state_.consent18);
        consentShowcase_->setChecked(state_.consentShowcase);
    }
    consent18_->setEnabled(!busy);
    consentShowcase_->setEnabled(!busy);
    consentHint_->setVisible(!(state_.consent18 && state_.consentShowcase));
    // The bar shows whenever progress has a value, so 0.0 at the start of an upload is visible and
    // an empty one hides it.
    progress_->setValue(state_.progress.value_or(0));
    progress_->setVisible(state_.progress.has_value());
    // The same conditions submit() checks again; a new one has to go into both places.
    submit_->setEnabled(eligible && selected && state_.filePath && state_.consent18 && state_.consentShowcase && !busy);
}

// Eligibility is read afresh, because it may have changed since the tile got its tap.
void UgcNewVideoTab::selectTemplate(qint64 templateId) {
    const UgcActiveCampaign* loaded = container_.read(ugcCampaignProvider).valueIf();
    if (!loaded || !loaded->eligibility || !loaded->eligibility->isEligible) return;
    state_.selectedTemplateId = templateId;
    render();
}

void UgcNewVideoTab::pickVideo() {
    if (state_.submitting) return;
    spawn(runPick(), this);
}

QCoro::Task<void> UgcNewVideoTab::runPick() {
    // The tab can be closed while the dialog or the reading is pending. self then turns null, and
    // no member may be touched after a wait before it has been checked.
    QPointer<UgcNewVideoTab> self(this);
    const UgcVideoPicker picker = container_.read(ugcVideoPickerProvider);
    auto picking = picker.pick(this);
    const std::optional<QString> path = co_await std::move(picking);
    // A cancelled dialog changes nothing, so a file picked earlier stays.
    if (!self || !path || path->isEmpty()) co_return;
    auto reading = readMp4Duration(*path);
    const std::optional<qint64> durationMs = co_await std::move(reading);
    if (!self) co_return;
    const QFileInfo info(*path);
    // Name, length and size are set together after the last wait, so the file line can't mix an
    // old file with a new one's length. An unread length is kept as empty and doesn't reject the
    // file.
    state_.filePath = *path;
    state_.durationMs = durationMs;
    state_.fileBytes = info.isFile() ? std::optional<qint64>(info.size()) : std::nullopt;
    render();
}

// Checks everything itself and doesn't rely on the button's state, since the campaign may have
// changed in the meantime. Any missing piece ends it silently, before state_ is touched.
void UgcNewVideoTab::submit() {
    if (state_.submitting || !state_.filePath) return;
    const UgcActiveCampaign* loaded = container_.read(ugcCampaignProvider).valueIf();
    if (!loaded || !loaded->campaign || !loaded->eligibility || !loaded->eligibility->isEligible) return;
    if (!state_.consent18 || !state_.consentShowcase || !state_.selectedTemplateId) return;
    const UgcCampaign& campaign = *loaded->campaign;
    const UgcCampaignTemplate* chosen = nullptr;
    for (const UgcCampaignTemplate& candidate : campaign.templates)
        if (candidate.id == *state_.selectedTemplateId) chosen = &candidate;
    if (!chosen) return;
    // The length goes in as an optional together with the campaign's limits, so an unread one is
    // settled there. A clip of 21500 ms with limits of 15 to 60 is sent as 21.
    const qint64 durationSec = durationToSend(state_.durationMs, campaign.minDurationSec, campaign.maxDurationSec);
    // Set before the coroutine starts, so a second press finds the upload under way and returns.
    state_.submitting = true;
    state_.progress = 0.0;
    render();
    // Style and path are passed by value: chosen points into the provider's value, which may be
    // replaced while the upload is running.
    spawn(runSubmit(*chosen, durationSec, *state_.filePath), this);
}

QCoro::Task<void> UgcNewVideoTab::runSubmit(UgcCampaignTemplate chosen, qint64 durationSec, QString path) {
    QPointer<UgcNewVideoTab> self(this);
    // Holds the guarded pointer, not this, as reports may come after the tab is gone. A total of
    // zero or less is dropped because it can't be divided by, and a report after the end must not
    // bring the bar back.
    UploadProgress onProgress = [self](qint64 sent, qint64 total) {
        if (!self || total <= 0 || !self->state_.submitting) return;
        // 512 of 2048 bytes give 0.25. The value goes straight to the bar, sparing a full render()
        // for each report, and is kept in state_ so that a render() in between draws the same.
        self->state_.progress = double(sent) / double(total);
        self->progress_->setValue(self->state_.progress);
        emit self->uploadProgressChanged(*self->state_.progress);
    };
    auto sending =
        submitUgcVideo(container_, chosen.id, chosen.templateType, durationSec, std::move(path), std::move(onProgress));
    const UgcUpload upload = co_await std::move(sending);
    if (!self) co_return;
    // Cleared ahead of the outcomes, so the render() in each branch unlocks the form and hides the
    // bar.
    state_.submitting = false;
    state_.progress.reset();
    switch (upload.outcome) {
    case UgcUpload::Outcome::fileMissing:
        // The picked file can't be used any more, so it is forgotten; style and consents stay and
        // the user needs only to pick again.
        state_.filePath.reset();
        state_.durationMs.reset();
        state_.fileBytes.reset();
        render();
        showError(this, UgcText().videoNotFound());
        co_return;
    case UgcUpload::Outcome::failed:
        // File, style and consents are kept, so the user can press send again without repeating
        // anything.
        render();
        showError(this, upload.failure ? upload.failure->message : QString());
        co_return;
    case UgcUpload::Outcome::sent: break;
    }
    // The next video needs its own file and consents, but the chosen style stays. The form is
    // cleared before the dialog opens, so it's already empty behind it.
    state_.filePath.reset();
    state_.durationMs.reset();
    state_.fileBytes.reset();
    state_.consent18 = false;
    state_.consentShowcase = false;
    render();
    co_await showUgcPostSubmitDialog(this, chosen.rewardAmount);
}

// ---- after an upload

QCoro::Task<void> showUgcPostSubmitDialog(QWidget* context, qint64 rewardAmount) {
    // With no host around the widget nothing is shown, and the caller goes on as if the dialog had
    // been closed.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    const UgcText t;
    auto* content = new QWidget;
    content->setObjectName(u"ugcPostSubmitDialog"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* title = wrappedTextLabel(u"dialogTitle"_s, content);
    title->setObjectName(u"ugcPostSubmitTitle"_s);
    title->setText(t.postSubmitTitle());
    column->addWidget(title);
    QLabel* body = wrappedTextLabel(u"body"_s, content);
    body->setObjectName(u"ugcPostSubmitBody"_s);
    // The amount is that of the style the video was sent with, passed along by value, so a
    // campaign changed during the upload doesn't alter it. Texts are set once, in the language at
    // opening.
    body->setText(t.postSubmitBody(engagement::formatAmount(double(rewardAmount))));
    column->addWidget(body);
    column->addSpacing(4);
    auto* ok = new AppButton(t.understood(), AppButton::Variant::Filled, content);
    ok->setObjectName(u"ugcPostSubmitOk"_s);
    ok->setMinimumWidth(120);
    column->addWidget(ok, 0, Qt::AlignRight);
    DialogOptions options;
    options.width = 460;
    // Focus starts on the button, so Space closes the dialog without a mouse.
    options.initialFocus = ok;
    OverlayDialog* dialog = host->open(content, options);
    QPointer<OverlayDialog> guard(dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, [guard] {
        if (guard) guard->dismiss();
    });
    // The coroutine ends when the dialog gives its result; the result itself isn't used, as there
    // is nothing to decide here.
    co_await dialog->result();
}

}  // namespace ugc
