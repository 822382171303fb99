/*
 * Builds the referral page: the balance, a card that either creates a code or invites by phone,
 * notices for pending rewards, and tabs with the invited users, the paying users and the reward
 * history. Data comes from providers; the widgets listen to them and redraw their own part, while
 * user actions run as coroutines that call the controllers and report the outcome in a toast.
 * Texts are set in retranslate methods, which constructors also call for the first fill. Widgets
 * rebuilt at run time are held by raw pointers that must be cleared with them, and a coroutine
 * must check that its widget still exists after waiting.
 */
#include "features/settings/presentation/referral_section.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/settings/data/phone_format.h"
#include "features/settings/presentation/referral_rows.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/profile_controller.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/page_tab_bar.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/table_header_row.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include "shared/models/json_io.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

// Material icon font code points.
constexpr char16_t rsGiftGlyph = 0xe8f6;
constexpr char16_t rsCelebrationGlyph = 0xea65;
constexpr char16_t rsRadioOn = 0xe837;
constexpr char16_t rsRadioOff = 0xe836;
constexpr int rsTablesMinHeight = 260;
constexpr int rsScrollBarGap = 14;

// Empties a column that is about to be refilled. Only widgets placed directly in the layout are
// removed; those inside a nested layout would stay behind, so callers add whole widgets and
// spacers. Members that point to removed widgets are not touched here, and the caller has to null
// them.
void rsClearColumn(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Out of the tree at once, deleted later: the click that rebuilds may come from inside.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // A layout item does not own its widget, so the item can go at once while the widget waits
        // for its deferred deletion. For a spacer this is all there is to remove.
        delete item;
    }
}

QString rsMoneyUzs(double v) { return format::formatMoney(v, u"UZS"); }

// The option of the reward dialog: chosen, it wears a 2 px primary border.
class rsOptionCard : public QWidget {
public:
    // The tap is a plain callback because the class has no Q_OBJECT and so cannot declare a signal
    // of its own.
    rsOptionCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }
    void setChosen(bool chosen) {
        chosen_ = chosen;
        update();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only inside the card, so a press can be called off by dragging away.
        // Qt sends no mouse events to a disabled widget, which is how setBusy blocks the card.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = chosen_ ? 2 : 1;
        p.setPen(QPen(chosen_ ? AppColors::primaryColor() : AppTheme::colors().outline, w));
        p.setBrush(Qt::NoBrush);
        // A stroke is centred on its path, so the path is inset by half the pen width: 1 px for
        // the chosen 2 px border, 0.5 px otherwise. Without this the outer half would be clipped
        // at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), 12, 12);
    }

private:
    std::function<void()> onTap_;
    bool chosen_ = false;
};

QLabel* rsGlyph(char16_t code, int size, QWidget* parent) {
    QLabel* l = plainLabel({}, parent);
    l->setFont(theme::iconFont(size));
    l->setText(QString(QChar(code)));
    return l;
}

void rsPaintText(QLabel* label, const QColor& c) { label->setStyleSheet(u"color: %1;"_s.arg(c.name(QColor::HexArgb))); }

}  // namespace

