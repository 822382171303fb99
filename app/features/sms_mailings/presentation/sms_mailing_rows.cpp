/*
 * Turns mailings and single SMS into the texts, heights and painted cells of two table views. The
 * models hold the lists and replace them whole; the delegates read the models by row number.
 * Mailing rows go through the shared MailingRowDelegate by way of a field lookup, while history
 * rows are measured and painted here. For those, sizeHint and paint must use the same columns,
 * fonts and gaps, or the content no longer fits its row. An opened failed row also shows an error
 * box, one widget reused for every row.
 */
#include "features/sms_mailings/presentation/sms_mailing_rows.h"

#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/sms_error_box.h"
#include "features/sms_mailings/presentation/sms_mailings_page.h"
#include "shared/format/date_format.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

constexpr int smsRowPad = mailingRowPad;
// Width weights of client, template, text, status and date. The history code indexes the columns 0
// to 4 in this order, so the list must keep five entries.
const QList<int> smsHistoryFlexes{3, 3, 5, 2, 2};

QFont smsRowFont(int px, QFont::Weight w = QFont::Normal) { return theme::uiFont(px, w); }

}  // namespace

// Failed SMS count as done: 30 completed and 7 failed of 40 give 37 of 40. An absent count is
// taken as 0 and a missing title as a dash.
MailingRowFields smsMailingRowFields(const SmsMailing& m, const QString& language) {
    return {m.titleFor(language).value_or(u"—"_s), m.status, m.completedSms.value_or(0) + m.failedSms.value_or(0),
            m.totalSms.value_or(0), m.createdAt};
}

// The language only picks the title, which progress does not use, so an empty one will do here and
// for the counts text.
double smsMailingProgress(const SmsMailing& m) { return mailingRowProgress(smsMailingRowFields(m, {})); }

QString smsMailingCountsText(const SmsMailing& m) { return mailingRowCountsText(smsMailingRowFields(m, {})); }

// Not interchangeable with the detail page's smsJobClientText: here a name of spaces counts as a
// name, and the job's phone comes before the client's.
QString smsHistoryClientText(const SmsMailingJob& job) {
    if (job.clientName && !job.clientName->isEmpty()) return *job.clientName;
    if (job.phoneNumber && !job.phoneNumber->isEmpty()) return *job.phoneNumber;
    if (job.clientPhone && !job.clientPhone->isEmpty()) return *job.clientPhone;
    return u"—"_s;
}

// The planned time is the last choice, so an SMS with neither a delivery nor a sending time still
// shows when it was due.
QString smsHistoryDateText(const SmsMailingJob& job) {
    if (job.deliveredAt) return format::formatDateTime(*job.deliveredAt);
    if (job.sentAt) return format::formatDateTime(*job.sentAt);
    if (job.scheduledAt) return format::formatDateTime(*job.scheduledAt);
    return u"—"_s;
}

// ---- models

void SmsMailingsListModel::setMailings(QList<SmsMailing> mailings) {
    beginResetModel();
    mailings_ = std::move(mailings);
    endResetModel();
}

int SmsMailingsListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(mailings_.size());
}

QVariant SmsMailingsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= mailings_.size()) return {};
    const SmsMailing& m = mailings_.at(index.row());
    if (role == Qt::DisplayRole) return m.titleFor(localeOf()).value_or(u"—"_s);
    // Rows are painted, not built of widgets, so a screen reader gets the title, status and counts
    // from this one string.
    if (role == Qt::AccessibleTextRole)
        return m.titleFor(localeOf()).value_or(u"—"_s) + u", "_s + batchStatusLabel(m.status) + u", "_s +
               smsMailingCountsText(m);
    return {};
}

void SmsHistoryListModel::setJobs(QList<SmsMailingJob> jobs) {
    beginResetModel();
    jobs_ = std::move(jobs);
    // The set holds row numbers, not job ids. Kept across a new list, it would open unrelated
    // rows.
    expanded_.clear();
    endResetModel();
}

