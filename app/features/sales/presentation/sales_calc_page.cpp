/*
 * Draws a sheet calculator page where priced lines are typed, totalled per currency and sold as a
 * debt. The page watches the user's rights and the current shop, and shows a lock, a blank widget
 * or a view bound to one cubit. Edits go from the widgets to the cubit, whose stateChanged signal
 * leads back to a render that redraws from the cubit's state. Client, sold marks and currency
 * codes are kept in the view beside that state, so changing them needs its own render call. Longer
 * flows are coroutines that check, after each wait, that the view still exists.
 */
#include "features/sales/presentation/sales_calc_page.h"

#include "core/permissions/capabilities.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage_provider.h"
#include "features/sales/presentation/pos_page.h"
#include "features/sales/presentation/sales_calc_fields.h"
#include "features/sales/presentation/sales_calc_line_table.h"
#include "features/sales/presentation/sales_calc_row_delegate.h"
#include "features/sales/presentation/sales_common.h"
#include "features/sales/sales_controller.h"
#include "features/sales/sales_texts.h"
#include "router/navigator.h"
#include "shared/format/display_text.h"
#include "shared/format/number_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/no_access_view.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace sales {

namespace {
// The 0 means no limit and is labelled as all days in openSettings. Each number travels through
// the menu as text such as "days:30", which chooseSetting parses back.
constexpr int calcPageDayChoices[] = {7, 30, 90, 0};

QString calcPageSyncTooltip() { return sales_texts::sync() + u" (Ctrl+S)"_s; }

// "#12" for a sheet without a name.
QString calcPageSheetLabel(const SalesCalcList& list) {
    // A missing name and an empty one are treated alike, so sheet 12 with either reads "#12".
    const QString name = list.name.value_or(QString());
    return name.isEmpty() ? u"#"_s + QString::number(list.id) : format::displayText(name);
}

// A chip's text cut to a width, the whole text in its tooltip when it was cut: a sheet's name or
// a client's may be as long as the service allows.
void calcPageChipText(QPushButton* chip, const QString& text, int maxTextWidth) {
    // Polishing applies the style first; without it the font measured below could differ from the
    // one the chip is drawn with, and the cut would fall in the wrong place.
    chip->ensurePolished();
    const QFontMetrics metrics(chip->font());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, maxTextWidth);
    chip->setText(shown);
    // The tooltip is cleared when nothing was cut, so a chip whose text changes from long to short
    // doesn't keep the old one.
    chip->setToolTip(shown == text ? QString() : text);
}

// An answer of the sold-again question.
const QString calcPageAnswerNew = u"new"_s;
// The two answers are compared as text in sellFlow. Anything else, including the empty string of a
// dismissed dialog, counts as a refusal to sell.
const QString calcPageAnswerAgain = u"again"_s;

// The question before a sheet is sold a second time.
class CalcPageSoldAgain final : public DialogContent {
public:
    // Builds the three buttons and leaves their wording to retranslate(), which has to run last
    // because it writes to every label and button created here.
    explicit CalcPageSoldAgain(QString reference) : reference_(std::move(reference)) {
        setObjectName(u"calcSoldAgain"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        title_ = plainLabel(u"dialogTitle"_s, this, true);
        column->addWidget(title_);
        column->addSpacing(10);
        body_ = plainLabel(u"secondary"_s, this, true);
        body_->setObjectName(u"calcSoldAgainBody"_s);
        body_->setFixedWidth(420);
        column->addWidget(body_);
        column->addSpacing(24);
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"cancelButton"_s);
        fresh_ = new AppButton(AppButton::Variant::Outlined, this);
        fresh_->setObjectName(u"calcSoldAgainNew"_s);
        again_ = new AppButton(AppButton::Variant::Filled, this);
        again_->setObjectName(u"calcSoldAgainSell"_s);
        row->addWidget(cancel_);
        row->addWidget(fresh_);
        row->addWidget(again_);
        column->addLayout(row);
        // Cancel passes no answer to closeDialog, unlike the other two buttons, so the caller can
        // tell a choice from a dismissal.
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(fresh_, &QPushButton::clicked, this, [this] { closeDialog(calcPageAnswerNew); });
        connect(again_, &QPushButton::clicked, this, [this] { closeDialog(calcPageAnswerAgain); });
        retranslate();
    }
    // Exposed so that calcPageAskSoldAgain can give this button the first focus.
    AppButton* again() const { return again_; }

protected:
    void retranslate() override {
        title_->setText(sales_texts::soldAgainTitle());
        body_->setText(sales_texts::soldAgainBody(reference_));
        cancel_->setText(sales_texts::cancel());
        fresh_->setText(sales_texts::newSheet());
        again_->setText(sales_texts::sellAgain());
    }

private:
    // Kept after construction because the body text is built from it again whenever the language
    // changes.
    QString reference_;
    QLabel* title_ = nullptr;
    QLabel* body_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* fresh_ = nullptr;
    AppButton* again_ = nullptr;
};

// The new name of a sheet.
class CalcPageRename final : public DialogContent {
public:
    // The field starts with the text given, which is empty for a sheet without a name. Neither way
    // of confirming checks or trims what was typed; renameFlow does that.
    explicit CalcPageRename(const QString& name) {
        setObjectName(u"calcRename"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        title_ = plainLabel(u"dialogTitle"_s, this, true);
        column->addWidget(title_);
        field_ = new TextField(this);
        field_->setFixedWidth(360);
        field_->edit()->setObjectName(u"calcRenameField"_s);
        field_->edit()->setText(name);
        column->addWidget(field_);
        const DialogActionRow actions = dialogActionRow(this, u"calcRenameSave"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { closeDialog(field_->text()); });
        // Enter in the field gives the same answer as the save button.
        connect(field_->edit(), &QLineEdit::returnPressed, this, [this] { closeDialog(field_->text()); });
        retranslate();
    }
    QLineEdit* edit() const { return field_->edit(); }

protected:
    void retranslate() override {
        title_->setText(sales_texts::rename());
        field_->setLabel(sales_texts::name());
        cancel_->setText(sales_texts::cancel());
        save_->setText(sales_texts::save());
    }

private:
    QLabel* title_ = nullptr;
    TextField* field_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// The question's answer; empty when dismissed or without a window layer.
QCoro::Task<QString> calcPageAskSoldAgain(QWidget* context, QString reference) {
    // The host is looked up from the context widget. Without one nothing is opened, and the empty
    // answer makes sellFlow stop instead of selling unasked.
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return QString();
    auto* content = new CalcPageSoldAgain(std::move(reference));
    DialogOptions options;
    options.maxWidth = 640;
    options.initialFocus = content->again();
    OverlayDialog* dialog = host->open(content, options);
    const QVariant answer = co_await dialog->result();
    co_return answer.isValid() ? answer.toString() : QString();
}

// Returns the typed text as it stands, or no value when the dialog was dismissed or could not be
// opened. An emptied field is therefore still distinguishable from a cancel.
QCoro::Task<std::optional<QString>> calcPageAskName(QWidget* context, QString name) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new CalcPageRename(name);
    DialogOptions options;
    options.initialFocus = content->edit();
    OverlayDialog* dialog = host->open(content, options);
    const QVariant answer = co_await dialog->result();
    co_return answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt;
}

// Gives the name fields a finished, empty answer when the cubit is already gone, so their
// suggestion callback has a task to return in either case.
QCoro::Task<QList<ShopProduct>> calcPageNoSuggestions() { co_return QList<ShopProduct>(); }

// The new line's row, tinted with the primary colour of the moment.
class CalcPageTintedRow final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), withAlpha(AppColors::primaryColor(), 0.04));
    }
};