// Digs the code out of loosely typed JSON and checks the type at each level, so a missing, null or
// differently typed part means "no code" and not an error. {"owner":{"owned_referal_code":" ABC123
// "}} gives "ABC123", while a blank string or a number gives nullopt. The code card takes nullopt
// as the reason to show the creation form.
std::optional<QString> ownReferralCode(const Capabilities& capabilities) {
    if (!capabilities.ownerStatus || !capabilities.ownerStatus->is_object()) return std::nullopt;
    const auto owner = capabilities.ownerStatus->find("owner");
    if (owner == capabilities.ownerStatus->end() || !owner->is_object()) return std::nullopt;
    const auto code = owner->find("owned_referal_code");
    if (code == owner->end() || !code->is_string()) return std::nullopt;
    const QString text = QString::fromStdString(code->get<std::string>()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// A missing name and one of spaces only are treated alike and get the fallback text; otherwise the
// name is trimmed, so " Ali " becomes "Ali".
QString rewardFriendName(const ReferralReward& reward) {
    const QString name = reward.friendName.value_or(QString()).trimmed();
    return name.isEmpty() ? settings_texts::referralRewardFriendFallback() : name;
}

// The title always comes first; the deadline follows on a second line only when the reward has
// one. A missing tariff name is passed on as an empty string.
QString pendingRewardText(const ReferralReward& reward) {
    QString text = settings_texts::referralRewardPendingTitle(rewardFriendName(reward),
                                                              reward.friendTariffName.value_or(QString()));
    if (reward.autoResolveAt)
        text += u'\n' + settings_texts::referralRewardDeadline(format::formatDate(reward.autoResolveAt));
    return text;
}

// Falls back to a general text when the failure yields no message, so the error toast is never
// blank.
QString rewardRefusalText(const ApiFailure& failure) {
    const QString message = localizedMessage(failure);
    return message.isEmpty() ? settings_texts::somethingWentWrong() : message;
}

// Gives two cells, or three with the status. The order must follow the header and flex factors of
// UsersTable: name, phone, status. Without a status the third column simply stays empty, since
// cells are painted only as far as the row has them.
CellRow invitedUserRow(const InvitedUser& user, bool showStatus) {
    CellRow row;
    RowCell name;
    // Trimming only decides whether the name is blank; a name that is kept is shown as it was
    // received.
    name.text = user.name && !user.name->trimmed().isEmpty() ? *user.name : u"—"_s;
    name.weight = QFont::Medium;
    RowCell phone;
    phone.text = formatPhone(user.phoneNumber);
    phone.muted = true;
    row.cells << name << phone;
    if (showStatus) {
        RowCell status;
        status.pill = true;
        status.align = Qt::AlignRight;
        status.text = user.isRegistered ? l10n::tr(u"Зарегистрирован", u"Ro'yxatdan o'tgan")
                                        : l10n::tr(u"В ожидании", u"Kutilmoqda");
        status.color = user.isRegistered ? AppColors::positive() : AppColors::errorColor();
        row.cells << status;
    }
    return row;
}

// One history line: the sentence behind a wallet glyph and the date at the right. It has two cells
// to match the {8, 2} factors given to the delegate in InvitedTabs. The sentence may take two
// lines, and a missing amount is shown as 0.
CellRow rewardHistoryRow(const ReferralReward& reward) {
    RowCell text;
    text.glyph = icons::wallet;
    text.glyphColor = AppColors::positive();
    text.maxLines = 2;
    text.text = settings_texts::referralRewardHistoryBalance(
        rewardFriendName(reward), format::formatMoney(double(reward.grantedAmount.value_or(0))));
    RowCell date;
    date.text = format::formatDate(reward.resolvedAt);
    date.muted = true;
    date.align = Qt::AlignRight;
    return CellRow{{text, date}};
}

// ---- UsersTable

UsersTable::UsersTable(ProviderContainer& container, const FutureProvider<InvitedUsers>& loader, bool showStatus,
                       QWidget* parent)
    : QWidget(parent), container_(container), loader_(loader), showStatus_(showStatus) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The labels are empty until retranslate runs at the end of the constructor. The factors {4,
    // 4, 2} are repeated for the delegate below, and both lists must stay equal or the cells drift
    // away from their headings.
    header_ = makeTableHeaderRow({QString(), QString(), QString()}, {4, 4, 2}, {2}, this);
    column->addWidget(header_);
    column->addWidget(tableDivider(this));
    body_ = new AsyncStack([this] { container_.invalidate(loader_); }, 32, 3, this);
    // One stack sits inside another: the outer one deals with the state of the load, this one
    // picks between the hint and the list once there is a value.
    content_ = new QStackedWidget(body_);
    empty_ = new EmptyHint(QString(), content_);
    content_->addWidget(empty_);
    list_ = rowListView(content_, u"referralUsers"_s);
    model_ = new CellRowsModel(this);
    list_->setModel(model_);
    list_->setItemDelegate(new CellRowDelegate(list_, model_, {4, 4, 2}, 12));
    content_->addWidget(list_);
    body_->setContent(content_);
    column->addWidget(body_, 1);
    subscriptions_ += container_.listen(loader_, [this] { showUsers(); });
    retranslate();
}

UsersTable::~UsersTable() = default;

// Ends by building the rows again, because the status pill's text is stored in the row in the
// language that was current when it was made.
void UsersTable::retranslate() {
    header_->setLabels({l10n::tr(u"Имя", u"Ism"), l10n::tr(u"Телефон номер", u"Telefon"),
                        showStatus_ ? l10n::tr(u"Статус", u"Holati") : QString()});
    empty_->setText(showStatus_ ? l10n::tr(u"Никто не зарегистрировался по вашему реферальному коду.",
                                           u"Sizning referal kodingiz orqali hech kim ro'yxatdan o'tmagan")
                                : l10n::tr(u"Никто не оформил подписку по вашему реферальному коду.",
                                           u"Sizning referal kodingiz orqali hech kim obuna sotib olmagan"));
    showUsers();
}

void UsersTable::showUsers() {
    const AsyncValue<InvitedUsers> value = container_.read(loader_);
    const InvitedUsers* users = body_->showValue(value);
    // Without a value to show, the model keeps its former rows and the inner stack its page; the
    // outer stack decides what is visible.
    if (!users) return;
    QList<CellRow> rows;
    for (const InvitedUser& u : users->users) rows << invitedUserRow(u, showStatus_);
    model_->setRows(rows);
    // The cast gives both branches a common type, as the hint and the list are unrelated classes
    // apart from their QWidget base.
    content_->setCurrentWidget(rows.isEmpty() ? static_cast<QWidget*>(empty_) : list_);
}

// ---- InvitedTabs

InvitedTabs::InvitedTabs(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"referralTabs"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardFrame(this);
    card->setPadding(0);
    card->body()->setSpacing(0);
    tabs_ = new PageTabBar(u"referralTabBar"_s, card);
    card->body()->addWidget(tabs_);
    card->body()->addWidget(tableDivider(card));
    pages_ = new QStackedWidget(card);
    // Both tables are the same class, set apart by their provider and by the status column, which
    // the paying users' table leaves out.
    invited_ = new UsersTable(container_, invitedUsersProvider, true, pages_);
    invited_->setObjectName(u"invitedUsersTable"_s);
    paid_ = new UsersTable(container_, paidUsersProvider, false, pages_);
    paid_->setObjectName(u"paidUsersTable"_s);
    rewards_ = new QWidget(pages_);
    rewards_->setObjectName(u"rewardsHistory"_s);
    auto* rewardsColumn = new QVBoxLayout(rewards_);
    rewardsColumn->setContentsMargins(0, 0, 0, 0);
    auto* rewardsList = rowListView(rewards_, u"rewardsHistoryRows"_s);
    rewardsModel_ = new CellRowsModel(this);
    rewardsList->setModel(rewardsModel_);
    rewardsList->setItemDelegate(new CellRowDelegate(rewardsList, rewardsModel_, {8, 2}, 12));
    rewardsColumn->addWidget(rewardsList);
    // The order of the pages is tied to the order of the tabs, since a tab's index is used
    // directly as the page index. The rewards page comes last so that hiding its tab does not
    // shift the other two.
    pages_->addWidget(invited_);
    pages_->addWidget(paid_);
    pages_->addWidget(rewards_);
    card->body()->addWidget(pages_, 1);
    outer->addWidget(card);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when no tab is current, which is not a page.
        if (index >= 0) pages_->setCurrentIndex(index);
    });
    // Only the rows follow the provider here. Whether the tab exists is decided from outside
    // through setShowRewards.
    subscriptions_ += container_.listen(referralRewardsProvider, [this] { showRewardsHistory(); });
    build();
    showRewardsHistory();
}

