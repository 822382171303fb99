/*
 * Shows one shop's Telegram group and runs the requests behind it. load(), connectGroup() and
 * unlinkGroup() are coroutines that put their outcome into the state fields, and render() turns
 * those fields into visible widgets and enabled buttons. busy_ keeps connecting and unlinking from
 * overlapping, while loadGeneration_ discards the answers of loads that have been overtaken. Each
 * coroutine holds a QPointer to the section and tests it after waiting, because the section may
 * have been destroyed by then.
 */
#include "features/seller_activity/seller_activity_group_section.h"

#include "core/desktop/app_activation.h"
#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/seller_activity/seller_activity_controller.h"
#include "features/seller_activity/seller_activity_texts.h"
#include "shared/format/date_format.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace seller_activity {

namespace {
constexpr char16_t groupsGlyph = 0xe7ef;
constexpr char16_t linkOffGlyph = 0xe16f;

// Hands the label back through text so that retranslate() can fill it in later; the card itself
// belongs to parent.
CardFrame* messageCard(QWidget* parent, QLabel*& text) {
    auto* card = new CardFrame(parent);
    text = wrappedTextLabel(u"secondary"_s, card);
    text->setAlignment(Qt::AlignCenter);
    card->body()->addWidget(text);
    return card;
}
}  // namespace

SellerActivityGroupSection::SellerActivityGroupSection(ProviderContainer& container, qint64 shopId, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId) {
    setObjectName(u"sellerActivityGroupSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    spinner_ = new Spinner(36, 4, {}, this);
    spinner_->setObjectName(u"sellerActivityGroupSpinner"_s);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);

    soonCard_ = messageCard(this, soonText_);
    soonCard_->setObjectName(u"sellerActivityComingSoon"_s);
    column->addWidget(soonCard_);

    errorCard_ = messageCard(this, errorText_);
    errorCard_->setObjectName(u"sellerActivityGroupError"_s);
    retry_ = new AppButton(AppButton::Variant::Outlined, errorCard_);
    retry_->setObjectName(u"sellerActivityRetry"_s);
    // The error card is up only while no status is held, so this reload, not being silent,
    // replaces it with the spinner.
    connect(retry_, &QPushButton::clicked, this, [this] { reload(false); });
    errorCard_->body()->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addWidget(errorCard_);

    card_ = new CardFrame(this);
    card_->setObjectName(u"sellerActivityGroupCard"_s);
    QVBoxLayout* body = card_->body();
    auto* head = new QHBoxLayout();
    head->setSpacing(10);
    headerIcon_ = new IconWidget(
        groupsGlyph, 24, [] { return AppColors::telegram(); }, card_);
    head->addWidget(headerIcon_);
    title_ = plainLabel(u"heading"_s, card_);
    title_->setObjectName(u"sellerActivityGroupTitle"_s);
    head->addWidget(title_, 1);
    refresh_ = iconButton(icons::refresh, u"sellerActivityRefresh"_s, card_);
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(true); });
    head->addWidget(refresh_);
    body->addLayout(head);

    description_ = wrappedTextLabel(u"secondary"_s, card_);
    description_->setObjectName(u"sellerActivityDescription"_s);
    body->addWidget(description_);

    auto* box = new QFrame(card_);
    box->setObjectName(u"sellerActivityStatusBox"_s);
    box->setProperty("role", u"outlinedBox"_s);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 12, 14, 12);
    boxRow->setSpacing(12);
    statusIcon_ = new IconWidget(icons::checkCircle, 24, box);
    boxRow->addWidget(statusIcon_, 0, Qt::AlignTop);
    auto* boxText = new QVBoxLayout();
    boxText->setSpacing(2);
    statusTitle_ = plainLabel(u"medium"_s, box);
    statusTitle_->setObjectName(u"sellerActivityStatusTitle"_s);
    boxText->addWidget(statusTitle_);
    chatTitle_ = wrappedTextLabel(u"secondary"_s, box);
    chatTitle_->setObjectName(u"sellerActivityChatTitle"_s);
    boxText->addWidget(chatTitle_);
    linkedAt_ = plainLabel(u"caption"_s, box);
    linkedAt_->setObjectName(u"sellerActivityLinkedAt"_s);
    boxText->addWidget(linkedAt_);
    boxRow->addLayout(boxText, 1);
    body->addWidget(box);

    botNote_ = new QFrame(card_);
    botNote_->setObjectName(u"sellerActivityBotRemoved"_s);
    botNote_->setProperty("tint", u"caution"_s);
    auto* noteRow = new QHBoxLayout(botNote_);
    noteRow->setContentsMargins(12, 10, 12, 10);
    botNoteText_ = wrappedTextLabel(QString(), botNote_);
    setTone(botNoteText_, u"caution"_s);
    noteRow->addWidget(botNoteText_);
    body->addWidget(botNote_);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(10);
    connect_ = new AppButton(AppButton::Variant::Filled, card_);
    connect_->setObjectName(u"sellerActivityConnect"_s);
    connectOther_ = new AppButton(AppButton::Variant::Outlined, card_);
    connectOther_->setObjectName(u"sellerActivityConnectOther"_s);
    unlink_ = new AppButton(AppButton::Variant::Text, card_);
    unlink_->setObjectName(u"sellerActivityUnlink"_s);
    setTone(unlink_, u"danger"_s);
    // Both buttons ask for the same kind of code, whether or not a group is linked already;
    // render() shows one of them at a time.
    for (AppButton* b : {connect_, connectOther_})
        connect(b, &QPushButton::clicked, this, [this] {
            if (!busy_) spawn(connectGroup(), this);
        });
    connect(unlink_, &QPushButton::clicked, this, [this] { spawn(unlinkGroup(), this); });
    actions->addWidget(connect_);
    actions->addWidget(connectOther_);
    actions->addStretch(1);
    actions->addWidget(unlink_);
    body->addLayout(actions);

    hint_ = wrappedTextLabel(u"caption"_s, card_);
    hint_->setObjectName(u"sellerActivityHint"_s);
    body->addWidget(hint_);
    column->addWidget(card_);

    // Back from Telegram: the group may have been chosen meanwhile.
    connect(&container_.read(appActivationProvider), &AppActivation::activated, this, [this] { reload(true); });

    // These calls use the member widgets without null checks, so they come after the last widget
    // is built. With loading_ still true and no status, render() shows the spinner before the
    // first request goes out.
    retranslate();
    restyle();
    render();
    reload(false);
}

void SellerActivityGroupSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslate() covers the fixed texts only. The status title and the date depend on the
        // state and are set in render(), so both calls are needed.
        retranslate();
        render();
    } else if (event->type() == QEvent::PaletteChange) {
        // The button icons are drawn in a given colour and have to be made again when the palette
        // changes.
        restyle();
    }
}

void SellerActivityGroupSection::retranslate() {
    soonText_->setText(texts::comingSoon());
    errorText_->setText(texts::loadFailed());
    retry_->setText(texts::retry());
    title_->setText(texts::groupTitle());
    refresh_->setToolTip(texts::refresh());
    description_->setText(texts::description(container_.read(sellerActivityBotProvider)));
    botNoteText_->setText(texts::botRemovedNote());
    connect_->setText(texts::connectGroup());
    connectOther_->setText(texts::connectOtherGroup());
    unlink_->setText(texts::unlinkGroup());
    hint_->setText(texts::hint());
}

void SellerActivityGroupSection::restyle() {
    connect_->setIcon(glyphIcon(icons::telegram, Qt::white, 18));
    connectOther_->setIcon(glyphIcon(icons::telegram, AppColors::primaryColor(), 18));
}

void SellerActivityGroupSection::reload(bool silent) { spawn(load(silent), this); }

// Reads the status and shows it. A silent load leaves loading_ alone, so what is on screen stays
// until the answer comes. A load that is not silent shows the spinner only if no status is held
// yet.
QCoro::Task<void> SellerActivityGroupSection::load(bool silent) {
    if (!silent) {
        loading_ = true;
        render();
    }
    // Each load takes its own number. If load 1 is still waiting when an activation starts load 2,
    // the field is 2; answer 1 then finds 1 != 2 and is dropped, whichever of the two arrives
    // first.
    const quint64 generation = ++loadGeneration_;
    QPointer<SellerActivityGroupSection> self(this);
    SellerActivityRepository& repository = container_.read(sellerActivityRepositoryProvider);
    QCoro::Task<SellerActivityResult<SellerActivityGroupStatus>> loading = repository.groupStatus(shopId_);
    SellerActivityResult<SellerActivityGroupStatus> result = co_await std::move(loading);
    // self has to be tested first, as loadGeneration_ cannot be read once the section is gone. An
    // overtaken load also leaves loading_ as it is, since clearing it is up to whatever overtook
    // it.
    if (!self || generation != loadGeneration_) co_return;
    loading_ = false;
    comingSoon_ = result.comingSoon;
    // A failure counts as an error only when there is no earlier status to keep showing. Together
    // with the next line, which replaces status_ only when data came, this leaves the card
    // unchanged after a failed refresh.
    error_ = !comingSoon_ && result.error && !status_;
    if (result.isSuccess() && result.data) status_ = std::move(result.data);
    render();
}

