/*
 * Builds and drives a two-step dialog that takes a template, then recipients and an optional time,
 * and sends them as a voice mailing. Choosing a template, going back and changing recipients
 * update the fields and call render(), which redraws the form from them; the phone and service
 * checks also lead there. submit() checks the input and starts send(), which first asks about
 * calls charged to the wallet. While sending_ is set the inputs are frozen, and confirming_ blocks
 * a second submit while the question is open. The coroutines that touch the dialog after waiting
 * hold a QPointer, because it may be gone by then. The free functions at the end open the dialog
 * and await the new mailing's id.
 */
#include "features/voice_mailings/presentation/create_voice_mailing_dialog.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/mailings_common/presentation/recipient_picker.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "features/voice_mailings/voice_mailings_controller.h"
#include "features/voice_mailings/voice_mailings_texts.h"
#include "shared/format/bold_spans.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
constexpr int voiceDialogPadding = 20;
// renderPreview() also derives the width of the preview text from this, so the measured height
// follows a change here.
constexpr int voiceLeftColumnWidth = 340;
constexpr int voicePreviewTextHeight = 160;
}  // namespace

VoiceOverage voiceOverage(const std::optional<MailingQuota>& quota, qint64 selectedClients) {
    if (!quota) return {};
    const std::optional<qint64> remaining = quota->remainingVoiceCalls();
    // No value means no call limit, which is not the same as zero: with zero calls remaining every
    // selected client is a paid call.
    if (!remaining) return {};
    // With 30 calls left and 50 clients, 20 calls are over, and at a rate of 100 they cost 2000.
    // With 50 left and 30 clients the difference is -20, which is raised to 0 so that the cost
    // cannot turn negative.
    const qint64 calls = std::max<qint64>(0, selectedClients - *remaining);
    return {calls, double(calls) * quota->voiceRate};
}

// ---- VoiceTemplateCard

VoiceTemplateCard::VoiceTemplateCard(VoiceTemplate voiceTemplate, bool chosen, QWidget* parent)
    : MailingTemplateCard(u"voiceTemplateCard%1"_s.arg(voiceTemplate.id), voiceTemplate.displayTitle(localeOf()),
                          format::withoutBoldTags(voiceTemplate.contentFor(localeOf()).value_or(QString())),
                          voiceTemplate.isActive, chosen, parent),
      template_(std::move(voiceTemplate)) {}

// ---- VoiceTemplateStep

VoiceTemplateStep::VoiceTemplateStep(ProviderContainer& container, qint64 shopId, std::optional<VoiceTemplate> chosen,
                                     std::function<void(const VoiceTemplate&)> onSelect, QWidget* parent)
    : MailingTemplateStepOf(
          container, voiceTemplatesProvider, shopId, std::move(chosen), std::move(onSelect), u"voiceTemplateStep"_s,
          u"voiceTemplateList"_s, [] { return l10n::tr(u"Шаблонов нет", u"Shablonlar yo'q"); }, parent) {}

// ---- CreateVoiceMailingDialog