void InvitedTabs::setShowRewards(bool show) {
    // Rebuilding jumps back to the first tab. Without this check every reload of the rewards would
    // pull the user away from the tab being read.
    if (show == showRewards_) return;
    showRewards_ = show;
    build();
}

void InvitedTabs::build() {
    // Removing and adding tabs changes the current index several times. The signals are held back
    // meanwhile, which is why the page has to be set by hand below.
    const QSignalBlocker quiet(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
    // Tabs are added without text and get their labels from retranslate, so the wording is kept in
    // one place.
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    if (showRewards_) tabs_->addTab(QString());
    tabs_->setCurrentIndex(0);
    pages_->setCurrentIndex(0);
    retranslate();
}

void InvitedTabs::retranslate() {
    tabs_->setTabText(0, l10n::tr(u"Приглашенные", u"Taklif qilingan"));
    tabs_->setTabText(1, l10n::tr(u"Подписанные", u"Obuna olganlar"));
    // The third tab exists only while rewards are shown, so its label is set only if it is there.
    if (tabs_->count() > 2) tabs_->setTabText(2, settings_texts::referralRewardsTitle());
    invited_->retranslate();
    paid_->retranslate();
    // The history sentences and dates are stored as finished text, so a new language needs new
    // rows.
    showRewardsHistory();
}

void InvitedTabs::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// No value yet, or a failed load without one, gives an empty list, which replaces the rows shown
// before.
void InvitedTabs::showRewardsHistory() {
    QList<CellRow> rows;
    if (const ReferralRewards* r = container_.read(referralRewardsProvider).valueIf())
        for (const ReferralReward& reward : r->history) rows << rewardHistoryRow(reward);
    rewardsModel_->setRows(rows);
}

// ---- RewardChoiceDialog

RewardChoiceDialog::RewardChoiceDialog(ProviderContainer& container, ReferralReward reward, QWidget* parent)
    : QWidget(parent), container_(container), reward_(std::move(reward)) {
    setObjectName(u"rewardChoiceDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = plainLabel(u"dialogTitle"_s, this, true);
    column->addWidget(title_);
    column->addSpacing(16);

    auto* card = new rsOptionCard(
        [this] {
            if (busy_) return;
            // This string is not only a mark for drawing: confirm passes it to chooseReward as the
            // choice. paintOption compares against the same word, so the two must change together.
            choice_ = u"balance"_s;
            paintOption();
        },
        this);
    card->setObjectName(u"rewardOptionBalance"_s);
    card->setFixedWidth(480);
    // Kept under a more general type; paintOption casts it back to rsOptionCard, so nothing else
    // may be stored here.
    option_ = card;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    QLabel* icon = rsGlyph(icons::wallet, 24, card);
    setTone(icon, u"primary"_s);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    optionTitle_ = plainLabel(u"strong"_s, card, true);
    texts->addWidget(optionTitle_);
    amount_ = plainLabel(u"secondary"_s, card);
    amount_->setObjectName(u"rewardOptionAmount"_s);
    texts->addWidget(amount_);
    row->addLayout(texts, 1);
    QLabel* radio = rsGlyph(rsRadioOff, 22, card);
    // paintOption finds the label by this name. If the name changes here alone, the radio mark
    // stops following the choice.
    radio->setObjectName(u"rewardOptionRadio"_s);
    row->addWidget(radio);
    column->addWidget(card);
    column->addSpacing(20);

    const DialogActionRow actions = dialogActionRow(this, u"rewardConfirm"_s);
    cancel_ = actions.cancel;
    confirm_ = actions.primary;
    column->addLayout(actions.row);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (busy_) return;
        // The content does not hold a pointer to the dialog around it, so it looks through the
        // host's open dialogs for the one whose content is this widget. setBusy and confirm do the
        // same.
        if (OverlayHost* host = OverlayHost::of(this))
            for (OverlayDialog* d : host->dialogs())
                if (d->content() == this) d->dismiss();
    });
    connect(confirm_, &QPushButton::clicked, this, [this] { spawn(confirm(), this); });
    retranslate();
    paintOption();
}

