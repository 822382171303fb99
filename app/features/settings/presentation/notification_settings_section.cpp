/*
 * Shows the notification settings as a column of cards: push switch and reminder times, background
 * mode, owner-only seller activity, mobile tabs and related links. The section listens to the
 * settings, the capabilities and the selected shop, and all three lead to render, which builds the
 * cards on the first loaded value and afterwards updates them. Cards that save do so in
 * coroutines, holding a QPointer to themselves because they may be destroyed while a request runs.
 * The push switch waits for the service, while times and tabs change at once and are turned back
 * on refusal. Owner cards are rebuilt only when a key made of owner, shop and push availability
 * changes.
 */
#include "features/settings/presentation/notification_settings_section.h"

#include "core/desktop/background_mode.h"
#include "core/permissions/capabilities.h"
#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "features/seller_activity/seller_activity_group_section.h"
#include "features/seller_activity/seller_activity_push_tile.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/layouts.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/switch_row.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace settings {

// Reads a stored time leniently: "08:30:00" gives 8 and 30, "7" gives 7 and 0, "ab:15" gives 0 and
// 15. The range is not checked, so "25:70" comes back as 25 and 70, and the caller has to test the
// result before using it as a time.
std::pair<int, int> parseTimeText(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    bool ok = false;
    int hour = (colon < 0 ? text : text.left(colon)).trimmed().toInt(&ok);
    if (!ok) hour = 0;
    int minute = 0;
    if (colon >= 0) {
        // Takes only the part up to a second colon, so seconds are dropped instead of making the
        // minutes unreadable.
        minute = text.mid(colon + 1).section(u':', 0, 0).trimmed().toInt(&ok);
        if (!ok) minute = 0;
    }
    return {hour, minute};
}

// Pads both parts to two digits, so 7 and 5 become "07:05". The same text is shown in the row and
// sent to the service.
QString formatTimeText(int hour, int minute) {
    return u"%1:%2"_s.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

namespace {

namespace glyph {
// These code points lie in Unicode's private use area, so they show a picture only in the icon
// font.
inline constexpr char16_t sunny = 0xe430;        // wb sunny
inline constexpr char16_t pointOfSale = 0xf17e;  // point of sale
inline constexpr char16_t newspaper = 0xeb81;    // newspaper
inline constexpr char16_t voice = 0xe91f;        // record voice over
inline constexpr char16_t tray = 0xe8f9;         // work outline
inline constexpr char16_t startup = 0xe8ac;      // power settings
}  // namespace glyph

// A failure may come without a message; the general text then keeps the notice from being blank.
QString errorText(const ApiFailure& f) {
    return f.message.isEmpty() ? settings_texts::somethingWentWrong() : f.message;
}

// The program's own time picker: hours and minutes in 24 hours, OK and cancel.
class TimePickerContent final : public DialogContent {
public:
    explicit TimePickerContent(QTime at) {
        setObjectName(u"timePicker"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        edit_ = new QTimeEdit(at, this);
        edit_->setObjectName(u"timePickerEdit"_s);
        edit_->setDisplayFormat(u"HH:mm"_s);
        // Stepping up from hour 23 goes on to 00 instead of stopping there.
        edit_->setWrapping(true);
        edit_->setFont(theme::uiFont(20, QFont::DemiBold));
        edit_->setAlignment(Qt::AlignCenter);
        column->addWidget(edit_);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"timePickerCancel"_s);
        ok_ = new AppButton(AppButton::Variant::Filled, this);
        ok_->setObjectName(u"timePickerOk"_s);
        row->addWidget(cancel_);
        row->addWidget(ok_);
        column->addLayout(row);
        // Closes without a value, which pickTime reads as no choice; only the OK button passes a
        // QTime.
        connect(cancel_, &QAbstractButton::clicked, this, [this] { closeDialog(); });
        connect(ok_, &QAbstractButton::clicked, this, [this] { closeDialog(QVariant::fromValue(edit_->time())); });
        // The texts are set from the constructor, after the title and both buttons exist. Inside a
        // constructor the call reaches this class's own override.
        retranslate();
    }

protected:
    void retranslate() override {
        title_->setText(l10n::tr(u"Выберите время", u"Vaqtni tanlang"));
        cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
        ok_->setText(l10n::tr(u"Готово", u"Tayyor"));
    }

private:
    QLabel* title_;
    QTimeEdit* edit_;
    AppButton* cancel_;
    AppButton* ok_;
};

// None when cancelled, dismissed, or there is no window layer to open it in.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime at) {
    // Opens the picker over the window that holds the context and suspends until it closes.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    DialogOptions options;
    options.width = 320;
    OverlayDialog* dialog = host->open(new TimePickerContent(at), options);
    if (!dialog) co_return std::nullopt;
    dialog->setObjectName(u"timePickerDialog"_s);
    // The context widget may be gone by the time this resumes, so nothing after it touches the
    // context. Callers must check their own lifetime after awaiting.
    const QVariant result = co_await dialog->result();
    // Closing without a value leaves the variant invalid, so a missing choice cannot be mistaken
    // for midnight.
    if (!result.isValid() || !result.canConvert<QTime>()) co_return std::nullopt;
    co_return result.value<QTime>();
}

// A tappable row of a card: icon, title, muted subtitle and a trailing widget.
class TapRow final : public QAbstractButton {
public:
    // QAbstractButton supplies the click signal and keyboard handling but draws nothing itself, so
    // the row brings its own layout, sizes and painting.
    TapRow(char16_t icon, QWidget* trailing, QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(4, 10, 4, 10);
        line->setSpacing(12);
        line->addWidget(new IconWidget(icon, 22, this), 0, Qt::AlignTop);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        title_ = plainLabel(QString(), this, true);
        title_->setFont(theme::uiFont(14, QFont::Medium));
        subtitle_ = wrappedTextLabel(u"caption"_s, this);
        subtitle_->setFont(theme::uiFont(12));
        text->addWidget(title_);
        text->addWidget(subtitle_);
        line->addLayout(text, 1);
        if (trailing) {
            // Callers create the trailing widget without a parent; from here on the row owns it.
            trailing->setParent(this);
            line->addWidget(trailing, 0, Qt::AlignVCenter);
        }
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    void setTexts(const QString& title, const QString& subtitle) {
        title_->setText(title);
        subtitle_->setText(subtitle);
        // An empty subtitle is hidden so that it takes up no line, which leaves a title-only row
        // shorter.
        subtitle_->setVisible(!subtitle.isEmpty());
    }
    // Both sizes come from the layout, so the row's height follows its texts and trailing widget.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The highlight is for a hovered or focused row that can be tapped. A disabled row gets
        // none, even under the mouse.
        if (!isEnabled() || !(underMouse() || hasFocus())) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(palette().color(QPalette::WindowText), 0.05));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QLabel* title_;
    QLabel* subtitle_;
};

}  // namespace

