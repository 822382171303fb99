/*
 * Turns voice template texts into audio and edits the templates themselves. The preview widget has
 * a stored template rendered to text, has that text spoken and opens the resulting address; the
 * editor does the same for the text being typed, without saving it. Both start coroutines that may
 * end after their widget is gone, so each one checks a QPointer after waiting before it touches a
 * member. State lives in plain fields, and render() carries it to the widgets after a change. The
 * closing functions open the editor as a dialog and report whether something was saved.
 */
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"

#include "core/desktop/url_opener.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_pages.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/voice_mailings_controller.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
constexpr int voiceEditorPadding = 24;
// Indexed by tab, in the same order as tabNames, titles_ and contents_: 0 Uzbek, 1 Russian, 2
// English. Change them together.
const QString voiceLanguageCodes[3] = {u"uz"_s, u"ru"_s, u"en"_s};

QString voiceFallbackError() { return l10n::tr(u"Произошла ошибка", u"Xatolik yuz berdi"); }
QString voicePreparingText() { return l10n::tr(u"Аудио готовится...", u"Audio tayyorlanmoqda..."); }

// Blank fields become "no value" in the payload and not an empty string: "  " gives nullopt, " a "
// gives "a".
std::optional<QString> voiceNullIfEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}
}  // namespace

// Returns whether the address was handed over and shows the error itself, so callers can ignore
// the result. An address refused by isWebAddress() never reaches the opener.
bool openAudioUrl(QWidget* context, ProviderContainer& container, const QString& address) {
    // Call and preview addresses come from service data: only the web opens them, never a file
    // or a share on this machine.
    const bool opened =
        isWebAddress(address) && container.read(urlOpenerProvider)(QUrl(address.trimmed(), QUrl::StrictMode));
    // After a wait the widget may be hidden, and then there is no place for the message.
    if (!opened && context && context->isVisible())
        showError(context, l10n::tr(u"Не удалось открыть аудио", u"Audioni ochib bo'lmadi"));
    return opened;
}

// ---- VoiceTemplateAudioPreview