void RewardChoiceDialog::retranslate() {
    title_->setText(settings_texts::referralRewardSheetTitle());
    optionTitle_->setText(settings_texts::referralRewardOptionBalance());
    // A reward without options shows an amount of 0. The notice bar disables its button for such a
    // reward, so the dialog is not opened from there.
    const qint64 balance = reward_.options ? reward_.options->balanceAmount : 0;
    amount_->setText(settings_texts::referralRewardOptionBalanceAmount(format::formatMoney(double(balance))));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    confirm_->setText(settings_texts::referralRewardConfirm());
}

void RewardChoiceDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// Draws the choice twice over, as the card's border and as the radio glyph with its tone, both
// from choice_ alone. Call it after each change of choice_.
void RewardChoiceDialog::paintOption() {
    const bool chosen = choice_ == u"balance";
    static_cast<rsOptionCard*>(option_)->setChosen(chosen);
    if (auto* radio = option_->findChild<QLabel*>(u"rewardOptionRadio"_s)) {
        radio->setText(QString(QChar(chosen ? rsRadioOn : rsRadioOff)));
        setTone(radio, chosen ? u"primary"_s : QString());
    }
}

// Locks the whole dialog for the length of the request: both buttons, the option card and
// dismissal through the overlay. It must be undone on every path that leaves the dialog open, or
// the user could neither retry nor close it.
void RewardChoiceDialog::setBusy(bool busy) {
    busy_ = busy;
    cancel_->setEnabled(!busy);
    confirm_->setBusy(busy);
    option_->setEnabled(!busy);
    if (OverlayHost* host = OverlayHost::of(this))
        for (OverlayDialog* d : host->dialogs())
            if (d->content() == this) d->setDismissible(!busy);
}

// Sends the choice and closes the dialog only on success; after a refusal it stays open and
// unlocked for another try. The busy check at the start drops a second click while the first
// request is running.
QCoro::Task<void> RewardChoiceDialog::confirm() {
    if (busy_) co_return;
    QPointer<RewardChoiceDialog> self(this);
    const qint64 amount = reward_.options ? reward_.options->balanceAmount : 0;
    setBusy(true);
    QCoro::Task<AccountWriteOutcome> choosing = chooseReward(container_, choice_, reward_.id);
    const AccountWriteOutcome outcome = co_await std::move(choosing);
    // The dialog may have been destroyed during the wait, and from here on each step uses its
    // members. The guard therefore has to come before setBusy and the toasts.
    if (!self) co_return;
    setBusy(false);
    if (!outcome.succeeded()) {
        // The failure is read only in this branch, where the outcome has not succeeded.
        showError(this, rewardRefusalText(*outcome.failure));
        co_return;
    }
    showSuccess(this, settings_texts::referralRewardGrantedBalance(format::formatMoney(double(amount))));
    if (OverlayHost* host = OverlayHost::of(this))
        for (OverlayDialog* d : host->dialogs())
            if (d->content() == this) d->done(true);
}

