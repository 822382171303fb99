/*
 * Provides the blocks the statistics tabs are put together from: a titled section around a list of
 * rows, a headline card on the brand colour, and a container that sets its elements in two columns
 * or one. A section follows its model's signals, and refresh() then fits the list's height and
 * decides whether the section shows at all. The two-column container uses no layout of its own: it
 * measures and places its elements itself, and an event filter on them tells it when to do so
 * again.
 */
#include "features/statistics/presentation/stats_blocks.h"

#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/row_list_view.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace stats {

namespace {

// The headline's value: large bold type, made smaller until it fits the width.
class StatsFitText : public QWidget {
public:
    StatsFitText(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        // The text's width is ignored, so a long value cannot force the card wider. The height is
        // that of the largest type, so the card stays equally high whatever size is painted.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(fontFor(largest)).height());
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Chosen anew at each painting, so it follows the width without a resize handler. It goes
        // down from 30 one step at a time and stops at 10, even if the text is still wider.
        int size = largest;
        while (size > 10 && QFontMetrics(fontFor(size)).horizontalAdvance(text_) > width()) --size;
        p.setFont(fontFor(size));
        p.setPen(Qt::white);
        p.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter), text_);
    }

private:
    static constexpr int largest = 30;
    static QFont fontFor(int size) { return theme::uiFont(size, QFont::Bold); }
    QString text_;
};

QLabel* onBrandLabel(const QString& text, int size, QFont::Weight weight, qreal alpha, QWidget* parent,
                     bool wrap = false) {
    QLabel* label = plainLabel(QString(), parent, wrap);
    label->setText(text);
    label->setFont(theme::uiFont(size, weight));
    // White on the brand colour in both themes; secondary texts a little transparent.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, withAlpha(QColor(Qt::white), alpha));
    label->setPalette(palette);
    return label;
}

}  // namespace

// ---- StatsSection

StatsSection::StatsSection(Options o, QWidget* parent) : QFrame(parent), titleColor_(o.titleColor), model_(o.model) {
    setObjectName(u"statsSection"_s);
    setProperty("role", u"outlinedBox"_s);
    auto* column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = plainLabel(u"strong"_s, this);
    title_->setObjectName(u"statsSectionTitle"_s);
    title_->setText(o.title);
    titles->addWidget(title_);
    subtitle_ = plainLabel(u"secondarySmall"_s, this, true);
    subtitle_->setObjectName(u"statsSectionSubtitle"_s);
    subtitle_->setText(o.subtitle);
    subtitle_->setVisible(!o.subtitle.isEmpty());
    titles->addWidget(subtitle_);
    head->addLayout(titles, 1);
    trailing_ = o.trailing;
    if (trailing_) {
        // The section becomes the owner of the trailing widget.
        trailing_->setParent(this);
        head->addWidget(trailing_, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    column->addLayout(head);

    rows_ = rowListView(this, u"statsSectionRows"_s);
    rows_->setUniformItemSizes(true);
    rows_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_->setMouseTracking(true);
    // The section grows with its rows; the page scrolls, the list never does.
    rows_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (o.delegate) {
        // A view does not own the delegate it is given, so the list is made its parent. The model
        // is only set and stays with its owner.
        o.delegate->setParent(rows_);
        rows_->setItemDelegate(o.delegate);
    }
    if (model_) rows_->setModel(model_);
    column->addWidget(rows_);
    // Rows without the selectable flag ignore clicks; eventFilter() applies the same rule to the
    // keyboard.
    connect(rows_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.flags() & Qt::ItemIsSelectable) emit rowActivated(index.row());
    });
    rows_->installEventFilter(this);

    empty_ = plainLabel(u"secondarySmall"_s, this, true);
    empty_->setObjectName(u"statsSectionEmpty"_s);
    empty_->setText(o.emptyText);
    column->addWidget(empty_);

    if (model_) {
        // These two signals share one signature and can go through a loop; the two below differ
        // from it and are connected singly. All four can change the number of rows or their order.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model_, signal, this, &StatsSection::refresh);
        connect(model_, &QAbstractItemModel::modelReset, this, &StatsSection::refresh);
        connect(model_, &QAbstractItemModel::layoutChanged, this, &StatsSection::refresh);
    }
    // Last, because refresh() uses the list and the empty text, which must both exist by now.
    paintTitle();
    refresh();
}

// The title and the subtitle do not count: a section with nothing else is hidden. An added block
// counts even while it is hidden itself.
bool StatsSection::hasContent() const {
    const bool rows = model_ && model_->rowCount() > 0;
    return rows || !empty_->text().isEmpty() || trailing_ || !blocks_.isEmpty();
}