QFrame* calcPageDivider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setProperty("role", u"divider"_s);
    return divider;
}
}  // namespace

// ---- pure helpers -----------------------------------------------------------------------------

QString salesCalcFailureText(const std::optional<ApiFailure>& failure) {
    // Cases run from the most specific to the least: no details, no connection, a sheet already
    // sold, then a status code. Only a failure with a code of 1 or more reaches the text with a
    // code in it.
    if (!failure) return sales_texts::syncFailed();
    if (failure->kind == ApiFailureKind::network || failure->kind == ApiFailureKind::timeout)
        return sales_texts::syncOffline();
    const std::optional<QStringList> errorKeys = salesCalcErrorKeys(*failure);
    if (failure->statusCode == 422 && errorKeys && errorKeys->contains(u"sales_calc_list_id"_s))
        return sales_texts::alreadySold();
    // A failure without a status counts as 0 and gets the general text, so no meaningless "0" is
    // shown.
    const int code = failure->statusCode.value_or(0);
    if (code < 1) return sales_texts::syncFailed();
    QString text = QString::number(code);
    if (errorKeys && !errorKeys->isEmpty()) {
        const QString& key = errorKeys->first();
        // Only the part after the last dot is added: status 422 with a first key "items.0.price"
        // gives "422 · price". A key without a dot is kept whole, since lastIndexOf returns -1 and
        // the cut then starts at 0.
        text += u" · "_s + key.mid(key.lastIndexOf(u'.') + 1);
    }
    return sales_texts::syncFailedCode(text);
}

std::optional<SalesCalcSoldMark> salesCalcActiveSoldMark(const SalesCalcState& state, const SalesCalcSoldMarks& local) {
    // Finds the newest known sale of the active sheet from two sources, the marks kept on this
    // device and the last sale carried by the sheet itself. Without an active sheet there is no
    // mark.
    if (!state.activeListId) return std::nullopt;
    const SalesCalcSoldMark* mine = local.find(*state.activeListId);
    const SalesCalcList* list = state.activeList();
    const std::optional<SalesCalcSoldMark> server = list ? list->lastSale : std::nullopt;
    // The higher debt id wins: with 41 here and 45 on the sheet the result is 45. On equal ids the
    // local mark is kept.
    if (mine && server) return server->debtId > mine->debtId ? *server : *mine;
    if (mine) return *mine;
    return server;
}

QString salesCalcProductExpression(const ShopProduct& product) {
    // An expression used before for this product takes precedence over its bare price; one made
    // only of blanks counts as absent.
    if (product.lastExpression && !product.lastExpression->trimmed().isEmpty()) {
        // The last line may come from the point of sale, quantity first: this sheet reads price first.
        if (product.price) return salesCalcPriceFirst(*product.lastExpression, *product.price);
        // Without a price there is nothing to tell the price factor by, so the expression is
        // passed on unchanged.
        return *product.lastExpression;
    }
    // A missing, zero, negative, infinite or NaN price gives an empty expression. The test is
    // written as a negated "greater than 0" so that NaN fails it too.
    if (!product.price || !(*product.price > 0) || !std::isfinite(*product.price)) return QString();
    // The trailing '*' leaves the text ready for a quantity: a price of 12 becomes "12*", and
    // typing 3 after it completes "12*3".
    return format::plainNumberText(*product.price) + u'*';
}

// Keeps, in their order, the lines with something in their expression; a line that has only a name
// is left out. render() applies the same test to enable the sell button, so the two have to change
// together.
QList<SalesCalcItem> salesCalcSellableLines(const QList<SalesCalcItem>& items) {
    QList<SalesCalcItem> out;
    for (const SalesCalcItem& item : items)
        if (!item.expression.trimmed().isEmpty()) out << item;
    return out;
}

// ---- the view ---------------------------------------------------------------------------------

