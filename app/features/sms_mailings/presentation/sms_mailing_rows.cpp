#include "features/sms_mailings/presentation/sms_mailing_rows.h"

#include "features/sms_mailings/presentation/mailing_widgets.h"
#include "features/sms_mailings/presentation/sms_error_box.h"
#include "features/sms_mailings/presentation/sms_mailings_page.h"
#include "shared/format/date_format.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

constexpr int smsRowPad = 10;
const QList<int> smsMailingFlexes{4, 2, 3, 2};
const QList<int> smsHistoryFlexes{3, 3, 5, 2, 2};

QFont smsRowFont(int px, QFont::Weight w = QFont::Normal) { return theme::uiFont(px, w); }

// A pill as StatusPill draws it.
void smsPaintPill(QPainter& p, const QRect& cell, const QString& label, const QColor& color) {
    const QFont font = smsRowFont(12, QFont::DemiBold);
    const QFontMetrics fm(font);
    const int w = std::min(cell.width(), fm.horizontalAdvance(label) + 20);
    const QRect pill(cell.left(), cell.top(), w, fm.height() + 8);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.12));
    p.drawRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    p.setFont(font);
    p.setPen(color);
    p.drawText(pill, Qt::AlignCenter, fm.elidedText(label, Qt::ElideRight, pill.width() - 12));
    p.restore();
}

// Lines of text wrapped to width; cut with an ellipsis after maxLines (0: all).
QStringList smsWrapped(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || width <= 0) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (maxLines > 0 && lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int smsLinesHeight(const QStringList& lines, const QFont& font) {
    return int(lines.size()) * QFontMetrics(font).lineSpacing();
}

void smsPaintLines(QPainter& p, const QRect& cell, const QStringList& lines, const QFont& font, const QColor& color,
                   Qt::Alignment align = Qt::AlignLeft) {
    p.save();
    p.setFont(font);
    p.setPen(color);
    const int step = QFontMetrics(font).lineSpacing();
    int y = cell.top();
    for (const QString& line : lines) {
        p.drawText(QRect(cell.left(), y, cell.width(), step), int(align | Qt::AlignVCenter), line);
        y += step;
    }
    p.restore();
}

void smsPaintHover(QPainter& p, const QStyleOptionViewItem& option) {
    if (option.state & QStyle::State_MouseOver) p.fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    if (option.state & QStyle::State_HasFocus)
        p.fillRect(option.rect.adjusted(0, 0, 0, 0), withAlpha(AppColors::primaryColor(), 0.08));
    // The thin divider under every row.
    p.fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), withAlpha(mutedColor(), 0.2));
}

}  // namespace

QList<QRect> smsTableColumns(const QRect& row, const QList<int>& flexes) {
    constexpr int margin = 16;
    constexpr int spacing = 8;
    int sum = 0;
    for (int f : flexes) sum += std::max(1, f);
    const int free = std::max(0, row.width() - 2 * margin - spacing * int(flexes.size() - 1));
    QList<QRect> out;
    int x = row.left() + margin;
    int used = 0;
    for (qsizetype i = 0; i < flexes.size(); ++i) {
        const int share = i + 1 == flexes.size() ? free - used : free * std::max(1, flexes[i]) / sum;
        out << QRect(x, row.top(), share, row.height());
        x += share + spacing;
        used += share;
    }
    return out;
}

double smsMailingProgress(const SmsMailing& m) {
    const qint64 total = m.totalSms.value_or(0);
    if (total <= 0) return 0;
    return double(m.completedSms.value_or(0) + m.failedSms.value_or(0)) / double(total);
}

QString smsMailingCountsText(const SmsMailing& m) {
    return QString::number(m.completedSms.value_or(0) + m.failedSms.value_or(0)) + u" / "_s +
           QString::number(m.totalSms.value_or(0));
}

QString smsHistoryClientText(const SmsMailingJob& job) {
    if (job.clientName && !job.clientName->isEmpty()) return *job.clientName;
    if (job.phoneNumber && !job.phoneNumber->isEmpty()) return *job.phoneNumber;
    if (job.clientPhone && !job.clientPhone->isEmpty()) return *job.clientPhone;
    return u"—"_s;
}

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
    return parent.isValid() ? 0 : int(mailings_.size());
}