VoiceTemplateAudioPreview::VoiceTemplateAudioPreview(ProviderContainer& container, qint64 shopId,
                                                     VoiceTemplate voiceTemplate, QWidget* parent)
    : QWidget(parent), container_(container), shopId_(shopId), template_(std::move(voiceTemplate)) {
    setObjectName(u"voiceAudioPreview"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    busy_ = new QWidget(this);
    auto* busyRow = new QHBoxLayout(busy_);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->setSpacing(8);
    busyRow->addWidget(new Spinner(16, 2, {}, busy_));
    busyLabel_ = plainLabel(u"voicePreviewBusy"_s, busy_);
    busyLabel_->setStyleSheet(u"color: %1;"_s.arg(AppColors::primaryColor().name()));
    busyRow->addWidget(busyLabel_, 1);
    column->addWidget(busy_);
    button_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    button_->setObjectName(u"voicePreviewButton"_s);
    connect(button_, &QAbstractButton::clicked, this, [this] { generate(); });
    column->addWidget(button_, 0, Qt::AlignLeft);
    errorLabel_ = plainLabel(u"voicePreviewError"_s, this, true);
    errorLabel_->setFont(theme::uiFont(12));
    errorLabel_->setStyleSheet(u"color: %1;"_s.arg(AppColors::errorColor().name()));
    column->addWidget(errorLabel_);
    render();
}

VoiceTemplateAudioPreview::~VoiceTemplateAudioPreview() = default;

// Template 12 in Russian gives "12-ru". With the language in the key, audio made for one language
// is not offered for another.
QString VoiceTemplateAudioPreview::keyFor(const QString& languageCode) const {
    return QString::number(template_.id) + u'-' + languageCode;
}

// One button with two meanings: it opens the audio already made for the present language, or else
// starts making it.
void VoiceTemplateAudioPreview::generate() {
    if (loading_) return;
    // Read once, so that the request and the key stored with its result agree even if the language
    // changes during the wait.
    const QString lang = localeOf(this);
    const QString key = keyFor(lang);
    if (address_ && addressKey_ == key) {
        openAudioUrl(this, container_, *address_);
        return;
    }
    // Set before fetch() is called, because a QCoro task starts running at the call and clears the
    // flag itself when it ends.
    loading_ = true;
    error_.reset();
    address_.reset();
    render();
    spawn(fetch(lang, key), this);
}

// Works in two requests, template to text and text to audio. The parameters are taken by value
// since the coroutine outlives the call that started it.
QCoro::Task<void> VoiceTemplateAudioPreview::fetch(QString languageCode, QString key) {
    QPointer<VoiceTemplateAudioPreview> self(this);
    VoiceMailingsRepository& repository = container_.read(voiceMailingsRepositoryProvider);
    auto rendering = repository.previewTemplate(languageCode, shopId_, template_.id);
    const ApiResult<QString> rendered = co_await std::move(rendering);
    if (!self) co_return;
    // Ends the attempt on any failure: the button comes back and the reason appears below it. It
    // uses this, so call it only after a check of self.
    const auto fail = [this](const QString& message) {
        loading_ = false;
        error_ = message.isEmpty() ? voiceFallbackError() : message;
        render();
    };
    if (rendered.isFailure()) co_return fail(rendered.failure().message);
    // A successful answer can still be empty. There is nothing to speak then, so it counts as a
    // failure with the general text.
    if (rendered.data().isEmpty()) co_return fail(QString());
    // The spoken text is cut to the preview limit; a longer template is heard only up to there.
    auto speaking = repository.generateTemplateAudio(languageCode, shopId_, rendered.data().left(voicePreviewMaxChars));
    const ApiResult<QString> audio = co_await std::move(speaking);
    // Checked again, because the widget may have gone during the second wait as well.
    if (!self) co_return;
    if (audio.isFailure()) co_return fail(audio.failure().message);
    if (audio.data().isEmpty()) co_return fail(QString());
    loading_ = false;
    address_ = audio.data();
    // The key from the click, not one for the present language. If the language changed meanwhile,
    // render() offers to listen again instead of to open.
    addressKey_ = key;
    render();
    // Opens at once, so one click is enough. The address is kept for further clicks.
    openAudioUrl(this, container_, *address_);
}

void VoiceTemplateAudioPreview::render() {
    busy_->setVisible(loading_);
    busyLabel_->setText(voicePreparingText());
    button_->setVisible(!loading_);
    // Compared with the present language on each draw, so a language change alone can turn "open"
    // back into "listen".
    const bool ready = address_ && addressKey_ == keyFor(localeOf(this));
    button_->setText(ready ? l10n::tr(u"Открыть аудио", u"Audioni ochish") : l10n::tr(u"Прослушать", u"Eshitish"));
    button_->setIcon(glyphIcon(ready ? icons::openInNew : icons::volumeUp, AppColors::primaryColor(), 18));
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
}

void VoiceTemplateAudioPreview::changeEvent(QEvent* event) {
    // Besides the texts this also decides anew whether the stored audio fits the language.
    if (event->type() == QEvent::LanguageChange) render();
    QWidget::changeEvent(event);
}

// ---- VoiceTemplateEditorDialog

VoiceTemplateEditorDialog::VoiceTemplateEditorDialog(ProviderContainer& container,
                                                     std::optional<VoiceTemplate> existing,
                                                     std::optional<VoiceTemplate> copyFrom, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      existing_(std::move(existing)),
      copyFrom_(existing_ ? std::nullopt : std::move(copyFrom)),
      mode_(existing_ ? Mode::Edit : (copyFrom_ ? Mode::Copy : Mode::New)),
      active_(existing_ ? existing_->isActive : true) {
    // An existing template wins: copyFrom_ is dropped when both are given, and the mode follows
    // from which one is left. The active flag comes from an edited template only; a copy starts
    // active even if its source is not.
    setObjectName(u"voiceTemplateEditorDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    MailingEditorFrame frame = buildMailingEditorFrame(this, column, u"voice"_s);
    title_ = frame.title;
    name_ = frame.name;
    QWidget* body = frame.body;
    QVBoxLayout* fields = frame.fields;
    activeSwitch_ = new QCheckBox(body);
    activeSwitch_->setObjectName(u"voiceTemplateActive"_s);
    // Set before toggled is connected, as active_ already holds this value.
    activeSwitch_->setChecked(active_);
    connect(activeSwitch_, &QCheckBox::toggled, this, [this](bool on) { active_ = on; });
    fields->addWidget(activeSwitch_);

    tabs_ = new QTabWidget(body);
    tabs_->setObjectName(u"voiceTemplateTabs"_s);
    tabs_->setDocumentMode(true);
    // Languages are named in themselves and so are not retranslated. The star marks Uzbek, the one
    // text submit() insists on.
    const QString tabNames[3] = {u"O'zbek *"_s, u"Русский"_s, u"English"_s};
    const int lineHeight = QFontMetrics(theme::uiFont(14)).lineSpacing();
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget(tabs_);
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 8, 0, 0);
        pageColumn->setSpacing(6);
        titleLabels_[i] = plainLabel(u"fieldLabel"_s, page);
        pageColumn->addWidget(titleLabels_[i]);
        titles_[i] = new QLineEdit(page);
        titles_[i]->setObjectName(u"voiceTemplateTitle%1"_s.arg(i));
        pageColumn->addWidget(titles_[i]);
        contentLabels_[i] = plainLabel(u"fieldLabel"_s, page);
        pageColumn->addWidget(contentLabels_[i]);
        contents_[i] = new QPlainTextEdit(page);
        contents_[i]->setObjectName(u"voiceTemplateContent%1"_s.arg(i));
        // Tab moves on to the next field instead of being typed into the text.
        contents_[i]->setTabChangesFocus(true);
        // Between four and eight lines of the font tall, plus 12 pixels; longer texts scroll
        // inside the field.
        contents_[i]->setMinimumHeight(4 * lineHeight + 12);
        contents_[i]->setMaximumHeight(8 * lineHeight + 12);
        // Whether the listen button is enabled depends on the text, so typing has to redraw.
        connect(contents_[i], &QPlainTextEdit::textChanged, this, [this] { render(); });
        pageColumn->addWidget(contents_[i]);
        tabs_->addTab(page, tabNames[i]);
    }
    // Connected after the loop on purpose: the first addTab() emits currentChanged, and render()
    // would then reach widgets that are not built yet.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { render(); });
    fields->addWidget(tabs_);

    listeningRow_ = new QWidget(body);
    auto* listeningLayout = new QHBoxLayout(listeningRow_);
    listeningLayout->setContentsMargins(0, 0, 0, 0);
    listeningLayout->addWidget(new Spinner(16, 2, {}, listeningRow_));
    listeningLabel_ = plainLabel(u"mutedText"_s, listeningRow_);
    listeningLayout->addWidget(listeningLabel_, 1);
    fields->addWidget(listeningRow_);
    listen_ = new AppButton(QString(), AppButton::Variant::Outlined, body);
    listen_->setObjectName(u"voiceEditorListen"_s);
    listen_->setIcon(glyphIcon(icons::volumeUp, AppColors::primaryColor(), 18));
    connect(listen_, &QAbstractButton::clicked, this, [this] { listen(); });
    fields->addWidget(listen_, 0, Qt::AlignLeft);

    errorBox_ = mailingEditorErrorBox(u"voiceEditorError"_s, body);
    fields->addWidget(errorBox_);
    fields->addStretch(1);

    const MailingEditorButtons buttons = addMailingEditorButtons(
        this, column, u"voice"_s, [this] { return saving_; }, [this] { submit(); });
    cancel_ = buttons.cancel;
    save_ = buttons.save;

    // Filled in only now because setPlainText() triggers render() through textChanged, and
    // render() needs the error box and the buttons from above.
    if (const std::optional<VoiceTemplate>& from = source()) {
        name_->edit()->setText(from->name);
        // These point into the source template, which outlasts the loop; the order is that of the
        // tabs.
        const std::optional<QString>* titles[3] = {&from->titleUz, &from->titleRu, &from->titleEn};
        const std::optional<QString>* contents[3] = {&from->contentUz, &from->contentRu, &from->contentEn};
        for (int i = 0; i < 3; ++i) {
            titles_[i]->setText(titles[i]->value_or(QString()));
            contents_[i]->setPlainText(contents[i]->value_or(QString()));
        }
    }
    // Sets the texts and ends in render(), which completes the first draw.
    retranslate();
}

VoiceTemplateEditorDialog::~VoiceTemplateEditorDialog() = default;

// Speaks the text of the open tab as it stands in the editor, saved or not.
void VoiceTemplateEditorDialog::listen() {
    const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
    // currentIndex() is -1 when no tab is current; the arrays are then read at 0.
    const int tab = std::max(0, tabs_->currentIndex());
    const QString text = contents_[tab]->toPlainText().trimmed();
    // Nothing starts without a shop or a text, or while an earlier request is still running.
    if (!shopId || text.isEmpty() || listening_) return;
    listening_ = true;
    render();
    // The code and the text are copied now, so typing or changing tabs during the wait does not
    // affect the request.
    spawn(hear(voiceLanguageCodes[tab], *shopId, text.left(voicePreviewMaxChars)), this);
}

QCoro::Task<void> VoiceTemplateEditorDialog::hear(QString languageCode, qint64 shopId, QString text) {
    QPointer<VoiceTemplateEditorDialog> self(this);
    // Uses the voice stored with the template being edited or copied, so the preview matches it; a
    // new template sends none.
    const std::optional<QString> voiceId = source() ? source()->voiceId : std::nullopt;
    auto asking = container_.read(voiceMailingsRepositoryProvider)
                      .generateAudioPreview(std::move(languageCode), shopId, std::move(text), voiceId);
    const ApiResult<QString> result = co_await std::move(asking);
    // A closed dialog can still exist as an object for a while, so a live pointer is not enough:
    // audio must not start after the user has left.
    if (!self || hasClosed()) co_return;
    listening_ = false;
    render();
    if (result.isSuccess())
        openAudioUrl(this, container_, result.data());
    else
        showError(this, result.failure().message);
}

// Checks the name first and the Uzbek text second, and shows one error at a time. Both are judged
// after trimming, so spaces alone do not pass.
void VoiceTemplateEditorDialog::submit() {
    if (saving_) return;
    if (name_->text().trimmed().isEmpty()) {
        error_ = l10n::tr(u"Название обязательно", u"Nomi kerak");
    } else if (contents_[0]->toPlainText().trimmed().isEmpty()) {
        error_ = l10n::tr(u"Узбекский текст обязателен", u"O'zbekcha matn kerak");
    } else {
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!shopId) return;
        saving_ = true;
        error_.reset();
        VoiceTemplateUpsertPayload payload;
        payload.name = name_->text().trimmed();
        // The form has no field for the type, so an edit sends back the one it had. New templates
        // and copies keep the payload's initial value.
        if (existing_) payload.type = existing_->type;
        // Optional texts go out trimmed, or as no value when blank. The Uzbek content always has a
        // value here, since blank text was refused above.
        payload.titleUz = voiceNullIfEmpty(titles_[0]->text());
        payload.titleRu = voiceNullIfEmpty(titles_[1]->text());
        payload.titleEn = voiceNullIfEmpty(titles_[2]->text());
        payload.contentUz = voiceNullIfEmpty(contents_[0]->toPlainText());
        payload.contentRu = voiceNullIfEmpty(contents_[1]->toPlainText());
        payload.contentEn = voiceNullIfEmpty(contents_[2]->toPlainText());
        payload.isActive = active_;
        // Not shown in the form either; it is carried along so that saving or copying does not
        // lose the voice.
        payload.voiceId = source() ? source()->voiceId : std::nullopt;
        spawn(save(std::move(payload), *shopId), this);
    }
    // Reached after a refused check as well as after a started save, to draw either the error or
    // the busy button.
    render();
}