// ---- the push card ----

class PushCard final : public CardFrame {
public:
    // The values also index times_ and timeSaving_: evening is 0 and morning is 1. retranslate
    // uses those numbers directly, so the order must not change.
    enum class Time { evening, morning };

    PushCard(ProviderContainer& container, const UserSettings& s, QWidget* parent = nullptr)
        : CardFrame(parent), container_(container) {
        setObjectName(u"pushCard"_s);
        body()->setSpacing(0);
        switch_ = new SwitchRow(
            QString(), QString(), false, [this](bool v) { spawn(toggle(v), this); }, icons::bell, nullptr, this);
        switch_->setObjectName(u"pushSwitch"_s);
        body()->addWidget(switch_);
        body()->addWidget(dividerLine(this));
        for (Time t : {Time::evening, Time::morning}) {
            const bool evening = t == Time::evening;
            // Holds the time and the spinner side by side; render shows one of the two at a time.
            // It has no parent until TapRow takes it.
            auto* trailing = new QWidget;
            auto* stack = new QHBoxLayout(trailing);
            stack->setContentsMargins(0, 0, 0, 0);
            QLabel* value = plainLabel(QString(), trailing);
            value->setObjectName(evening ? u"eveningTime"_s : u"morningTime"_s);
            value->setFont(theme::uiFont(16, QFont::DemiBold));
            setTone(value, u"primary"_s);
            auto* spinner = new Spinner(18, 2, {}, trailing);
            stack->addWidget(value);
            stack->addWidget(spinner);
            auto* row = new TapRow(evening ? icons::schedule : glyph::sunny, trailing, this);
            row->setObjectName(evening ? u"eveningRow"_s : u"morningRow"_s);
            // The kind of row is captured by value because the loop variable is gone when the
            // click comes.
            connect(row, &QAbstractButton::clicked, this, [this, t] { spawn(pick(t), this); });
            times_[int(t)] = {row, value, spinner};
            body()->addWidget(row);
            if (evening) body()->addWidget(dividerLine(this));
        }
        // Has to follow the loop: take leads to render, which uses the label, spinner and row of
        // both times.
        take(s);
        retranslate();
    }