CreateVoiceMailingDialog::CreateVoiceMailingDialog(ProviderContainer& container, qint64 shopId,
                                                   std::optional<VoiceTemplate> initialTemplate, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      shopId_(shopId),
      openedWithTemplate_(initialTemplate.has_value()),
      step_(initialTemplate ? Step::Recipients : Step::Template),
      template_(std::move(initialTemplate)) {
    setObjectName(u"createVoiceMailingDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // This comes first: the template step takes frame_.steps as its parent, and the code below
    // works on further parts of the same frame.
    frame_ = buildMailingSendFrame(this, column, u"voice"_s, [this] { goBack(); });
    templateStep_ = new VoiceTemplateStep(
        container_, shopId_, template_, [this](const VoiceTemplate& t) { chooseTemplate(t); }, frame_.steps);
    // Added before the recipients are built, because render() shows the template step as page 0
    // and the recipients as page 1.
    frame_.steps->addWidget(templateStep_);

    buildMailingRecipients(frame_, u"voice"_s, voiceLeftColumnWidth);
    QWidget* recipients = frame_.recipients;
    QWidget* left = frame_.left;
    QVBoxLayout* leftColumn = frame_.leftColumn;

    previewCard_ = new QFrame(left);
    previewCard_->setObjectName(u"voicePreviewCard"_s);
    // The colour is written with its alpha (#AARRGGBB); the plain name() would drop it and paint
    // the card in the full primary colour. The selector names the card, so the background and
    // radius do not spread to its children.
    previewCard_->setStyleSheet(u"#voicePreviewCard { background: %1; border-radius: 10px; }"_s.arg(
        withAlpha(AppColors::primaryColor(), 0.08).name(QColor::HexArgb)));
    previewColumn_ = new QVBoxLayout(previewCard_);
    previewColumn_->setContentsMargins(12, 10, 12, 10);
    previewColumn_->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(8);
    headerRow->addWidget(new IconWidget(
                             icons::document, 20, [] { return AppColors::primaryColor(); }, previewCard_),
                         0, Qt::AlignTop);
    previewTitle_ = plainLabel(u"voicePreviewTitle"_s, previewCard_, true);
    previewTitle_->setFont(theme::uiFont(14, QFont::Bold));
    previewTitle_->setStyleSheet(u"color: %1;"_s.arg(AppColors::primaryColor().name()));
    headerRow->addWidget(previewTitle_, 1);
    previewColumn_->addLayout(headerRow);
    // The text with its bold parts, up to 160 high; a longer one scrolls inside the card.
    previewScroll_ = new QScrollArea(previewCard_);
    previewScroll_->setObjectName(u"voicePreviewScroll"_s);
    previewScroll_->setFrameShape(QFrame::NoFrame);
    // The label takes the width of the viewport, so its text wraps there. With the horizontal bar
    // off, a wider label would be cut.
    previewScroll_->setWidgetResizable(true);
    previewScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewScroll_->setProperty("role", u"clearScroll"_s);
    previewText_ = new QLabel(previewScroll_);
    previewText_->setObjectName(u"voicePreviewText"_s);
    // Text set here is parsed as markup, so renderPreview() must escape whatever the template
    // contains.
    previewText_->setTextFormat(Qt::RichText);
    previewText_->setWordWrap(true);
    previewText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    previewScroll_->setWidget(previewText_);
    previewColumn_->addWidget(previewScroll_);
    leftColumn->addWidget(previewCard_);

    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    noteRow->addWidget(new IconWidget(
                           icons::info, 16, [] { return mutedColor(); }, left),
                       0, Qt::AlignTop);
    note_ = plainLabel(u"mutedText"_s, left, true);
    note_->setObjectName(u"voiceUnansweredNote"_s);
    note_->setFont(theme::uiFont(12));
    note_->setStyleSheet(u"color: %1;"_s.arg(mutedColor().name()));
    noteRow->addWidget(note_, 1);
    leftColumn->addLayout(noteRow);

    // The field shows the time, but scheduledAt_ is what gets sent. Code that changes one must
    // change the other, as both callbacks do.
    schedule_ = new ScheduleField(
        std::nullopt, [this] { pickScheduleTime(); }, [this] { clearScheduleTime(); }, QString(), left);
    schedule_->setObjectName(u"voiceScheduleField"_s);
    leftColumn->addWidget(schedule_);
    leftColumn->addStretch(1);
    frame_.leftScroll->setWidget(left);

    RecipientPicker::Options options;
    options.debtorTest = [](const MailingClient& c) { return c.isDebtor(); };
    options.creditorTest = [](const MailingClient& c) { return c.isCreditor(); };
    options.creditorsLabel = l10n::tr(u"Кредиторы", u"Kreditorlar");
    picker_ = new RecipientPicker(
        {}, true, selected_, [this](RecipientIds ids) { setSelectedIds(std::move(ids)); }, std::move(options),
        recipients);
    frame_.recipientsRow->addWidget(picker_, 1);

    buildMailingSendFooter(this, column, frame_, u"voice"_s, [this] { submit(); });

    const QString statusPath = QString::fromUtf16(voiceServiceStatusPath);
    const auto redraw = [this] { render(); };
    // The callbacks capture this, so their subscriptions must not outlive the dialog.
    // dialogClosed() clears them, and as the last declared member subscriptions_ is also destroyed
    // before the other fields.
    subscriptions_ += container_.listen(shopPhoneValidProvider(shopId_), redraw);
    subscriptions_ += container_.listen(mailingServiceStatusProvider(statusPath), redraw);
    // Keeps the owner's credits loaded for the question before sending.
    subscriptions_ += container_.listen(mailingQuotaProvider, [] {});
    // clients() builds the same key for its read. If the two differed, the dialog would listen to
    // one list and show another.
    const MailingClientsKey clientsKey{std::nullopt, shopId_};
    subscriptions_ += container_.listen(mailingClientsProvider(clientsKey), [this, clientsKey] {
        picker_->setClients(clients());
        picker_->setLoading(container_.read(mailingClientsProvider(clientsKey)).isLoading());
    });
    // The callback above serves later changes; this fills the picker with what is already there.
    picker_->setClients(clients());
    picker_->setLoading(container_.read(mailingClientsProvider(clientsKey)).isLoading());
    // Another shop's clients and template must never reach the new shop's send: the dialog goes.
    subscriptions_ += container_.listen(selectedShopProvider, [this] {
        // Having no selected shop also differs from shopId_ and closes the dialog. The hasClosed()
        // test keeps it from being closed twice.
        if (selectedShopId(container_.read(selectedShopProvider)) != shopId_ && !hasClosed()) closeDialog();
    });
    // Each opening fetches the templates again, once the step above listens to them.
    QMetaObject::invokeMethod(
        this, [this] { container_.invalidate(voiceTemplatesProvider(shopId_)); }, Qt::QueuedConnection);
    // Sets the fixed texts and ends in render(), so it must stay after the creation of the widgets
    // that render() touches.
    retranslate();
}

CreateVoiceMailingDialog::~CreateVoiceMailingDialog() = default;

QList<MailingClient> CreateVoiceMailingDialog::clients() const {
    const AsyncValue<QList<MailingClient>> value =
        container_.read(mailingClientsProvider(MailingClientsKey{std::nullopt, shopId_}));
    // Loading and failure both give an empty list. The picker can tell loading from "no clients"
    // only through the separate setLoading() call.
    if (value.isLoading() || value.hasError()) return {};
    return value.valueOr({});
}

// Only a known "no" counts. Until the check has a value, the number is not treated as unconfirmed
// and sending is not held back.
bool CreateVoiceMailingDialog::phoneUnconfirmed() const {
    const AsyncValue<bool> value = container_.read(shopPhoneValidProvider(shopId_));
    return value.hasValue() && !value.value();
}

// Follows the same rule as phoneUnconfirmed(): a status without a value does not block sending.
bool CreateVoiceMailingDialog::serviceUnavailable() const {
    const AsyncValue<bool> value =
        container_.read(mailingServiceStatusProvider(QString::fromUtf16(voiceServiceStatusPath)));
    return value.hasValue() && !value.value();
}

// Decides whether the send button is enabled. A planned time is not required, since an empty
// scheduledAt_ means sending now.
bool CreateVoiceMailingDialog::sendAllowed() const {
    return template_ && !selected_.isEmpty() && !sending_ && !phoneUnconfirmed() && !serviceUnavailable();
}

void CreateVoiceMailingDialog::chooseTemplate(const VoiceTemplate& voiceTemplate) {
    if (sending_) return;  // the choice stays as it was sent
    if (!voiceTemplate.isActive) return;
    // Compared before template_ is overwritten below; afterwards the ids would always match.
    const bool changed = !template_ || template_->id != voiceTemplate.id;
    template_ = voiceTemplate;
    error_.reset();
    step_ = Step::Recipients;
    templateStep_->setChosen(template_);
    // The audio preview was built for the previous template. Clearing the pointer makes
    // renderPreview() build a new one, while choosing the same template again keeps the existing
    // widget.
    if (changed && audioPreview_) {
        delete audioPreview_;
        audioPreview_ = nullptr;
    }
    render();
}

void CreateVoiceMailingDialog::goBack() {
    if (sending_) return;
    // A dialog opened with a template starts at the recipients and has no first step to return to.
    // Otherwise going back keeps the chosen template and the selected clients.
    if (openedWithTemplate_) return;
    step_ = Step::Template;
    render();
}

// Serves as the picker's callback and as a public setter. The ids are handed back to the picker so
// that a selection set from outside shows there too.
void CreateVoiceMailingDialog::setSelectedIds(QList<qint64> ids) {
    if (sending_) return;
    selected_ = std::move(ids);
    error_.reset();
    picker_->setSelectedIds(selected_);
    render();
}

void CreateVoiceMailingDialog::pickScheduleTime() {
    // The lambda captures nothing on purpose: run is destroyed when this function returns, while
    // the coroutine may still be waiting, and captures would die with it. Parameters are copied
    // into the coroutine's own frame and stay valid.
    auto run = [](QPointer<CreateVoiceMailingDialog> self, QString help) -> QCoro::Task<void> {
        auto picking = pickScheduleDateTime(self, std::move(help));
        const std::optional<QDateTime> picked = co_await std::move(picking);
        // While the picker was open the dialog may have been destroyed, closed or sent. In the
        // last case the time already in the request must stand.
        if (!self || self->hasClosed() || self->sending_) co_return;
        // A cancelled or past pick leaves no planned time.
        self->scheduledAt_ = picked;
        self->schedule_->setScheduledAt(picked);
    };
    spawn(run(QPointer<CreateVoiceMailingDialog>(this), l10n::tr(u"Время отправки", u"Yuborish vaqti")), this);
}

void CreateVoiceMailingDialog::clearScheduleTime() {
    if (sending_) return;
    scheduledAt_.reset();
    schedule_->setScheduledAt(std::nullopt);
}

void CreateVoiceMailingDialog::submit() {
    // confirming_ covers the time of the wallet question and sending_ the request after it.
    // Without the first, a second press would start another send().
    if (sending_ || confirming_) return;
    // The checks run in this order and only the first failure is shown: with neither a template
    // nor clients, the message is about the template.
    if (!template_) {
        error_ = l10n::tr(u"Шаблон не выбран", u"Shablon tanlanmagan");
    } else if (selected_.isEmpty()) {
        error_ = l10n::tr(u"Получатели не выбраны", u"Mijozlar tanlanmagan");
    } else if (phoneUnconfirmed()) {
        error_ = l10n::tr(u"Номер бизнеса не подтверждён", u"Biznes telefon raqami tasdiqlanmagan");
    } else {
        // Returns without render(), because send() redraws by itself once it really starts
        // sending.
        spawn(send(), this);
        return;
    }
    render();
}

// Gives true when the send may go on. If the quota is not there, has no call limit or has a zero
// rate, there is no cost to show and no question is asked.
QCoro::Task<bool> CreateVoiceMailingDialog::confirmOverage() {
    const VoiceOverage overage = voiceOverage(container_.read(mailingQuotaProvider), selected_.size());
    if (!overage.needsConfirmation()) co_return true;
    // The sum stays on one line: the message wraps at its width.
    const QString cost =
        QString(format::formatMoney(overage.cost) + u' ' + l10n::tr(u"сум", u"so'm")).replace(u' ', QChar(0x00A0));
    const QString calls = QString::number(overage.calls);
    const QString message =
        l10n::tr(u"%1 звонков сверх лимита тарифа — с кошелька спишется %2. Продолжить?",
                 u"%1 ta qo'ng'iroq tarif limitidan tashqarida — hamyondan %2 yechiladi. Davom etasizmi?")
            .arg(calls, cost);
    auto asking = confirm(this, l10n::tr(u"Звонки сверх лимита", u"Limitdan tashqari qo'ng'iroq"), message);
    co_return co_await std::move(asking);
}

QCoro::Task<void> CreateVoiceMailingDialog::send() {
    // The dialog can be deleted during either wait below. This pointer then turns null, while this
    // would dangle.
    QPointer<CreateVoiceMailingDialog> self(this);
    ProviderContainer& container = container_;
    // A second press while the question is open does nothing.
    confirming_ = true;
    auto asking = confirmOverage();
    const bool go = co_await std::move(asking);
    // self is tested first, because hasClosed() is a call on the dialog itself. The same order is
    // needed after the second wait.
    if (!self || hasClosed()) co_return;
    confirming_ = false;
    if (!go) co_return;
    // Set only after a yes, so a declined question leaves the form open as it was. From here the
    // setters return early and the form keeps showing what was sent.
    sending_ = true;
    error_.reset();
    render();
    // template_ can be dereferenced: submit() has checked it, and no code here empties it
    // afterwards. The ids and the time are copied, so the request does not depend on the dialog
    // staying alive.
    BatchVoiceMailingPayload payload{template_->id, selected_, scheduledAt_};
    QString title = voiceMailingWriteTitle(template_->displayTitle(localeOf(this)), selected_.size());
    // May run when the dialog is already gone, so it captures the guarded pointer and not this. It
    // leaves sending_ set: the form stays frozen while the lost answer is checked, and render()
    // shows the message in the secondary tone.
    auto onSettling = [self] {
        if (!self || self->hasClosed()) return;
        self->settling_ = true;
        self->error_ = settlingWriteMessage();
        self->render();
    };
    auto sending = sendVoiceMailing(container, std::move(payload), shopId_, std::move(title), onSettling);
    const SettledWrite<qint64> sent = co_await std::move(sending);
    if (!self || hasClosed()) co_return;
    // Reset before a note is shown, or a real failure would appear in the tone of the pending
    // check.
    settling_ = false;
    // The new id travels as a QVariant holding a qint64, the type that
    // showCreateVoiceMailingDialog() looks for. Without an id the variant is invalid.
    const std::optional<QString> note = finishMailingSend(
        this, sent.state, sent.failure, l10n::tr(u"Голосовая рассылка создана", u"Ovozli jo'natma yaratildi"),
        sent.value ? QVariant::fromValue(*sent.value) : QVariant());
    // With no note the work is done and sending_ stays set, so the same form cannot send again.
    // With a note the form opens up below, keeping template, recipients and time for another try.
    if (!note) co_return;
    sending_ = false;
    error_ = note;
    render();
}

// From here on provider changes no longer reach the dialog, even if the object lives on for a
// while after closing.
void CreateVoiceMailingDialog::dialogClosed() { subscriptions_.clear(); }

// Sets the texts that depend on the language alone. The title, the counter and the preview depend
// on state as well, so the closing render() redoes them.
void CreateVoiceMailingDialog::retranslate() {
    frame_.phoneBanner->setText(l10n::tr(u"Номер бизнеса не подтверждён. Сначала подтвердите номер.",
                                         u"Biznes telefon raqami tasdiqlanmagan. Avval telefonni tasdiqlang."));
    frame_.serviceBanner->setText(l10n::tr(u"Голосовая служба сейчас недоступна. Попробуйте позже.",
                                           u"Ovozli xizmat hozir mavjud emas. Iltimos, keyinroq urinib ko'ring."));
    note_->setText(l10n::tr(
        u"Если должник не ответит, занят или сбросит звонок, он будет отмечен в истории как «Нет ответа», повторный "
        u"звонок автоматически не делается — позже можно отправить вручную. Лимит списывается в момент совершения "
        u"звонка.",
        u"Qarzdor javob bermasa, band bo'lsa yoki qo'ng'iroqni o'chirib qo'ysa, u tarixda «Javob berilmadi» deb "
        u"belgilanadi va avtomatik qayta qo'ng'iroq qilinmaydi — keyinroq qo'lda qayta yuborishingiz mumkin. Limit "
        u"qo'ng'iroq amalga oshirilganda hisoblanadi."));
    schedule_->setPlaceholder(
        l10n::tr(u"Отправить сейчас (опциональное расписание)", u"Hoziroq yuborish (ixtiyoriy reja)"));
    frame_.cancel->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
    frame_.send->setText(l10n::tr(u"Отправить", u"Yuborish"));
    render();
}

// Redraws from the current fields without changing the choices, so it can be called after any
// change and repeatedly.
void CreateVoiceMailingDialog::render() {
    const bool recipients = step_ == Step::Recipients;
    frame_.title->setText(recipients ? l10n::tr(u"Выберите клиентов", u"Mijozlarni tanlash")
                                     : l10n::tr(u"Выберите шаблон", u"Shablon tanlash"));
    frame_.back->setVisible(recipients && !openedWithTemplate_);
    // What went into the request stays as sent while it is out or being checked.
    for (QWidget* field : {static_cast<QWidget*>(frame_.back), static_cast<QWidget*>(picker_),
                           static_cast<QWidget*>(schedule_), static_cast<QWidget*>(templateStep_)})
        field->setEnabled(!sending_);
    frame_.phoneBanner->setVisible(phoneUnconfirmed());
    frame_.serviceBanner->setVisible(serviceUnavailable());
    frame_.steps->setCurrentIndex(recipients ? 1 : 0);
    frame_.footer->setVisible(recipients);
    // The check of a lost answer is no fault yet: it reads in the plain secondary colour.
    setTone(frame_.error, settling_ ? u"secondary"_s : QString());
    frame_.error->setText(error_.value_or(QString()));
    frame_.error->setVisible(error_.has_value());
    frame_.selected->setText(l10n::tr(u"Выбрано", u"Tanlangan") + u": "_s + QString::number(selected_.size()));
    frame_.send->setBusy(sending_);
    // sendAllowed() also looks at sending_, the phone and the service, so this must run again
    // whenever one of them changes; the subscriptions in the constructor see to the last two.
    frame_.send->setEnabled(sendAllowed());
    renderPreview();
}

void CreateVoiceMailingDialog::renderPreview() {
    previewCard_->setVisible(template_.has_value());
    // Before a template is chosen there is nothing to fill in, and the audio preview below needs
    // one to be built.
    if (!template_) return;
    const QString lang = localeOf(this);
    previewTitle_->setText(template_->displayTitle(lang));
    const QString text = template_->contentFor(lang).value_or(QString());
    // A template without text hides only the scroll area; the title and the audio preview stay.
    previewScroll_->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        // Service text is escaped; only its bold marks become markup.
        QString html;
        for (const TextSpan& span : boldSpans(text)) {
            // Escaping comes first: done after the replacement, it would turn the inserted <br>
            // into visible text.
            const QString piece = span.text.toHtmlEscaped().replace(u'\n', u"<br>"_s);
            html += span.bold ? u"<b>"_s + piece + u"</b>"_s : piece;
        }
        previewText_->setText(html);
        // The text is 308 wide: 340 less 8 and the card's two side margins of 12. The height is
        // measured for that width, so 90 gives a fixed height of 92, while 200 is cut to 160 and
        // scrolls.
        const int inner = voiceLeftColumnWidth - 8 - 24;
        previewScroll_->setFixedHeight(std::min(previewText_->heightForWidth(inner) + 2, voicePreviewTextHeight));
    }
    // render() runs often, so the widget is built once and kept until chooseTemplate() drops it
    // for another template.
    if (!audioPreview_) {
        audioPreview_ = new VoiceTemplateAudioPreview(container_, shopId_, *template_, previewCard_);
        previewColumn_->addWidget(audioPreview_);
    }
}

// The width matches the 1040 passed to openMailingDialog() below; change both together.
QSize CreateVoiceMailingDialog::sizeHint() const { return {1040, 720}; }

CreateVoiceMailingDialog* openCreateVoiceMailingDialog(QWidget* context, ProviderContainer& container,
                                                       std::optional<VoiceTemplate> initialTemplate) {
    const std::optional<qint64> shopId = selectedShopId(container.read(selectedShopProvider));
    // Checked before the dialog is created, so a missing layer or shop leaves no widget behind.
    if (!OverlayHost::of(context) || !shopId) return nullptr;
    auto* content = new CreateVoiceMailingDialog(container, *shopId, std::move(initialTemplate));
    return openMailingDialog(context, content, 1040, voiceDialogPadding) ? content : nullptr;
}

QCoro::Task<std::optional<qint64>> showCreateVoiceMailingDialog(QWidget* context, ProviderContainer& container,
                                                                std::optional<VoiceTemplate> initialTemplate) {
    CreateVoiceMailingDialog* content = openCreateVoiceMailingDialog(context, container, std::move(initialTemplate));
    const QVariant result = co_await mailingDialogResult(content);
    // Closing without sending leaves no id in the result, and the caller then gets nullopt.
    if (result.isValid() && result.canConvert<qint64>()) co_return result.toLongLong();
    co_return std::nullopt;
}

}  // namespace mailings