// Returns true only if the opener took the link, so that the caller can go on to its next one.
bool SellerActivityGroupSection::launch(const QString& link, QStringView scheme) {
    if (link.trimmed().isEmpty()) return false;
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    // The whole scheme has to match, in either case of letters: http does not pass for https.
    if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0) return false;
    // Asked of the web link only; a tg link is not required to have a host.
    if (scheme == u"https" && url.host().isEmpty()) return false;
    try {
        const UrlOpener& open = container_.read(urlOpenerProvider);
        // An opener that is empty, refuses the link or throws a standard exception counts as not
        // opened.
        return open && open(url);
    } catch (const std::exception&) {
        return false;
    }
}

// Asks for a link code and opens Telegram with it. It does not touch status_, as the group is
// chosen later, outside the program.
QCoro::Task<void> SellerActivityGroupSection::connectGroup() {
    if (busy_) co_return;
    // Set before setBusy(), because that call renders and the button shows progress only if
    // connecting_ is already true. For the same reason it is cleared before setBusy(false) below.
    connecting_ = true;
    setBusy(true);
    QPointer<SellerActivityGroupSection> self(this);
    SellerActivityRepository& repository = container_.read(sellerActivityRepositoryProvider);
    QCoro::Task<SellerActivityResult<SellerActivityLinkCode>> asking = repository.linkCode(shopId_);
    const SellerActivityResult<SellerActivityLinkCode> result = co_await std::move(asking);
    if (!self) co_return;
    // Stays false when the request fails and when neither link opens. The message is then the
    // request's own error if it has one, else the general sentence about Telegram.
    bool opened = false;
    // The web link is tried only if the app link was missing, unfit or refused, so one click opens
    // at most one of them.
    if (result.isSuccess() && result.data)
        opened = launch(result.data->deeplink, u"tg") || launch(result.data->webDeeplink, u"https");
    connecting_ = false;
    setBusy(false);
    // The status follows when the user comes back from Telegram, or on refresh.
    if (!opened) showError(this, result.error.value_or(texts::telegramNotOpened()));
}

