/*
 * Builds the settings dialog of one client: balance display switches, the business used for
 * transactions, SMS and Telegram notices, and blocking. Client info and capabilities come from
 * container providers; their listeners call render(), which keeps the latest info in last_ and
 * sets the state of the widgets from it. The switches and the block button set a busy flag,
 * render, start a write with spawn(), then clear the flag and render again when the outcome
 * arrives. Flows that open another dialog run as coroutines holding a QPointer to this one, which
 * they check after waiting.
 */
#include "features/client_profile/presentation/client_settings_dialog.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/client_profile_texts.h"
#include "features/client_profile/presentation/client_extras_dialogs.h"
#include "features/client_profile/presentation/debt_settings_dialog.h"
#include "features/client_profile/presentation/transaction_details_dialog.h"
#include "features/client_profile/presentation/transaction_dialogs.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/profile_widgets.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_toggle.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "theme/icons.h"

using namespace Qt::StringLiterals;

namespace {
namespace clientsettings {

constexpr char16_t layersGlyph = 0xe53b;
constexpr char16_t unlockGlyph = 0xe898;

// Sets only a role property and no look of its own. The business row, which is not made here, sets
// the same role by hand to match.
QFrame* borderedBox(QWidget* parent, const QString& name) {
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setProperty("role", u"outlinedBox"_s);
    return box;
}

// Draws an icon as text: a label holding a single character in the icon font. The parameter is one
// UTF-16 unit, so a code point above 0xFFFF would not fit.
QLabel* glyph(char16_t g, const QString& tone, QWidget* parent, int size = 20) {
    QLabel* l = plainLabel({}, parent);
    l->setFont(theme::iconFont(size));
    l->setText(QString(QChar(g)));
    setTone(l, tone);
    return l;
}

// A card with an icon, a title over a subtitle, and a switch on the right.
QAbstractButton* switchCard(QWidget* parent, QVBoxLayout* column, const QString& name, char16_t icon, QLabel*& title,
                            QLabel*& subtitle) {
    // The switch gets the bare name and the frame a suffixed one: "smsBalancesSwitch" sits inside
    // "smsBalancesSwitchCard".
    QFrame* card = borderedBox(parent, name + u"Card"_s);
    auto* row = new QHBoxLayout(card);
    row->addWidget(glyph(icon, u"primary"_s, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    // Both labels are handed back through the reference parameters with no text in them;
    // retranslate() fills them in.
    title = plainLabel(u"strong"_s, card, true);
    subtitle = plainLabel(u"caption"_s, card, true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* sw = new SwitchToggle(card);
    sw->setObjectName(name);
    sw->setCheckable(true);
    row->addWidget(sw, 0, Qt::AlignVCenter);
    column->addWidget(card);
    return sw;
}

// A section: a header with the icon in the section's colour, the title, a spinner while busy and
// a switch; the children below.
QAbstractButton* section(QWidget* parent, QVBoxLayout* column, const QString& name, char16_t icon, const QString& tone,
                         QLabel*& title, QWidget*& spinner, QVBoxLayout*& children) {
    // Named as in switchCard(), with another suffix: "smsSwitch" sits inside "smsSwitchSection".
    QFrame* box = borderedBox(parent, name + u"Section"_s);
    auto* inner = new QVBoxLayout(box);
    auto* head = new QHBoxLayout;
    head->addWidget(glyph(icon, tone, box));
    title = plainLabel(u"strong"_s, box);
    head->addWidget(title, 1);
    // Visibility is not set here; render() ties it to the section's busy flag.
    spinner = new Spinner(16, 2, {}, box);
    head->addWidget(spinner);
    auto* sw = new SwitchToggle(box);
    sw->setObjectName(name);
    sw->setCheckable(true);
    head->addWidget(sw);
    inner->addLayout(head);
    // Returned empty for the caller to fill. It is already nested in the box's layout, so widgets
    // added to it become children of the box.
    children = new QVBoxLayout;
    children->setSpacing(8);
    inner->addLayout(children);
    column->addWidget(box);
    return sw;
}

// "HH:mm" of a stored reminder time: its first two ":"-separated parts.
QString reminderTime(const std::optional<QString>& stored) {
    // A missing or blank time gives dashes, so the reminder sentence still reads as a whole.
    if (!stored || stored->trimmed().isEmpty()) return u"--:--"_s;
    // "09:30:00" splits into 09, 30 and 00, and the first two are joined to "09:30". A value
    // without a colon comes back unchanged.
    return stored->split(u':').mid(0, 2).join(u':');
}

// A frame that reacts to clicks through a plain callback instead of a signal, so it needs no
// Q_OBJECT macro.
class ClickRow : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> onClick;

protected:
    // Only the left button counts, and a row whose onClick was never set ignores the click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && onClick) onClick();
    }
};

}  // namespace clientsettings
}  // namespace

// The defaults apply only when a variable is not set at all. The handle is the text shown in the
// dialog, the url is what the button opens.
const Provider<ClientBotLink> clientBotLinkProvider([](Ref) {
    return ClientBotLink{qEnvironmentVariable("BEXLORA_CLIENT_BOT_HANDLE", u"@bexlora_bot"_s),
                         qEnvironmentVariable("BEXLORA_CLIENT_BOT_URL", u"https://t.me/bexlora_bot"_s)};
});

// The container is held by reference and used by the listeners and by every write, so it must
// outlive the dialog.
ClientSettingsDialog::ClientSettingsDialog(ProviderContainer& container, qint64 clientId, QWidget* parent)
    : DialogContent(parent), container_(container), clientId_(clientId) {
    setObjectName(u"clientSettingsDialog"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    title_ = plainLabel(u"dialogTitle"_s, this);
    outer->addWidget(title_);
    // The callback given to the stack invalidates this client's info; what comes of it reaches the
    // dialog through the listener registered at the end of the constructor.
    stack_ = new AsyncStack([this] { container_.invalidate(clientInfoProvider(clientId_)); }, 28, 3, this);

    auto* scroll = new QScrollArea(stack_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(520);
    auto* content = new QWidget(scroll);
    content->setObjectName(u"clientSettingsContent"_s);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);
    stack_->setContent(scroll);
    outer->addWidget(stack_, 1);

    multiBalance_ = clientsettings::switchCard(content, column, u"multiBalanceSwitch"_s, clientsettings::layersGlyph,
                                               multiBalanceTitle_, multiBalanceText_);
    smsBalances_ = clientsettings::switchCard(content, column, u"smsBalancesSwitch"_s, icons::sms, smsBalancesTitle_,
                                              smsBalancesText_);
    // Connected to clicked and not to toggled, because render() calls setChecked(), which emits
    // toggled but not clicked. With toggled, a repaint could start a write. The first argument
    // picks the field: false for the multi-currency balance, true for the balances in SMS.
    connect(multiBalance_, &QAbstractButton::clicked, this, [this](bool on) { saveDisplaySwitch(false, on); });
    connect(smsBalances_, &QAbstractButton::clicked, this, [this](bool on) { saveDisplaySwitch(true, on); });

    // Owners only; inside, the section shows itself only for a linked client.
    transactionsHolder_ = new QWidget(content);
    auto* holderLayout = new QVBoxLayout(transactionsHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    transactions_ = new TransactionSettingsSection(container_, clientId_, transactionsHolder_);
    holderLayout->addWidget(transactions_);
    column->addWidget(transactionsHolder_);

    auto* businessRow = new clientsettings::ClickRow(content);
    businessRow->setObjectName(u"businessRow"_s);
    businessRow->setCursor(Qt::PointingHandCursor);
    businessRow->setProperty("role", u"outlinedBox"_s);
    // Capturing this is sound because the row is a descendant of the dialog and goes away with it.
    businessRow->onClick = [this] { pickTarget(); };
    auto* businessLayout = new QHBoxLayout(businessRow);
    businessLayout->addWidget(clientsettings::glyph(icons::storefront, u"primary"_s, businessRow));
    auto* businessTexts = new QVBoxLayout;
    businessTitle_ = plainLabel(u"strong"_s, businessRow);
    businessName_ = plainLabel(u"caption"_s, businessRow);
    businessName_->setObjectName(u"businessName"_s);
    businessTexts->addWidget(businessTitle_);
    businessTexts->addWidget(businessName_);
    businessLayout->addLayout(businessTexts, 1);
    businessLayout->addWidget(clientsettings::glyph(icons::chevronRight, u"muted"_s, businessRow));
    businessRow_ = businessRow;
    column->addWidget(businessRow_);

    QVBoxLayout* smsChildren = nullptr;
    sms_ = clientsettings::section(content, column, u"smsSwitch"_s, icons::sms, u"primary"_s, smsTitle_, smsSpinner_,
                                   smsChildren);
    // Here false stands for SMS; the Telegram switch below passes true.
    connect(sms_, &QAbstractButton::clicked, this, [this](bool on) { toggleNotification(false, on); });
    reminder_ = new QLabel(content);
    reminder_->setObjectName(u"reminderLine"_s);
    // render() wraps the time in a bold tag, so the label must read its text as HTML.
    reminder_->setTextFormat(Qt::RichText);
    reminder_->setWordWrap(true);
    smsChildren->addWidget(reminder_);
    debtSettings_ = new AppButton(AppButton::Variant::Text, content);
    debtSettings_->setObjectName(u"debtSettingsButton"_s);
    connect(debtSettings_, &QPushButton::clicked, this, [this] {
        QPointer<ClientSettingsDialog> self(this);
        // The lambda captures nothing and gets everything as parameters. Parameters are copied
        // into the coroutine frame, whereas captures would stay in the local object run, which is
        // gone once the click handler returns and the coroutine is still waiting.
        auto run = [](QPointer<ClientSettingsDialog> self, ProviderContainer* c, qint64 clientId) -> QCoro::Task<void> {
            co_await showDebtSettingsDialog(self, *c);
            // Whatever the outcome, the sentence shows the shop's time as it now is.
            if (self) c->invalidate(clientInfoProvider(clientId));
        };
        spawn(run(self, &container_, clientId_), this);
    });
    smsChildren->addWidget(debtSettings_, 0, Qt::AlignLeft);

    QVBoxLayout* telegramChildren = nullptr;
    telegram_ = clientsettings::section(content, column, u"telegramSwitch"_s, icons::send, u"telegram"_s,
                                        telegramTitle_, telegramSpinner_, telegramChildren);
    connect(telegram_, &QAbstractButton::clicked, this, [this](bool on) { toggleNotification(true, on); });
    telegramText_ = plainLabel(u"body"_s, content, true);
    telegramChildren->addWidget(telegramText_);
    telegramNote_ = plainLabel({}, nullptr, true);
    telegramChildren->addWidget(new NoteBox(telegramNote_, AppColors::telegram(), icons::info, content));
    auto* botRow = new QHBoxLayout;
    botHandle_ = plainLabel(u"strong"_s, content);
    // The handle is read once, here; the address behind the button is read anew on each click.
    botHandle_->setText(container_.read(clientBotLinkProvider).handle);
    openBot_ = new AppButton(AppButton::Variant::Filled, content);
    openBot_->setObjectName(u"openBotButton"_s);
    setTone(openBot_, u"telegramFill"_s);
    connect(openBot_, &QPushButton::clicked, this, [this] {
        (void)container_.read(profileUrlOpenerProvider)(QUrl(container_.read(clientBotLinkProvider).url));
    });
    botRow->addWidget(botHandle_, 1);
    botRow->addWidget(openBot_);
    telegramChildren->addLayout(botRow);

    hint_ = plainLabel(u"caption"_s, content, true);
    column->addWidget(hint_);
    block_ = new AppButton(AppButton::Variant::Filled, content);
    block_->setObjectName(u"blockButton"_s);
    connect(block_, &QPushButton::clicked, this, [this] { toggleBlock(); });
    column->addWidget(block_);
    column->addStretch(1);

    // The footer belongs to the outer layout and not to the stack, so the dialog can be closed
    // while the client is still loading or has failed to load.
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    close_ = new AppButton(AppButton::Variant::Text, this);
    close_->setObjectName(u"closeSettings"_s);
    connect(close_, &QPushButton::clicked, this, [this] { closeDialog(); });
    foot->addWidget(close_);
    outer->addLayout(foot);

    // Registered after the widgets exist, since render() touches nearly all of them. The callbacks
    // carry no value because render() reads both providers itself.
    subscriptions_ += container_.listen(clientInfoProvider(clientId_), [this] { render(); });
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this] { render(); });
    // Also does the first render(), so the dialog has a state before any listener fires.
    retranslate();
}

ClientSettingsDialog::~ClientSettingsDialog() = default;

// Stays true during a later reload, because render() shows the content whenever last_ is set.
bool ClientSettingsDialog::isShowingContent() const { return stack_->page() == AsyncStack::Page::Content; }

ErrorView* ClientSettingsDialog::errorView() const { return stack_->errorView(); }

// Empty until the first value has arrived; afterwards the latest value received, even while a
// newer one is loading.
std::optional<ClientInfo> ClientSettingsDialog::info() const { return last_; }

// An allowed list that is present wins, even when it is empty; only a missing one falls back to
// the client's own shops. With one allowed shop and three own shops the result has one entry, and
// render() hides the business row.
QList<BexloraUserShop> ClientSettingsDialog::businesses(const ClientInfo& info) const {
    if (info.allowedTransactionShops) return *info.allowedTransactionShops;
    return info.bexloraUserShops;
}

// Sets the wording that does not depend on the client. The business name, reminder sentence and
// block button do, so their texts are made in render(), called at the end.
void ClientSettingsDialog::retranslate() {
    title_->setText(l10n::tr(u"Уведомления", u"Bildirishnomalar") + u" — "_s + l10n::tr(u"Настройки", u"Sozlamalar"));
    multiBalanceTitle_->setText(l10n::tr(u"Балансы по валютам", u"Balanslarni valyutalar bo'yicha ko'rsatish"));
    multiBalanceText_->setText(
        l10n::tr(u"В списке — баланс во второй валюте, на странице клиента — каждая валюта отдельно",
                 u"Ro'yxatda ikkinchi balans, mijoz sahifasida har bir valyuta alohida ko'rinadi"));
    smsBalancesTitle_->setText(l10n::tr(u"Балансы всех валют в SMS", u"SMSda barcha valyuta balanslari"));
    smsBalancesText_->setText(l10n::tr(
        u"Включает для этого клиента. Если выключено, действует настройка бизнеса. Стоимость SMS может увеличиться.",
        u"Shu mijoz uchun yoqadi. O‘chiq bo‘lsa biznes sozlamasi amal qiladi. SMS narxi oshishi mumkin."));
    businessTitle_->setText(l10n::tr(u"Бизнес для транзакций", u"Tranzaksiya biznesi"));
    smsTitle_->setText(l10n::tr(u"SMS сообщения", u"SMS xabarlar"));
    debtSettings_->setIcon(glyphIcon(icons::tune, AppColors::primaryColor(), 18));
    debtSettings_->setText(l10n::tr(u"Настройки долгов", u"Qarz Sozlamalari"));
    telegramTitle_->setText(l10n::tr(u"Сообщения Telegram", u"Telegram xabarlar"));
    telegramText_->setText(l10n::tr(
        u"Каждая транзакция (Поступление, Расход, Напоминание и другие сообщения) отправляется через Telegram-бота.",
        u"Har bir tranzaksiya (Kirim-Chiqim, Eslatma va boshqa xabarlar) Telegram-Bot orqali yuboriladi."));
    telegramNote_->setText(
        l10n::tr(u"Для отправки сообщений через Telegram-Bot должнику, он должен быть зарегистрирован в боте",
                 u"Qarzdorga Telegram-Bot orqali xabar yuborish uchun, u botda ro'yxatdan o'tgan bo'lishi kerak"));
    openBot_->setIcon(glyphIcon(icons::openInNew, Qt::white, 16));
    openBot_->setText(l10n::tr(u"Открыть", u"Ochish"));
    hint_->setText(l10n::tr(u"Настройки SMS и Telegram уведомлений для этого клиента",
                            u"Ushbu mijoz uchun SMS va Telegram xabarnomalar sozlamalari"));
    close_->setText(l10n::tr(u"Закрыть", u"Yopish"));
    render();
}

// Safe to repeat: it derives everything from last_, the capabilities and the busy flags. Code that
// changes one of those flags has to call it afterwards, or the widgets keep their old state.
void ClientSettingsDialog::render() {
    const AsyncValue<ClientInfo> value = container_.read(clientInfoProvider(clientId_));
    // last_ is replaced only by a real value. A reload or an error after the first load therefore
    // leaves the content on screen, and the stack's loading and error pages appear only while
    // nothing has been loaded yet.
    if (value.hasValue()) last_ = value.value();
    if (!last_) {
        stack_->showValue(value);
        return;
    }
    stack_->showContent();
    const ClientInfo& info = *last_;
    const Capabilities caps = container_.read(currentCapabilitiesProvider);

    // These two show the stored values directly, with no local override as for the notices below.
    // While a save is running they are disabled, both together, because they share one flag.
    multiBalance_->setChecked(info.showMultiBalance);
    smsBalances_->setChecked(info.sendMultipleBalancesInSms);
    multiBalance_->setEnabled(!displayBusy_);
    smsBalances_->setEnabled(!displayBusy_);

    // The holder is hidden and not the section inside it, since the section controls its own
    // visibility. Both must be visible for it to appear.
    transactionsHolder_->setVisible(caps.isOwner);

    const QList<BexloraUserShop> shops = businesses(info);
    // With fewer than two shops there is nothing to choose between.
    businessRow_->setVisible(info.isBexloraUser && shops.size() >= 2);
    QString preferred;
    // The test on s.id keeps a shop without an id from matching an unset preference. If no shop
    // matches, or the match has no name, preferred stays empty and the row says that the business
    // is asked for each time.
    for (const BexloraUserShop& s : shops)
        if (s.id && s.id == info.preferredTransactionShopId) preferred = s.name.value_or(QString());
    businessName_->setText(preferred.isEmpty() ? l10n::tr(u"Спрашивать каждый раз", u"Har safar so'raladi")
                                               : preferred);

    // The override holds what the user last picked and goes before the stored flag, so the switch
    // does not jump back while the write is running. It is empty until the first click. Telegram
    // works the same way with its own pair of members.
    sms_->setChecked(smsShown_.value_or(info.sendingSms));
    sms_->setEnabled(!smsBusy_);
    smsSpinner_->setVisible(smsBusy_);
    telegram_->setChecked(telegramShown_.value_or(info.sendingTelegramMessage));
    telegram_->setEnabled(!telegramBusy_);
    telegramSpinner_->setVisible(telegramBusy_);

    // arg() fills only %1, the short number. The $time marker is left in place so that the time
    // can be set in bold separately.
    const QString sentence = l10n::tr(u"Напоминания будут отправлены с короткого номера %1 в $time указанного дня.",
                                      u"Eslatmalar belgilangan kuni soat $time da %1 qisqa raqamdan yuboriladi")
                                 .arg(container_.read(smsShortNumberProvider));
    // Each translation has to contain the marker, because the text is cut at its position. The 5
    // added below is the length of "$time", so the right part starts just after it.
    const qsizetype cut = sentence.indexOf(u"$time"_s);
    const QString time = clientsettings::reminderTime(info.shopSmsTime);
    // The label reads HTML, so each piece is escaped on its own and only the bold tag stays
    // markup. Escaping the joined string would show the tag as text.
    reminder_->setText(sentence.left(cut).toHtmlEscaped() +
                       u"<b style=\"color:%1\">"_s.arg(AppColors::primaryColor().name()) + time.toHtmlEscaped() +
                       u"</b>"_s + sentence.mid(cut + 5).toHtmlEscaped());
    // The same sentence without markup, kept as a property for whoever needs to read it plainly.
    reminder_->setProperty("plainText", sentence.left(cut) + time + sentence.mid(cut + 5));

    // The button offers the opposite of the current state: a blocked client gets the unblock icon,
    // text and tone.
    const bool blocked = info.isClientBlocked;
    block_->setIcon(glyphIcon(blocked ? clientsettings::unlockGlyph : icons::block, Qt::white, 18));
    block_->setText(blocked ? l10n::tr(u"Разблокировать", u"Blokdan chiqarish")
                            : l10n::tr(u"Заблокировать клиента", u"Mijozni blok qilish"));
    setTone(block_, blocked ? u"positiveFill"_s : u"dangerFill"_s);
    block_->setBusy(blockBusy_);
}

// Shows the new value at once and takes it back if the write fails. There is no busy check here
// because render() disables the switch during the write. SMS and Telegram have separate flags, so
// both can be saved at the same time.
void ClientSettingsDialog::toggleNotification(bool telegram, bool value) {
    (telegram ? telegramShown_ : smsShown_) = value;
    (telegram ? telegramBusy_ : smsBusy_) = true;
    render();
    const ClientNotice notice = telegram ? ClientNotice::telegram : ClientNotice::sms;
    spawn(setClientNotice(container_, clientId_, notice, value), this,
          [this, telegram, value](const ProfileWriteOutcome& outcome) {
              (telegram ? telegramBusy_ : smsBusy_) = false;
              // An outcome that is not done must carry a failure, since its message is read
              // without a check. Going back means the opposite of the requested value: after a
              // failed attempt to switch on, the override becomes false.
              if (!outcome.done()) {
                  showError(this, outcome.failure->message);
                  (telegram ? telegramShown_ : smsShown_) = !value;
              }
              render();
          });
}

void ClientSettingsDialog::saveDisplaySwitch(bool smsBalances, bool value) {
    // The write needs the complete client info, so nothing can be saved before the first load. The
    // shared flag allows one save at a time for the two switches.
    if (!last_ || displayBusy_) return;
    displayBusy_ = true;
    render();
    // Only the field behind the clicked switch is assigned; the other stays at its default.
    ClientFieldChange change;
    if (smsBalances)
        change.sendMultipleBalancesInSms = value;
    else
        change.showMultiBalance = value;
    spawn(updateClientSetting(container_, *last_, change), this,
          [this, smsBalances](const ProfileWriteOutcome& outcome) {
              displayBusy_ = false;
              if (!outcome.done()) showError(this, outcome.failure->message);
              if (smsBalances && !outcome.done())
                  showError(this, l10n::tr(u"Не удалось сохранить настройку. Попробуйте ещё раз.",
                                           u"Sozlamani saqlab bo‘lmadi. Qayta urinib ko‘ring."));
              render();  // the switches follow the stored value
          });
}

// Lets the user choose the business and then saves the choice. It does not render, so the row
// shows a new name only once the info provider notifies its listener.
void ClientSettingsDialog::pickTarget() {
    if (!last_) return;
    QPointer<ClientSettingsDialog> self(this);
    auto run = [](QPointer<ClientSettingsDialog> self, ProviderContainer* c, qint64 clientId,
                  QList<BexloraUserShop> shops, std::optional<qint64> selected) -> QCoro::Task<void> {
        const std::optional<qint64> chosen = co_await pickClientBusiness(self, shops, selected);
        // No choice means the picker was left without a selection, and nothing is written. The
        // dialog itself may also have gone while the picker was open.
        if (!chosen || !self) co_return;
        const ProfileWriteOutcome outcome = co_await withLoading(self, setClientTargetShop(*c, clientId, chosen));
        if (self && !outcome.done()) showError(self, outcome.failure->message);
    };
    // The list is passed by value, so the picker keeps its own shops even if a reload replaces
    // last_ meanwhile.
    spawn(run(self, &container_, clientId_, businesses(*last_), last_->preferredTransactionShopId), this);
}

void ClientSettingsDialog::toggleBlock() {
    if (!last_ || blockBusy_) return;
    QPointer<ClientSettingsDialog> self(this);
    // The direction is fixed at the click. The question, the write and the final message then
    // agree even if the client's state changes while the question is open.
    const bool blocking = !last_->isClientBlocked;
    auto run = [](QPointer<ClientSettingsDialog> self, ProviderContainer* c, qint64 clientId,
                  bool blocking) -> QCoro::Task<void> {
        const QString title = blocking ? l10n::tr(u"Заблокировать клиента", u"Mijozni blok qilish")
                                       : l10n::tr(u"Разблокировать", u"Blokdan chiqarish");
        const QString message = blocking ? l10n::tr(u"Вы действительно хотите заблокировать этого клиента?",
                                                    u"Haqiqatan ham bu mijozni block qilmoqchimisiz?")
                                         : l10n::tr(u"Разблокировать клиента?", u"Mijozni blokdan chiqarmoqchimisiz?");
        const bool yes = co_await confirm(self, title, message, l10n::tr(u"Да", u"Ha"), blocking);
        if (!yes || !self) co_return;
        // Set only after the user has agreed, so declining leaves the button as it was.
        self->blockBusy_ = true;
        self->render();
        const ProfileWriteOutcome outcome = co_await setClientBlocked(*c, clientId, blocking);
        // The dialog can be closed while the write runs. The outcome is then dropped without a
        // message, because the members below no longer exist.
        if (!self) co_return;
        // Cleared before the outcome is looked at, so the button is freed after a failure as well
        // as after a success.
        self->blockBusy_ = false;
        self->render();
        if (!outcome.done()) {
            showError(self, outcome.failure->message);
            co_return;
        }
        showSuccess(self, blocking ? l10n::tr(u"Клиент успешно заблокирован", u"Mijoz muvafiyatli block qilindi")
                                   : l10n::tr(u"Клиент разблокирован", u"Mijoz blokdan chiqarildi"));
    };
    spawn(run(self, &container_, clientId_, blocking), this);
}

// Returns null when the context has no overlay host. Otherwise it returns without waiting for the
// dialog to close.
ClientSettingsDialog* openClientSettingsDialog(QWidget* context, ProviderContainer& container, qint64 clientId) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new ClientSettingsDialog(container, clientId);
    host->open(dialog, {.width = 560, .maxWidth = 560});
    return dialog;
}

// For callers that need to continue after the dialog has closed. Without a host it finishes at
// once, and since it yields no value the caller cannot tell the two cases apart.
QCoro::Task<void> showClientSettingsDialog(QWidget* context, ProviderContainer& container, qint64 clientId) {
    ClientSettingsDialog* dialog = openClientSettingsDialog(context, container, clientId);
    if (!dialog) co_return;
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}
