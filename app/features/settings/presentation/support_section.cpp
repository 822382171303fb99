/*
 * Builds the support page: a card of rows that open help pages or outside contacts, an update
 * card, and the app's version with an optional update notice. The constructor lays out the widgets
 * without their texts, and retranslate() fills these in, both at the start and on each language
 * change. Rows are matched to their texts by position through numbered object names, so the two
 * lists must keep the same order. The version provider calls showVersion() when it changes, which
 * rewrites the version line and adds, keeps or removes the notice.
 */
#include "features/settings/presentation/support_section.h"

#include "core/config/support_contacts.h"
#include "core/network/request_client.h"
#include "core/state/container.h"
#include "core/update/update_widgets.h"
#include "features/settings/data/phone_format.h"
#include "features/settings/presentation/section_scaffold.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/settings_controller.h"
#include "router/navigator.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

namespace supportGlyph {
inline constexpr char16_t quiz = 0xf04c;    // quiz
inline constexpr char16_t video = 0xe63a;   // ondemand video
inline constexpr char16_t groups = 0xf233;  // groups
inline constexpr char16_t camera = 0xe412;  // photo camera
inline constexpr char16_t phone = 0xe0cd;   // phone
inline constexpr char16_t update = 0xe923;  // update
}  // namespace supportGlyph

// A 1 px divider between rows.
QFrame* supportDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setProperty("role", u"divider"_s);
    line->setFixedHeight(1);
    return line;
}

// The brands' own colours: Telegram's blue and Instagram's pink.
const QColor instagramPink(0xDD2A7B);

// One entry: the icon in its colour, the title and an optional muted subtitle, a chevron.
// A tap, Space or Enter opens it.
class ContactRow final : public QAbstractButton {
public:
    // The colour comes as a function and is asked for at each paint, so a row follows a changed
    // app colour at its next repaint instead of keeping the one it was built with.
    ContactRow(char16_t icon, std::function<QColor()> color, QWidget* parent)
        : QAbstractButton(parent), icon_(icon), color_(std::move(color)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(16, 12, 12, 12);
        line->setSpacing(14);
        // The icon is painted in this room; a spacer takes no layout spacing of its own.
        line->addSpacing(24 + 14);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        title_ = plainLabel(QString(), this);
        title_->setObjectName(u"entryTitle"_s);
        title_->setFont(theme::uiFont(14, QFont::Medium));
        subtitle_ = plainLabel(u"muted"_s, this);
        subtitle_->setObjectName(u"entrySubtitle"_s);
        subtitle_->setFont(theme::uiFont(12));
        text->addWidget(title_);
        text->addWidget(subtitle_);
        line->addLayout(text, 1);
        chevron_ = plainLabel(u"muted"_s, this);
        chevron_->setFont(theme::iconFont(20));
        chevron_->setText(QString(QChar(icons::chevronRight)));
        line->addWidget(chevron_);
    }
    void setTexts(const QString& title, const QString& subtitle) {
        title_->setText(title);
        // The button's own text is never painted, as paintEvent() draws only the icon; it gives
        // the button a name for accessibility tools. The visible title is the label.
        setText(title);
        subtitle_->setText(subtitle);
        // A hidden label takes no room in the layout, so a row without a subtitle is lower.
        subtitle_->setVisible(!subtitle.isEmpty());
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // QAbstractButton handles Space itself, so only Return and Enter are added here. Returning
    // without the base call keeps the event accepted, so it does not go on to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The highlight is drawn first so that the icon lies over it. It is a faint tint of the
        // palette's text colour, so it shows on light and dark backgrounds alike, for keyboard
        // focus as well as the mouse.
        if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(palette().color(QPalette::WindowText), 0.05));
            p.drawRect(rect());
        }
        p.setPen(color_());
        p.setFont(theme::iconFont(24));
        // These numbers must agree with the layout: 16 is its left margin and 24 the icon's part
        // of the 24 + 14 spacer, so the texts start at 16 + 24 + 14 = 54.
        p.drawText(QRect(16, 0, 24, height()), Qt::AlignCenter, QString(QChar(icon_)));
    }

private:
    char16_t icon_;
    std::function<QColor()> color_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* chevron_;
};

}  // namespace

