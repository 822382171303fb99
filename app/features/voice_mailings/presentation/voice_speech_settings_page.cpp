/*
 * Draws voice, speed and intonation choices for the supported languages and passes the user's
 * picks to the draft held by voiceSpeechSettingsProvider. Cards keep no edits of their own: a pick
 * goes through a callback to the notifier, the provider's change calls render(), and renderBody()
 * builds new cards from the new draft. Capabilities are listened to as well, since they decide
 * whether the controls are enabled. render() touches nearly every widget of the page, so the
 * constructor calls it last. Saving is a coroutine that may still be running when the page is
 * gone.
 */
#include "features/voice_mailings/presentation/voice_speech_settings_page.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/voice_mailings_controller.h"
#include "features/voice_mailings/voice_mailings_routes.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {
QString voiceDefaultLabel() { return l10n::tr(u"По умолчанию", u"Standart"); }
// One decimal whatever the value, so 1.0 reads "1.0x" and not "1x".
QString voiceSpeedText(double speed) { return QString::number(speed, 'f', 1) + u'x'; }
// Clears the floating-point residue of the slider arithmetic before a speed reaches the draft:
// 1.2000000000000002 becomes 1.2. It also limits stored speeds to tenths, so 1.25 would become
// 1.3.
double voiceRoundedSpeed(double speed) { return std::round(speed * 10.0) / 10.0; }
}  // namespace

// ---- VoiceLanguageCard