QVariant SmsMailingsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= mailings_.size()) return {};
    const SmsMailing& m = mailings_.at(index.row());
    if (role == Qt::DisplayRole) return m.titleFor(localeOf()).value_or(u"—"_s);
    if (role == Qt::AccessibleTextRole)
        return m.titleFor(localeOf()).value_or(u"—"_s) + u", "_s + batchStatusLabel(m.status) + u", "_s +
               smsMailingCountsText(m);
    return {};
}

void SmsHistoryListModel::setJobs(QList<SmsMailingJob> jobs) {
    beginResetModel();
    jobs_ = std::move(jobs);
    expanded_.clear();
    endResetModel();
}

void SmsHistoryListModel::toggle(int row) {
    if (row < 0 || row >= jobs_.size()) return;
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

SmsMailingRowDelegate::SmsMailingRowDelegate(QAbstractItemView* view, SmsMailingsListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

QSize SmsMailingRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QFontMetrics body(smsRowFont(14));
    const QFontMetrics small(smsRowFont(12));
    return {view_->viewport()->width(), 2 * smsRowPad + std::max(body.height() + 8, 6 + 6 + small.height()) + 1};
}

void SmsMailingRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.row() >= model_->rowCount()) return;
    const SmsMailing& m = model_->at(index.row());
    smsPaintHover(*p, option);
    const QRect inner = option.rect.adjusted(0, smsRowPad, 0, -smsRowPad - 1);
    const QList<QRect> cols = smsTableColumns(inner, smsMailingFlexes);
    const QFont body = smsRowFont(14, QFont::Medium);
    const QFont small = smsRowFont(12);
    const int bodyH = QFontMetrics(body).height() + 8;
    const QColor text = option.palette.color(QPalette::Text);

    p->save();
    p->setFont(body);
    p->setPen(text);
    const QString title = m.titleFor(localeOf(view_)).value_or(u"—"_s);
    p->drawText(QRect(cols[0].left(), inner.top(), cols[0].width(), bodyH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(body).elidedText(title, Qt::ElideRight, cols[0].width()));
    p->restore();

    smsPaintPill(*p, cols[1], batchStatusLabel(m.status), batchStatusColor(m.status));

    // The progress line over the counts.
    const QColor color = batchStatusColor(m.status);
    const QRectF track(cols[2].left(), inner.top() + 4, cols[2].width(), 6);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(color, 0.15));
    p->drawRoundedRect(track, 3, 3);
    const double share = std::clamp(smsMailingProgress(m), 0.0, 1.0);
    if (share > 0) {
        p->setBrush(color);
        p->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, track.height()), 3, 3);
    }
    p->restore();
    smsPaintLines(*p, QRect(cols[2].left(), int(track.bottom()) + 4, cols[2].width(), 0), {smsMailingCountsText(m)},
                  small, mutedColor());

    smsPaintLines(
        *p, QRect(cols[3].left(), inner.top() + (bodyH - QFontMetrics(small).lineSpacing()) / 2, cols[3].width(), 0),
        {format::formatDateTime(m.createdAt)}, small, mutedColor(), Qt::AlignRight);
}

// ---- history rows

SmsHistoryRowDelegate::SmsHistoryRowDelegate(QAbstractItemView* view, SmsHistoryListModel* model)
    : QStyledItemDelegate(view),
      view_(view),
      model_(model),
      box_(std::make_unique<SmsErrorBox>(std::nullopt, std::nullopt)) {
    box_->setAttribute(Qt::WA_DontShowOnScreen);
}

SmsHistoryRowDelegate::~SmsHistoryRowDelegate() = default;

int SmsHistoryRowDelegate::rowWidth() const { return std::max(200, view_->viewport()->width()); }

bool SmsHistoryRowDelegate::showsErrorBox(int row) const {
    return row >= 0 && row < model_->rowCount() && model_->isExpanded(row) && model_->at(row).errorMessage.has_value();
}