// Opens the choice as an overlay above the given widget. The check for a host comes before the
// content is created, so nothing is built that has no place to go. The dialog keeps its own copy
// of the reward, so a reload that replaces the list does not affect it.
void showReferralRewardChoiceDialog(QWidget* context, ProviderContainer& container, const ReferralReward& reward) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return;
    auto* content = new RewardChoiceDialog(container, reward);
    host->open(content, {.dismissible = true, .width = 540, .maxWidth = 600});
}

// ---- ReferralSection

ReferralSection::ReferralSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"section_referral"_s);
    // Has no parent at first; the scroll area takes ownership of it in setWidget below.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* balanceCard = new CardFrame(body);
    balanceCard->setObjectName(u"referralBalanceCard"_s);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    balanceTitle_ = plainLabel(u"secondary"_s, balanceCard);
    titleRow->addWidget(balanceTitle_);
    help_ = iconButton(icons::help, u"referralHelp"_s, balanceCard);
    connect(help_, &QToolButton::clicked, this, [this] { showExplanation(); });
    titleRow->addWidget(help_);
    titleRow->addStretch(1);
    balanceCard->body()->addLayout(titleRow);
    total_ = plainLabel({}, balanceCard);
    total_->setObjectName(u"referralTotal"_s);
    total_->setFont(theme::uiFont(22, QFont::Bold));
    setTone(total_, u"primary"_s);
    balanceCard->body()->addWidget(total_);
    balanceCard->body()->addSpacing(8);
    balanceHint_ = wrappedTextLabel({}, balanceCard);
    balanceHint_->setProperty("role", u"secondary"_s);
    balanceCard->body()->addWidget(balanceHint_);
    balanceCard->body()->addStretch(1);
    top->addWidget(balanceCard, 1, Qt::AlignTop);

    auto* codeCard = new CardFrame(body);
    codeCard->setObjectName(u"referralCodeCard"_s);
    // The changing part of the card gets a holder of its own, so that showCodeCard can clear and
    // refill this column without touching the card's frame.
    auto* codeHolder = new QWidget(codeCard);
    codeColumn_ = new QVBoxLayout(codeHolder);
    codeColumn_->setContentsMargins(0, 0, 0, 0);
    codeColumn_->setSpacing(8);
    codeCard->body()->addWidget(codeHolder);
    top->addWidget(codeCard, 1, Qt::AlignTop);
    column->addLayout(top);

    // Bars live in a box of their own, which can be cleared, searched and hidden as one without
    // disturbing the tabs beneath it.
    noticesBox_ = new QWidget(body);
    noticesColumn_ = new QVBoxLayout(noticesBox_);
    noticesColumn_->setContentsMargins(0, 0, 0, 0);
    noticesColumn_->setSpacing(0);
    column->addWidget(noticesBox_);
    column->addSpacing(16);
    tabs_ = new InvitedTabs(container_, body);
    // Room for the head and a few rows however many notices stand above.
    tabs_->setMinimumHeight(rsTablesMinHeight);
    column->addWidget(tabs_, 1);

    // Each pending reward adds a bar, so the body may outgrow a low window: it scrolls then,
    // and otherwise fills the height with the tables taking what is left.
    scroll_ = new QScrollArea;
    scroll_->setObjectName(u"referralScroll"_s);
    scroll_->setProperty("role", u"clearScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the body grow to the size of the viewport; without it the tables would not stretch to
    // fill a tall window.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(body);
    // A shown scroll bar keeps off the cards' right edge.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, body,
            [column](int, int max) { column->setContentsMargins(0, 0, max > 0 ? rsScrollBarGap : 0, 0); });

    refresh_ = iconButton(icons::refresh, u"referralRefresh"_s, nullptr);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    scaffold_ = new SectionScaffold(QString(), scroll_, {refresh_}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // Each provider redraws only its own part: the total, the code card or the notices. A reward
    // update therefore leaves alone what is being typed in the code card.
    subscriptions_ += container_.listen(referralTotalProvider, [this] { showTotal(); });
    subscriptions_ += container_.listen(capabilitiesProvider, [this] { showCodeCard(); });
    subscriptions_ += container_.listen(referralRewardsProvider, [this] { showRewards(); });
    retranslate();
    showCodeCard();
    showRewards();
}

ReferralSection::~ReferralSection() = default;

void ReferralSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ReferralSection::retranslate() {
    scaffold_->setTitle(l10n::tr(u"Реферальная система", u"Referal tizim"));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    help_->setToolTip(l10n::tr(u"Как работает реферальная система?", u"Referal tizim qanday ishlaydi?"));
    balanceTitle_->setText(l10n::tr(u"Реферальный баланс", u"Referal hisob"));
    balanceHint_->setText(l10n::tr(u"Пригласите своих бизнесмен друзей пополнить ваш реферальный счет",
                                   u"Referal hisobni to'ldirish uchun biznesmen do'stlaringizni taklif qiling"));
    showTotal();
    // The forms are built anew in the language of the moment; what was typed goes with them.
    shownCode_.reset();
    showCodeCard();
    showRewards();
}

