/*
 * Lists the sessions signed in to the account and lets the user end one of them or all the others.
 * sessionsProvider is the single source: render() reads it, leaves a value that is not there to
 * the AsyncStack, and otherwise rebuilds the tiles from scratch. The deletions are coroutines that
 * ask, send the request, show the outcome and on success call reload(), which only invalidates the
 * provider; its listener brings the new value back to render(). A coroutine can outlive the
 * section, so each checks a QPointer after every wait before it touches a member.
 */
#include "features/settings/presentation/devices_section.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/time/clock.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/settings_controller.h"
#include "features/settings/settings_texts.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

namespace devicesGlyph {
inline constexpr char16_t iphone = 0xe325;    // phone iphone
inline constexpr char16_t android = 0xe324;   // phone android
inline constexpr char16_t globe = 0xe894;     // language
inline constexpr char16_t computer = 0xe30a;  // computer
inline constexpr char16_t logout = 0xe9ba;    // logout
}  // namespace devicesGlyph

// A 1 px divider between rows.
QFrame* devicesDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", u"divider"_s);
    line->setFixedHeight(1);
    return line;
}

// An absent platform becomes an empty string, which matches none of the names below and so ends as
// the Unknown label and the computer glyph.
QString devicesLowerPlatform(const std::optional<QString>& platform) {
    return platform ? platform->toLower() : QString();
}

QString devicesDoneText() { return l10n::tr(u"Запрос выполнен успешно.", u"So'rov muvofaqqiyatli bajarildi."); }

QString devicesFailureText(const ApiFailure& f) {
    return f.message.isEmpty() ? settings_texts::somethingWentWrong() : f.message;
}

// The platform's glyph on a circle of the primary colour at 10 %.
class PlatformBadge final : public QWidget {
public:
    PlatformBadge(char16_t glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = AppColors::primaryColor();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.10));
        p.drawEllipse(QRectF(rect()));
        p.setPen(primary);
        p.setFont(theme::iconFont(20));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(glyph_)));
    }

private:
    char16_t glyph_;
};

QString devicesPresentText(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : QString(); }

// One session: the platform badge, the device's name (and the current pill), the line of
// platform, address and times, and the delete button unless it is this program's session.
QWidget* deviceTile(const DeviceSession& s, const QDateTime& now, std::function<void()> onDelete, QWidget* parent) {
    auto* tile = new QWidget(parent);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(new PlatformBadge(platformGlyph(s.platform), tile), 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    // The first text that is not empty wins: the device's name, the session's name, then a fixed
    // English one that is not translated.
    QString title = devicesPresentText(s.deviceName);
    if (title.isEmpty()) title = devicesPresentText(s.name);
    if (title.isEmpty()) title = u"Unknown Device"_s;
    auto* titleLabel = new ElidedLabel(tile);
    titleLabel->setObjectName(u"deviceTitle"_s);
    titleLabel->setFont(theme::uiFont(14, QFont::DemiBold));
    // The name comes with the session data; as plain text, angle brackets in it are shown as
    // written and not read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    // The pill follows the name; a long name gives way.
    titleLine->addWidget(titleLabel, 0);
    if (s.isCurrent) {
        auto* pill = new StatusPill(l10n::tr(u"Текущее", u"Joriy"), AppColors::primaryColor(), tile);
        pill->setObjectName(u"deviceCurrentPill"_s);
        titleLine->addWidget(pill, 0, Qt::AlignVCenter);
    }
    titleLine->addStretch(1);
    text->addLayout(titleLine);

    QString line = platformLabel(s.platform) + u" • "_s + (s.ipAddress ? *s.ipAddress : u"N/A"_s) + u" • "_s +
                   agoText(s.lastUsedAt, now);
    if (s.createdAt) line += u" • "_s + format::formatDate(*s.createdAt);
    QLabel* subtitle = wrappedTextLabel(u"muted"_s, tile);
    subtitle->setObjectName(u"deviceSubtitle"_s);
    subtitle->setFont(theme::uiFont(12));
    subtitle->setText(line);
    text->addWidget(subtitle);
    row->addLayout(text, 1);

    // An empty function means no button; render() passes one for the current session, which
    // therefore cannot be ended from its tile.
    if (onDelete) {
        QToolButton* del = iconButton(icons::deleteOutline, u"deviceDelete"_s, tile, IconButtonTone::destructive);
        del->setToolTip(l10n::tr(u"Удалить", u"O'chirish"));
        QObject::connect(del, &QToolButton::clicked, tile, std::move(onDelete));
        row->addWidget(del, 0, Qt::AlignVCenter);
    }
    return tile;
}

}  // namespace

