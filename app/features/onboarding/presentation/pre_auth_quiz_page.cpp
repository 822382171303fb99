/*
 * Runs a short questionnaire as a small state machine whose current view is derived from loading_,
 * questions_ and index_ rather than stored. The constructor shows the spinner and starts the
 * fetch, loaded() takes the questions in, and answer() moves index_ on by one. Each of these steps
 * ends in rebuild(), which drops the old content widget and builds the one for the current view,
 * so no widget holds state that must survive. An index_ equal to the number of questions means the
 * result. Skip, start and the empty-list view all go out through leaveToSignUp().
 */
#include "features/onboarding/presentation/pre_auth_quiz_page.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/onboarding/onboarding_gate.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/spinner.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

// body_ has to be set before rebuild(), which adds the content to it. loading_ is still true at
// that point, so the first build shows the spinner, and the fetch starts only after it.
PreAuthQuizPage::PreAuthQuizPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), nav_(container.read(navigatorProvider)) {
    // The page itself takes the keyboard, because keyPressEvent() answers the questions.
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new OnboardingFrame(560, this);
    outer->addWidget(frame);
    body_ = frame->body();
    rebuild();
    PreAuthQuizRepository& repo = container_.read(preAuthQuizRepositoryProvider);
    spawn(repo.getQuestions(), this, [this](PreAuthQuizQuestions q) { loaded(std::move(q)); });
}

// The order of the tests matters: questions_ is also empty while loading, so without the first
// test a pending fetch would read as failed. With 4 questions, index_ 0 to 3 is a question and 4
// is the result.
PreAuthQuizPage::View PreAuthQuizPage::view() const {
    if (loading_) return View::loading;
    if (questions_.isEmpty()) return View::failed;
    return index_ < questions_.size() ? View::question : View::result;
}

void PreAuthQuizPage::loaded(PreAuthQuizQuestions questions) {
    loading_ = false;
    questions_ = std::move(questions);
    // One empty slot per question, so answers_[index_] is in range for as long as view() is
    // question.
    answers_ = QList<std::optional<bool>>(questions_.size());
    index_ = 0;
    rebuild();
}

void PreAuthQuizPage::answer(bool yes) {
    // Outside a question there is no slot to write: on the result index_ is already one past the
    // end of answers_.
    if (view() != View::question) return;
    answers_[index_] = yes;
    // With 4 questions, index_ 2 goes to 3 and 3 goes to 4, which view() reads as the result.
    index_ = index_ < questions_.size() - 1 ? index_ + 1 : int(questions_.size());
    // The device is marked as soon as the last answer is in, so closing the program on the result
    // still counts as having seen the quiz.
    if (index_ == questions_.size()) spawn(markPreAuthQuizSeen(container_));
    rebuild();
}

void PreAuthQuizPage::leaveToSignUp() {
    // The write is not waited for; navigation follows at once. After a finished quiz this repeats
    // the mark from answer(), but for skip and the empty-list view it is the only one.
    spawn(markPreAuthQuizSeen(container_));
    nav_.go(u"/sign-up"_s);
}