    // Values of a settings object the section passes (again after a reload).
    void take(const UserSettings& s) {
        // Compares with the last object passed in, not with what the card shows. Say push was
        // loaded as on and the user has since turned it off: a shop change makes the section pass
        // the same loaded object again, still with on. Without this test the switch would jump
        // back.
        if (taken_ && *taken_ == s) return;
        taken_ = s;
        enabled_ = s.notificationEnabled;
        value(Time::evening) = s.dailyReminderTime;
        value(Time::morning) = s.morningGreetingTime;
        render();
    }

    void retranslate() {
        switch_->setTitle(settings_texts::pushNotifications());
        switch_->setSubtitle(settings_texts::pushNotificationsDescription() + u'\n' +
                             l10n::tr(u"На компьютере уведомления показываются внутри приложения.",
                                      u"Desktopda bildirishnomalar ilova ichida ko'rinadi."));
        times_[0].row->setTexts(settings_texts::dailyReminderTimeTitle(), settings_texts::dailyReminderTimeDesc());
        times_[1].row->setTexts(settings_texts::morningGreetingTimeTitle(), settings_texts::morningGreetingTimeDesc());
    }

private:
    struct TimeRow {
        TapRow* row = nullptr;
        QLabel* value = nullptr;
        Spinner* spinner = nullptr;
    };

    // Returns a reference so that the same call reads a time and assigns it, for either row.
    QString& value(Time t) { return t == Time::evening ? evening_ : morning_; }

    // The one place where the fields reach the widgets. Code that changes a value or a saving mark
    // calls this afterwards, or the card goes on showing the old state.
    void render() {
        switch_->setValue(enabled_);
        switch_->setBusy(switchSaving_);
        for (Time t : {Time::evening, Time::morning}) {
            const TimeRow& r = times_[int(t)];
            const bool saving = timeSaving_[int(t)];
            r.value->setText(value(t));
            r.value->setVisible(!saving);
            r.spinner->setVisible(saving);
            // A time can be changed only while push is on. The row is also locked during its own
            // save, so a second pick for that time cannot start before the first is answered.
            r.row->setEnabled(enabled_ && !saving);
        }
    }

    // Waits for the service before accepting the change: enabled_ is assigned only on success.
    // After a refusal the final render puts the switch back to the value it had.
    QCoro::Task<void> toggle(bool next) {
        QPointer<PushCard> self(this);
        switchSaving_ = true;
        // enabled_ still has the old value here, so the switch shows that value, marked busy,
        // until the answer comes.
        render();
        ProfileRepository& repository = container_.read(profileRepositoryProvider);
        QCoro::Task<ApiResult<Unit>> sending = repository.updateNotificationEnabled(next);
        const ApiResult<Unit> result = co_await std::move(sending);
        // The card can be destroyed during the request. No member may be touched before this
        // check, and the same holds after the awaits in pick.
        if (!self) co_return;
        switchSaving_ = false;
        if (result.isSuccess())
            enabled_ = next;
        else
            showError(this, errorText(result.failure()));
        render();
    }

    // Asks for a time, shows it at once and then sends it, keeping the previous text to restore if
    // the service refuses. Nothing is sent when the picker gives no time.
    QCoro::Task<void> pick(Time t) {
        QPointer<PushCard> self(this);
        const auto [hour, minute] = parseTimeText(value(t));
        QTime at(hour, minute);
        // parseTimeText does not check ranges: a stored "25:10" makes an invalid QTime, and the
        // picker then starts at 00:00.
        if (!at.isValid()) at = QTime(0, 0);
        QCoro::Task<std::optional<QTime>> asking = pickTime(this, at);
        const std::optional<QTime> chosen = co_await std::move(asking);
        // The card may have gone while the picker was open, so its lifetime is checked before the
        // first use of a member.
        if (!chosen || !self) co_return;
        const QString time = formatTimeText(chosen->hour(), chosen->minute());
        // Read after the picker closes, not before it opens, so a value reloaded in the meantime
        // is the one restored.
        const QString old = value(t);
        value(t) = time;
        timeSaving_[int(t)] = true;
        render();
        ProfileRepository& repository = container_.read(profileRepositoryProvider);
        QCoro::Task<ApiResult<Unit>> sending =
            t == Time::evening ? repository.updateDailyReminderTime(time) : repository.updateMorningGreetingTime(time);
        const ApiResult<Unit> result = co_await std::move(sending);
        if (!self) co_return;
        // Only this row's mark: the other row's request may still be running.
        timeSaving_[int(t)] = false;
        if (result.isFailure()) {
            // The time on display was never accepted, so the previous one returns before the
            // render below.
            value(t) = old;
            showError(this, result.failure().message);
        }
        render();
    }