// Shows "…" for as long as there is no value, whether it is still loading or has failed, so that
// an unknown balance is not mistaken for zero.
void ReferralSection::showTotal() {
    const qint64* total = container_.read(referralTotalProvider).valueIf();
    total_->setText(total ? rsMoneyUzs(double(*total)) : u"…"_s);
}

// Puts one of three things into the card: a spinner before the first value, the creation form when
// there is no code, or the code with the invitation form. A reload that still has its earlier
// value shows no spinner, and a failed load without a value leads to the creation form. To force a
// rebuild for an unchanged code, reset shownCode_ first, as retranslate does.
void ReferralSection::showCodeCard() {
    const AsyncValue<Capabilities> caps = container_.read(capabilitiesProvider);
    const Capabilities* loaded = caps.valueIf();
    if (!loaded && caps.isLoading()) {
        // Further notices during the same load leave the running spinner in place instead of
        // starting a new one.
        if (codeSpinner_) return;
        rsClearColumn(codeColumn_);
        // The widgets behind these pointers have just been removed. setBusy and the coroutines
        // test them for null, so a pointer left standing would lead to a deleted widget.
        codeField_ = phoneField_ = nullptr;
        create_ = invite_ = nullptr;
        code_ = nullptr;
        copy_ = nullptr;
        shownCode_.reset();
        codeSpinner_ = true;
        auto* box = new QWidget;
        box->setObjectName(u"referralCodeLoading"_s);
        box->setFixedHeight(100);
        auto* centre = new QVBoxLayout(box);
        centre->addWidget(new Spinner(32, 3, {}, box), 0, Qt::AlignCenter);
        codeColumn_->addWidget(box);
        return;
    }
    const std::optional<QString> code = loaded ? ownReferralCode(*loaded) : std::nullopt;
    // The same code again keeps the form and what is typed in it.
    if (!codeSpinner_ && shownCode_ && *shownCode_ == code) return;
    // Read before the column is cleared, because the fields disappear with it. A language change
    // thus keeps a half-typed "90123" in the new field. After a spinner there are no fields to
    // read, and both texts are empty.
    const QString typedCode = codeField_ ? codeField_->text() : QString();
    const QString typedPhone = phoneField_ ? phoneField_->text() : QString();
    rsClearColumn(codeColumn_);
    codeSpinner_ = false;
    shownCode_ = code;
    codeField_ = phoneField_ = nullptr;
    create_ = invite_ = nullptr;
    code_ = nullptr;
    copy_ = nullptr;
    auto* form = new QWidget;
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    // The absence of a code picks the form, so once a created code arrives through the
    // capabilities, the card moves on to the invitation form by itself.
    if (!code) {
        form->setObjectName(u"referralCreateForm"_s);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        codeField_ = new TextField(form);
        codeField_->setObjectName(u"referralCodeField"_s);
        codeField_->setLabel(l10n::tr(u"Реферал код (необязательный)", u"Referal kod (ixtiyoriy)"));
        codeField_->setPlaceholder(l10n::tr(u"Введите желаемый код", u"Istalgan kodni kiriting"));
        QLineEdit* edit = codeField_->edit();
        edit->setText(typedCode);
        // Turns typing into capitals: "ab" becomes "AB". Setting the text in code does not emit
        // textEdited, so the handler does not call itself.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString upper = text.toUpper();
            if (upper == text) return;
            // setText moves the cursor to the end, so the position is saved and put back;
            // otherwise typing in the middle of the code would jump after each letter.
            const int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
        });
        connect(edit, &QLineEdit::returnPressed, this, [this] { spawn(createCode(), this); });
        line->addWidget(codeField_, 1, Qt::AlignBottom);
        create_ = new AppButton(l10n::tr(u"Создать", u"Yaratish"), AppButton::Variant::Filled, form);
        create_->setObjectName(u"referralCreate"_s);
        // The card can be rebuilt while a request is running. The new button takes over the
        // present busy state and is not left enabled by default; the invitation button does the
        // same.
        create_->setEnabled(!busy_);
        connect(create_, &QPushButton::clicked, this, [this] { spawn(createCode(), this); });
        line->addWidget(create_, 0, Qt::AlignBottom);
        rows->addLayout(line);
    } else {
        form->setObjectName(u"referralInviteForm"_s);
        QLabel* caption = plainLabel(u"secondary"_s, form);
        caption->setText(l10n::tr(u"Ваш реферальный код", u"Sizning referal kodingiz"));
        rows->addWidget(caption);
        auto* codeRow = new QHBoxLayout;
        codeRow->setSpacing(6);
        code_ = plainLabel({}, form);
        code_->setObjectName(u"referralCode"_s);
        code_->setFont(theme::uiFont(20, QFont::Bold));
        code_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        code_->setText(*code);
        codeRow->addWidget(code_);
        copy_ = iconButton(icons::copy, u"referralCopy"_s, form);
        copy_->setToolTip(l10n::tr(u"Копировать", u"Nusxa olish"));
        // The code is captured by value, so the button copies exactly the code displayed beside
        // it.
        connect(copy_, &QToolButton::clicked, this, [this, c = *code] {
            QGuiApplication::clipboard()->setText(c);
            showSuccess(this, l10n::tr(u"Скопирован", u"Nusxa olindi"));
        });
        codeRow->addWidget(copy_);
        codeRow->addStretch(1);
        rows->addLayout(codeRow);
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        phoneField_ = new TextField(form);
        phoneField_->setObjectName(u"referralPhoneField"_s);
        phoneField_->setLabel(l10n::tr(u"Кого вы приглашаете?", u"Kimni taklif qilasiz?"));
        phoneField_->prefixEdit()->setPrefix(u"+998 "_s);
        QLineEdit* edit = phoneField_->edit();
        // Allows digits only, from none to nine, as the country prefix is shown apart from the
        // editable text. Shorter input is possible while typing, and invite reports an incomplete
        // number.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,9}"_s), edit));
        edit->setMaxLength(9);
        edit->setText(typedPhone);
        connect(edit, &QLineEdit::returnPressed, this, [this] { spawn(invite(), this); });
        line->addWidget(phoneField_, 1, Qt::AlignBottom);
        invite_ = new AppButton(l10n::tr(u"Приглашать", u"Taklif qilish"), AppButton::Variant::Filled, form);
        invite_->setObjectName(u"referralInvite"_s);
        invite_->setEnabled(!busy_);
        connect(invite_, &QPushButton::clicked, this, [this] { spawn(invite(), this); });
        line->addWidget(invite_, 0, Qt::AlignBottom);
        rows->addLayout(line);
    }
    codeColumn_->addWidget(form);
}

