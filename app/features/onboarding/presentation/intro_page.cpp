/*
 * Shows a pager of fixed slides and decides where the user goes after it. The constructor creates
 * the widgets without texts; retranslate() fills them from the slide table in the current
 * language. The next and back buttons, the arrow keys and a horizontal drag end in setIndex(),
 * which keeps pager, dots, back button and texts in step and ignores an index out of range, so
 * callers pass index_ plus or minus one unchecked. Skip, or next on the last slide, leads to
 * finishIntro(), which picks the target by the session. The language button changes the setting,
 * and the texts follow with the language change event.
 */
#include "features/onboarding/presentation/intro_page.h"

#include "core/session/session.h"
#include "core/settings/app_settings.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/icon_widget.h"
#include "theme/app_colors.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both languages stay side by side as static literals, so a language switch reads the table again
// and the slide widgets stay as they are.
struct Slide {
    char16_t icon;
    const char16_t* titleRu;
    const char16_t* titleUz;
    const char16_t* bodyRu;
    const char16_t* bodyUz;
};

// Icons of the icon font: bell ringing, calculator, SMS bubble, bar chart, group of people.
const Slide slides[IntroPage::slideCount] = {
    {0xe7f7, u"Будьте в курсе", u"Xabardor bo'ling",
     u"Получайте своевременные уведомления о важных обновлениях и действиях в вашем бизнесе",
     u"Biznesingizdagi muhim yangilanishlar va harakatlar haqida o'z vaqtida bildirishnomalar oling"},
    {0xea5f, u"Управляйте своими долгами легко", u"Qarzlarni oson boshqaring",
     u"Хотите получать уведомления в случае возникновения задолженности?",
     u"Qarzdorlik holatida bildirishnomalar kelishini istaysizmi?"},
    {0xe625, u"Взыскание долга через SMS", u"Qarzni SMS orqali yig'ish",
     u"Предупреждайте должников о долгах и взыскивайте их",
     u"Qarzdor mijozlardan o'z qarzdorliklari haqida ogohlantirish berish va ularni undirish"},
    {0xe26b, u"Несколько предприятий в одном приложении", u"Bir nechta biznes bitta ilovada",
     u"Для вашего бизнеса есть отдельные дашборды", u"Bizneslaringiz uchun alohida boshqaruv panellari mavjud"},
    {0xf233, u"2+ продавца для бизнеса", u"Biznes uchun 2+ sotuvchi",
     u"Увеличьте свой доход, увеличивая количество продавцов",
     u"Sotuvchilar soniniga qo'shib, daromadingizni ham oshiring"},
};

}  // namespace

// The container and the navigator are kept as references, so both must outlive the page.
IntroPage::IntroPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)) {
    // Strong focus lets the page take the keyboard by click or Tab, which keyPressEvent() needs
    // for the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new OnboardingFrame(640, this);
    outer->addWidget(frame);

    auto* header = new QHBoxLayout();
    languageButton_ = new AppButton(AppButton::Variant::Outlined, frame);
    languageButton_->setObjectName(u"intro_language"_s);
    connect(languageButton_, &QPushButton::clicked, this, [this] { switchLanguage(); });
    skipButton_ = new AppButton(AppButton::Variant::Text, frame);
    connect(skipButton_, &QPushButton::clicked, this, [this] { finishIntro(); });
    header->addWidget(languageButton_);
    header->addStretch(1);
    header->addWidget(skipButton_);
    frame->header()->addLayout(header);

    slides_ = new QStackedWidget(frame);
    // Labels are added in table order, so titles_[i] and descriptions_[i] belong to slides[i];
    // retranslate() relies on that.
    for (const Slide& s : slides) {
        auto* page = new QWidget(slides_);
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        // This stretch and the one after the body share the spare height, which centres the slide
        // vertically.
        l->addStretch(1);
        auto* circle = new TintCircle(140, 0.10, page);
        auto* cl = new QVBoxLayout(circle);
        cl->setContentsMargins(0, 0, 0, 0);
        // The colour goes in as a function, not as a value, so it can be asked for again after a
        // theme change.
        cl->addWidget(new IconWidget(
                          s.icon, 64, [] { return AppColors::primaryColor(); }, circle),
                      0, Qt::AlignCenter);
        l->addWidget(circle, 0, Qt::AlignHCenter);
        l->addSpacing(32);
        QLabel* title = onboardingLabel(26, QFont::Bold, false, Qt::AlignCenter, page);
        l->addWidget(title);
        l->addSpacing(12);
        QLabel* body = onboardingLabel(15, QFont::Normal, true, Qt::AlignCenter, page);
        l->addWidget(body);
        l->addStretch(1);
        titles_ << title;
        descriptions_ << body;
        slides_->addWidget(page);
    }
    // The stretch factor gives the slides the spare height and keeps the dots and buttons at the
    // bottom.
    frame->body()->addWidget(slides_, 1);

    dots_ = new ProgressDots(slideCount, 0, frame);
    frame->body()->addWidget(dots_);
    frame->body()->addSpacing(24);
    auto* bottom = new QHBoxLayout();
    backButton_ = new AppButton(AppButton::Variant::Outlined, frame);
    connect(backButton_, &QPushButton::clicked, this, [this] { setIndex(index_ - 1); });
    nextButton_ = new AppButton(AppButton::Variant::Filled, frame);
    // index_ is read at the click: on index 3 the button moves to 4, on index 4 it ends the intro.
    connect(nextButton_, &QPushButton::clicked, this, [this] {
        if (index_ < slideCount - 1)
            setIndex(index_ + 1);
        else
            finishIntro();
    });
    bottom->addWidget(backButton_);
    bottom->addStretch(1);
    bottom->addWidget(nextButton_);
    frame->body()->addLayout(bottom);

    // Both label lists must be full by now, since retranslate() indexes them up to slideCount.
    // setIndex(0) then hides the back button.
    retranslate();
    setIndex(0);
}