    ProviderContainer& container_;
    // The last settings object accepted by take, kept only for comparison; the user's own changes
    // are not written to it.
    std::optional<UserSettings> taken_;
    bool enabled_ = false;
    QString evening_;
    QString morning_;
    bool switchSaving_ = false;
    // Indexed by Time, one mark per row, so an evening and a morning save can run at once without
    // ending each other's spinner.
    bool timeSaving_[2] = {false, false};
    SwitchRow* switch_;
    TimeRow times_[2];
};

namespace {

// Close to the tray and start at log-on, read anew from the controller at every change.
class BackgroundModeCard final : public CardFrame {
public:
    // The switches start with placeholder values and empty handlers; render sets both before the
    // constructor returns.
    explicit BackgroundModeCard(ProviderContainer& container, QWidget* parent = nullptr)
        : CardFrame(parent), container_(container) {
        setObjectName(u"backgroundModeCard"_s);
        body()->setSpacing(0);
        tray_ = new SwitchRow(QString(), QString(), true, {}, glyph::tray, nullptr, this);
        tray_->setObjectName(u"closeToTraySwitch"_s);
        autostart_ = new SwitchRow(QString(), QString(), true, {}, glyph::startup, nullptr, this);
        autostart_->setObjectName(u"autostartSwitch"_s);
        body()->addWidget(tray_);
        body()->addWidget(dividerLine(this));
        body()->addWidget(autostart_);
        retranslate();
        render();
    }

    // The autostart wording is chosen at compile time, since starting at log-on is described
    // differently on Windows and elsewhere. A new text for it belongs in both branches.
    void retranslate() {
        tray_->setTitle(l10n::tr(u"Работать в фоне после закрытия", u"Yopganda fonda ishlasin"));
        tray_->setSubtitle(l10n::tr(u"После закрытия окна Bexlora остаётся в трее и присылает уведомления",
                                    u"Oyna yopilsa Bexlora tray'da qoladi va bildirishnomalarni yuboradi"));
#if defined(Q_OS_WIN)
        autostart_->setTitle(l10n::tr(u"Запускать вместе с Windows", u"Windows bilan birga ishga tushsin"));
        autostart_->setSubtitle(l10n::tr(u"При входе в Windows Bexlora запускается свёрнутым в трей",
                                         u"Kompyuter yoqilganda Bexlora yashirin holda ishga tushadi"));
#else
        // Here the desktop's autostart entry starts it when the user signs in to the session.
        autostart_->setTitle(l10n::tr(u"Запускать при входе в систему", u"Tizimga kirganda ishga tushsin"));
        autostart_->setSubtitle(l10n::tr(u"При входе в систему Bexlora запускается свёрнутым в трей",
                                         u"Tizimga kirilganda Bexlora yashirin holda ishga tushadi"));
#endif
    }

private:
    void render() {
        BackgroundMode* mode = container_.read(backgroundModeProvider).mode;
        if (!mode) {
            // No controller in this run: the stored values, not changeable here.
            const LocalStorage& store = container_.read(localStorageProvider);
            // A missing stored value counts as on, for this switch and for autostart alike.
            tray_->setValue(store.read<bool>(QString::fromLatin1(BackgroundMode::closeToTrayKey)).value_or(true));
            autostart_->setValue(store.read<bool>(QString::fromLatin1(BackgroundMode::autostartKey)).value_or(true));
            tray_->setOnChanged({});
            autostart_->setOnChanged({});
            return;
        }
        tray_->setValue(mode->closeToTray());
        autostart_->setValue(mode->autostart());
        // The handlers are set on each render, because a controller is needed for them and its
        // absence clears them above.
        tray_->setOnChanged([this](bool v) { spawn(change(true, v), this); });
        autostart_->setOnChanged([this](bool v) { spawn(change(false, v), this); });
    }