// Takes the largest unit that has passed at least once, cut and not rounded: 7199 s is 1 hour,
// 90000 s is 1 day, 59 s is now. A time two hours ahead gives -7200 s, fails the day and hour
// tests and has -120 minutes, so it also reads as now.
QString agoText(const std::optional<QDateTime>& lastUsed, const QDateTime& now) {
    if (!lastUsed || !lastUsed->isValid()) return l10n::tr(u"Не использовалось", u"Foydalanilmagan");
    // Integer division cuts toward zero, so a time ahead of the clock stays under a minute.
    const qint64 secs = lastUsed->secsTo(now);
    if (const qint64 days = secs / 86400; days >= 1)
        return QString::number(days) + l10n::tr(u" дн. назад", u" kun oldin");
    if (const qint64 hours = secs / 3600; hours >= 1)
        return QString::number(hours) + l10n::tr(u" ч. назад", u" soat oldin");
    const qint64 minutes = secs / 60;
    if (minutes < 1) return l10n::tr(u"Сейчас", u"Hozir");
    return QString::number(minutes) + l10n::tr(u" мин. назад", u" daqiqa oldin");
}

// Known names match in any letter case, so IOS gives iOS; desktop and windows share one label. Any
// other name is shown as it was received.
QString platformLabel(const std::optional<QString>& platform) {
    const QString p = devicesLowerPlatform(platform);
    if (p == u"ios") return u"iOS"_s;
    if (p == u"android") return u"Android"_s;
    if (p == u"web") return u"Web"_s;
    if (p == u"desktop" || p == u"windows") return u"Windows"_s;
    return platform && !platform->isEmpty() ? *platform : u"Unknown"_s;
}

// Has no line for windows or desktop: they, an unknown name and an absent one all end at the
// computer.
char16_t platformGlyph(const std::optional<QString>& platform) {
    const QString p = devicesLowerPlatform(platform);
    if (p == u"ios") return devicesGlyph::iphone;
    if (p == u"android") return devicesGlyph::android;
    if (p == u"web") return devicesGlyph::globe;
    return devicesGlyph::computer;
}

// Works on its own copy and keeps the order within both groups: laptop, phone (current), tablet
// becomes phone, laptop, tablet.
QList<DeviceSession> currentFirst(QList<DeviceSession> sessions) {
    std::stable_partition(sessions.begin(), sessions.end(), [](const DeviceSession& s) { return s.isCurrent; });
    return sessions;
}

DevicesSection::DevicesSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"section_devices"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    notice_ = new NoticeBar(QString(), std::nullopt, 0, nullptr, body);
    notice_->setObjectName(u"devicesNotice"_s);
    column->addWidget(notice_);

    auto* card = new CardFrame(body);
    card->setObjectName(u"devicesCard"_s);
    card->setPadding(0);
    card->body()->setSpacing(0);
    stack_ = new AsyncStack([this] { reload(); });
    stack_->setObjectName(u"devicesStack"_s);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"devicesScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(u"devicesList"_s);
    listColumn_ = new QVBoxLayout(list);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    scroll->setWidget(list);
    stack_->setContent(scroll);
    card->body()->addWidget(stack_);
    column->addWidget(card, 1);

    logoutAll_ = new AppButton(AppButton::Variant::Text);
    logoutAll_->setObjectName(u"devicesLogoutAll"_s);
    setTone(logoutAll_, u"danger"_s);
    connect(logoutAll_, &QAbstractButton::clicked, this, [this] { spawn(deleteAll(), this); });
    refresh_ = iconButton(icons::refresh, u"devicesRefresh"_s, nullptr);
    connect(refresh_, &QToolButton::clicked, this, [this] { reload(); });
    // The list scrolls by itself.
    scaffold_ = new SectionScaffold(QString(), body, {logoutAll_, refresh_}, false, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    // Subscribed before the first retranslate(), which ends in render() and so fills the list; by
    // then the stack, the list column and the buttons have to exist.
    subscriptions_ += container_.listen(sessionsProvider, [this] { render(); });
    retranslate();
}

DevicesSection::~DevicesSection() { subscriptions_.clear(); }

void DevicesSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    // The icon is drawn once in the theme's error colour; a new theme draws it again.
    if (event->type() == QEvent::PaletteChange)
        logoutAll_->setIcon(glyphIcon(devicesGlyph::logout, AppColors::errorColor(), 18));
    QWidget::changeEvent(event);
}

void DevicesSection::retranslate() {
    scaffold_->setTitle(l10n::tr(u"Устройства", u"Qurilmalar"));
    logoutAll_->setText(l10n::tr(u"Выйти со всех устройств", u"Barcha qurilmalarni chiqarish"));
    logoutAll_->setIcon(glyphIcon(devicesGlyph::logout, AppColors::errorColor(), 18));
    refresh_->setToolTip(l10n::tr(u"Обновить", u"Yangilash"));
    notice_->textLabel()->setText(
        l10n::tr(u"Устройства, вошедшие в ваш аккаунт. Удалите незнакомое устройство — оно выйдет из аккаунта.",
                 u"Akkauntingizga kirgan qurilmalar. Tanimagan qurilmani o'chiring — u hisobdan chiqariladi."));
    // The tiles take their texts when they are built, so a new language needs them built again.
    render();
}