const SmsErrorBox* SmsHistoryRowDelegate::errorBoxFor(int row) const {
    if (!showsErrorBox(row)) return nullptr;
    const SmsMailingJob& j = model_->at(row);
    box_->setError(j.errorCode, j.errorMessage);
    return box_.get();
}

int SmsHistoryRowDelegate::textHeight(const SmsMailingJob& job, bool expanded, int width) const {
    return smsLinesHeight(smsWrapped(job.text.value_or(QString()), smsRowFont(13), width, expanded ? 0 : 2),
                          smsRowFont(13));
}

int SmsHistoryRowDelegate::boxHeight(int width) const {
    box_->ensurePolished();
    if (box_->layout()) box_->layout()->activate();
    const int h = box_->hasHeightForWidth() ? box_->heightForWidth(width) : box_->sizeHint().height();
    return std::max(h, box_->minimumSizeHint().height());
}

QSize SmsHistoryRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int row = index.row();
    if (row >= model_->rowCount()) return {};
    const SmsMailingJob& j = model_->at(row);
    const QList<QRect> cols = smsTableColumns(QRect(0, 0, rowWidth(), 10), smsHistoryFlexes);
    const QFontMetrics body(smsRowFont(14));
    const QFontMetrics small(smsRowFont(12));
    int client = body.lineSpacing() + (j.phoneNumber && !j.phoneNumber->isEmpty() ? small.lineSpacing() : 0);
    int tpl = 2 * small.lineSpacing();
    int h = std::max({client, tpl, textHeight(j, model_->isExpanded(row), cols[2].width()), small.height() + 8});
    if (const SmsErrorBox* box = errorBoxFor(row)) {
        (void)box;
        h += 8 + boxHeight(rowWidth() - 32);
    }
    return {rowWidth(), h + 2 * smsRowPad + 1};
}

void SmsHistoryRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    if (row >= model_->rowCount()) return;
    const SmsMailingJob& j = model_->at(row);
    const bool expanded = model_->isExpanded(row);
    smsPaintHover(*p, option);
    const QRect inner = option.rect.adjusted(0, smsRowPad, 0, -smsRowPad - 1);
    const QList<QRect> cols = smsTableColumns(inner, smsHistoryFlexes);
    const QFont body = smsRowFont(14, QFont::Medium);
    const QFont text = smsRowFont(13);
    const QFont small = smsRowFont(12);
    const QColor ink = option.palette.color(QPalette::Text);

    // Client, and the job's own phone under it.
    QStringList client{QFontMetrics(body).elidedText(smsHistoryClientText(j), Qt::ElideRight, cols[0].width())};
    smsPaintLines(*p, cols[0], client, body, ink);
    if (j.phoneNumber && !j.phoneNumber->isEmpty())
        smsPaintLines(*p, cols[0].adjusted(0, QFontMetrics(body).lineSpacing(), 0, 0),
                      {QFontMetrics(small).elidedText(*j.phoneNumber, Qt::ElideRight, cols[0].width())}, small,
                      mutedColor());
    smsPaintLines(*p, cols[1],
                  smsWrapped(j.templateTitleFor(localeOf(view_)).value_or(u"—"_s), small, cols[1].width(), 2), small,
                  mutedColor());
    smsPaintLines(*p, cols[2], smsWrapped(j.text.value_or(QString()), text, cols[2].width(), expanded ? 0 : 2), text,
                  ink);
    smsPaintPill(*p, cols[3], smsJobStatusLabel(j), smsJobStatusColor(j.status));
    smsPaintLines(*p, cols[4], {smsHistoryDateText(j)}, small, mutedColor(), Qt::AlignRight);

    if (const SmsErrorBox* shown = errorBoxFor(row)) {
        auto* box = const_cast<SmsErrorBox*>(shown);
        const int width = option.rect.width() - 32;
        const int h = boxHeight(width);
        box->resize(width, h);
        if (box->layout()) box->layout()->activate();
        const QPoint at(option.rect.left() + 16, option.rect.bottom() - smsRowPad - h);
        p->drawPixmap(at, box->grab());
    }
}

}  // namespace mailings