void SmsHistoryListModel::toggle(int row) {
    if (row < 0 || row >= jobs_.size()) return;
    // remove returns true if the row was open, which closes it; otherwise the row is inserted and
    // so opened.
    if (!expanded_.remove(row)) expanded_.insert(row);
    // The row's height changes: a layout change makes the view ask for it again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

int SmsHistoryListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(jobs_.size()); }

QVariant SmsHistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= jobs_.size()) return {};
    const SmsMailingJob& j = jobs_.at(index.row());
    if (role == Qt::DisplayRole) return smsHistoryClientText(j);
    if (role == Qt::AccessibleTextRole)
        return smsHistoryClientText(j) + u", "_s + smsJobStatusLabel(j) + u", "_s + j.text.value_or(QString());
    return {};
}

// ---- mailing rows

MailingRowDelegate* smsMailingRowDelegate(QAbstractItemView* view, SmsMailingsListModel* model) {
    // The delegate may outlive the model. The QPointer then turns null and the lookup answers with
    // no fields instead of reading a dead object.
    QPointer<SmsMailingsListModel> rows(model);
    return new MailingRowDelegate(view, [view, rows](int row) -> std::optional<MailingRowFields> {
        if (!rows || row < 0 || row >= rows->rowCount()) return std::nullopt;
        // The language is read on each lookup, so titles follow a language change without a new
        // delegate.
        return smsMailingRowFields(rows->at(row), localeOf(view));
    });
}

// ---- history rows

SmsHistoryRowDelegate::SmsHistoryRowDelegate(QAbstractItemView* view, SmsHistoryListModel* model)
    : QStyledItemDelegate(view),
      view_(view),
      model_(model),
      box_(std::make_unique<SmsErrorBox>(std::nullopt, std::nullopt)) {
    // The box is laid out and grabbed as a picture; this attribute keeps it from ever opening as a
    // window of its own.
    box_->setAttribute(Qt::WA_DontShowOnScreen);
}

// Defined here because the header only forward-declares SmsErrorBox, and unique_ptr needs the full
// type to delete it.
SmsHistoryRowDelegate::~SmsHistoryRowDelegate() = default;

// A viewport narrower than 200 px, such as one not laid out yet, is measured as 200, so the
// columns keep a usable width.
int SmsHistoryRowDelegate::rowWidth() const { return std::max(200, view_->viewport()->width()); }

bool SmsHistoryRowDelegate::showsErrorBox(int row) const {
    // The range check comes first, as at() must not be called with a row outside the list.
    return row >= 0 && row < model_->rowCount() && model_->isExpanded(row) && model_->at(row).errorMessage.has_value();
}

// Loads the row's error into the one shared box, although the method is const. The returned
// pointer therefore shows this row only until the next call for another row; use it at once and do
// not keep it.
const SmsErrorBox* SmsHistoryRowDelegate::errorBoxFor(int row) const {
    if (!showsErrorBox(row)) return nullptr;
    const SmsMailingJob& j = model_->at(row);
    box_->setError(j.errorCode, j.errorMessage);
    return box_.get();
}

int SmsHistoryRowDelegate::textHeight(const SmsMailingJob& job, bool expanded, int width) const {
    // A limit of 0 wraps the whole text for an opened row; a closed one gets at most two lines.
    return mailingLinesHeight(mailingWrapped(job.text.value_or(QString()), smsRowFont(13), width, expanded ? 0 : 2),
                              smsRowFont(13));
}

int SmsHistoryRowDelegate::boxHeight(int width) const {
    // The box is never shown, so polishing and layout are forced here; otherwise the height could
    // belong to the error set before.
    box_->ensurePolished();
    if (box_->layout()) box_->layout()->activate();
    const int h = box_->hasHeightForWidth() ? box_->heightForWidth(width) : box_->sizeHint().height();
    return std::max(h, box_->minimumSizeHint().height());
}