VoiceLanguageCard::VoiceLanguageCard(const VoiceLanguageOptions& language, const VoiceLanguageSettings& settings,
                                     const VoiceSpeedRange& range, bool editable, Callbacks callbacks, QWidget* parent)
    : QFrame(parent), range_(range.usable()), callbacks_(std::move(callbacks)) {
    setObjectName(u"voiceLanguageCard_"_s + language.shortCode());
    setProperty("role", u"card"_s);
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    const QString code = language.shortCode();
    heading_ = plainLabel(u"sectionTitle"_s, this);
    heading_->setFont(theme::uiFont(16, QFont::DemiBold));
    // Codes other than ru and en fall through to the Uzbek heading, so a further supported
    // language needs its own branch here.
    heading_->setText(code == u"ru"   ? l10n::tr(u"Русский", u"Ruscha")
                      : code == u"en" ? l10n::tr(u"Английский", u"Inglizcha")
                                      : l10n::tr(u"Узбекский", u"O'zbekcha"));
    column->addWidget(heading_);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    // Counts the grid rows as they are added, because the last one, intonation, is not present for
    // every voice.
    int row = 0;

    // Voice.
    grid->addWidget(plainLabel(u"fieldLabel"_s, this), row, 0);
    // The label was added without keeping a pointer, so it is fetched back from its cell. This
    // must run before row moves on; the cast holds because plainLabel() made the widget.
    static_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->setText(l10n::tr(u"Голос", u"Ovoz"));
    // With fewer than two voices there is nothing to pick, so the effective voice is shown as
    // text. Exactly one of voiceBox_ and voiceText_ is set; the other stays null.
    if (language.voices.size() >= 2) {
        voiceBox_ = new QComboBox(this);
        voiceBox_->setObjectName(u"voiceChoice"_s);
        QString first = voiceDefaultLabel();
        if (language.defaultVoice) first += u" ("_s + *language.defaultVoice + u')';
        // The default entry carries an invalid QVariant. The handler below relies on that to tell
        // "no choice" from a voice id.
        voiceBox_->addItem(first, QVariant());
        for (const VoiceOption& v : language.voices) voiceBox_->addItem(v.id, v.id);
        // findData() gives -1 for a saved voice that is no longer offered, and the box then shows
        // the default entry at index 0. The draft itself is left as it was.
        const int at = settings.voice ? voiceBox_->findData(*settings.voice) : -1;
        voiceBox_->setCurrentIndex(at > 0 ? at : 0);
        voiceBox_->setEnabled(editable);
        // activated comes from the user's choice and not from setCurrentIndex(), so filling the
        // box above does not write to the draft.
        connect(voiceBox_, &QComboBox::activated, this, [this](int index) {
            const QVariant id = voiceBox_->itemData(index);
            callbacks_.setVoice(id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
        });
        grid->addWidget(voiceBox_, row, 1);
    } else {
        auto* box = new QWidget(this);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        voiceText_ = plainLabel(u"voiceEffective"_s, box);
        voiceText_->setFont(theme::uiFont(14, QFont::Bold));
        // The chosen voice comes first, then the language's default, then a dash when neither is
        // known.
        voiceText_->setText(settings.voice.value_or(language.defaultVoice.value_or(u"—"_s)));
        boxColumn->addWidget(voiceText_);
        QLabel* none = plainLabel(u"mutedText"_s, box, true);
        none->setStyleSheet(u"color: %1;"_s.arg(mutedColor().name()));
        none->setText(l10n::tr(u"Для этого языка другой голос недоступен", u"Bu til uchun boshqa ovoz mavjud emas"));
        boxColumn->addWidget(none);
        grid->addWidget(box, row, 1);
    }
    ++row;

    // Speed.
    QLabel* speedLabel = plainLabel(u"fieldLabel"_s, this);
    speedLabel->setText(l10n::tr(u"Скорость", u"Tezlik"));
    grid->addWidget(speedLabel, row, 0);
    auto* speedRow = new QHBoxLayout;
    speedText_ = plainLabel(u"voiceSpeedText"_s, this);
    speedText_->setFont(theme::uiFont(14, QFont::DemiBold));
    // An unset speed is shown as the muted word for default, not as the number behind it, so it
    // can be told from a speed set to the same value.
    if (settings.speed) {
        speedText_->setText(voiceSpeedText(*settings.speed));
        speedText_->setStyleSheet(u"color: %1;"_s.arg(AppColors::primaryColor().name()));
    } else {
        speedText_->setText(voiceDefaultLabel());
        speedText_->setStyleSheet(u"color: %1;"_s.arg(mutedColor().name()));
    }
    speedRow->addWidget(speedText_);
    // There is something to reset only when a speed is set, so speedReset_ stays null otherwise.
    if (settings.speed) {
        speedReset_ = iconButton(icons::refresh, u"voiceSpeedReset"_s, this, IconButtonTone::normal, 18);
        speedReset_->setToolTip(voiceDefaultLabel());
        speedReset_->setEnabled(editable);
        // nullopt takes the speed out of the draft, which differs from storing the default number.
        connect(speedReset_, &QToolButton::clicked, this, [this] { callbacks_.setSpeed(std::nullopt); });
        speedRow->addWidget(speedReset_);
    }
    speedRow->addStretch(1);
    grid->addLayout(speedRow, row, 1);
    ++row;
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(u"voiceSpeedSlider"_s);
    // The slider works in whole steps, not speeds. A range of 0.5 to 2.0 in steps of 0.1 has 15
    // divisions, giving positions 0 to 15.
    const int divisions = range_.divisions();
    slider_->setRange(0, divisions);
    // A saved speed outside the range would have no position, so the slider stops at the nearest
    // end. speedText_ above still shows the saved number.
    const double shown = std::clamp(settings.speed.value_or(range_.defaultSpeed), range_.min, range_.max);
    const double span = range_.max - range_.min;
    // The inverse of speedAt(). For 1.2 in 0.5 to 2.0 with 15 divisions: 0.7 / 1.5 * 15 = 7. A
    // range of zero width would divide by zero, hence the check. The value is set before the
    // signals are connected, so placing the handle does not count as an edit.
    slider_->setValue(span > 0 ? int(std::lround((shown - range_.min) / span * divisions)) : 0);
    slider_->setToolTip(voiceSpeedText(shown));
    slider_->setEnabled(editable);
    // While dragged the slider only shows its value; the draft takes it when let go.
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        slider_->setToolTip(voiceSpeedText(voiceRoundedSpeed(speedAt(position))));
        // Keyboard and wheel changes come without a held handle and no release follows, so they go
        // to the draft at once.
        if (!slider_->isSliderDown()) callbacks_.setSpeed(voiceRoundedSpeed(speedAt(position)));
    });
    // Commits the end of a drag, during which valueChanged left the draft alone. Writing on each
    // move would replace the card, and the slider with it, under the user's pointer.
    connect(slider_, &QSlider::sliderReleased, this,
            [this] { callbacks_.setSpeed(voiceRoundedSpeed(speedAt(slider_->value()))); });
    grid->addWidget(slider_, row, 0, 1, 2);
    ++row;

    // Intonation, when the voice in effect has some.
    const std::optional<VoiceOption> effective =
        language.voiceById(settings.voice ? settings.voice : language.defaultVoice);
    // Roles belong to a voice, so they are looked up for the chosen one, or for the default when
    // none is chosen. A chosen voice that voiceById() cannot find gets no row; the default voice's
    // roles are not used in its place.
    if (effective && !effective->roles.isEmpty()) {
        QLabel* roleLabel = plainLabel(u"fieldLabel"_s, this);
        roleLabel->setText(l10n::tr(u"Интонация", u"Ohang"));
        grid->addWidget(roleLabel, row, 0);
        roleBox_ = new QComboBox(this);
        roleBox_->setObjectName(u"voiceRoleChoice"_s);
        roleBox_->addItem(voiceDefaultLabel(), QVariant());
        for (const QString& r : effective->roles) roleBox_->addItem(r, r);
        // Same rule as for the voice: a role this voice does not offer shows as the default entry.
        const int at = settings.role ? roleBox_->findData(*settings.role) : -1;
        roleBox_->setCurrentIndex(at > 0 ? at : 0);
        roleBox_->setEnabled(editable);
        connect(roleBox_, &QComboBox::activated, this, [this](int index) {
            const QVariant r = roleBox_->itemData(index);
            callbacks_.setRole(r.isValid() ? std::optional<QString>(r.toString()) : std::nullopt);
        });
        grid->addWidget(roleBox_, row, 1);
    }
    column->addLayout(grid);
}

