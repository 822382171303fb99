/*
 * Shows the searchable question list beside the chosen entry. FaqPage listens to the list's
 * provider and redraws everything from render(): the provider's value picks one of four bodies,
 * the search narrows the model, and the selected id decides which FaqDetail exists. FaqDetail is
 * made for one id and listens to that entry's provider by itself, so choosing another question
 * replaces the widget. Retry and refresh only invalidate a provider; the new state comes back
 * through the listeners.
 */
#include "features/faq/presentation/faq_page.h"

#include "core/state/container.h"
#include "features/faq/faq_controller.h"
#include "features/faq/faq_texts.h"
#include "features/faq/presentation/faq_list_model.h"
#include "features/faq/presentation/faq_row_delegate.h"
#include "shared/format/bold_spans.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/error_view.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/spinner.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace faq {

namespace {

// These are indexes into body_, so their order must match the order of the addWidget() calls in
// FaqPage's constructor.
enum Body { emptyBody, loadingBody, errorBody, contentBody };
// Indexes into FaqDetail's stack, in the order its panes are added: spinner, error, entry.
enum DetailPane { loadingPane, errorPane, itemPane };

// Equal stretches above and below keep the widget in the middle. The box takes ownership of it,
// and is itself owned by whatever it is added to.
QWidget* centred(QWidget* w) {
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->addStretch();
    l->addWidget(w, 0, Qt::AlignCenter);
    l->addStretch();
    return box;
}

// Lets the user select the text by mouse or keyboard, for copying a question or an answer.
QLabel* selectable(const QString& role, QWidget* parent) {
    QLabel* label = plainLabel(role, parent, true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

// The id stays the same for the widget's whole life, which lets the page compare id() to decide
// whether the widget can stay.
FaqDetail::FaqDetail(ProviderContainer& container, qint64 id, QWidget* parent)
    : QWidget(parent), container_(container), id_(id) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    stack_->addWidget(centred(new Spinner));
    // Retrying drops this entry's result alone; the list and its loader are left as they are.
    error_ = new ErrorView(QString(), [this] { container_.invalidate(faqDetailProvider(id_)); });
    stack_->addWidget(error_);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The card's own surface shows through.
    scroll->setProperty("role", u"clearScroll"_s);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(24, 24, 24, 24);
    inner->setSpacing(4);
    questionLabel_ = plainLabel(u"caption"_s, content);
    questionLabel_->setFont(theme::uiFont(12));
    question_ = selectable(QString(), content);
    question_->setObjectName(u"faqQuestion"_s);
    question_->setFont(theme::uiFont(18, QFont::DemiBold));
    inner->addWidget(questionLabel_);
    inner->addWidget(question_);
    inner->addSpacing(20);
    auto* answerBox = new QFrame(content);
    answerBox->setObjectName(u"faqAnswerBox"_s);
    // The alpha values run to 255, so 10 is a fill of about 4% and 38 a border of about 15%. The
    // selector by name keeps the frame off the labels inside.
    answerBox->setStyleSheet(
        u"#faqAnswerBox{background:rgba(105,56,239,10);border:1px solid rgba(105,56,239,38);border-radius:12px}"_s);
    auto* answerColumn = new QVBoxLayout(answerBox);
    answerColumn->setContentsMargins(16, 16, 16, 16);
    answerColumn->setSpacing(8);
    answerLabel_ = plainLabel(QString(), answerBox);
    answerLabel_->setProperty("tone", u"primary"_s);
    answerLabel_->setFont(theme::uiFont(14, QFont::DemiBold));
    answer_ = selectable(QString(), answerBox);
    answer_->setObjectName(u"faqAnswer"_s);
    answer_->setFont(theme::uiFont(15));
    answerColumn->addWidget(answerLabel_);
    answerColumn->addWidget(answer_);
    inner->addWidget(answerBox);
    inner->addStretch();
    scroll->setWidget(content);
    stack_->addWidget(scroll);
    column->addWidget(stack_);

    // The listener covers later changes; the call after it draws the state the entry has now.
    subscriptions_ += container_.listen(faqDetailProvider(id_), [this] { render(); });
    render();
}

// Sets the captions on every call, whatever the entry's state, so the same method serves both new
// data and a changed language.
void FaqDetail::render() {
    const FaqText t = FaqText::of();
    questionLabel_->setText(t.question());
    answerLabel_->setText(t.answer());
    const auto value = container_.read(faqDetailProvider(id_));
    value.when(
        [&](const FaqItem& item) {
            question_->setText(item.question.value_or(QString()));
            // Shown as plain text: emphasis marks in an answer are dropped, not printed.
            answer_->setText(item.answer ? format::withoutEmphasisMarks(*item.answer) : t.noAnswer());
            stack_->setCurrentIndex(itemPane);
        },
        [&](const ApiFailure& failure) {
            // Shows the failure's own message; the page's render() has a fallback for an empty
            // one, and this pane has none.
            error_->setMessage(failure.message);
            stack_->setCurrentIndex(errorPane);
        },
        [&] { stack_->setCurrentIndex(loadingPane); });
}

void FaqDetail::changeEvent(QEvent* event) {
    // The texts were set as plain strings, so they have to be set again in the new language.
    if (event->type() == QEvent::LanguageChange) render();
    QWidget::changeEvent(event);
}

// The id comes from the route and may be absent; selectedId() then falls back to the first entry.
FaqPage::FaqPage(ProviderContainer& container, std::optional<qint64> id, QWidget* parent)
    : QWidget(parent), container_(container), selectedId_(id) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);