QSize SmsHistoryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int row = index.row();
    if (row >= model_->rowCount()) return {};
    const SmsMailingJob& j = model_->at(row);
    const QList<QRect> cols = mailingTableColumns(QRect(0, 0, rowWidth(), 10), smsHistoryFlexes);
    const QFontMetrics body(smsRowFont(14));
    const QFontMetrics small(smsRowFont(12));
    int client = body.lineSpacing() + (j.phoneNumber && !j.phoneNumber->isEmpty() ? small.lineSpacing() : 0);
    int tpl = 2 * small.lineSpacing();
    // The tallest cell sets the height. The template always reserves two lines, even when its
    // title needs one.
    int h = std::max({client, tpl, textHeight(j, model_->isExpanded(row), cols[2].width()), small.height() + 8});
    if (const SmsErrorBox* box = errorBoxFor(row)) {
        (void)box;
        // 8 px separate the cells from the box, which is 16 px narrower than the row on each side.
        h += 8 + boxHeight(rowWidth() - 32);
    }
    return {rowWidth(), h + 2 * smsRowPad + 1};
}

void SmsHistoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    if (row >= model_->rowCount()) return;
    const SmsMailingJob& j = model_->at(row);
    const bool expanded = model_->isExpanded(row);
    paintMailingRowBackground(*p, option);
    // Takes off the padding and the extra pixel that sizeHint added, so the cells get the height
    // measured for them.
    const QRect inner = option.rect.adjusted(0, smsRowPad, 0, -smsRowPad - 1);
    const QList<QRect> cols = mailingTableColumns(inner, smsHistoryFlexes);
    const QFont body = smsRowFont(14, QFont::Medium);
    const QFont text = smsRowFont(13);
    const QFont small = smsRowFont(12);
    const QColor ink = option.palette.color(QPalette::Text);

    // Client, and the job's own phone under it.
    QStringList client{QFontMetrics(body).elidedText(smsHistoryClientText(j), Qt::ElideRight, cols[0].width())};
    paintMailingLines(*p, cols[0], client, body, ink);
    if (j.phoneNumber && !j.phoneNumber->isEmpty())
        paintMailingLines(*p, cols[0].adjusted(0, QFontMetrics(body).lineSpacing(), 0, 0),
                          {QFontMetrics(small).elidedText(*j.phoneNumber, Qt::ElideRight, cols[0].width())}, small,
                          mutedColor());
    paintMailingLines(*p, cols[1],
                      mailingWrapped(j.templateTitleFor(localeOf(view_)).value_or(u"—"_s), small, cols[1].width(), 2),
                      small, mutedColor());
    paintMailingLines(*p, cols[2], mailingWrapped(j.text.value_or(QString()), text, cols[2].width(), expanded ? 0 : 2),
                      text, ink);
    paintMailingPill(*p, cols[3], smsJobStatusLabel(j), smsJobStatusColor(j.status));
    paintMailingLines(*p, cols[4], {smsHistoryDateText(j)}, small, mutedColor(), Qt::AlignRight);

    if (const SmsErrorBox* shown = errorBoxFor(row)) {
        // The box must be resized before it is drawn, but errorBoxFor hands it out as const.
        auto* box = const_cast<SmsErrorBox*>(shown);
        const int width = option.rect.width() - 32;
        const int h = boxHeight(width);
        box->resize(width, h);
        // Places the box's children for the new size before the grab, since no show event will do
        // it.
        if (box->layout()) box->layout()->activate();
        // Mirrors sizeHint. With cells of 40, a box of 50 and padding p, the row is 99 + 2p high
        // and its bottom() lies 98 + 2p below the top. The box then starts at 48 + p, which is 8
        // px under the cells that end at 40 + p.
        const QPoint at(option.rect.left() + 16, option.rect.bottom() - smsRowPad - h);
        p->drawPixmap(at, box->grab());
    }
}

}  // namespace mailings