    // Serves both switches: tray picks the close-to-tray setting, otherwise autostart is changed.
    // The controller is looked up again here and not captured by the handler, so a controller that
    // has gone ends the change quietly.
    QCoro::Task<void> change(bool tray, bool value) {
        QPointer<BackgroundModeCard> self(this);
        QPointer<BackgroundMode> mode = container_.read(backgroundModeProvider).mode;
        if (!mode) co_return;
        QCoro::Task<void> storing = tray ? mode->setCloseToTray(value) : mode->setAutostart(value);
        co_await std::move(storing);
        // Reads the setting back from the controller, so the switch ends on the value in force and
        // not simply on the one asked for.
        if (self) render();
    }

    ProviderContainer& container_;
    SwitchRow* tray_;
    SwitchRow* autostart_;
};

// The mobile app's two tabs; optimistic, and turned back when the service refuses.
class MobileTabsCard final : public CardFrame {
public:
    // The two flags are initialised before the body because the rows take their starting values
    // from them.
    MobileTabsCard(ProviderContainer& container, const UserSettings& s, QWidget* parent = nullptr)
        : CardFrame(parent), container_(container), kassa_(s.showKassaTab), mahsulot_(s.showMahsulotTab) {
        setObjectName(u"mobileTabsCard"_s);
        body()->setSpacing(0);
        note_ = wrappedTextLabel(u"caption"_s, this);
        note_->setFont(theme::uiFont(12));
        note_->setContentsMargins(4, 0, 4, 8);
        body()->addWidget(note_);
        // The first argument tells set which tab is meant: true here for kassa_, false in the row
        // below for mahsulot_.
        kassaRow_ = new SwitchRow(
            QString(), QString(), kassa_, [this](bool v) { spawn(set(true, v), this); }, glyph::pointOfSale, nullptr,
            this);
        kassaRow_->setObjectName(u"kassaTabSwitch"_s);
        mahsulotRow_ = new SwitchRow(
            QString(), QString(), mahsulot_, [this](bool v) { spawn(set(false, v), this); }, icons::inventory, nullptr,
            this);
        mahsulotRow_->setObjectName(u"mahsulotTabSwitch"_s);
        body()->addWidget(kassaRow_);
        body()->addWidget(mahsulotRow_);
        retranslate();
    }

    void retranslate() {
        note_->setText(
            l10n::tr(u"Нижнее меню мобильного приложения (на компьютере разделы Касса и Товары видны всегда)",
                     u"Mobil ilova pastki menyusi (desktopda Kassa va Mahsulot bo'limlari doim ko'rinadi)"));
        kassaRow_->setTitle(settings_texts::showKassaTab());
        mahsulotRow_->setTitle(settings_texts::showMahsulotTab());
    }

private:
    void render() {
        kassaRow_->setValue(kassa_);
        mahsulotRow_->setValue(mahsulot_);
    }

    // Changes the flag first and shows it, then sends the request matching the same tab. The kassa
    // argument picks the flag and the request alike, so both always concern one tab.
    QCoro::Task<void> set(bool kassa, bool value) {
        QPointer<MobileTabsCard> self(this);
        (kassa ? kassa_ : mahsulot_) = value;
        render();
        ProfileRepository& repository = container_.read(profileRepositoryProvider);
        QCoro::Task<ApiResult<Unit>> sending =
            kassa ? repository.updateShowKassaTab(value) : repository.updateShowMahsulotTab(value);
        const ApiResult<Unit> result = co_await std::move(sending);
        // On success the switch already shows the new value, so there is nothing left to do.
        if (!self || result.isSuccess()) co_return;
        (kassa ? kassa_ : mahsulot_) = !value;
        // Only two values exist, so the opposite of the refused one is restored without a saved
        // copy. Rendering then moves the switch back before the error appears.
        render();
        showError(this, result.failure().message);
    }