// Builds all bars anew from the current value: one for this month's count if it is above zero,
// then one for each pending reward. With a count of 2 and three pending rewards there are four
// bars, each after a 12 px gap.
void ReferralSection::showRewards() {
    rsClearColumn(noticesColumn_);
    const ReferralRewards* rewards = container_.read(referralRewardsProvider).valueIf();
    if (!rewards) {
        // Leaves the tabs as they are: while the rewards are unknown, the history tab neither
        // appears nor vanishes.
        noticesBox_->setVisible(false);
        return;
    }
    if (rewards->thisMonthCount > 0) {
        noticesColumn_->addSpacing(12);
        auto* month = new NoticeBar(settings_texts::referralRewardThisMonth(QString::number(rewards->thisMonthCount)),
                                    AppColors::positive(), rsCelebrationGlyph);
        month->setObjectName(u"referralMonthNotice"_s);
        noticesColumn_->addWidget(month);
    }
    for (const ReferralReward& reward : rewards->pending) {
        noticesColumn_->addSpacing(12);
        auto* choose = new AppButton(settings_texts::referralRewardChoose(), AppButton::Variant::Filled);
        choose->setObjectName(u"rewardChoose"_s);
        // Without options there is nothing to choose between, so the bar still tells of the reward
        // but its button is disabled.
        choose->setEnabled(reward.options.has_value());
        connect(choose, &QPushButton::clicked, this,
                [this, reward] { showReferralRewardChoiceDialog(this, container_, reward); });
        auto* bar = new NoticeBar(pendingRewardText(reward), std::nullopt, rsGiftGlyph, choose);
        bar->setObjectName(u"pendingRewardBar"_s);
        noticesColumn_->addWidget(bar);
    }
    // Counts layout items, gaps included. Each bar brings its gap, so zero means there is no bar,
    // and hiding the box then takes it out of the page's layout.
    noticesBox_->setVisible(noticesColumn_->count() > 0);
    // An empty history removes its tab; the call has no effect when the answer is the same as
    // before.
    tabs_->setShowRewards(!rewards->history.isEmpty());
}