SalesCalcView::SalesCalcView(ProviderContainer& container, std::shared_ptr<SalesCalcCubit> cubit,
                             const SalesCalcRouteArgs& args, QWidget* parent)
    : QWidget(parent),
      container_(container),
      cubit_(std::move(cubit)),
      clientId_(args.clientId),
      clientName_(args.clientName),
      clientPhone_(args.clientPhone) {
    // The builders run first, then shortcuts and listeners, and the texts and first render come
    // last, because render() touches widgets from all four builders.
    setObjectName(u"salesCalcView"_s);
    // Read from local storage when the view is built. sellFlow adds to this copy and writes the
    // whole of it back.
    soldMarks_ = SalesCalcPrefs::soldMarks(container_.read(localStorageProvider));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 10);
    column->setSpacing(10);
    column->addWidget(buildHeader());
    column->addWidget(buildSheetBar());
    column->addWidget(buildTable(), 1);
    column->addWidget(buildFooter());
    hint_ = plainLabel(u"tinyCaption"_s, this, true);
    hint_->setObjectName(u"calcShortcutHint"_s);
    column->addWidget(hint_);

    const auto shortcut = [this](QKeySequence keys, auto action) {
        auto* s = new QShortcut(keys, this);
        // The shortcuts act only while the focus is in this view or one of its children, which is
        // why showEvent brings the focus back into it.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { saveAsDebt(); });
    // Qt treats Return on the main block and Enter on the keypad as different keys, so both are
    // bound.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { saveAsDebt(); });
    shortcut(QKeySequence(Qt::Key_F9), [this] { saveAsDebt(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { spawn(createAndFocus(), this); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { spawn(cubit_->sync(), this); });

    codes_ = currencyCodesOf(container_);
    // The current values are taken here for the first render; the two listeners below then replace
    // them and redraw, as a currency change doesn't pass through the cubit's state.
    defaultCurrencyId_ = container_.read(salesDefaultCurrencyIdProvider);
    subs_ += container_.listen(salesCurrencyCodesProvider, [this] {
        codes_ = currencyCodesOf(container_);
        render();
    });
    subs_ += container_.listen(salesDefaultCurrencyIdProvider, [this](qint64 id) {
        defaultCurrencyId_ = id;
        render();
    });
    connect(cubit_.get(), &SalesCalcCubit::stateChanged, this,
            [this](const SalesCalcState& previous) { onState(previous); });
    // Fills in all texts and also performs the first render, so it must stay after everything
    // above.
    retranslate();
}

SalesCalcView::~SalesCalcView() = default;

// Builds the top row: back, title, client chip with its clear button, refresh and settings. Texts
// are left to retranslate(), and the client chip's content to renderClient().
QWidget* SalesCalcView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    back_ = iconButton(icons::arrowBack, u"calcBack"_s, header);
    back_->setVisible(container_.read(navigatorProvider).canPop());
    connect(back_, &QToolButton::clicked, this, [this] { container_.read(navigatorProvider).pop(); });
    row->addWidget(back_);
    title_ = plainLabel(u"headline"_s, header);
    title_->setObjectName(u"calcTitle"_s);
    row->addWidget(title_);
    clientChip_ = new AppButton(AppButton::Variant::Chip, header);
    clientChip_->setObjectName(u"calcClient"_s);
    clientChip_->setFocusPolicy(Qt::TabFocus);
    connect(clientChip_, &QPushButton::clicked, this, [this] { pickClient(); });
    row->addWidget(clientChip_);
    clientClear_ = iconButton(icons::close, u"calcClientClear"_s, header, IconButtonTone::normal, 18);
    connect(clientClear_, &QToolButton::clicked, this, [this] {
        // The three parts of the client are cleared together. sellFlow passes them on separately,
        // so a name left behind would reach the checkout without its id.
        clientId_.reset();
        clientName_.reset();
        clientPhone_.reset();
        renderClient();
    });
    row->addWidget(clientClear_);
    row->addStretch(1);
    sync_ = iconButton(icons::sync, u"calcSync"_s, header);
    connect(sync_, &QToolButton::clicked, this, [this] {
        SalesCalcCubit::LoadOptions options;
        options.refresh = true;
        spawn(cubit_->loadLists(options), this);
    });
    row->addWidget(sync_);
    settings_ = iconButton(icons::tune, u"calcSettings"_s, header);
    connect(settings_, &QToolButton::clicked, this, [this] { openSettings(); });
    row->addWidget(settings_);
    return header;
}

// Builds the row of sheets. The chips themselves are created in renderChips(); the "new sheet"
// chip stands outside the scroll area and so stays in place while the others move.
QWidget* SalesCalcView::buildSheetBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(40);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    newSheet_ = new AppButton(AppButton::Variant::Chip, bar);
    newSheet_->setObjectName(u"calcNewSheet"_s);
    newSheet_->setIcon(glyphIcon(icons::add, AppColors::primaryColor(), 18));
    newSheet_->setFocusPolicy(Qt::TabFocus);
    connect(newSheet_, &QPushButton::clicked, this, [this] { spawn(createAndFocus(), this); });
    row->addWidget(newSheet_);
    chipScroll_ = new QScrollArea(bar);
    chipScroll_->setObjectName(u"calcSheets"_s);
    chipScroll_->setProperty("role", u"clearScroll"_s);
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setWidgetResizable(true);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setFocusPolicy(Qt::NoFocus);
    auto* strip = new QWidget(chipScroll_);
    chipRow_ = new QHBoxLayout(strip);
    chipRow_->setContentsMargins(0, 0, 0, 0);
    chipRow_->setSpacing(6);
    // This stretch stays the last item and pushes the chips to the left. renderChips counts on it:
    // with three chips the row has four items, and the next chip goes in at index 3, before the
    // stretch.
    chipRow_->addStretch(1);
    chipScroll_->setWidget(strip);
    // Without a bar the row still scrolls: the wheel moves it sideways.
    chipScroll_->viewport()->installEventFilter(this);
    row->addWidget(chipScroll_, 1);
    more_ = iconButton(icons::moreVert, u"calcSheetMenu"_s, bar);
    connect(more_, &QToolButton::clicked, this, [this] {
        // The sheet is looked up at the click, so the menu applies to whichever sheet is active
        // then. A right click on a chip opens the same menu for that chip's sheet.
        if (const std::optional<qint64> id = cubit_->state().activeListId)
            openSheetMenu(*id, more_->mapToGlobal(QPoint(0, more_->height())));
    });
    row->addWidget(more_);
    return bar;
}

// Builds the card from top to bottom: fixed column heads, the progress strip, then a scroll area
// holding the line table, the entry row and a stretch. The heads lie outside the scroll area, so
// they stay put while the lines move.
QWidget* SalesCalcView::buildTable() {
    auto* card = new CardFrame(this);
    card->setObjectName(u"calcTableCard"_s);
    card->setPadding(0);
    QVBoxLayout* column = card->body();
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);

    // The header and the new line are placed by the table's own column widths (placeColumns).
    header_ = new QWidget(card);
    header_->setObjectName(u"calcTableHeader"_s);
    header_->setFixedHeight(24);
    // The filter lets eventFilter place the columns again when this widget is resized; the table
    // and the entry row have it for the same reason.
    header_->installEventFilter(this);
    headNumber_ = plainLabel(u"caption"_s, header_);
    headNumber_->setText(u"#"_s);
    headName_ = plainLabel(u"caption"_s, header_);
    headExpr_ = plainLabel(u"caption"_s, header_);
    headResult_ = plainLabel(u"caption"_s, header_);
    headResult_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(header_);
    column->addWidget(calcPageDivider(card));
    // The strip keeps its 2 px while the bar is hidden, so that nothing moves.
    auto* strip = new QWidget(card);
    strip->setFixedHeight(2);
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    progress_ = new ProgressLine(2, strip);
    progress_->setObjectName(u"calcProgress"_s);
    stripLayout->addWidget(progress_);
    column->addWidget(strip);

    scroll_ = new QScrollArea(card);
    scroll_->setObjectName(u"calcLines"_s);
    scroll_->setProperty("role", u"clearScroll"_s);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget(scroll_);
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    table_ = new SalesCalcLineTable(body);
    table_->setObjectName(u"calcLineTable"_s);
    // The list scrolls as a whole, the new line under the last row.
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The table is made as tall as its content, so it never needs to scroll by itself. The floor
    // of 0 is there because a widget can't have a negative size.
    table_->setFixedHeight(std::max(0, table_->contentHeight()));
    // The suggestion callbacks live inside widgets, and a shared pointer there would keep the
    // cubit alive after the page drops it. With a weak one, a late query just gets an empty list.
    std::weak_ptr<SalesCalcCubit> weak = cubit_;
    table_->setSuggestions([weak](QString query) -> QCoro::Task<QList<ShopProduct>> {
        if (const std::shared_ptr<SalesCalcCubit> cubit = weak.lock()) return cubit->suggestions(std::move(query));
        return calcPageNoSuggestions();
    });
    connect(table_, &SalesCalcLineTable::contentHeightChanged, this,
            [this] { table_->setFixedHeight(std::max(0, table_->contentHeight())); });
    table_->installEventFilter(this);
    connect(table_, &SalesCalcLineTable::labelEdited, this, [this](qint64 id, const QString& label) {
        // The link is looked up before the label is updated, so the answer describes the line as
        // it was before this edit. An unknown id counts as not linked.
        bool linked = false;
        for (const SalesCalcItem& item : cubit_->state().items)
            if (item.id == id) linked = item.productId.has_value();
        // An emptied label is stored as no label, not as an empty string.
        cubit_->updateLabel(id, label.isEmpty() ? std::nullopt : std::optional<QString>(label));
        // A name typed by hand is no longer the product's.
        if (linked) cubit_->updateProduct(id, std::nullopt);
    });
    // Picking a product sets its id and name in one call, the reverse of typing a name, which
    // drops the id.
    connect(table_, &SalesCalcLineTable::productPicked, this,
            [this](qint64 id, const ShopProduct& product) { cubit_->updateProduct(id, product.id, product.name); });
    connect(table_, &SalesCalcLineTable::expressionEdited, this,
            [this](qint64 id, const QString& expression) { cubit_->updateExpression(id, expression); });
    connect(table_, &SalesCalcLineTable::deleteRequested, this, [this](qint64 id) { cubit_->deleteItem(id); });
    lines->addWidget(table_);

    newRow_ = new CalcPageTintedRow(body);
    // The object name and fixed row height match the entry row to the table's own rows, which
    // placeColumns relies on to line the fields up.
    newRow_->setObjectName(u"calcNewLine"_s);
    newRow_->setFixedHeight(SalesCalcRowDelegate::rowHeight);
    newRow_->installEventFilter(this);
    plus_ = new IconWidget(
        icons::add, 18, [] { return AppColors::primaryColor(); }, newRow_);
    newName_ = new ProductNameField(newRow_);
    newName_->setObjectName(u"calcNewName"_s);
    newName_->setProperty("role", u"compact"_s);
    newName_->setSuggestions([weak](QString query) -> QCoro::Task<QList<ShopProduct>> {
        if (const std::shared_ptr<SalesCalcCubit> cubit = weak.lock()) return cubit->suggestions(std::move(query));
        return calcPageNoSuggestions();
    });
    connect(newName_, &ProductNameField::productSelected, this,
            [this](const ShopProduct& product) { pickNewProduct(product); });
    // Typing in the name field breaks the tie to a product picked earlier, so the new line is not
    // stored under a product whose name it no longer bears.
    connect(newName_, &ProductNameField::edited, this, [this] { newProductId_.reset(); });
    // Enter in the name field only moves on to the expression; the line is added by Enter there.
    connect(newName_, &ProductNameField::submitted, this, [this] { newExpr_->setFocus(Qt::OtherFocusReason); });
    newExpr_ = new ExpressionField(newRow_);
    newExpr_->setObjectName(u"calcNewExpression"_s);
    newExpr_->setProperty("role", u"compact"_s);
    connect(newExpr_, &QLineEdit::textChanged, this, [this] { updateNewResult(); });
    connect(newExpr_, &QLineEdit::returnPressed, this, [this] { submitNewLine(); });
    newResult_ = plainLabel(u"strong"_s, newRow_);
    newResult_->setObjectName(u"calcNewResult"_s);
    newResult_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    enter_ = iconButton(icons::keyboardReturn, u"calcNewEnter"_s, newRow_, IconButtonTone::normal, 20);
    enter_->setToolTip(u"Enter"_s);
    // Clicking the button leaves the focus in the field being typed in.
    enter_->setFocusPolicy(Qt::NoFocus);
    connect(enter_, &QToolButton::clicked, this, [this] { submitNewLine(); });
    lines->addWidget(newRow_);
    lines->addStretch(1);
    scroll_->setWidget(body);
    // The body is watched because it grows with the lines, and the two fields because they gain
    // focus; both cases lead eventFilter to scroll the entry row into view.
    body->installEventFilter(this);
    newName_->installEventFilter(this);
    newExpr_->installEventFilter(this);
    column->addWidget(scroll_, 1);
    return card;
}

