/*
 * Shows what the Telegram bot offers a client and sends the invitation by SMS. Pressing the button
 * runs invite(), which locks the dialog through busy_ and spawns run(). That coroutine fetches the
 * invitation, turns it into an sms: link and hands it to the URL opener; if this works the
 * invitation is marked as sent, otherwise its text goes to the clipboard, and the dialog closes in
 * both cases. A failed fetch leaves it open for another try. The labels made by the constructor
 * get their wording in retranslate(), which finds them by position.
 */
#include "features/telegram_mailings/presentation/telegram_invite_dialogs.h"

#include "core/desktop/url_opener.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_feature.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/telegram_mailings/presentation/telegram_tint_box.h"
#include "features/telegram_mailings/telegram_mailings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
QColor tgInviteBlue() { return QColor::fromRgba(0xFF229ED9u); }

QLabel* tgInviteLabel(QWidget* parent, int px, QFont::Weight weight = QFont::Normal, bool wrap = true) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(theme::uiFont(px, weight));
    return label;
}

// Works on a copy of the label's own palette, so its other colour roles stay as they are.
void tgColour(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The bot's round avatar: a white robot on the blue.
class TgBotAvatar : public QWidget {
public:
    // The fixed square makes the ellipse drawn over rect() a circle.
    explicit TgBotAvatar(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(tgInviteBlue());
        p.drawEllipse(rect());
        p.setFont(theme::iconFont(14));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::robot)));
    }
};
}  // namespace

// Encodes characters such as & and # that would otherwise end or split the body: "a&b c" becomes
// "a%26b%20c". The second argument adds characters Qt would encode to those left as they are. The
// result is plain ASCII, so reading it as Latin-1 loses nothing.
QString encodeUriComponent(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()")); }

// Keeps the plus signs and ASCII digits of the phone, so "+1 (23) 45" becomes "+12345". A phone
// without a digit, an empty one or a lone "+" for instance, gives no link, and the caller falls
// back to the clipboard.
std::optional<QUrl> telegramInviteSmsLink(const TelegramInvite& invite) {
    QString phone;
    for (const QChar c : invite.recipientPhone)
        if (c == u'+' || (c >= u'0' && c <= u'9')) phone += c;
    bool digit = false;
    for (const QChar c : phone) digit = digit || c != u'+';
    if (!digit) return std::nullopt;
    const QString link = u"sms:"_s + phone + u"?body="_s + encodeUriComponent(invite.smsBody);
    // The body is percent-encoded already, so the link is parsed as encoded text; its escapes are
    // taken as they stand.
    const QUrl url = QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

// The bot's handle is read once here and kept, so the sample and the title show the same one for
// as long as the dialog lives.
ClientBotInviteIntroDialog::ClientBotInviteIntroDialog(ProviderContainer& container, qint64 clientId, qint64 shopId,
                                                       QWidget* parent)
    : DialogContent(parent),
      container_(container),
      clientId_(clientId),
      shopId_(shopId),
      handle_(container.read(clientBotHandleProvider)) {
    setObjectName(u"clientBotInvite"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new IconWidget(
        icons::telegram, 24, [] { return tgInviteBlue(); }, this));
    title_ = tgInviteLabel(this, 18, QFont::DemiBold);
    titleRow->addWidget(title_, 1);
    column->addLayout(titleRow);
    column->addSpacing(16);

    auto* box = new TelegramTintBox(tgInviteBlue(), 0.05, 0.15, 14, this);
    box->setObjectName(u"clientBotSample"_s);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 12, 12, 12);
    boxColumn->setSpacing(0);
    auto* botRow = new QHBoxLayout;
    botRow->setSpacing(8);
    botRow->addWidget(new TgBotAvatar(box));
    botName_ = tgInviteLabel(box, 14, QFont::Bold, false);
    botName_->setText(handle_);
    botRow->addWidget(botName_, 1);
    boxColumn->addLayout(botRow);
    boxColumn->addSpacing(10);
    auto* card = new TelegramTintBox(palette().color(QPalette::Base), 1.0, 0.0, 10, box);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(10, 10, 10, 10);
    cardColumn->setSpacing(0);
    // The position decides the look: the first and last lines are bold, the second is underlined
    // and the third has its own colour. retranslate() fills them by the same index, so a change of
    // order has to be made in both places.
    for (int i = 0; i < 4; ++i) {
        QLabel* line = tgInviteLabel(card, 13, i == 0 || i == 3 ? QFont::Bold : QFont::Normal);
        if (i == 1) {
            QFont f = line->font();
            f.setUnderline(true);
            line->setFont(f);
        }
        if (i == 2) tgColour(line, QColor::fromRgba(0xFFE53935u));
        cardColumn->addWidget(line);
        if (i == 0) cardColumn->addSpacing(4);
        sample_ << line;
    }
    boxColumn->addWidget(card);
    column->addWidget(box);
    column->addSpacing(16);

    // The glyphs pair by position with the three feature texts set in retranslate().
    const char16_t glyphs[] = {icons::bell, icons::wallet, icons::alarm};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new IconWidget(
                           glyphs[i], 18, [] { return tgInviteBlue(); }, this),
                       0, Qt::AlignTop);
        QLabel* text = tgInviteLabel(this, 13);
        row->addWidget(text, 1);
        column->addLayout(row);
        if (i < 2) column->addSpacing(6);
        features_ << text;
    }
    column->addSpacing(8);
    footnote_ = tgInviteLabel(this, 13);
    tgColour(footnote_, mutedColor());
    column->addWidget(footnote_);
    column->addSpacing(16);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    cancel_ = new AppButton(QString(), AppButton::Variant::Text, this);
    cancel_->setObjectName(u"clientBotInviteCancel"_s);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { closeDialog(); });
    actions->addWidget(cancel_);
    invite_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    invite_->setObjectName(u"clientBotInviteButton"_s);
    setTone(invite_, u"telegramFill"_s);
    invite_->setIcon(glyphIcon(icons::sms, Qt::white, 18));
    connect(invite_, &QAbstractButton::clicked, this, [this] { invite(); });
    actions->addWidget(invite_);
    column->addLayout(actions);
    // Has to come last, because it writes to the labels and buttons created above and indexes
    // sample_ and features_.
    retranslate();
}