QCoro::Task<void> VoiceTemplateEditorDialog::save(VoiceTemplateUpsertPayload payload, qint64 shopId) {
    QPointer<VoiceTemplateEditorDialog> self(this);
    VoiceMailingsRepository& repository = container_.read(voiceMailingsRepositoryProvider);
    const bool updating = existing_.has_value();
    // The id is read before the wait, while the dialog is certainly alive.
    auto saving = updating ? repository.updateTemplate(std::move(payload), shopId, existing_->id)
                           : repository.createTemplate(std::move(payload), shopId);
    const ApiResult<VoiceTemplate> result = co_await std::move(saving);
    if (!self || hasClosed()) co_return;
    // The dialog stays open with its fields as typed, and clearing saving_ lets the user try
    // again.
    if (result.isFailure()) {
        saving_ = false;
        error_ = result.failure().message;
        render();
        co_return;
    }
    // Shown before closing, while this widget can still serve as the place for the message.
    showSuccess(this, updating ? l10n::tr(u"Шаблон обновлён", u"Shablon yangilandi")
                               : l10n::tr(u"Шаблон создан", u"Shablon yaratildi"));
    // true is the result that showVoiceTemplateEditorDialog() hands to its caller.
    closeDialog(true);
}

// Sets the texts that depend on the language. The constructor uses it too, so the widgets can be
// created without text.
void VoiceTemplateEditorDialog::retranslate() {
    switch (mode_) {
    case Mode::Edit: title_->setText(l10n::tr(u"Редактировать шаблон", u"Shablonni tahrirlash")); break;
    case Mode::Copy: title_->setText(l10n::tr(u"Создать из шаблона", u"Shablondan yangi yaratish")); break;
    case Mode::New: title_->setText(l10n::tr(u"Новый шаблон", u"Yangi shablon")); break;
    }
    name_->setLabel(l10n::tr(u"Название", u"Nomi") + u" *"_s);
    activeSwitch_->setText(l10n::tr(u"Активен", u"Faol"));
    for (int i = 0; i < 3; ++i) {
        titleLabels_[i]->setText(l10n::tr(u"Заголовок", u"Sarlavha"));
        contentLabels_[i]->setText(l10n::tr(u"Текст", u"Matn"));
    }
    listeningLabel_->setText(voicePreparingText());
    listen_->setText(l10n::tr(u"Прослушать", u"Eshitib ko'rish"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    // A copy is saved as a new template, so it says "create" just as a new one does.
    save_->setText(mode_ == Mode::Edit ? l10n::tr(u"Сохранить", u"Saqlash") : l10n::tr(u"Создать", u"Yaratish"));
    render();
}

void VoiceTemplateEditorDialog::render() {
    const int tab = std::max(0, tabs_->currentIndex());
    listeningRow_->setVisible(listening_);
    listen_->setVisible(!listening_);
    // Looks at the open tab only: an empty English text turns the button off there although the
    // Uzbek one can be heard.
    listen_->setEnabled(!contents_[tab]->toPlainText().trimmed().isEmpty());
    errorBox_->setText(error_.value_or(QString()));
    errorBox_->setVisible(error_.has_value());
    cancel_->setEnabled(!saving_);
    save_->setBusy(saving_);
    // Blocks a second click while the first save is still running; submit() checks the same flag.
    save_->setEnabled(!saving_);
}

QSize VoiceTemplateEditorDialog::sizeHint() const { return {dialogWidth, 620}; }

VoiceTemplateEditorDialog* openVoiceTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                                         std::optional<VoiceTemplate> existing,
                                                         std::optional<VoiceTemplate> copyFrom) {
    // Checked before anything is built, because the content has no parent yet and would be left
    // without an owner.
    if (!OverlayHost::of(context)) return nullptr;
    auto* content = new VoiceTemplateEditorDialog(container, std::move(existing), std::move(copyFrom));
    // For an edit the typing starts in the Uzbek text, as the name is already there; otherwise it
    // starts in the name.
    QWidget* focus = content->mode() == VoiceTemplateEditorDialog::Mode::Edit
                         ? static_cast<QWidget*>(content->contentEdit(0))
                         : content->nameField()->edit();
    // The content is returned only if the dialog really opened, so a non-null result can be waited
    // on.
    return openMailingDialog(context, content, VoiceTemplateEditorDialog::dialogWidth, voiceEditorPadding, focus)
               ? content
               : nullptr;
}

QCoro::Task<bool> showVoiceTemplateEditorDialog(QWidget* context, ProviderContainer& container,
                                                std::optional<VoiceTemplate> existing,
                                                std::optional<VoiceTemplate> copyFrom) {
    VoiceTemplateEditorDialog* content =
        openVoiceTemplateEditorDialog(context, container, std::move(existing), std::move(copyFrom));
    const QVariant result = co_await mailingDialogResult(content);
    // An invalid QVariant converts to false, so a dialog that ends without a result counts as
    // nothing saved.
    co_return result.toBool();
}

}  // namespace mailings