QCoro::Task<void> SellerActivityGroupSection::unlinkGroup() {
    QPointer<SellerActivityGroupSection> self(this);
    QCoro::Task<bool> asking = confirm(this, texts::unlinkGroup(), texts::unlinkQuestion(), texts::unlinkGroup(), true);
    const bool confirmed = co_await std::move(asking);
    // Checked after the question, which may stay open for any length of time: the section may be
    // gone, or a connect request may have begun, in which case the unlink is dropped.
    if (!self || !confirmed || busy_) co_return;
    setBusy(true);
    SellerActivityRepository& repository = container_.read(sellerActivityRepositoryProvider);
    QCoro::Task<SellerActivityResult<SellerActivityGroupStatus>> sending = repository.unlink(shopId_);
    SellerActivityResult<SellerActivityGroupStatus> result = co_await std::move(sending);
    if (!self) co_return;
    setBusy(false);
    // The new state is taken from the answer, not assumed, so a success without data is treated
    // like a failure. An answer that has no error text falls back to the general sentence.
    if (result.isSuccess() && result.data) {
        // A reload that started before the unlink would bring the linked group back.
        ++loadGeneration_;
        // The load overtaken by the line above will return early and no longer clear this itself.
        loading_ = false;
        status_ = std::move(result.data);
        render();
    } else {
        showError(this, result.error.value_or(texts::somethingWentWrong()));
    }
}

// Renders at once, so the buttons are locked before the request is sent and released as soon as it
// ends.
void SellerActivityGroupSection::setBusy(bool busy) {
    busy_ = busy;
    render();
}

// Shows exactly one of spinner, coming-soon card, error card and group card, in that order of
// precedence, then fills the group card even if it is hidden. For example, with loading_ true and
// a status held, spinning is false and the card stays up during the reload.
void SellerActivityGroupSection::render() {
    const bool spinning = loading_ && !status_;
    spinner_->setVisible(spinning);
    soonCard_->setVisible(!spinning && comingSoon_);
    errorCard_->setVisible(!spinning && !comingSoon_ && error_);
    card_->setVisible(!spinning && !comingSoon_ && !error_);

    const SellerActivityGroupStatus status = status_.value_or(SellerActivityGroupStatus{});
    const bool linked = status.linked;
    statusIcon_->setGlyph(linked ? icons::checkCircle : linkOffGlyph);
    statusIcon_->setColor(linked ? IconWidget::ColorFn([] { return AppColors::primaryColor(); })
                                 : IconWidget::ColorFn([] { return AppColors::muted(); }));
    // The linked flag outranks the status text, which is looked at only when the flag is false. A
    // status of "pending" without the flag therefore reads as not linked, and the next line then
    // hides its chat title.
    const bool unlinked = !linked && status.status == groupStatusUnlinked;
    statusTitle_->setText(linked ? texts::linkedGroup() : unlinked ? texts::groupUnlinked() : texts::groupNotLinked());
    const bool showTitle = (linked || unlinked) && status.chatTitle;
    chatTitle_->setText(showTitle ? *status.chatTitle : QString());
    chatTitle_->setVisible(showTitle);
    linkedAt_->setText(linked && status.linkedAt ? format::formatDateTime(status.linkedAt) : QString());
    linkedAt_->setVisible(linked && status.linkedAt);
    // Independent of linked: a group can be linked and still carry the note that the bot was
    // removed.
    botNote_->setVisible(status.botRemoved());

    connect_->setVisible(!linked);
    connectOther_->setVisible(linked);
    unlink_->setVisible(linked);
    // The connect button shows the progress while a link is asked for; otherwise all wait.
    for (AppButton* b : {connect_, connectOther_}) {
        // isVisibleTo(card_) picks the button in use even if the card itself is not on screen,
        // where isVisible() would be false for both.
        b->setBusy(connecting_ && b->isVisibleTo(card_));
        // A button showing progress is skipped, so that this line does not interfere with its own
        // handling of the enabled state.
        if (!b->isBusy()) b->setEnabled(!busy_);
    }
    unlink_->setEnabled(!busy_);
    // This locks only the user's refresh. A reload on activation does not look at busy_ and can
    // still start during a request, which is why unlinkGroup() also raises the load generation.
    refresh_->setEnabled(!busy_);
}

}  // namespace seller_activity