// Builds the bottom row: the sold chip on the left, the totals and the sell button on the right.
// The labels for the amounts are created by renderTotals() as currencies appear.
QWidget* SalesCalcView::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    soldChip_ = new AppButton(AppButton::Variant::Chip, footer);
    soldChip_->setObjectName(u"calcSoldChip"_s);
    soldChip_->setIcon(glyphIcon(icons::receipt, AppColors::positive(), 18));
    soldChip_->setFocusPolicy(Qt::TabFocus);
    soldChip_->hide();
    connect(soldChip_, &QPushButton::clicked, this, [this] {
        // The mark is worked out again at the click instead of being captured, so the receipt
        // opened belongs to the sheet active at that moment.
        if (const std::optional<SalesCalcSoldMark> mark = salesCalcActiveSoldMark(cubit_->state(), soldMarks_))
            container_.read(navigatorProvider).push(SalesRoutes::receipt(mark->debtId));
    });
    row->addWidget(soldChip_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    totalLabel_ = plainLabel(u"heading"_s, footer);
    totalLabel_->setObjectName(u"calcTotalLabel"_s);
    row->addWidget(totalLabel_, 0, Qt::AlignVCenter);
    auto* totals = new QWidget(footer);
    totals->setObjectName(u"calcTotals"_s);
    totalsColumn_ = new QVBoxLayout(totals);
    totalsColumn_->setContentsMargins(0, 0, 0, 0);
    totalsColumn_->setSpacing(0);
    row->addWidget(totals, 0, Qt::AlignVCenter);
    // The layout already puts 10 px between its widgets, so 20 - 10 = 10 more makes a gap of 20 px
    // before the button.
    row->addSpacing(20 - row->spacing());
    sell_ = new AppButton(AppButton::Variant::Filled, footer);
    sell_->setObjectName(u"calcSell"_s);
    sell_->setFixedHeight(50);
    sell_->setIcon(glyphIcon(icons::pointOfSale, Qt::white, 20));
    sell_->setProperty("role", u"largeAction"_s);
    // Without click focus the button leaves the cursor in the line being edited, so typing can go
    // on after a sale is cancelled.
    sell_->setFocusPolicy(Qt::NoFocus);
    connect(sell_, &QPushButton::clicked, this, [this] { saveAsDebt(); });
    row->addWidget(sell_, 0, Qt::AlignVCenter);
    return footer;
}

// Sets every text that depends on the language. It runs at the end of the constructor and again on
// each language change.
void SalesCalcView::retranslate() {
    title_->setText(sales_texts::calcTitle());
    sync_->setToolTip(calcPageSyncTooltip());
    settings_->setToolTip(sales_texts::settings());
    newSheet_->setText(sales_texts::newSheet() + u" (Ctrl+N)"_s);
    headName_->setText(sales_texts::name());
    headExpr_->setText(sales_texts::expression());
    headResult_->setText(sales_texts::result());
    newName_->setPlaceholderText(sales_texts::name());
    newExpr_->setPlaceholderText(sales_texts::newLineHint());
    totalLabel_->setText(sales_texts::total() + u": "_s);
    sell_->setText(sales_texts::sales() + u"  (Ctrl+Enter)"_s);
    hint_->setText(sales_texts::calcShortcuts());
    // The sheets haven't changed, so without this reset renderChips would skip the rebuild and
    // keep the old chip texts.
    chipsBuilt_ = false;
    renderClient();
    render();
}

// Draws the client from the view's own fields. The id alone decides whether there is a client; one
// without a name is shown by number, so id 57 reads "#57".
void SalesCalcView::renderClient() {
    if (clientId_) {
        clientChip_->setIcon(glyphIcon(icons::person, AppColors::primaryColor(), 18));
        const QString name = clientName_.value_or(QString());
        calcPageChipText(clientChip_, name.isEmpty() ? u"#"_s + QString::number(*clientId_) : format::displayText(name),
                         220);
    } else {
        clientChip_->setIcon(glyphIcon(icons::personAdd, AppColors::primaryColor(), 18));
        calcPageChipText(clientChip_, sales_texts::changeClient(), 220);
    }
    clientClear_->setVisible(clientId_.has_value());
}