// Spreads the positions evenly from min to max: position 7 of 15 in 0.5 to 2.0 is 0.5 + 1.5 * 7 /
// 15 = 1.2. divisions() must not be zero here; range_ holds the result of usable() from the
// constructor. The result is unrounded, so callers pass it through voiceRoundedSpeed().
double VoiceLanguageCard::speedAt(int position) const {
    const int divisions = range_.divisions();
    return range_.min + (range_.max - range_.min) * double(position) / double(divisions);
}

// ---- VoiceSpeechSettingsPage

VoiceSpeechSettingsPage::VoiceSpeechSettingsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"voiceSpeechSettingsPage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    QToolButton* back = iconButton(icons::arrowBack, u"voiceSettingsBack"_s, this);
    connect(back, &QToolButton::clicked, this, [this] {
        // Goes back if the navigator can, otherwise puts the mailing list in this page's place, so
        // the button also works when the page was opened directly.
        container_.read(navigatorProvider).backOrReplace(QStringView(VoiceMailingsPaths::list).toString());
    });
    header->addWidget(back);
    title_ = plainLabel(u"largeTitle"_s, this);
    header->addWidget(title_);
    header->addStretch(1);
    // The header buttons and the title start without text; render() fills them in, which lets a
    // language change reuse the same path.
    reset_ = new AppButton(QString(), AppButton::Variant::Text, this);
    reset_->setObjectName(u"voiceSettingsReset"_s);
    connect(reset_, &QAbstractButton::clicked, this,
            [this] { container_.notifier(voiceSpeechSettingsProvider).resetAll(); });
    header->addWidget(reset_);
    discard_ = new AppButton(QString(), AppButton::Variant::Outlined, this);
    discard_->setObjectName(u"voiceSettingsDiscard"_s);
    connect(discard_, &QAbstractButton::clicked, this,
            [this] { container_.notifier(voiceSpeechSettingsProvider).discardChanges(); });
    header->addWidget(discard_);
    save_ = new AppButton(QString(), AppButton::Variant::Filled, this);
    save_->setObjectName(u"voiceSettingsSave"_s);
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    header->addWidget(save_);
    // As tall as with its buttons shown, so the page does not jump when an edit makes it dirty.
    auto* headerRow = new QWidget(this);
    headerRow->setLayout(header);
    header->setContentsMargins(0, 0, 0, 0);
    headerRow->setMinimumHeight(save_->sizeHint().height());
    column->addWidget(headerRow);

    // renderBody() picks the pages by number, so the order of the addWidget() calls matters: 0
    // loading, 1 cards, 2 error, 3 empty.
    stack_ = new QStackedWidget(this);
    auto* loading = new QWidget(stack_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new Spinner(36, 4, {}, loading), 0, Qt::AlignCenter);
    stack_->addWidget(loading);
    auto* scroll = new QScrollArea(stack_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setProperty("role", u"clearScroll"_s);
    auto* holder = new QWidget(scroll);
    auto* holderRow = new QHBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    list_ = new QWidget(holder);
    list_->setMaximumWidth(760);
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 8, 0);
    listColumn_->setSpacing(12);
    banner_ = new MailingBanner(mailingOrange(), icons::visibility, QString(), list_);
    banner_->setObjectName(u"voiceSellerBanner"_s);
    listColumn_->addWidget(banner_);
    note_ = plainLabel(u"mutedText"_s, list_, true);
    note_->setStyleSheet(u"color: %1;"_s.arg(mutedColor().name()));
    listColumn_->addWidget(note_);
    // This stretch must stay the last item of the column: cards are inserted just before it, and
    // it keeps them at the top when they do not fill the height.
    listColumn_->addStretch(1);
    holderRow->addWidget(list_, 1);
    holderRow->addStretch(0);
    scroll->setWidget(holder);
    stack_->addWidget(scroll);
    // Retry runs the provider's load() again. What it brings arrives through the listener, so
    // nothing is awaited here.
    error_ = new ErrorView(
        QString(), [this] { spawn(container_.notifier(voiceSpeechSettingsProvider).load(), this); }, stack_);
    stack_->addWidget(error_);
    empty_ = new EmptyText(QString(), icons::info, stack_);
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);

    // Either change can alter the buttons and the cards: the settings hold the draft, the
    // capabilities decide who may edit.
    subscriptions_ += container_.listen(voiceSpeechSettingsProvider, [this] { render(); });
    subscriptions_ += container_.listen(capabilitiesProvider, [this] { render(); });
    // Draws the state as it is now, without waiting for the first change.
    render();
}