// Does not draw anything itself; the provider's listener calls render() when the value changes.
void DevicesSection::reload() { container_.invalidate(sessionsProvider); }

void DevicesSection::render() {
    const auto value = container_.read(sessionsProvider);
    // A null result means there is no list to draw; the stack decides what to show and the old
    // tiles are left as they are. value stays in a local because loaded may point into it.
    const QList<DeviceSession>* loaded = stack_->showValue(value);
    const bool others =
        loaded && std::any_of(loaded->begin(), loaded->end(), [](const DeviceSession& s) { return !s.isCurrent; });
    logoutAll_->setVisible(others);
    if (!loaded) return;
    // takeAt() hands over the item but not its widget, so each is removed on its own; a stretch
    // has no widget. The tile is hidden at once and deleted later, because render() may run while
    // a signal from its button is still being handled, and until deletion it would stay visible as
    // a child of the list.
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    tiles_.clear();
    QWidget* list = listColumn_->parentWidget();
    if (loaded->isEmpty()) {
        listColumn_->addWidget(
            new EmptyHint(l10n::tr(u"Устройства не найдены", u"Hech qanday qurilma topilmadi"), list));
        listColumn_->addStretch(1);
        return;
    }
    // One reading for the whole list, so all rows measure their age from the same moment.
    const QDateTime now = container_.clock().now();
    for (const DeviceSession& s : currentFirst(*loaded)) {
        if (!tiles_.isEmpty()) listColumn_->addWidget(devicesDivider(list));
        std::function<void()> onDelete;
        // Captures a copy of the session, since the list it comes from is gone by the time of the
        // click.
        if (!s.isCurrent) onDelete = [this, s] { spawn(deleteOne(s), this); };
        QWidget* tile = deviceTile(s, now, std::move(onDelete), list);
        tile->setObjectName(u"deviceTile_"_s + QString::number(tiles_.size()));
        tiles_ << tile;
        listColumn_->addWidget(tile);
    }
    listColumn_->addStretch(1);
}

// Taken by value, so the coroutine holds its own session while it waits; a reload in the meantime
// may delete the tile and the handler that started it.
QCoro::Task<void> DevicesSection::deleteOne(DeviceSession session) {
    QPointer<DevicesSection> self(this);
    QCoro::Task<bool> asking = confirm(this, l10n::tr(u"Удалить устройство", u"Qurilmani o'chirish"),
                                       l10n::tr(u"Вы действительно хотите выйти с этого устройства?",
                                                u"Haqiqatan ham bu qurilmadan chiqib ketmoqchimisiz?"),
                                       l10n::tr(u"Да, удалить", u"Ha, o'chirish"), true);
    const bool yes = co_await std::move(asking);
    // self is tested before any use of container_, as the section may have gone while the question
    // was open. A session without an id cannot be named in the request, and the id is dereferenced
    // below.
    if (!yes || !self || !session.id) co_return;
    ProfileRepository& repository = container_.read(profileRepositoryProvider);
    ApiResult<Unit> result = co_await withLoading(this, repository.deleteSession(*session.id));
    if (!self) co_return;
    if (result.isFailure()) {
        showError(this, devicesFailureText(result.failure()));
        co_return;
    }
    showSuccess(this, devicesDoneText());
    // The tile is not removed here; the list is loaded again and render() drops it if the session
    // is no longer there.
    reload();
}

// Follows the same steps as deleteOne() without an id. Its button shows only while another session
// is listed.
QCoro::Task<void> DevicesSection::deleteAll() {
    QPointer<DevicesSection> self(this);
    QCoro::Task<bool> asking = confirm(this, l10n::tr(u"Удалить все устройства", u"Barcha qurilmalarni o'chirish"),
                                       l10n::tr(u"Вы действительно хотите выйти со всех других устройств?",
                                                u"Haqiqatan ham barcha boshqa qurilmalardan chiqib ketmoqchimisiz?"),
                                       l10n::tr(u"Да, удалить", u"Ha, o'chirish"), true);
    const bool yes = co_await std::move(asking);
    if (!yes || !self) co_return;
    ProfileRepository& repository = container_.read(profileRepositoryProvider);
    ApiResult<Unit> result = co_await withLoading(this, repository.deleteAllSessions());
    if (!self) co_return;
    // A failure leaves the list as it was; only success leads to a reload.
    if (result.isFailure()) {
        showError(this, devicesFailureText(result.failure()));
        co_return;
    }
    showSuccess(this, devicesDoneText());
    reload();
}

}  // namespace settings