// Goes in directly before the list, so blocks keep the order of the calls: A, then B, then the
// rows.
void StatsSection::addAboveRows(QWidget* widget) {
    widget->setParent(this);
    column_->insertWidget(column_->indexOf(rows_), widget);
    blocks_ << widget;
    refresh();
}

// Goes to the end of the column, so it stands below the empty text as well as below the rows.
void StatsSection::addBelowRows(QWidget* widget) {
    widget->setParent(this);
    column_->addWidget(widget);
    blocks_ << widget;
    refresh();
}

void StatsSection::setTitle(const QString& title) { title_->setText(title); }

void StatsSection::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void StatsSection::setEmptyText(const QString& text) {
    empty_->setText(text);
    // The empty text counts as content, so a change to it can show or hide the whole section.
    refresh();
}

void StatsSection::refresh() {
    const int count = model_ ? model_->rowCount() : 0;
    // The rows and the empty text exclude each other; with no rows and no text neither shows.
    rows_->setVisible(count > 0);
    empty_->setVisible(count == 0 && !empty_->text().isEmpty());
    if (count > 0) {
        // Uniform rows: the first one's height stands for all.
        const int rowHeight = std::max(1, rows_->sizeHintForRow(0));
        // Three rows of 40 with a frame of 1 make 3 * 40 + 2 * 1 = 122. The height hint can be
        // negative when there is nothing to measure, so it was raised to at least 1.
        rows_->setFixedHeight(rowHeight * count + 2 * rows_->frameWidth());
    }
    // Hidden only by itself, so that a section made without a parent never shows as a window.
    if (!hasContent()) {
        // The flag remembers that this method did the hiding. A section hidden by its owner while
        // it had content has no flag set, so new rows do not bring it back.
        hide();
        hiddenForNothing_ = true;
    } else if (hiddenForNothing_) {
        hiddenForNothing_ = false;
        show();
    }
}

void StatsSection::paintTitle() {
    // Without a colour of its own the title keeps the one its role gives it.
    if (!titleColor_) return;
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, *titleColor_);
    title_->setPalette(palette);
}

void StatsSection::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) rows_->viewport()->update();
}

bool StatsSection::eventFilter(QObject* watched, QEvent* event) {
    // A negative number means the event was not Enter on a current row. Otherwise the event is
    // used up here, even when the row cannot be selected and nothing is emitted.
    if (const int row = enterOnCurrentRow(rows_, watched, event); row >= 0) {
        if (rows_->currentIndex().flags() & Qt::ItemIsSelectable) emit rowActivated(row);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ---- StatsHeadlineCard

StatsHeadlineCard::StatsHeadlineCard(QString title, QString value, QList<Row> rows, std::optional<QString> footnote,
                                     QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"statsHeadlineCard"_s);
    // The background comes from paintEvent(), which draws it with rounded corners.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(6);
    title_ = onBrandLabel(title, 14, QFont::Medium, 0.85, this);
    title_->setObjectName(u"statsHeadlineTitle"_s);
    column->addWidget(title_);
    value_ = new StatsFitText(std::move(value), this);
    value_->setObjectName(u"statsHeadlineValue"_s);
    column->addWidget(value_);
    if (!rows.isEmpty()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(16);
        for (const Row& row : rows) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(2);
            QLabel* label = onBrandLabel(row.label, 12, QFont::Normal, 0.8, this);
            QLabel* valueLabel = onBrandLabel(row.value, 14, QFont::DemiBold, 1.0, this);
            cell->addWidget(label);
            cell->addWidget(valueLabel);
            // One flat list: label, value, and the note where there is one. Two rows of which only
            // the first has a note give five entries, so a position cannot be worked out from the
            // row's number alone.
            rowLabels_ << label << valueLabel;
            if (row.note) {
                QLabel* note = onBrandLabel(*row.note, 12, QFont::Normal, 0.8, this);
                cell->addWidget(note);
                rowLabels_ << note;
            }
            // Pushes the texts to the top, so labels and values line up between cells with a note
            // and cells without one.
            cell->addStretch(1);
            line->addLayout(cell, 1);
        }
        column->addSpacing(6);
        column->addLayout(line);
    }
    if (footnote) {
        auto* foot = new QHBoxLayout;
        foot->setSpacing(6);
        auto* icon = new IconWidget(
            icons::info, 16, [] { return withAlpha(QColor(Qt::white), 0.8); }, this);
        foot->addWidget(icon, 0, Qt::AlignTop);
        footnote_ = onBrandLabel(*footnote, 12, QFont::Normal, 0.8, this, true);
        footnote_->setObjectName(u"statsHeadlineFootnote"_s);
        foot->addWidget(footnote_, 1);
        column->addSpacing(6);
        column->addLayout(foot);
    }
}