    auto* header = new QHBoxLayout;
    title_ = plainLabel(u"pageTitle"_s, this);
    header->addWidget(title_, 1);
    search_ = new QLineEdit(this);
    search_->setObjectName(u"faqSearch"_s);
    search_->setFixedWidth(300);
    search_->addAction(glyphIcon(icons::search, AppTheme::colors().hint), QLineEdit::LeadingPosition);
    // Searching works on the list already loaded: each change of the text filters again and sends
    // no request.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        query_ = text.trimmed().toLower();
        render();
    });
    header->addWidget(search_);
    refresh_ = iconButton(icons::refresh, u"faqRefresh"_s, this);
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(faqsProvider); });
    header->addWidget(refresh_);
    column->addLayout(header);

    // The four pages below must be added in the order of Body: empty, loading, error, content.
    body_ = new QStackedWidget(this);
    // A card brings its own column: a second layout on it would never be installed.
    auto* emptyCard = new CardFrame;
    QVBoxLayout* emptyColumn = emptyCard->body();
    auto* info = new QLabel(QString(QChar(icons::info)));
    info->setFont(theme::iconFont(48));
    info->setStyleSheet(u"color:#B1B1B1"_s);
    emptyText_ = plainLabel(QString(), emptyCard);
    emptyColumn->addStretch();
    emptyColumn->addWidget(info, 0, Qt::AlignCenter);
    emptyColumn->addWidget(emptyText_, 0, Qt::AlignCenter);
    emptyColumn->addStretch();
    body_->addWidget(emptyCard);

    auto* loadingCard = new CardFrame;
    loadingCard->body()->addWidget(new Spinner, 0, Qt::AlignCenter);
    body_->addWidget(loadingCard);

    auto* errorCard = new CardFrame;
    error_ = new ErrorView(QString(), [this] { container_.invalidate(faqsProvider); });
    errorCard->body()->addWidget(error_);
    body_->addWidget(errorCard);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* listCard = new CardFrame;
    // The list keeps its 420 pixels and the detail card, added with a stretch, takes the rest of
    // the width.
    listCard->setFixedWidth(420);
    // The rows keep clear of the card's rounded corners.
    listCard->body()->setContentsMargins(1, 8, 1, 8);
    QVBoxLayout* listColumn = listCard->body();
    model_ = new FaqListModel(this);
    list_ = new QListView;
    list_->setObjectName(u"faqList"_s);
    list_->setModel(model_);
    auto* rows = new FaqRowDelegate(list_);
    list_->setItemDelegate(rows);
    list_->setFrameShape(QFrame::NoFrame);
    // The rows wrap at the list's width: nothing lies beside them to scroll to.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows wrap, so their heights depend on the width and must be laid out again when the view
    // is resized.
    list_->setResizeMode(QListView::Adjust);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The row counts within the filtered model, so the entry is looked up there and not in the
        // loaded list: row 0 under a search may be the tenth question. An entry without an id
        // clears the choice, and selectedId() falls back to the first.
        selectedId_ = model_->at(index.row()).id;
        render();
    });
    // Covers choosing a row from the keyboard. If a click raises both signals, the second pass
    // finds the same id and keeps the detail widget.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) {
        selectedId_ = model_->at(index.row()).id;
        render();
    });
    listColumn->addWidget(list_);
    row->addWidget(listCard);
    auto* detailCard = new CardFrame;
    detailCard->setPadding(1);
    QVBoxLayout* detailColumn = detailCard->body();
    detailStack_ = new QStackedWidget(detailCard);
    placeholder_ = plainLabel(QString(), nullptr);
    placeholder_->setAlignment(Qt::AlignCenter);
    detailStack_->addWidget(placeholder_);
    detailColumn->addWidget(detailStack_);
    row->addWidget(detailCard, 1);
    body_->addWidget(content);
    column->addWidget(body_, 1);

    // On a short window the margins thin and the rows lower, so the list keeps eight of them.
    new PageFold(this, [=, this](bool folded) {
        // Folding gains height in three places: the outer margins go from 20+16 to 10+8, the gap
        // under the header from 16 to 8, and the list card's margins from 8+8 to 4+4. That is
        // 18+8+8, or 34 pixels, before the rows themselves get lower.
        column->setContentsMargins(folded ? 16 : 24, folded ? 10 : 20, folded ? 16 : 24, folded ? 8 : 16);
        column->setSpacing(folded ? 8 : 16);
        title_->setProperty("role", folded ? u"title"_s : u"pageTitle"_s);
        // A style sheet does not notice a changed property by itself; without this the title would
        // keep its old look.
        repolish(title_);
        listCard->body()->setContentsMargins(1, folded ? 4 : 8, 1, folded ? 4 : 8);
        rows->setCompact(folded);
        // The delegate's row height has changed, so the view must measure and place its rows
        // again.
        list_->doItemsLayout();
    });

    subscriptions_ += container_.listen(faqsProvider, [this] { render(); });
    // Ends in render(), so this call also draws the page for the first time, after all widgets
    // exist.
    retranslate();
}

