/*
 * Shows the rows of an import draft under their counts by status, an options section and column
 * labels, or a short text when there is nothing to list yet. setDraft is the entry point: it keeps
 * a copy of the draft, decides what is visible and passes the data to the model, the delegate and
 * the options. Clicks and Enter both end in open, which calls the owner's callback only while
 * editing is allowed. The kept draft also lets a language change rebuild the chip texts without
 * new data.
 */
#include "features/ai_import/presentation/ai_import_review_table.h"

#include "features/ai_import/presentation/ai_import_row_delegate.h"
#include "features/ai_import/presentation/ai_import_rows_model.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/chip_painter.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/page_fold.h"
#include "shared/widgets/row_list_view.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ai_import {

namespace {

// One count by status on a rounded tint of its colour.
class AiReviewChip : public QLabel {
public:
    // Plain text format stops QLabel from reading a label as rich text. The font set here is the
    // one sizeHint measures.
    AiReviewChip(AiRowStatus status, QWidget* parent) : QLabel(parent), status_(status) {
        setTextFormat(Qt::PlainText);
        setFont(chipFont());
        setContentsMargins(10, 4, 10, 4);
    }
    AiRowStatus status() const { return status_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintChip(p, rect(), text(), ChipLook{.color = aiRowStatusColor(status_), .radius = 8, .elide = false});
    }
    // Adds 10 pixels on each side and 4 above and below: text 60 wide in a font 16 high gives 80
    // by 24. The minimum is the same size, because the text is drawn without an ellipsis and would
    // be cut in a narrower chip.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(text()) + 20, fm.height() + 8);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    AiRowStatus status_;
};

// The column labels over the list, on the cells the rows use.
class AiReviewHeader : public QWidget {
public:
    explicit AiReviewHeader(QListView* list, QWidget* parent) : QWidget(parent), list_(list) { setFixedHeight(36); }
    void setLabels(QStringList labels) {
        labels_ = std::move(labels);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ThemeColors& colors = AppTheme::colors();
        p.fillRect(rect(), withAlpha(colors.onSurface, 0.04));
        // The viewport's width leaves out a vertical scroll bar, so the labels stay over the rows'
        // cells when the bar appears.
        const int width = list_->viewport()->width();
        const QList<QRect> cells = AiImportRowDelegate::cells(QRect(0, 0, width, height()), int(labels_.size()));
        p.setFont(theme::uiFont(12, QFont::DemiBold));
        p.setPen(colors.hint);
        for (qsizetype c = 0; c < labels_.size(); ++c) {
            // The first cell has no label, so label 0 goes to cell 1 and cells() must return at
            // least one more cell than there are labels. The 8 pixels taken off the right keep
            // neighbouring labels apart.
            const QRect r = cells[c + 1].adjusted(0, 0, -8, 0);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(labels_[c], Qt::ElideRight, r.width()));
        }
    }

private:
    QListView* list_;
    QStringList labels_;
};

// Sets both which chips exist and their order from left to right.
constexpr AiRowStatus aiReviewChipOrder[] = {AiRowStatus::create, AiRowStatus::update, AiRowStatus::error,
                                             AiRowStatus::skip};

// A status outside the four cases counts as 0, which keeps its chip hidden.
qint64 aiReviewCount(const AiImportSummary& s, AiRowStatus status) {
    switch (status) {
    case AiRowStatus::create: return s.create;
    case AiRowStatus::update: return s.update;
    case AiRowStatus::skip: return s.skip;
    case AiRowStatus::error: return s.error;
    }
    return 0;
}

}  // namespace