    ProviderContainer& container_;
    bool kassa_;
    bool mahsulot_;
    QLabel* note_;
    SwitchRow* kassaRow_;
    SwitchRow* mahsulotRow_;
};

// The related pages; each replaces the current location.
class RelatedLinks final : public CardFrame {
public:
    // The owner flag is fixed for the life of the card: an owner gets four links and others the
    // first two. When ownership changes, the section replaces the whole card.
    RelatedLinks(ProviderContainer& container, bool owner, QWidget* parent = nullptr)
        : CardFrame(parent), container_(container) {
        setObjectName(u"relatedLinks"_s);
        body()->setSpacing(0);
        add(icons::bell, u"/notifications"_s);
        add(glyph::newspaper, u"/notifications/news"_s);
        if (owner) {
            add(icons::sms, u"/shop"_s);
            add(glyph::voice, u"/voice-mailings/settings"_s);
        }
        retranslate();
    }

    void retranslate() {
        // These entries must keep the order of the add calls in the constructor, because texts and
        // rows are matched by index. A link for everyone has to go before the owner links in both
        // places, as a card for others reads only the start of this table.
        const std::pair<QString, QString> texts[] = {
            {l10n::tr(u"Уведомления", u"Bildirishnomalar"), {}},
            {l10n::tr(u"Новости", u"Yangiliklar"), {}},
            {settings_texts::smsSettingsPageTitle(), l10n::tr(u"Мои бизнесы", u"Mening bizneslarim")},
            {settings_texts::voiceSettingsPageTitle(), {}},
        };
        for (int i = 0; i < rows_.size(); ++i) rows_[i]->setTexts(texts[i].first, texts[i].second);
    }

private:
    void add(char16_t icon, QString path) {
        // The divider goes before each row except the first, so none is left dangling at the end.
        if (!rows_.isEmpty()) body()->addWidget(dividerLine(this));
        auto* chevron = new IconWidget(icons::chevronRight, 20);
        auto* row = new TapRow(icon, chevron, this);
        // The count is taken before the row is appended, so names start at relatedLink_0.
        row->setObjectName(u"relatedLink_"_s + QString::number(rows_.size()));
        row->setProperty("path", path);
        // The path is copied into the handler, as the parameter is gone by the time of a click.
        connect(row, &QAbstractButton::clicked, this,
                [this, path] { container_.read(navigatorProvider).replace(path); });
        rows_ << row;
        body()->addWidget(row);
    }

    ProviderContainer& container_;
    QList<TapRow*> rows_;
};

// Read anew on each call, so a rebuild after a capabilities change sees the current answer.
bool ownerIn(ProviderContainer& container) { return container.read(currentCapabilitiesProvider).isOwner; }

}  // namespace

// ---- the section ----

NotificationSettingsSection::NotificationSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"notificationSettingsSection"_s);
    refresh_ = iconButton(icons::refresh, u"notificationSettingsRefresh"_s, this);
    // Invalidating is the whole reload; the listener registered below shows what comes of it.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(userSettingsProvider); });
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new AsyncStack([this] { container_.invalidate(userSettingsProvider); }, 36, 4, this);
    outer->addWidget(stack_);

    // Fires at once so that the state already present is shown on construction. It therefore has
    // to come after stack_ is created. The two listeners below need no such first call, as this
    // one covers them.
    subscriptions_ += container_.listen(userSettingsProvider, [this](const AsyncValue<UserSettings>&) { render(); },
                                        {.fireImmediately = true});
    // A change of capabilities or shop goes through the full render too. The push card is not
    // disturbed by it, because take ignores settings equal to the last ones.
    subscriptions_ += container_.listen(currentCapabilitiesProvider, [this](const Capabilities&) { render(); });
    subscriptions_ += container_.listen(selectedShopProvider, [this](const std::optional<UserShop>&) { render(); });
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
}

// Ends the listening before the members and child widgets are destroyed, so no late change can
// call render on a half-destroyed section.
NotificationSettingsSection::~NotificationSettingsSection() { subscriptions_.clear(); }