// Reads the labels themselves, so the lines come back in the language currently shown.
QStringList ClientBotInviteIntroDialog::sampleLines() const {
    QStringList lines;
    for (const QLabel* l : sample_) lines << l->text();
    return lines;
}

void ClientBotInviteIntroDialog::invite() {
    // The flag is set before the coroutine starts, so a second press cannot prepare another
    // invitation while the first is under way.
    if (busy_) return;
    busy_ = true;
    render();
    spawn(run(), this);
}

QCoro::Task<void> ClientBotInviteIntroDialog::run() {
    QPointer<ClientBotInviteIntroDialog> self(this);
    // Local copies let the later steps run without reading members of a dialog that may be gone by
    // then. The container itself is held by reference and has to outlive the coroutine.
    ProviderContainer& container = container_;
    const qint64 clientId = clientId_;
    const qint64 shopId = shopId_;
    auto preparing = generateTelegramInvite(container, clientId, shopId);
    const ApiResult<TelegramInvite> invite = co_await std::move(preparing);
    // The pointer is tested first, since hasClosed() needs a living dialog. Closing the dialog
    // during the fetch therefore stops here, before an SMS is opened or the clipboard is touched.
    if (!self || hasClosed()) co_return;
    if (invite.isFailure()) {
        // Clearing the flag before render() makes the button usable again. The paths that end in
        // closing leave it set.
        busy_ = false;
        render();
        showError(this, l10n::tr(u"Не удалось подготовить приглашение. Повторите попытку.",
                                 u"Taklifni tayyorlashda xato. Qayta urinib ko'ring."));
        co_return;
    }
    // The invitation is marked as sent only after the opener reported success. The answer to the
    // marking is ignored, so a failure there does not hold up closing.
    if (launchSms(invite.data())) {
        auto marking = markTelegramInviteSent(container, clientId, shopId);
        (void)co_await std::move(marking);
    } else {
        // The clipboard gets the plain text, not the percent-encoded form used in the link.
        QGuiApplication::clipboard()->setText(invite.data().smsBody);
        if (self && !hasClosed())
            showSuccess(this, l10n::tr(u"SMS-приложение не найдено — текст приглашения скопирован",
                                       u"SMS ilovasi topilmadi — taklif matni nusxalab olindi"));
    }
    // Both branches arrive here, one of them after another await, so the dialog has to be checked
    // again.
    if (self && !hasClosed()) closeDialog();
}