void PreAuthQuizPage::changeEvent(QEvent* event) {
    // Texts are set only while the content is built, so a language change builds it again. The
    // answers and index_ live in the page and stay as they were.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

void PreAuthQuizPage::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out, so it does not count as a modifier. Ctrl, Alt or Shift leaves
    // the key to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && view() == View::question) {
        // H stands beside Y because the Uzbek label of the yes button is "Ha".
        if (event->key() == Qt::Key_Y || event->key() == Qt::Key_H) {
            answer(true);
            return;
        }
        if (event->key() == Qt::Key_N) {
            answer(false);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void PreAuthQuizPage::rebuild() {
    if (content_) {
        // A rebuild often runs inside the click of a button that belongs to this content, so
        // deleting it directly would destroy the sender during its own signal. Hiding takes it off
        // the screen until the event loop deletes it.
        content_->hide();
        content_->deleteLater();
    }
    switch (view()) {
    case View::loading: {
        content_ = new QWidget(this);
        auto* l = new QVBoxLayout(content_);
        l->addStretch(1);
        l->addWidget(new Spinner(36, 4, {}, content_), 0, Qt::AlignCenter);
        l->addStretch(1);
        break;
    }
    // An empty list leaves nothing to ask, so the only thing offered is the way on to sign-up.
    case View::failed: {
        content_ = new QWidget(this);
        auto* l = new QVBoxLayout(content_);
        l->addStretch(1);
        auto* start = new AppButton(l10n::tr(u"Начать", u"Boshlash"), AppButton::Variant::Filled, content_);
        start->setObjectName(u"quiz_start"_s);
        connect(start, &QPushButton::clicked, this, [this] { leaveToSignUp(); });
        l->addWidget(start, 0, Qt::AlignCenter);
        l->addStretch(1);
        break;
    }
    case View::question: content_ = buildQuestion(); break;
    case View::result: content_ = buildResult(); break;
    }
    body_->addWidget(content_, 1);
    content_->show();
    // The new question has no focused widget of its own; giving the page the focus keeps the
    // answer keys working from one question to the next.
    if (view() == View::question) setFocus();
}

QWidget* PreAuthQuizPage::buildQuestion() {
    const PreAuthQuizQuestion& q = questions_[index_];
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* top = new QHBoxLayout();
    // An empty counterweight to the skip button, so that the progress dots stay in the middle.
    auto* leftBox = new QWidget(w);
    top->addWidget(leftBox);
    top->addWidget(new ProgressDots(int(questions_.size()), index_, w), 1);
    auto* skip = new AppButton(l10n::tr(u"Пропустить", u"O'tkazib yuborish"), AppButton::Variant::Text, w);
    skip->setObjectName(u"quiz_skip"_s);
    // A click here must not take the keyboard from the page; the no and yes buttons are set the
    // same way.
    skip->setFocusPolicy(Qt::NoFocus);
    connect(skip, &QPushButton::clicked, this, [this] { leaveToSignUp(); });
    auto* skipArea = new QHBoxLayout();
    skipArea->addStretch(1);
    skipArea->addWidget(skip);
    auto* skipBox = new QWidget(w);
    skipBox->setLayout(skipArea);
    skipArea->setContentsMargins(0, 0, 0, 0);
    // Both sides as wide as each other, and wide enough for the skip label.
    const int side = std::max(100, skip->sizeHint().width());
    // A skip label with a hint of 80 gives both sides 100; one with a hint of 140 gives both 140.
    skipBox->setFixedWidth(side);
    leftBox->setFixedWidth(side);
    top->addWidget(skipBox);
    l->addLayout(top);

    l->addStretch(1);
    QLabel* emoji = emojiLabel(64, w);
    emoji->setText(q.emoji);
    l->addWidget(emoji);
    l->addSpacing(24);
    QLabel* title = onboardingLabel(24, QFont::Bold, false, Qt::AlignCenter, w);
    title->setObjectName(u"quiz_title"_s);
    title->setText(q.titleFor(l10n::language()));
    l->addWidget(title);
    l->addStretch(1);

    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    auto* no = new TintButton(w);
    no->setObjectName(u"quiz_no"_s);
    no->setText(l10n::tr(u"Нет", u"Yo'q"));
    no->setFocusPolicy(Qt::NoFocus);
    auto* yes = new TintButton(w);
    yes->setObjectName(u"quiz_yes"_s);
    yes->setText(l10n::tr(u"Да", u"Ha"));
    yes->setFocusPolicy(Qt::NoFocus);
    connect(no, &QPushButton::clicked, this, [this] { answer(false); });
    connect(yes, &QPushButton::clicked, this, [this] { answer(true); });
    row->addWidget(no, 1);
    row->addWidget(yes, 1);
    l->addLayout(row);
    l->addSpacing(24);
    return w;
}

QWidget* PreAuthQuizPage::buildResult() {
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addSpacing(24);
    QLabel* target = emojiLabel(64, w);
    target->setText(u"🎯"_s);
    l->addWidget(target);
    l->addSpacing(24);
    QLabel* title = onboardingLabel(24, QFont::Bold, false, Qt::AlignCenter, w);
    title->setText(l10n::tr(u"Bexlora создан именно для этого!", u"Bexlora bular uchun yaratilgan!"));
    l->addWidget(title);
    l->addSpacing(12);
    QLabel* sub = onboardingLabel(14, QFont::Normal, true, Qt::AlignCenter, w);
    sub->setText(l10n::tr(u"Клиенты, поставщики и касса — всё в одном месте.",
                          u"Mijozlar, ta'minotchilar va kassa — hammasini bir joyda boshqaring."));
    l->addWidget(sub);
    l->addSpacing(24);

    auto* scroll = new QScrollArea(w);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(10);
    const QString lang = l10n::language();
    for (int i = 0; i < questions_.size(); ++i) {
        auto* card = new TintedPanel(0.06, 0.15, 1, 12, list);
        // The number in the name is the question's index, which lets a card be looked up. The tag
        // inside has the same name in each card and has to be searched from its card.
        card->setObjectName(u"quiz_result_"_s + QString::number(i));
        auto* cl = new QHBoxLayout(card);
        cl->setContentsMargins(16, 12, 16, 12);
        cl->setSpacing(0);
        QLabel* e = emojiLabel(20, card);
        e->setText(questions_[i].emoji);
        cl->addWidget(e);
        cl->addSpacing(12);
        QLabel* pain = onboardingLabel(14, QFont::DemiBold, false, Qt::AlignLeft | Qt::AlignVCenter, card);
        pain->setText(questions_[i].painLabelFor(lang));
        cl->addWidget(pain, 1);
        auto* tag = new PrimaryLabel(card);
        tag->setObjectName(u"tag"_s);
        tag->setFont(theme::uiFont(12, QFont::Medium));
        tag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Comparing the optional with true holds only for a given yes; a no and an empty slot both
        // get the second text.
        tag->setText(answers_[i] == true ? l10n::tr(u"Автоматизируйте", u"Avtomatlashtiring")
                                         : l10n::tr(u"Bexlora решит это", u"Bexlora hal qiladi"));
        cl->addWidget(tag);
        ll->addWidget(card);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading its cards.
    ll->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    l->addWidget(scroll, 1);
    l->addSpacing(16);
    auto* start = new AppButton(l10n::tr(u"Начать", u"Boshlash"), AppButton::Variant::Filled, w);
    start->setObjectName(u"quiz_start"_s);
    start->setMinimumHeight(52);
    start->setMaximumHeight(52);
    connect(start, &QPushButton::clicked, this, [this] { leaveToSignUp(); });
    l->addWidget(start);
    l->addSpacing(8);
    return w;
}