// Redraws on every state change, but reports an error only when its message differs from the
// previous state's. Otherwise a standing error would pop up again with each edit.
void SalesCalcView::onState(const SalesCalcState& previous) {
    const SalesCalcState& state = cubit_->state();
    render();
    const QString message = state.errorMessage.value_or(QString());
    if (!message.isEmpty() && state.errorMessage != previous.errorMessage)
        showError(this,
                  message == SalesCalcState::syncFailed ? salesCalcFailureText(cubit_->lastSyncError()) : message);
}

// Brings all widgets in line with the cubit's state and the view's own fields. It may be called at
// any time after construction and as often as needed, since it sends nothing back to the cubit.
void SalesCalcView::render() {
    const SalesCalcState& state = cubit_->state();
    sync_->setEnabled(!state.syncing);
    more_->setVisible(state.activeListId.has_value());
    renderChips(state);
    // Done on every render because the state decides whether the name column is shown, and that
    // can change without any resize.
    placeColumns();
    progress_->setVisible(state.status == SalesCalcStatus::loading || state.syncing);
    renderLines(state);
    renderTotals(state);
    const std::optional<SalesCalcSoldMark> mark = salesCalcActiveSoldMark(state, soldMarks_);
    if (mark)
        calcPageChipText(soldChip_, sales_texts::soldChip() + u" · №"_s + format::displayText(mark->reference), 300);
    soldChip_->setVisible(mark.has_value());
    const bool sellable = std::any_of(state.items.begin(), state.items.end(),
                                      [](const SalesCalcItem& i) { return !i.expression.trimmed().isEmpty(); });
    // During a sale the button is left as setBusy put it. setSaving(false) clears the flag before
    // it renders, and that render sets the enabled state again.
    if (!saving_) sell_->setEnabled(sellable);
}

// Hands the lines to the table with the known currency codes and the default currency's code as
// fallback. The fallback is absent while the default currency has no known code.
void SalesCalcView::renderLines(const SalesCalcState& state) {
    std::optional<QString> fallback;
    if (const auto found = codes_.constFind(defaultCurrencyId_); found != codes_.constEnd()) fallback = *found;
    QHash<qint64, QString> codes;
    codes.reserve(codes_.size());
    for (auto it = codes_.constBegin(); it != codes_.constEnd(); ++it) codes.insert(it.key(), it.value());
    table_->setLines(state.items, state.showLabels, codes, fallback);
    // The height is also set here, so it fits the new lines without waiting for
    // contentHeightChanged.
    table_->setFixedHeight(std::max(0, table_->contentHeight()));
}

// Rebuilds the chips only when the sheets, the active one or the sold marks differ from those last
// drawn. render() also runs for line edits, and a rebuild each time would replace the chips, with
// their focus, for nothing.
void SalesCalcView::renderChips(const SalesCalcState& state) {
    if (chipsBuilt_ && chipLists_ == state.lists && chipActive_ == state.activeListId && chipMarks_ == soldMarks_)
        return;
    chipsBuilt_ = true;
    chipLists_ = state.lists;
    chipActive_ = state.activeListId;
    chipMarks_ = soldMarks_;
    for (AppButton* chip : std::as_const(chips_)) {
        chipRow_->removeWidget(chip);
        // A rebuild can start from within a chip's own click, so the chip must outlive the call;
        // deleteLater frees it afterwards. Until then it still exists, hence it is hidden at once.
        chip->deleteLater();
        chip->hide();
    }
    chips_.clear();
    QWidget* strip = chipScroll_->widget();
    const QIcon sold = glyphIcon(icons::checkCircle, AppColors::positive(), 16);
    AppButton* active = nullptr;
    for (const SalesCalcList& list : state.lists) {
        auto* chip = new AppButton(AppButton::Variant::Chip, strip);
        chip->setObjectName(u"calcSheet_"_s + QString::number(list.id));
        chip->setProperty("listId", list.id);
        chip->setCheckable(true);
        chip->setFocusPolicy(Qt::TabFocus);
        calcPageChipText(chip, calcPageSheetLabel(list), 180);
        // Either source of a sale is enough for the icon: a mark stored on this device or a last
        // sale reported with the sheet.
        if (soldMarks_.find(list.id) || list.lastSale) chip->setIcon(sold);
        const bool selected = state.activeListId == list.id;
        chip->setChecked(selected);
        if (selected) active = chip;
        const qint64 id = list.id;
        connect(chip, &QPushButton::clicked, this, [this, chip, id] {
            // A checkable button flips itself when clicked. This puts it back to what the state
            // says, so the active chip can't be unchecked and another one lights up only once its
            // sheet is really selected.
            chip->setChecked(cubit_->state().activeListId == id);
            spawn(cubit_->selectList(id), this);
        });
        // Needed for the right click, which eventFilter turns into the sheet menu.
        chip->installEventFilter(this);
        chipRow_->insertWidget(chipRow_->count() - 1, chip);
        chips_ << chip;
    }
    if (active) {
        // The new chips have no final positions until the strip is laid out, and
        // ensureWidgetVisible scrolls by position.
        strip->adjustSize();
        chipScroll_->ensureWidgetVisible(active, 8, 0);
    }
}

// Shows one label per currency in the totals. Labels are reused from call to call: going from one
// currency to three adds two, and going back deletes them from the end.
void SalesCalcView::renderTotals(const SalesCalcState& state) {
    QStringList lines;
    const SalesCalcTotals totals = state.totalsByCurrency();
    std::optional<QString> fallback;
    if (const auto found = codes_.constFind(defaultCurrencyId_); found != codes_.constEnd()) fallback = *found;
    for (const auto& [currencyId, amount] : totals) {
        QString code;
        // An amount without a currency gets the default currency's code; with no code to show at
        // all, the bare amount stands alone.
        if (currencyId && codes_.contains(*currencyId))
            code = codes_.value(*currencyId);
        else if (fallback)
            code = *fallback;
        const QString money = format::formatTradeMoney(format::TradeValue(amount), code);
        lines << (code.isEmpty() ? money : money + u' ' + code);
    }
    const bool none = lines.isEmpty();
    // An empty sheet still shows a single "0", in the neutral tone instead of the primary one.
    if (none) lines << u"0"_s;
    while (totals_.size() < lines.size()) {
        QLabel* label = plainLabel(u"displayAmount"_s, totalsColumn_->parentWidget());
        label->setObjectName(u"calcTotal"_s);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totalsColumn_->addWidget(label);
        totals_ << label;
    }
    while (totals_.size() > lines.size()) delete totals_.takeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QLabel* label = totals_.at(i);
        setTone(label, none ? QString() : u"primary"_s);
        // Unchanged texts are left alone, which spares the layout needless work.
        if (label->text() != lines.at(i)) label->setText(lines.at(i));
    }
}

// Reads the amounts back from the labels, so it returns what is on screen, including the lone "0"
// of an empty sheet.
QStringList SalesCalcView::totalLines() const {
    QStringList out;
    for (const QLabel* label : totals_) out << label->text();
    return out;
}