// Builds everything except the options section, which needs a draft. The list is created before
// the header because the header reads its viewport, though the header comes first in the layout.
AiImportReviewTable::AiImportReviewTable(AiImportOptionsSection::Setter setter,
                                         std::function<void(const AiImportRow&)> openRow, QWidget* parent)
    : QWidget(parent), setter_(std::move(setter)), openRow_(std::move(openRow)) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    reading_ = plainLabel(u"body"_s, this, true);
    reading_->setAlignment(Qt::AlignHCenter);
    column_->addWidget(reading_);
    chips_ = new QWidget(this);
    auto* chipRow = new QHBoxLayout(chips_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (AiRowStatus status : aiReviewChipOrder) {
        auto* chip = new AiReviewChip(status, chips_);
        chipLabels_ << chip;
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    column_->addWidget(chips_);
    // The options section sits here once the draft's target is known.
    empty_ = plainLabel(u"body"_s, this, true);
    empty_->setAlignment(Qt::AlignCenter);
    column_->addWidget(empty_, 1);
    model_ = new AiImportRowsModel(this);
    list_ = rowListView(this, u"aiImportRows"_s, QAbstractItemView::SingleSelection);
    // Makes the view ask for the size of each row instead of using one row's size for all.
    list_->setUniformItemSizes(false);
    list_->setModel(model_);
    delegate_ = new AiImportRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    header_ = new AiReviewHeader(list_, this);
    column_->addWidget(header_);
    column_->addWidget(list_, 1);
    PageFold::withPageOf(this, u"aiImportReviewPage", [this](bool folded) { column_->setSpacing(folded ? 6 : 12); });
    retranslate();
}

// Safe to call again with each new state. The draft is stored before retranslate runs, since the
// chip texts are built from the stored copy.
void AiImportReviewTable::setDraft(const AiImportDraft& draft, bool editable, const QString& currency) {
    const bool reading = draft.status == AiDraftStatus::needsExtraction;
    draft_ = draft;
    editable_ = editable;
    currency_ = currency;
    reading_->setVisible(reading);
    chips_->setVisible(!reading);
    // A chip with a zero count is hidden: 3 to create and 1 error show two chips. The reading
    // state is tested here as well, because chipTexts looks at each chip's own flag and not at the
    // container's.
    for (QLabel* chip : chipLabels_)
        chip->setVisible(!reading && aiReviewCount(draft.summary, static_cast<AiReviewChip*>(chip)->status()) > 0);
    // The section is replaced only when the target changes. Rebuilding it on every call would drop
    // the focus and the text being typed.
    if (!reading && (!options_ || options_->target() != draft.target)) {
        delete options_;
        options_ = new AiImportOptionsSection(draft, setter_, this);
        column_->insertWidget(column_->indexOf(chips_) + 1, options_);
    }
    if (options_) {
        options_->setVisible(!reading);
        options_->setDraft(draft, editable, currency);
    }
    const bool rows = !draft.rows.isEmpty() && !draft.columns.isEmpty();
    empty_->setVisible(draft.status == AiDraftStatus::ready && draft.rows.isEmpty());
    header_->setVisible(rows && !reading);
    list_->setVisible(rows && !reading);
    delegate_->setEditable(editable);
    // While the file waits to be read the model is emptied, even if the draft already holds rows.
    model_->setRows(draft.columns, reading ? QList<AiImportRow>() : draft.rows);
    QStringList labels;
    for (const AiImportColumn& c : draft.columns) labels << c.label;
    static_cast<AiReviewHeader*>(header_)->setLabels(labels);
    list_->setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Whether rows can be edited is kept in the delegate and not in the model, so rows with
    // unchanged data need a repaint too.
    list_->viewport()->update();
    retranslate();
}

// isHidden reports the chip's own state, so the result does not depend on the page being on
// screen.
QStringList AiImportReviewTable::chipTexts() const {
    QStringList out;
    for (QLabel* chip : chipLabels_)
        if (!chip->isHidden()) out << chip->text();
    return out;
}

// Shared by mouse and keyboard. With 3 rows only 0 to 2 pass, and a missing callback is allowed.
void AiImportReviewTable::open(int row) {
    if (!editable_ || row < 0 || row >= model_->rowCount() || !openRow_) return;
    openRow_(model_->rowAt(row));
}

// Enter on a row is consumed even when open refuses it because editing is off.
bool AiImportReviewTable::eventFilter(QObject* watched, QEvent* event) {
    const int row = enterOnCurrentRow(list_, watched, event);
    if (row >= 0) {
        open(row);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The constructor calls this before any draft exists, so only the two fixed texts are set then.
// Chips are resized because their width follows the label and the count.
void AiImportReviewTable::retranslate() {
    reading_->setText(l10n::tr(u"AI прочитает строки с изображения. Затем вы проверите каждую и подтвердите.",
                               u"AI rasmdan qatorlarni o'qib chiqadi. Keyin har birini tekshirib, tasdiqlaysiz."));
    empty_->setText(l10n::tr(u"В файле не найдено строк", u"Faylda qator topilmadi"));
    if (!draft_) return;
    for (QLabel* chip : chipLabels_) {
        const AiRowStatus status = static_cast<AiReviewChip*>(chip)->status();
        chip->setText(aiRowStatusLabel(status) + u" · "_s + QString::number(aiReviewCount(draft_->summary, status)));
        chip->updateGeometry();
    }
}

// The rows are painted by the delegate and hold no label widgets, so new text appears there only
// after a repaint.
void AiImportReviewTable::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        list_->viewport()->update();
        header_->update();
    }
    QWidget::changeEvent(event);
}

}  // namespace ai_import