// An index outside 0 to slideCount - 1 changes nothing, so the pager stops at both ends and does
// not wrap around.
void IntroPage::setIndex(int index) {
    if (index < 0 || index >= slideCount) return;
    index_ = index;
    slides_->setCurrentIndex(index);
    dots_->setCurrent(index);
    backButton_->setVisible(index > 0);
    // The next button's words depend on the index: the last slide has its own label, so a move has
    // to set the texts again.
    retranslate();
}

// value() gives a null pointer for an index outside the list, so an unknown slide yields an empty
// string.
QString IntroPage::slideTitle(int index) const { return titles_.value(index) ? titles_[index]->text() : QString(); }

void IntroPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

// The pager follows the arrow keys and a horizontal drag, like a swipe.
void IntroPage::keyPressEvent(QKeyEvent* event) {
    // Returning without the base class keeps the key handled here, even at the last slide where
    // setIndex() does nothing.
    if (event->key() == Qt::Key_Right) {
        setIndex(index_ + 1);
        return;
    }
    if (event->key() == Qt::Key_Left) {
        setIndex(index_ - 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void IntroPage::mousePressEvent(QMouseEvent* event) {
    pressX_ = int(event->position().x());
    QWidget::mousePressEvent(event);
}

// Compares the release with the press: from x 300 to 500 is +200 and goes back, from 300 to 200 is
// -100 and goes forward, from 300 to 250 is -50 and stays. The two conditions exclude each other,
// so a drag moves one slide at most.
void IntroPage::mouseReleaseEvent(QMouseEvent* event) {
    if (pressX_ >= 0) {
        const int dx = int(event->position().x()) - pressX_;
        if (dx <= -60) setIndex(index_ + 1);
        if (dx >= 60) setIndex(index_ - 1);
    }
    // Back to "no press", so a release without a press before it cannot turn the page.
    pressX_ = -1;
    QWidget::mouseReleaseEvent(event);
}

// Sets every text of the page. The language button names the language it switches to, so it reads
// RU while the interface is in Uzbek.
void IntroPage::retranslate() {
    languageButton_->setText(l10n::language() == u"uz" ? u"RU"_s : u"UZ"_s);
    skipButton_->setText(l10n::tr(u"Пропустить", u"O'tkazib yuborish"));
    backButton_->setText(u"←  "_s + l10n::tr(u"Назад", u"Orqaga"));
    const QString next =
        index_ == slideCount - 1 ? l10n::tr(u"Продолжать", u"Davom etish") : l10n::tr(u"Далее", u"Keyingi");
    nextButton_->setText(next + u"  →"_s);
    for (int i = 0; i < slideCount; ++i) {
        titles_[i]->setText(l10n::tr(slides[i].titleRu, slides[i].titleUz));
        descriptions_[i]->setText(l10n::tr(slides[i].bodyRu, slides[i].bodyUz));
    }
}

// Session and navigator are asked at the call, so the target fits the state at that moment and not
// the one at construction.
void IntroPage::finishIntro() {
    // Signed in, the intro was opened over a page: close it, else go home.
    if (!container_.read(sessionProvider).isLoggedIn)
        nav_.go(u"/sign-up"_s);
    else if (nav_.canPop())
        nav_.pop();
    else
        nav_.go(u"/home"_s);
}

// From "uz" it goes to "ru", from whatever else to "uz". No label is touched here; changeEvent()
// does that once the new language is in force.
void IntroPage::switchLanguage() {
    const QString next = l10n::language() == u"uz" ? u"ru"_s : u"uz"_s;
    spawn(container_.notifier(appSettingsProvider).setLocale(next), this);
}