// The listeners capture this, so they are dropped while the page is still whole and before QWidget
// deletes the child widgets.
VoiceSpeechSettingsPage::~VoiceSpeechSettingsPage() { subscriptions_.clear(); }

// Capabilities that have not arrived count as "no": the page starts read-only and opens for
// editing once the owner is known.
bool VoiceSpeechSettingsPage::mayEdit() const {
    const AsyncValue<Capabilities> caps = container_.read(capabilitiesProvider);
    return caps.hasValue() && caps.value().isOwner;
}

void VoiceSpeechSettingsPage::save() {
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine frame while captures would die with the lambda object when save()
    // returns.
    auto run = [](QPointer<VoiceSpeechSettingsPage> self, ProviderContainer* container) -> QCoro::Task<void> {
        QCoro::Task<bool> saving = container->notifier(voiceSpeechSettingsProvider).save();
        const bool saved = co_await std::move(saving);
        // The page may have been closed during the wait, and the message needs a live widget. The
        // save itself has already ended by then.
        if (!self) co_return;
        if (saved) {
            showSuccess(self.data(), l10n::tr(u"Настройки голоса сохранены", u"Ovoz sozlamalari saqlandi"));
            co_return;
        }
        // save() reports only true or false; the reason is read from the provider's state, with a
        // general text when none was left there.
        const std::optional<QString> message = container->read(voiceSpeechSettingsProvider).errorMessage;
        showError(self.data(), message.value_or(l10n::tr(u"Сообщение об ошибке", u"Xato habari")));
    };
    spawn(run(QPointer<VoiceSpeechSettingsPage>(this), &container_), this);
}

void VoiceSpeechSettingsPage::render() {
    const VoiceSpeechSettingsState& s = container_.read(voiceSpeechSettingsProvider);
    const bool owner = mayEdit();
    title_->setText(l10n::tr(u"Настройки голосовых звонков", u"Ovozli qo'ng'iroq sozlamalari"));
    reset_->setText(l10n::tr(u"Сбросить", u"Tozalash"));
    discard_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    // Reset depends on the draft having any content, even if all of it is saved. Discard and save
    // depend on unsaved changes. After a reset of saved settings the first button therefore goes
    // while the other two appear.
    reset_->setVisible(owner && !s.draft.isEmpty());
    discard_->setVisible(owner && s.isDirty());
    save_->setVisible(owner && s.isDirty());
    // Neither button may change the draft while it is being sent.
    for (AppButton* b : {reset_, discard_}) b->setEnabled(!s.isSaving);
    save_->setEnabled(!s.isSaving);
    save_->setBusy(s.isSaving);
    renderBody();
}