// Places the heads and the entry row by hand from the table's five column widths: number, name,
// expression, result, button. With widths 40, 200, 160, 100 and 48, the name field would start at
// 40, the expression at 240 and the result at 400.
void SalesCalcView::placeColumns() {
    const bool labels = cubit_->state().showLabels;
    const std::array<int, 5> w = SalesCalcLineTable::columnWidths(table_->width(), labels);
    constexpr int gap = SalesCalcRowDelegate::gap;
    constexpr int inset = 13;  // where a field's text starts
    const int head = header_->height();
    headNumber_->setGeometry(4, 0, std::max(0, w[0] - 4), head);
    headName_->setVisible(labels);
    headName_->setGeometry(w[0] + inset, 0, std::max(0, w[1] - gap - inset), head);
    headExpr_->setGeometry(w[0] + w[1] + inset, 0, std::max(0, w[2] - gap - inset), head);
    headResult_->setGeometry(w[0] + w[1] + w[2], 0, std::max(0, w[3] - 4), head);

    const int row = newRow_->height();
    // Centres the fields in the row, since they are lower than the row itself.
    const int top = (row - SalesCalcRowDelegate::fieldHeight) / 2;
    plus_->setGeometry(0, 0, w[0], row);
    newName_->setVisible(labels);
    newName_->setGeometry(w[0], top, std::max(0, w[1] - gap), SalesCalcRowDelegate::fieldHeight);
    newExpr_->setGeometry(w[0] + w[1], top, std::max(0, w[2] - gap), SalesCalcRowDelegate::fieldHeight);
    newResult_->setGeometry(w[0] + w[1] + w[2], 0, std::max(0, w[3] - 4), row);
    const int button = 32;
    // The button sits in the middle of the last column: with the widths above, 500 + (48 - 32) / 2
    // = 508.
    enter_->setGeometry(w[0] + w[1] + w[2] + w[3] + (w[4] - button) / 2, (row - button) / 2, button, button);
}

// Shows the outcome while the expression is being typed. A value of 0 leaves the label blank, so a
// field with nothing to compute doesn't display a zero.
void SalesCalcView::updateNewResult() {
    const double value = ExpressionEvaluator::evaluate(newExpr_->text());
    newResult_->setText(value != 0 ? format::formatTradeMoney(format::TradeValue(value)) : QString());
}

void SalesCalcView::revealNewLine() {
    if (newRow_->isVisible()) scroll_->ensureWidgetVisible(newRow_, 0, 0);
}

// Puts the cursor where a new line starts: the name if that column is shown, else the expression.
// isHidden() is asked because, unlike isVisible(), it also gives the right answer before the page
// itself is on screen.
void SalesCalcView::focusNewLine() {
    if (cubit_->state().showLabels && !newName_->isHidden())
        newName_->setFocus(Qt::OtherFocusReason);
    else
        newExpr_->setFocus(Qt::OtherFocusReason);
}

// Adds the entry row as a line if it has an expression; the name is optional. With only a name the
// cursor moves to the expression, and with neither nothing happens.
void SalesCalcView::submitNewLine() {
    const QString expression = newExpr_->text().trimmed();
    const QString name = newName_->text().trimmed();
    if (!expression.isEmpty()) {
        cubit_->createItem(expression, name.isEmpty() ? std::nullopt : std::optional<QString>(name), newProductId_,
                           ExpressionEvaluator::evaluate(expression));
        newExpr_->clear();
        newName_->clear();
        // Dropped along with the texts, or the next line would inherit the product of this one.
        newProductId_.reset();
        focusNewLine();
        // Called directly because a field that already has the focus gets no new focus event, and
        // so eventFilter would not scroll to the row.
        revealNewLine();
        return;
    }
    if (!name.isEmpty()) newExpr_->setFocus(Qt::OtherFocusReason);
}

void SalesCalcView::pickNewProduct(const ShopProduct& product) {
    newName_->setText(product.name);
    // Set after the text, as the field's edited signal clears this id.
    newProductId_ = product.id;
    newExpr_->setText(salesCalcProductExpression(product));
    // The cursor goes to the end, behind the "12*" of a product with only a price, so the quantity
    // can be typed straight away.
    newExpr_->setCursorPosition(int(newExpr_->text().size()));
    newExpr_->setFocus(Qt::OtherFocusReason);
}

// Creates a sheet and then puts the cursor in its entry row. The page may delete the view during
// the wait, so the cubit is held by its own pointer and the view is checked before it is used.
QCoro::Task<> SalesCalcView::createAndFocus() {
    QPointer<SalesCalcView> self(this);
    std::shared_ptr<SalesCalcCubit> cubit = cubit_;
    auto creating = cubit->createList();
    co_await std::move(creating);
    if (!self) co_return;
    focusNewLine();
}

void SalesCalcView::openSettings() {
    // At most one settings menu is open at a time. Each is built anew from the current settings
    // and deletes itself on closing, so its check marks are never updated in place.
    if (settingsMenu_) settingsMenu_->close();
    const SalesCalcState& state = cubit_->state();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"calcSettingsMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The value serves both as the action's object name and as the argument to chooseSetting, so
    // the two must agree on its spelling.
    const auto entry = [this, menu](const QString& text, const QString& value, bool checked) {
        QAction* action = menu->addAction(text);
        action->setObjectName(value);
        action->setCheckable(true);
        action->setChecked(checked);
        QPointer<SalesCalcView> self(this);
        connect(action, &QAction::triggered, this, [self, value] {
            if (self) self->chooseSetting(value);
        });
        return action;
    };
    entry(sales_texts::showLabels(), u"labels"_s, state.showLabels);
    entry(sales_texts::deductStock(), u"stock"_s, state.deductStock);
    menu->addSeparator();
    QAction* caption = menu->addAction(sales_texts::listDays());
    // A disabled entry serves as the heading of the day choices below it.
    caption->setEnabled(false);
    // If the stored number is not among the choices offered, none of them is checked.
    const int days = SalesCalcPrefs::listDays(container_.read(localStorageProvider));
    for (int choice : calcPageDayChoices)
        entry(choice == 0 ? sales_texts::allDays() : QString::number(choice), u"days:"_s + QString::number(choice),
              days == choice);
    settingsMenu_ = menu;
    menu->popup(settings_->mapToGlobal(QPoint(0, settings_->height())));
}

// Carries out a menu entry by its value: "labels", "stock" or "days:" with a number. Any other
// value, or one whose number doesn't parse, is ignored.
void SalesCalcView::chooseSetting(const QString& value) {
    if (value == u"labels"_s) {
        cubit_->toggleShowLabels();
        // Showing or hiding the name field changes where a new line starts, so the cursor is
        // placed again.
        focusNewLine();
        return;
    }
    if (value == u"stock"_s) {
        // The cubit may refuse the switch; it then returns false and the user is told why.
        if (!cubit_->toggleDeductStock()) showError(this, sales_texts::stockLock());
        return;
    }
    if (!value.startsWith(u"days:"_s)) return;
    bool ok = false;
    // The prefix is five characters long, so "days:30" leaves "30".
    const int days = value.mid(5).toInt(&ok);
    if (!ok) return;
    spawn(SalesCalcPrefs::setListDays(container_.read(localStorageProvider), days), this);
    spawn(cubit_->loadLists(SalesCalcCubit::LoadOptions{}), this);
}