// No usable link, a refusal by the opener and an exception all come back as false. Catching the
// exception here lets run() go on to the clipboard instead of ending early.
bool ClientBotInviteIntroDialog::launchSms(const TelegramInvite& invite) {
    const std::optional<QUrl> link = telegramInviteSmsLink(invite);
    if (!link) return false;
    try {
        return container_.read(urlOpenerProvider)(*link);
    } catch (...) {
        return false;
    }
}

void ClientBotInviteIntroDialog::render() {
    invite_->setBusy(busy_);
    invite_->setEnabled(!busy_);
}

void ClientBotInviteIntroDialog::retranslate() {
    // The handle ends the Russian title but stands inside the Uzbek one, so the text is built from
    // a part before and a part after it; the Russian second part is empty.
    title_->setText(l10n::tr(u"Пригласить клиента в ", u"Mijozni ") + handle_ + l10n::tr(u"", u" ga taklif qilish"));
    const QStringList sample{l10n::tr(u"Добавлен новый долг 📝", u"Yangi qarz qo'shildi 📝"),
                             l10n::tr(u"Магазин Dizud ivazuvuve", u"Dizud ivazuvuve do'koni"),
                             l10n::tr(u"Сумма: -50 000 UZS", u"Summa: -50 000 UZS"),
                             l10n::tr(u"Баланс: -150 000 UZS", u"Balans: -150 000 UZS")};
    // Runs over the labels, so the list above needs at least as many lines as the constructor
    // made, four.
    for (int i = 0; i < sample_.size(); ++i) sample_[i]->setText(sample[i]);
    features_[0]->setText(l10n::tr(u"Уведомления о новых долгах и платежах", u"Yangi qarz va to'lovlar haqida xabar"));
    features_[1]->setText(l10n::tr(u"Текущий баланс в любой момент", u"Joriy balansni istalgan vaqtda ko'rish"));
    features_[2]->setText(l10n::tr(u"Напоминание о приближении срока оплаты", u"Qarz muddati yaqinlashganda eslatma"));
    footnote_->setText(l10n::tr(
        u"Запустив бота, клиент будет получать долги, оплаты и напоминания прямо в Telegram. Вы экономите на SMS.",
        u"Mijoz botni ishga tushirgach, qarz, to'lov va eslatmalarni darhol Telegramda oladi. Siz uchun SMS xarajati "
        u"kamayadi."));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    invite_->setText(l10n::tr(u"Пригласить", u"Taklif qilish"));
    render();
}

QSize ClientBotInviteIntroDialog::sizeHint() const { return {480, QWidget::sizeHint().height()}; }

ClientBotInviteIntroDialog* openClientBotInviteIntroDialog(QWidget* context, ProviderContainer& container,
                                                           qint64 clientId, qint64 shopId) {
    // With no host for the context nothing is created and the caller gets null.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new ClientBotInviteIntroDialog(container, clientId, shopId);
    DialogOptions options;
    options.dismissible = true;
    // 480 for the content, the same as in sizeHint(), plus 24 on both sides gives 528.
    options.width = 480 + 2 * 24;
    options.maxWidth = options.width;
    host->open(content, options);
    return content;
}

QCoro::Task<void> showClientBotInviteIntroDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                                 qint64 shopId) {
    ClientBotInviteIntroDialog* content = openClientBotInviteIntroDialog(context, container, clientId, shopId);
    QPointer<OverlayDialog> dialog = content ? content->dialog() : nullptr;
    if (!dialog) co_return;
    // Waits until the dialog is done and drops its result, as closeDialog() is called without a
    // value here. With no dialog to wait for, the task has already ended above.
    co_await dialog->result();
}

}  // namespace mailings