// The user's or the route's choice wins, even if that id is not in the list, because FaqDetail
// loads its entry separately. Otherwise it is the first entry of the whole list, not of the search
// result, so typing in the search does not switch the detail. There is none while no list is
// loaded, or when the first entry has no id.
std::optional<qint64> FaqPage::selectedId() const {
    if (selectedId_) return selectedId_;
    const auto value = container_.read(faqsProvider);
    if (const QList<FaqItem>* items = value.valueIf(); items && !items->isEmpty()) return items->first().id;
    return std::nullopt;
}

void FaqPage::retranslate() {
    const FaqText t = FaqText::of();
    title_->setText(t.title());
    search_->setPlaceholderText(t.searchHint());
    refresh_->setToolTip(t.refresh());
    emptyText_->setText(t.empty());
    placeholder_->setText(t.selectQuestion());
    // Also refreshes the fallback error text, which render() takes in the current language.
    render();
}

// Safe to repeat at any time, as the search, a click, the provider and a language change all call
// it: the model and the detail widget change only when their content does.
void FaqPage::render() {
    const auto value = container_.read(faqsProvider);
    // A list once loaded stays on screen through reloads and failed reloads.
    if (const QList<FaqItem>* items = value.valueIf()) {
        // Tests the loaded list, not the filtered one. A search without matches leaves the content
        // body up with no rows, and the detail stays beside it.
        if (items->isEmpty()) {
            body_->setCurrentIndex(emptyBody);
            return;
        }
        const std::optional<qint64> selected = selectedId();
        // The query is already trimmed and lower-cased; filtered() does so again, which changes
        // nothing.
        model_->setItems(FaqListModel::filtered(*items, query_), selected);
        body_->setCurrentIndex(contentBody);
        if (!selected) {
            if (detail_) detail_->deleteLater();
            // The widget is destroyed later, so the pointer is cleared now and the next render()
            // makes a new one if it needs to.
            detail_ = nullptr;
            detailStack_->setCurrentWidget(placeholder_);
        } else if (!detail_ || detail_->id() != *selected) {
            // Reached only when the id differs. For the same id the widget is kept, and with it
            // the reader's scroll position and text selection.
            if (detail_) {
                detailStack_->removeWidget(detail_);
                delete detail_;
            }
            detail_ = new FaqDetail(container_, *selected);
            // The stack becomes the owner of the new widget, which was made without a parent.
            detailStack_->addWidget(detail_);
            detailStack_->setCurrentWidget(detail_);
        }
        return;
    }
    // An error stays on screen while the list is asked for again (a retry, the loader's own).
    if (const ApiFailure* failure = value.errorIf()) {
        // Some failures may carry no message; the general text then keeps the error view from
        // being blank.
        error_->setMessage(failure->message.isEmpty() ? FaqText::of().listError() : failure->message);
        body_->setCurrentIndex(errorBody);
        return;
    }
    // Neither a value nor an error yet: the first load is still running.
    body_->setCurrentIndex(loadingBody);
}

void FaqPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace faq