// The actions keep the id given here and not the active sheet, so a right click on another chip
// renames or deletes that one without selecting it.
void SalesCalcView::openSheetMenu(qint64 listId, const QPoint& globalPos) {
    if (sheetMenu_) sheetMenu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"calcSheetActions"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* rename = menu->addAction(glyphIcon(icons::edit, AppTheme::colors().onSurface, 18), sales_texts::rename());
    rename->setObjectName(u"rename"_s);
    QAction* remove =
        menu->addAction(glyphIcon(icons::deleteOutline, AppColors::errorColor(), 18), sales_texts::deleteSheet());
    remove->setObjectName(u"delete"_s);
    QPointer<SalesCalcView> self(this);
    connect(rename, &QAction::triggered, this, [self, listId] {
        if (self) spawn(self->renameFlow(listId), self);
    });
    connect(remove, &QAction::triggered, this, [self, listId] {
        if (self) spawn(self->deleteFlow(listId), self);
    });
    sheetMenu_ = menu;
    menu->popup(globalPos);
}

// Asks for a name and passes it on trimmed. A dismissed dialog or a name of only blanks leaves the
// sheet as it was.
QCoro::Task<> SalesCalcView::renameFlow(qint64 listId) {
    QPointer<SalesCalcView> self(this);
    std::shared_ptr<SalesCalcCubit> cubit = cubit_;
    QString name;
    for (const SalesCalcList& list : cubit->state().lists)
        if (list.id == listId) name = list.name.value_or(QString());
    auto asking = calcPageAskName(this, name);
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || !answer) co_return;
    const QString trimmed = answer->trimmed();
    if (trimmed.isEmpty()) co_return;
    auto renaming = cubit->renameList(listId, trimmed);
    co_await std::move(renaming);
}

// Deletes the sheet only after a confirmation, and only if the view is still there when the answer
// comes. The id is fixed before the question, so switching sheets meanwhile doesn't change what is
// deleted.
QCoro::Task<> SalesCalcView::deleteFlow(qint64 listId) {
    QPointer<SalesCalcView> self(this);
    std::shared_ptr<SalesCalcCubit> cubit = cubit_;
    auto asking = confirm(this, sales_texts::deleteSheet(), sales_texts::deleteSheetConfirm(), QString(), true);
    const bool yes = co_await std::move(asking);
    if (!self || !yes) co_return;
    auto deleting = cubit->deleteList(listId);
    co_await std::move(deleting);
}

void SalesCalcView::pickClient() { spawn(pickClientFlow(), this); }

// The chosen client belongs to the view, not to a sheet, so it stays when another sheet is
// selected and goes with the next sale. Dismissing the dialog keeps the current one.
QCoro::Task<> SalesCalcView::pickClientFlow() {
    QPointer<SalesCalcView> self(this);
    auto picking = showPickClientDialog(container_, this);
    const std::optional<RecentClient> client = co_await std::move(picking);
    if (!self || !client) co_return;
    clientId_ = client->id;
    clientName_ = client->name;
    clientPhone_ = client->phoneNumber;
    // Called directly, because the client is not part of the cubit's state and no state change
    // will draw it.
    renderClient();
}

// The flag has to be set before render() reads it: that is how the end of a sale lets the button
// be enabled again.
void SalesCalcView::setSaving(bool saving) {
    saving_ = saving;
    sell_->setBusy(saving);
    render();
}

// Entry point for the button and the three selling shortcuts. The flag stops a second sale once
// one is being saved, but it is not yet set while the sold-again question is open.
void SalesCalcView::saveAsDebt() {
    if (saving_) return;
    spawn(sellFlow(), this);
}

// Sells the active sheet in steps: ask if it was sold before, sync it, run the checkout, then
// record the mark and open the receipt. Each step can end the flow, and the mark is written only
// once there is a debt id.
QCoro::Task<> SalesCalcView::sellFlow() {
    QPointer<SalesCalcView> self(this);
    std::shared_ptr<SalesCalcCubit> cubit = cubit_;
    // A copy, since the cubit's state can change while the flow waits for an answer.
    const SalesCalcState taken = cubit->state();
    // The shortcuts get here even when the button is disabled, so a missing sheet or one with
    // nothing to sell is turned away quietly.
    if (!taken.activeListId || salesCalcSellableLines(taken.items).isEmpty()) co_return;
    if (const std::optional<SalesCalcSoldMark> mark = salesCalcActiveSoldMark(taken, soldMarks_)) {
        auto asking = calcPageAskSoldAgain(this, mark->reference);
        const QString answer = co_await std::move(asking);
        if (!self) co_return;
        // This answer opens an empty sheet and ends the flow; nothing is sold.
        if (answer == calcPageAnswerNew) {
            auto creating = cubit->createList();
            co_await std::move(creating);
            if (self) focusNewLine();
            co_return;
        }
        if (answer != calcPageAnswerAgain) co_return;
        // A sale started while the question was open goes first.
        if (saving_) co_return;
    }

    // From here on every way out with the view still alive must call setSaving(false), or the
    // button stays busy and saveAsDebt() refuses all further sales.
    setSaving(true);
    auto syncing = cubit->syncBeforeExit(taken.deductStock);
    const bool saved = co_await std::move(syncing);
    if (!self) co_return;
    // If the sheet could not be synced, the checkout is not opened and the reason is shown
    // instead.
    if (!saved) {
        setSaving(false);
        showError(this, salesCalcFailureText(cubit->lastSyncError()));
        co_return;
    }

    // The state is taken again because lines may have been edited during the question or the sync.
    // Items, total and sheet id below all come from this one copy, so they agree with each other.
    const SalesCalcState now = cubit->state();
    SalesCalcSaveDebtArgs args;
    args.listId = now.activeListId;
    args.items = salesCalcSellableLines(now.items);
    args.total = now.total();
    args.clientId = clientId_;
    args.clientName = clientName_;
    args.clientPhone = clientPhone_;
    const SaleCheckoutLauncher launch = container_.read(saleCheckoutLauncherProvider);
    auto checkout = launch(container_, this, args, SaleCheckoutOptions{});
    const std::optional<qint64> debtId = co_await std::move(checkout);
    if (!self) co_return;
    setSaving(false);
    // No debt id means the checkout ended without a sale, so no mark is left.
    if (!debtId || !now.activeListId) co_return;

    const SalesCalcList* list = now.activeList();
    const QString name = list ? list->name.value_or(QString()) : QString();
    SalesCalcSoldMark mark;
    mark.debtId = *debtId;
    // A nameless sheet is marked with the number of the debt, not that of the sheet.
    mark.reference = name.isEmpty() ? u"#"_s + QString::number(*debtId) : name;
    mark.clientId = clientId_;
    mark.clientName = clientName_;
    // Stored under the sheet that was sold, even if another one became active during the checkout.
    // An entry put here lets salesCalcActiveSoldMark show the sale before the sheet itself reports
    // it.
    soldMarks_.put(*now.activeListId, mark);
    spawn(SalesCalcPrefs::setSoldMarks(container_.read(localStorageProvider), soldMarks_), this);
    // The marks are not part of the cubit's state, so they need this render to bring up the sold
    // chip and the icon on the sheet.
    render();
    container_.read(navigatorProvider).push(SalesRoutes::receipt(*debtId));
}