QList<NoticeBar*> ReferralSection::notices() const {
    // Looks at direct children only. Bars removed by a rebuild have already lost their parent, so
    // they are not counted even though their deletion is still to come.
    return noticesBox_->findChildren<NoticeBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void ReferralSection::showExplanation() {
    OverlayHost* host = OverlayHost::of(this);
    if (!host) return;
    auto* content = new QWidget;
    content->setObjectName(u"referralExplanation"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* title = plainLabel(u"dialogTitle"_s, content, true);
    title->setText(l10n::tr(u"Как работает реферальная система?", u"Referal tizim qanday ishlaydi?"));
    column->addWidget(title);
    QLabel* text = plainLabel({}, content, true);
    text->setObjectName(u"referralExplanationText"_s);
    // The dialog's width less its padding and frame: a fixed width would reach past the frame.
    text->setMinimumWidth(400);
    text->setText(
        l10n::tr(u"Создайте свой собственный реферальный код.\n\nМы переведем на ваш реферальный счет 1000 "
                 u"сумов за приглашенного вами делового друга и 10% от его первой подписки",
                 u"O'zingizni referal kodingizni yarating.\n\nSiz taklif qilgan biznesmen do'stingiz uchun "
                 u"1000 so'm va do'stingizning birinchi obunasining 10% summasini sizning referal "
                 u"hisobingizga tashlab beramiz"));
    column->addWidget(text);
    auto* ok = new AppButton(u"OK"_s, AppButton::Variant::Filled, content);
    ok->setObjectName(u"referralExplanationOk"_s);
    column->addWidget(ok, 0, Qt::AlignRight);
    // Held weakly, since the dialog can be closed in another way before the button is clicked.
    QPointer<OverlayDialog> dialog = host->open(content, {.width = 508});
    connect(ok, &QPushButton::clicked, content, [dialog] {
        if (dialog) dialog->dismiss();
    });
}

// One flag covers creating and inviting, so the two cannot run at the same time. At most one of
// the buttons exists, depending on the form shown, and neither does under the spinner.
void ReferralSection::setBusy(bool busy) {
    busy_ = busy;
    if (create_) create_->setEnabled(!busy);
    if (invite_) invite_->setEnabled(!busy);
}

// Creates a code from the typed text and reports one of three outcomes. Both the button and the
// Enter key lead here; disabling the button does not stop Enter, so the busy check is what
// prevents a second request.
QCoro::Task<void> ReferralSection::createCode() {
    if (busy_ || !codeField_) co_return;
    QPointer<ReferralSection> self(this);
    setBusy(true);
    // The text is read before the wait, as the field may be replaced while the request runs.
    QCoro::Task<ReferralCodeOutcome> creating = createReferralCode(container_, codeField_->text());
    const ReferralCodeOutcome outcome = co_await std::move(creating);
    // The user may have left the section during the request; nothing of it may be used after that.
    if (!self) co_return;
    setBusy(false);
    switch (outcome.status) {
    case ReferralCodeOutcome::Status::tooShort:
        showError(this, l10n::tr(u"Введите реферальный код, содержащий не менее 6 символов",
                                 u"Iltimos, kamida 6 ta belgidan iborat referal kodini kiriting"));
        break;
    case ReferralCodeOutcome::Status::failed: showError(this, localizedMessage(*outcome.failure)); break;
    case ReferralCodeOutcome::Status::created:
        showSuccess(this, u"Referal kod yaratildi: "_s + outcome.code);
        // The field is checked again because the new code may already have switched the card to
        // the invitation form, which has no code field.
        if (codeField_) codeField_->edit()->clear();
        break;
    }
}

// Works like createCode, with the same busy flag and the same check after the wait, but for the
// phone field. It also ends in one of three ways: number incomplete, request failed, or invitation
// sent.
QCoro::Task<void> ReferralSection::invite() {
    if (busy_ || !phoneField_) co_return;
    QPointer<ReferralSection> self(this);
    setBusy(true);
    QCoro::Task<InviteOutcome> sending = inviteFriend(container_, phoneField_->text());
    const InviteOutcome outcome = co_await std::move(sending);
    if (!self) co_return;
    setBusy(false);
    switch (outcome.status) {
    case InviteOutcome::Status::incomplete:
        showError(this, l10n::tr(u"Введите номер полностью", u"Telefon raqamini to'liq kiriting"));
        break;
    case InviteOutcome::Status::failed: showError(this, localizedMessage(*outcome.failure)); break;
    case InviteOutcome::Status::sent:
        // The message that came with the outcome is preferred; the fixed text is used only when
        // there is none.
        showSuccess(
            this, outcome.message.value_or(l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi.")));
        // Emptied only after success, so that a refused or incomplete number stays in place to be
        // corrected.
        if (phoneField_) phoneField_->edit()->clear();
        break;
    }
}

// Asks for a reload of everything to do with referrals. The section draws nothing here itself; new
// values reach it through the subscriptions set up in the constructor.
void ReferralSection::refresh() { reloadReferrals(container_, ReferralChange::everything); }

}  // namespace settings