void VoiceSpeechSettingsPage::renderBody() {
    const VoiceSpeechSettingsState s = container_.read(voiceSpeechSettingsProvider);
    const AsyncValue<Capabilities> caps = container_.read(capabilitiesProvider);
    const bool owner = mayEdit();
    // Returns before the cards are touched, so they and shown_ survive a reload and can be shown
    // again if nothing changed.
    if (s.isLoading) {
        stack_->setCurrentIndex(0);
        return;
    }
    const QList<VoiceLanguageOptions> languages = s.options.supportedLanguages();
    // Without languages there are no cards to show, and the error message decides between the
    // retry view and the plain note. An error that comes while languages are present, as from a
    // failed save, leaves the cards in view.
    if (languages.isEmpty()) {
        if (s.errorMessage) {
            error_->setMessage(*s.errorMessage);
            stack_->setCurrentIndex(2);
        } else {
            empty_->setText(l10n::tr(u"Настройки голоса пока недоступны", u"Ovoz sozlamalari hozircha mavjud emas"));
            stack_->setCurrentIndex(3);
        }
        return;
    }
    stack_->setCurrentIndex(1);
    banner_->setText(
        l10n::tr(u"Вы продавец — эти настройки доступны только для просмотра. Для изменений обратитесь к "
                 u"владельцу магазина.",
                 u"Siz sotuvchisiz — bu sozlamalarni faqat ko'rishingiz mumkin. O'zgartirish uchun do'kon "
                 u"egasiga murojaat qiling."));
    // Not simply !owner: while the capabilities are unknown the cards are read-only too, but the
    // user must not be told yet that they are a seller.
    banner_->setVisible(caps.hasValue() && !caps.value().isOwner);
    note_->setText(
        l10n::tr(u"Эти настройки действуют только на звонки этого магазина. Если оставить «По умолчанию», "
                 u"используется голос из шаблона.",
                 u"Bu sozlamalar faqat shu do'kon qo'ng'iroqlariga ta'sir qiladi. \"Standart\" qoldirilsa, "
                 u"shablondagi ovoz ishlatiladi."));
    // The cards are made again only when what they show changed: a slider being dragged keeps
    // its place while only its own value moves.
    VoiceSpeechSettingsState key = s;
    // These two fields change during a save without altering a card. Left in the key, they would
    // have the cards rebuilt at the start and end of a save.
    key.isSaving = false;
    key.errorMessage.reset();
    // owner is part of the comparison because a card fixes its enabled state in its constructor.
    if (shown_ && shown_->first == key && shown_->second == owner) return;
    shown_ = std::pair{key, owner};
    // Later: a card's own control may be the one whose signal brought us here.
    for (VoiceLanguageCard* card : cards_) {
        // Deletion waits for the event loop, so the old cards are hidden now to keep them from
        // showing beside the new ones.
        card->hide();
        card->deleteLater();
    }
    cards_.clear();
    for (const VoiceLanguageOptions& l : languages) {
        const QString code = l.shortCode();
        VoiceLanguageCard::Callbacks c;
        // The callbacks hold the container and a copy of the code, not the page or the loop's
        // reference, which ends with this call.
        ProviderContainer* container = &container_;
        c.setVoice = [container, code](std::optional<QString> v) {
            container->notifier(voiceSpeechSettingsProvider).setVoice(code, std::move(v));
        };
        c.setSpeed = [container, code](std::optional<double> v) {
            container->notifier(voiceSpeechSettingsProvider).setSpeed(code, v);
        };
        c.setRole = [container, code](std::optional<QString> v) {
            container->notifier(voiceSpeechSettingsProvider).setRole(code, std::move(v));
        };
        // list_ owns the card as its parent; cards_ only points to it.
        auto* card = new VoiceLanguageCard(l, s.draft.forLanguage(code), s.options.speed, owner, std::move(c), list_);
        // count() - 1 is the slot of the closing stretch. With banner, note and stretch the count
        // is 3, so the first card goes in at 2 and the next at 3, keeping the order of the
        // languages.
        listColumn_->insertWidget(listColumn_->count() - 1, card);
        cards_ << card;
    }
}

void VoiceSpeechSettingsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Cards set their texts once, in the constructor. Without this reset the key would still
        // match and they would stay in the old language.
        shown_.reset();
        render();
    }
}

}  // namespace mailings