// Handles events of the watched child widgets: column placement on resize, scrolling to the entry
// row, the chips' right click and the sheet bar's wheel. Only the last two are consumed; the
// others go on to their widget.
bool SalesCalcView::eventFilter(QObject* watched, QEvent* event) {
    if (!newExpr_) return QWidget::eventFilter(watched, event);  // still being built
    if (event->type() == QEvent::Resize && (watched == table_ || watched == header_ || watched == newRow_))
        placeColumns();
    // While the new line is being typed in, it stays in sight under the last row as the sheet grows.
    const bool typingNewLine = newName_->hasFocus() || newExpr_->hasFocus();
    if ((event->type() == QEvent::Resize && watched == scroll_->widget() && typingNewLine) ||
        (event->type() == QEvent::FocusIn && (watched == newName_ || watched == newExpr_)))
        revealNewLine();
    if (event->type() == QEvent::MouseButtonPress) {
        auto* chip = qobject_cast<AppButton*>(watched);
        auto* press = static_cast<QMouseEvent*>(event);
        // Only chips still in the list count, so one already replaced by a rebuild and awaiting
        // deletion opens no menu.
        if (chip && chips_.contains(chip) && press->button() == Qt::RightButton) {
            openSheetMenu(chip->property("listId").toLongLong(), press->globalPosition().toPoint());
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && watched == chipScroll_->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A sideways movement is used if there is one, otherwise the ordinary vertical one. One
        // notch down gives -120, so the bar moves by 120 / 2 = 60 to the right.
        const int delta = wheel->angleDelta().x() != 0 ? wheel->angleDelta().x() : wheel->angleDelta().y();
        QScrollBar* bar = chipScroll_->horizontalScrollBar();
        bar->setValue(bar->value() - delta / 2);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SalesCalcView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void SalesCalcView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Checked again at each showing, since the navigation history may have changed since the
    // header was built.
    back_->setVisible(container_.read(navigatorProvider).canPop());
    // After the first frame, once the fields have their places; and again when the page comes
    // back from the receipt with the focus left outside it, where its shortcuts would not reach.
    const bool first = !focusedOnce_;
    // Set right away, while the queued call keeps its own copy of the earlier value and still
    // knows whether this was the first showing.
    focusedOnce_ = true;
    QPointer<SalesCalcView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, first] {
            if (!self) return;
            QWidget* focused = QApplication::focusWidget();
            // After the first showing, a focus that already lies on a widget inside the view is
            // left where it is.
            if (first || !focused || !self->isAncestorOf(focused)) self->focusNewLine();
        },
        Qt::QueuedConnection);
}

// ---- the page ---------------------------------------------------------------------------------

SalesCalcPage::SalesCalcPage(ProviderContainer& container, SalesCalcRouteArgs args, QWidget* parent)
    : QWidget(parent), container_(container), args_(std::move(args)) {
    // The stack starts with only the blank widget; the lock and the view are added by refresh()
    // when first needed.
    setObjectName(u"salesCalcPage"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    empty_ = new QWidget(stack_);
    empty_->setObjectName(u"calcEmpty"_s);
    stack_->addWidget(empty_);
    outer->addWidget(stack_);
    // Rights, effective rights and shop can change separately, and each change leads to the same
    // full decision in refresh().
    const auto again = [this] { refresh(); };
    subs_ += container_.listen(capabilitiesProvider, again);
    subs_ += container_.listen(currentCapabilitiesProvider, again);
    subs_ += container_.listen(salesShopIdProvider, again);
    refresh();
}

SalesCalcPage::~SalesCalcPage() {
    // The listeners go first, so no change arriving during teardown can call refresh() and build a
    // new view.
    subs_.clear();
    dropCubit();
}

void SalesCalcPage::dropCubit() {
    // The view goes first: nothing may show what the closing machine still emits.
    delete view_;
    view_ = nullptr;
    // Closing runs on by itself, with no widget given as its owner, because this is also called
    // from the page's destructor.
    if (cubit_) spawn(cubit_->close());
    cubit_.reset();
}

// Decides what the page shows, in this order: the lock without the right, the blank widget without
// a shop, the existing view if the shop is the same, else a new cubit and view. It can be called
// repeatedly without harm to a running sheet.
void SalesCalcPage::refresh() {
    const qint64 shopId = container_.read(salesShopIdProvider);
    const AsyncValue<Capabilities> loaded = container_.read(capabilitiesProvider);
    // Rights still loading (or failed, or those of a shop left behind) lock nothing.
    const bool known = loaded.hasValue() && loaded.value().isFor(shopId);
    const Capabilities caps = container_.read(currentCapabilitiesProvider);
    // An owner is let in whatever the single permission says.
    const bool allowed = !known || caps.isOwner || caps.permissions.useSalesCalc;
    if (!allowed) {
        dropCubit();
        // The lock is created on first use and kept in the stack; later calls only renew its texts
        // and bring it to the front.
        if (!lock_) {
            lock_ = new NoAccessView(stack_);
            lock_->setObjectName(u"calcLock"_s);
            stack_->addWidget(lock_);
        }
        lock_->setTexts(sales_texts::noPermission(), sales_texts::askOwner());
        stack_->setCurrentWidget(lock_);
        return;
    }
    if (shopId < 1) {
        dropCubit();
        stack_->setCurrentWidget(empty_);
        return;
    }
    // With the shop unchanged, a reload of the rights keeps the cubit and view, and with them
    // whatever is half typed in the entry row.
    if (cubit_ && cubit_->shopId() == shopId) {
        if (view_) stack_->setCurrentWidget(view_);
        return;
    }
    dropCubit();
    const std::optional<qint64> defaultCurrency = container_.read(salesDefaultCurrencyIdProvider);
    cubit_ = SalesCalcCubit::create(container_.read(salesCalcRepositoryProvider), container_.read(localStorageProvider),
                                    container_.read(clockProvider), shopId, defaultCurrency);
    // The view is made before the lists are loaded, so it is already connected to stateChanged
    // when loading begins.
    view_ = new SalesCalcView(container_, cubit_, args_, stack_);
    stack_->addWidget(view_);
    stack_->setCurrentWidget(view_);
    SalesCalcCubit::LoadOptions options;
    // A sheet asked for by id takes precedence: a new one is started only if the route wants it
    // and names no sheet.
    options.startWithNewList = args_.startNew && !args_.listId;
    options.initialListId = args_.listId;
    spawn(cubit_->loadLists(options), this);
}

void SalesCalcPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only the lock is handled here, since the view sets its own texts on the same event.
    if (event->type() == QEvent::LanguageChange && lock_)
        lock_->setTexts(sales_texts::noPermission(), sales_texts::askOwner());
}

}  // namespace sales