void NotificationSettingsSection::render() {
    const AsyncValue<UserSettings> value = container_.read(userSettingsProvider);
    // The cards are built once, on the first loaded value. Later loads keep the same widgets, so a
    // running save or an open time picker survives a reload.
    if (const UserSettings* loaded = value.valueIf(); loaded && !content_) {
        content_ = new QWidget;
        content_->setObjectName(u"notificationSettingsContent"_s);
        column_ = new QVBoxLayout(content_);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(12);
        push_ = new PushCard(container_, *loaded, content_);
        column_->addWidget(push_);
        background_ = new BackgroundModeCard(container_, content_);
        column_->addWidget(background_);
        // The owner cards have a container of their own, so they can be replaced without moving
        // the cards above and below.
        ownerSlot_ = new QWidget(content_);
        ownerColumn_ = new QVBoxLayout(ownerSlot_);
        ownerColumn_->setContentsMargins(0, 0, 0, 0);
        ownerColumn_->setSpacing(12);
        column_->addWidget(ownerSlot_);
        tabs_ = new MobileTabsCard(container_, *loaded, content_);
        column_->addWidget(tabs_);
        column_->addStretch(1);
        stack_->setContent(content_);
    }
    // Called in every state, so loading and errors are handled by the stack too. The content has
    // to be set before this, so the first loaded value has something to appear in.
    const UserSettings* s = stack_->showValue(value);
    if (!s) return;
    push_->take(*s);
    renderOwnerCards();
}

void NotificationSettingsSection::renderOwnerCards() {
    const AsyncValue<UserSettings> value = container_.read(userSettingsProvider);
    const UserSettings* s = value.valueIf();
    // Until the settings have loaded there are neither values nor a column to put the cards in.
    if (!s || !content_) return;
    const bool owner = ownerIn(container_);
    const std::optional<UserShop> shop = container_.read(selectedShopProvider);
    // For anyone but an owner the push value is dropped, and an owner whose settings lack it gets
    // no tile either.
    const std::optional<bool> push = owner ? s->sellerActivityPushEnabled : std::nullopt;
    // The key names what decides which cards exist. An owner with shop 12 and a push value gives
    // "1/12/1"; anyone else gives "0/0/0" whatever the shop, so a shop change rebuilds nothing for
    // them. Only the presence of the push value counts: turning it from on to off must not rebuild
    // the cards.
    const QString key = u"%1/%2/%3"_s.arg(owner).arg(shop && owner ? shop->id : 0).arg(push.has_value());
    if (key == ownerKey_) {
        // The same cards; the tile takes a value read anew.
        if (push)
            if (auto* tile = ownerSlot_->findChild<seller_activity::SellerActivityPushTile*>())
                tile->setInitialValue(*push);
        return;
    }
    ownerKey_ = key;
    // takeAt hands over the layout item but does not delete the widget in it, so the two are
    // disposed of separately.
    while (QLayoutItem* item = ownerColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater acts only when control returns to the event loop. Hiding keeps the old
            // card from showing beside the new one until then, and the delay spares a card whose
            // own code may still be running.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (push) {
        // The tile is a card of its own.
        auto* c = new QWidget(ownerSlot_);
        c->setObjectName(u"sellerActivityPushCard"_s);
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new seller_activity::SellerActivityPushTile(container_, *push, c));
        ownerColumn_->addWidget(c);
    }
    if (owner && shop) {
        auto* c = new QWidget(ownerSlot_);
        c->setObjectName(u"sellerActivityGroupCard"_s);
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(0, 0, 0, 0);
        // This card is made for one shop id, which is why the id is part of the key: choosing
        // another shop creates a new card.
        l->addWidget(new seller_activity::SellerActivityGroupSection(container_, shop->id, c));
        ownerColumn_->addWidget(c);
    }
    // An empty slot would still take the column's spacing, leaving a double gap between its
    // neighbours.
    ownerSlot_->setVisible(ownerColumn_->count() > 0);
    // The links follow the owner test too.
    if (links_) {
        // Removed from the layout at once, so the old card takes no place while it waits for
        // deletion.
        column_->removeWidget(links_);
        links_->hide();
        links_->deleteLater();
    }
    links_ = new RelatedLinks(container_, owner, content_);
    // Inserted right after the tabs card. Plain appending would put the links below the stretch at
    // the end of the column and push them to the bottom.
    column_->insertWidget(column_->indexOf(tabs_) + 1, links_);
}

void NotificationSettingsSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
        // The cards do not exist before the first successful load, so each pointer is tested.
        if (push_) push_->retranslate();
        // Needed because this member and the two below are held as a more general type. The casts
        // hold as long as render and renderOwnerCards assign exactly these card types to them.
        if (background_) static_cast<BackgroundModeCard*>(background_)->retranslate();
        if (tabs_) static_cast<MobileTabsCard*>(tabs_)->retranslate();
        if (links_) static_cast<RelatedLinks*>(links_)->retranslate();
    }
    QWidget::changeEvent(event);
}

}  // namespace settings