// The cast holds because value_ is given a StatsFitText in the constructor.
QString StatsHeadlineCard::valueText() const { return static_cast<StatsFitText*>(value_)->text(); }

void StatsHeadlineCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The brand colour that white text is made for: the dark theme's primary is a light tint.
    p.setBrush(AppTheme::colors().filledButton);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}

// ---- StatsTwoColumns

namespace {
constexpr int statsColumnGap = 16;
int statsHeightOf(QWidget* w, int width) {
    // -1 tells a hidden element from one of height 0, so callers can leave out its gap too.
    // isHidden() is true only for elements hidden themselves, so measuring also works before the
    // window shows.
    if (w->isHidden()) return -1;
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    // The minimum wins over a smaller hint, since the widget could not be made lower anyway.
    return std::max(h, w->minimumHeight());
}
}  // namespace

StatsTwoColumns::StatsTwoColumns(QList<QWidget*> left, QList<QWidget*> right, int leftFlex, int rightFlex,
                                 QWidget* parent)
    : QWidget(parent),
      left_(std::move(left)),
      right_(std::move(right)),
      leftFlex_(std::max(1, leftFlex)),
      rightFlex_(std::max(1, rightFlex)) {
    setObjectName(u"statsTwoColumns"_s);
    for (QWidget* w : left_ + right_) {
        w->setParent(this);
        w->installEventFilter(this);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a parent layout ask heightForWidth(), without which the change between one and two
    // columns would not change the height given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The gap goes before each shown element but the first: heights of 100, hidden and 50 give 100 +
// 16 + 50 = 166.
int StatsTwoColumns::columnHeight(const QList<QWidget*>& column, int width) {
    int total = 0;
    bool first = true;
    for (QWidget* w : column) {
        const int h = statsHeightOf(w, width);
        if (h < 0) continue;
        total += (first ? 0 : statsColumnGap) + h;
        first = false;
    }
    return total;
}

// Must divide the width exactly as arrange() does, or the height asked for would not match what is
// placed. With shares 3 and 2 and a width of 1017, if that is enough for two columns, 1001 remain
// after the gap: 600 go left, and the right takes the other 401 with the rounding.
int StatsTwoColumns::heightForWidth(int width) const {
    if (width >= sideBySideWidth) {
        const int inner = width - statsColumnGap;
        const int l = inner * leftFlex_ / (leftFlex_ + rightFlex_);
        return std::max(columnHeight(left_, l), columnHeight(right_, inner - l));
    }
    return columnHeight(left_ + right_, width);
}

QSize StatsTwoColumns::sizeHint() const {
    // Measured for at least 320, so a container that is still very narrow does not ask for an
    // excessive height.
    const int w = std::max(width(), 320);
    return {w, heightForWidth(w)};
}

// Lets the parent make it as narrow as it likes; the elements then stand in one column.
QSize StatsTwoColumns::minimumSizeHint() const { return {0, 0}; }

void StatsTwoColumns::resizeEvent(QResizeEvent*) { arrange(width() >= sideBySideWidth); }

bool StatsTwoColumns::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // An element that grew, shrank, showed or hid moves the ones under it.
    if (type == QEvent::LayoutRequest || type == QEvent::Show || type == QEvent::Hide) {
        updateGeometry();
        // Done at once, because when the container's own size stays the same no resize event comes
        // to do it. The event itself is passed on.
        arrange(width() >= sideBySideWidth);
    }
    return QWidget::eventFilter(watched, event);
}

void StatsTwoColumns::arrange(bool sideBySide) {
    sideBySide_ = sideBySide;
    const auto place = [](const QList<QWidget*>& column, int x, int width) {
        int y = 0;
        for (QWidget* w : column) {
            const int h = statsHeightOf(w, width);
            if (h < 0) continue;
            w->setGeometry(x, y, width, h);
            y += h + statsColumnGap;
        }
    };
    if (sideBySide) {
        const int inner = width() - statsColumnGap;
        const int l = inner * leftFlex_ / (leftFlex_ + rightFlex_);
        place(left_, 0, l);
        place(right_, l + statsColumnGap, inner - l);
    } else {
        // In one column the left elements come first and the right ones follow under them, as
        // heightForWidth() counts them.
        place(left_ + right_, 0, width());
    }
}

}  // namespace stats