SupportSection::SupportSection(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"section_support"_s);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* card = new CardFrame(body);
    card->setObjectName(u"supportCard"_s);
    card->setPadding(0);
    card->body()->setSpacing(0);
    // Kept because retranslate() looks up the rows among this card's children.
    entries_ = card;
    const auto contacts = supportcontacts::contacts();
    auto primary = [] { return AppColors::primaryColor(); };
    auto telegram = [] { return AppColors::telegram(); };
    struct Entry {
        char16_t icon;
        std::function<QColor()> color;
        std::function<void()> onTap;
    };
    // Both helpers return the action to run at a tap, with the path or link copied into it, since
    // the constructor's locals are gone by then.
    auto go = [this](QString path) { return [this, path] { container_.read(navigatorProvider).replace(path); }; };
    auto link = [this](QString url) { return [this, url] { open(url); }; };
    // The order here is the order on screen and must match the texts in retranslate(). An entry
    // added or moved in one list only would give rows the wrong titles.
    const QList<Entry> entries{
        {supportGlyph::quiz, primary, go(u"/faq"_s)},
        {supportGlyph::video, primary, go(u"/guidance"_s)},
        {icons::robot, telegram, link(contacts.botLink)},
        {supportGlyph::groups, telegram, link(contacts.groupLink)},
        {icons::send, telegram, link(contacts.channelLink)},
        {supportGlyph::camera, [] { return instagramPink; }, link(contacts.instagramLink)},
        {supportGlyph::phone, [] { return AppColors::positive(); }, link(contacts.phoneLink)},
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Dividers go between rows only: seven entries get six, with none above the first.
        if (i > 0) card->body()->addWidget(supportDivider(card));
        auto* row = new ContactRow(entries[i].icon, entries[i].color, card);
        // Names count from 1, so entry 0 is "supportEntry_1"; retranslate() rebuilds the same
        // names to find the rows.
        row->setObjectName(u"supportEntry_"_s + QString::number(i + 1));
        // The connection keeps its own copy of the action, so the local list may go. With this
        // section as context, the connection ends when the section is destroyed.
        connect(row, &QAbstractButton::clicked, this, entries[i].onTap);
        card->body()->addWidget(row);
    }
    column->addWidget(card);
    column->addSpacing(16);
    column->addWidget(new UpdateSettingsCard(container_, body));
    column->addSpacing(16);
    version_ = plainLabel(u"muted"_s, body, true);
    version_->setObjectName(u"supportVersion"_s);
    version_->setFont(theme::uiFont(12));
    version_->setAlignment(Qt::AlignCenter);
    column->addWidget(version_);
    // An empty slot without margins, which showVersion() fills only while there is a notice.
    noticeSlot_ = new QVBoxLayout;
    noticeSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(noticeSlot_);
    column->addStretch(1);

    // The title is empty for now; retranslate() below sets it.
    scaffold_ = new SectionScaffold(QString(), body, {}, true, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold_);

    subscriptions_ += container_.listen(appVersionProvider, [this] { showVersion(); });
    // Has to come last, as it uses the scaffold, the rows and the version label. It also calls
    // showVersion(), so the version line is there before the provider has a value.
    retranslate();
}

// The subscriptions end first, so a provider change cannot call showVersion() on a section whose
// widgets are going away.
SupportSection::~SupportSection() { subscriptions_.clear(); }

void SupportSection::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SupportSection::retranslate() {
    scaffold_->setTitle(l10n::tr(u"Возникли вопросы?", u"Savollaringiz bormi?"));
    const auto contacts = supportcontacts::contacts();
    // Title and subtitle for each row, in the order of the constructor's entries; an empty
    // subtitle hides its label. The phone row shows the number formatted, while its tap opens a
    // separate link.
    const QList<std::pair<QString, QString>> texts{
        {u"FAQ"_s, {}},
        {l10n::tr(u"Видеоинструкции", u"Video qo'llanmalar"), {}},
        {l10n::tr(u"Телеграм бот", u"Telegram bot"), contacts.botHandle},
        {l10n::tr(u"Телеграм группа", u"Telegram guruh"), {}},
        {l10n::tr(u"Telegram-канал", u"Telegram kanal"), contacts.channelHandle},
        {u"Instagram"_s, contacts.instagramHandle},
        {formatPhone(contacts.phone), {}},
    };
    // The cast to ContactRow holds because only such rows are given these names in this card. A
    // name that is not found is skipped.
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (auto* row = static_cast<ContactRow*>(
                entries_->findChild<QAbstractButton*>(u"supportEntry_"_s + QString::number(i + 1))))
            row->setTexts(texts[i].first, texts[i].second);
    showVersion();
}

void SupportSection::showVersion() {
    const auto value = container_.read(appVersionProvider);
    // A value can be missing at two levels: the pointer is null when the provider has none, and
    // the optional is empty when it has one without version details. Either way only the app's own
    // version is shown.
    const std::optional<AppVersionInfo>* info = value.valueIf();
    QString line = l10n::tr(u"Версия приложения", u"Ilova versiyasi") + u": "_s +
                   QString::fromLatin1(RequestClient::appVersionHeader);
    QString notice;
    if (info && *info) {
        // With a backVersion of 2.5, for example, the line ends in " · API 2.5".
        if ((*info)->backVersion) line += u" · API "_s + *(*info)->backVersion;
        // A notice needs the flag and a message that is not empty; the flag alone shows nothing.
        if ((*info)->updateNeeded && (*info)->message && !(*info)->message->isEmpty()) notice = *(*info)->message;
    }
    version_->setText(line);
    // Stops when the text is unchanged and a bar exists exactly when there is text. With no notice
    // before or now, both sides of the inner comparison are true and nothing is rebuilt. A
    // language change therefore leaves an unchanged bar in place.
    if (notice == noticeText_ && (notice.isEmpty() == !notice_)) return;
    noticeText_ = notice;
    // deleteLater() waits for the event loop, so the bar is taken out of the layout and hidden at
    // once, or it would linger beside the new one. The loop after this deletes what is left in the
    // slot, the spacing, because takeAt() hands over ownership.
    if (notice_) {
        noticeSlot_->removeWidget(notice_);
        notice_->hide();
        notice_->deleteLater();
        notice_ = nullptr;
    }
    while (QLayoutItem* item = noticeSlot_->takeAt(0)) delete item;
    if (notice.isEmpty()) return;
    // The gap belongs to the notice and goes with it, so no blank space stays when there is none.
    noticeSlot_->addSpacing(12);
    // The parent is the page body, the same one the version label has.
    notice_ = new NoticeBar(notice, AppColors::warning(), supportGlyph::update, nullptr, version_->parentWidget());
    notice_->setObjectName(u"supportUpdateNotice"_s);
    noticeSlot_->addWidget(notice_);
}

// On a refusal the link itself is the error text, so the user can still read the address and use
// it elsewhere.
void SupportSection::open(const QString& link) {
    // Opening is synchronous, so the section is still there to report a refusal.
    if (!launchExternal(container_, link)) showError(this, link);
}

}  // namespace settings
