/*
 * Turns voice mailings and calls into table rows: label texts, status colours, list models, a
 * delegate that measures and paints call rows, and a list view that handles input. Calls enter
 * through setCalls(), whose model reset drops the delegate's measured widths; the next layout or
 * paint measures them again. Row height, painting, button hit areas and the head of a filled table
 * take their cells from columns(), so a change there moves them together. Mouse, keys and menu end
 * in toggling a row, opening its audio or cancelling its call. Cancelling runs as a coroutine that
 * works by call id, because row numbers can change while it waits.
 */
#include "features/voice_mailings/presentation/voice_rows.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/mailings_common/presentation/mailing_widgets.h"
#include "features/voice_mailings/presentation/voice_template_editor_dialog.h"
#include "features/voice_mailings/voice_mailings_controller.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mailings {
namespace {

// Client and text share the free width one to two. The zeros are the status, date and buttons
// columns, whose widths come from minimums(); both lists must keep the same column order.
const QList<int> voiceCallFlexes{1, 2, 0, 0, 0};
constexpr int voiceButtonSize = 28;
constexpr int voiceBoxPadX = 10;
constexpr int voiceBoxPadY = 8;

QFont voiceRowFont(int px, QFont::Weight w = QFont::Normal) { return theme::uiFont(px, w); }

// Null and empty both count as not filled, but a string of blanks counts as filled.
bool voiceFilled(const std::optional<QString>& s) { return s && !s->isEmpty(); }

// Coroutines take their inputs as parameters: a capturing lambda's closure would die before
// they resume.
QCoro::Task<void> voiceListCancel(QPointer<VoiceCallList> self, ProviderContainer* container, qint64 callId,
                                  qint64 shopId, std::function<void()> afterCancel) {
    // The list is handed over as a plain widget here; cancelVoiceCall() takes its own guarded
    // pointer to it before it first waits.
    QCoro::Task<bool> cancelling = cancelVoiceCall(self.data(), *container, callId, shopId);
    const bool cancelled = co_await std::move(cancelling);
    // The list may be destroyed during the wait, so self is tested again. The callback is this
    // coroutine's own copy and does not depend on the list's member.
    if (cancelled && self && afterCancel) afterCancel();
}

}  // namespace

// ---- vocabulary

QString voiceCallStatusLabel(const std::optional<QString>& status) {
    // A missing status becomes an empty string, matches no case and ends at the same "pending"
    // label as an unknown status.
    const QString s = status.value_or(QString());
    if (s == u"delivered" || s == u"completed") return l10n::tr(u"Выполнен", u"Bajarildi");
    if (s == u"sent") return l10n::tr(u"Отправлено", u"Yuborilgan");
    if (s == u"calling" || s == u"processing") return l10n::tr(u"В процессе", u"Jarayonda");
    if (s == u"failed") return l10n::tr(u"Ошибка", u"Muvaffaqiyatsiz");
    if (s == u"cancelled") return l10n::tr(u"Отменен", u"Bekor qilingan");
    if (s == u"scheduled") return l10n::tr(u"Запланировано", u"Rejalashtirilgan");
    if (s == u"no_answer" || s == u"busy") return l10n::tr(u"Нет ответа", u"Javob berilmadi");
    return l10n::tr(u"Ожидает", u"Kutilmoqda");
}

// Colours group more coarsely than the labels: sent, calling and processing share the primary
// colour, while cancelled, scheduled, no_answer, busy, missing and unknown statuses are all muted.
QColor voiceCallStatusColor(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"delivered" || s == u"completed") return mailingGreen();
    if (s == u"sent" || s == u"calling" || s == u"processing") return AppColors::primaryColor();
    if (s == u"failed") return AppColors::errorColor();
    return mutedColor();
}

QCoro::Task<bool> cancelVoiceCall(QWidget* context, ProviderContainer& container, qint64 callId, qint64 shopId) {
    // The coroutine outlives this call, so the widget is watched through a QPointer. The container
    // is held by reference and must stay alive until the coroutine ends.
    QPointer<QWidget> self(context);
    QCoro::Task<bool> asking = confirm(context, l10n::tr(u"Отменить звонок", u"Qo'ng'iroqni bekor qilish"),
                                       l10n::tr(u"Отменить этот звонок?", u"Ushbu qo'ng'iroqni bekor qilmoqchimisiz?"),
                                       l10n::tr(u"Да, отменить", u"Ha, bekor qilish"), true);
    const bool yes = co_await std::move(asking);
    // The page may have been closed or hidden while the question was open; in that case the
    // request is not sent.
    if (!yes || !self || !self->isVisible()) co_return false;
    QCoro::Task<ApiResult<Unit>> cancelling =
        withLoading(self.data(), container.read(voiceMailingsRepositoryProvider).cancelCall(callId, shopId));
    const ApiResult<Unit> result = co_await std::move(cancelling);
    // The request has already finished here, so false does not prove that the call still stands:
    // it also covers a widget that has gone or been hidden.
    if (!self || !self->isVisible()) co_return false;
    if (result.isFailure()) {
        showError(self.data(), result.failure().message);
        co_return false;
    }
    showSuccess(self.data(), l10n::tr(u"Звонок отменён", u"Qo'ng'iroq bekor qilindi"));
    // Reached after a successful cancel alone; a failed one shows its message and leaves the lists
    // as they are.
    refreshVoiceMailings(container);
    co_return true;
}

// The name is tested trimmed but returned as stored. With name "  ", an empty client phone and
// call phone "123", the result is "123".
QString voiceCallClientText(const VoiceCall& call) {
    if (call.clientName && !call.clientName->trimmed().isEmpty()) return *call.clientName;
    if (voiceFilled(call.clientPhone)) return *call.clientPhone;
    if (voiceFilled(call.phoneNumber)) return *call.phoneNumber;
    return u"—"_s;
}

// The call's own number comes first here, the reverse of the phone order in voiceCallClientText().
// The value doubles as the client column's minimum width.
QString voiceCallPhoneText(const VoiceCall& call) {
    return voiceFilled(call.phoneNumber) ? *call.phoneNumber : call.clientPhone.value_or(QString());
}

// The first timestamp present wins, so a call with both scheduledAt and calledAt shows when it was
// called, and the planned time stays until something later is known.
QString voiceCallDateText(const VoiceCall& call) {
    const std::optional<QDateTime> when = call.answeredAt ? call.answeredAt
                                          : call.calledAt ? call.calledAt
                                          : call.endedAt  ? call.endedAt
                                                          : call.scheduledAt;
    return when ? format::formatDateTime(*when) : QString();
}

// The code gets its own line, and errorLines() relies on that line break. Code "12" with message
// "Busy" gives two lines, the message alone gives one, and a code without a message gives nothing.
QString voiceCallErrorText(const VoiceCall& call) {
    if (!voiceFilled(call.errorMessage)) return {};
    QString box;
    if (call.errorCode) box = l10n::tr(u"Код ошибки", u"Xato kodi") + u": "_s + *call.errorCode + u'\n';
    return box + *call.errorMessage;
}

bool voiceCallHasAudio(const VoiceCall& call) { return voiceFilled(call.audioUrl); }

TableHeaderRow* voiceCallHead(VoiceCallList* list, QWidget* parent) {
    auto* head = new TableHeaderRow({{l10n::tr(u"Клиент", u"Mijoz"), voiceCallFlexes[0]},
                                     {l10n::tr(u"Текст", u"Matn"), voiceCallFlexes[1]},
                                     {l10n::tr(u"Статус", u"Holat"), voiceCallFlexes[2]},
                                     {l10n::tr(u"Дата", u"Sana"), voiceCallFlexes[3], true},
                                     {QString(), voiceCallFlexes[4], true}},
                                    parent);
    // With no list there are no measured cells to follow, so the head keeps its own placement from
    // the flexes.
    if (!list) return head;
    QPointer<VoiceCallList> rows(list);
    // The head may outlive the list, hence the guarded pointer. Once the list is gone, the columns
    // are computed from the flexes without measured minimums.
    head->placeCells([rows](const QRect& band, int, int) {
        if (!rows) return mailingTableColumns(band, voiceCallFlexes);
        return rows->rowDelegate()->columns(band);
    });
    // New calls, new widths.
    QObject::connect(list->callModel(), &QAbstractItemModel::modelReset, head,
                     [head] { head->layout()->invalidate(); });
    return head;
}

// ---- mailing rows

void VoiceMailingsListModel::setMailings(QList<VoiceMailing> mailings) {
    // The swap must sit between the two reset calls, so that attached views drop their old indexes
    // before they read the new rows.
    beginResetModel();
    mailings_ = std::move(mailings);
    endResetModel();
}

int VoiceMailingsListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(mailings_.size());
}

QVariant VoiceMailingsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= mailings_.size()) return {};
    const VoiceMailing& m = mailings_.at(index.row());
    if (role == Qt::DisplayRole) return m.title();
    if (role == Qt::AccessibleTextRole)
        return m.title() + u", "_s + batchStatusLabel(m.status) + u", "_s +
               mailingRowCountsText(voiceMailingRowFields(m));
    return {};
}

// Failed calls count as progress too, and missing counts as zero: 7 completed and 2 failed out of
// 10 give 9 of 10.
MailingRowFields voiceMailingRowFields(const VoiceMailing& m) {
    return {m.title(), m.status, m.completedCalls.value_or(0) + m.failedCalls.value_or(0), m.totalCalls.value_or(0),
            m.createdAt};
}

MailingRowDelegate* voiceMailingRowDelegate(QAbstractItemView* view, VoiceMailingsListModel* model) {
    // The callback can be asked after the model has gone or with a stale row number; both answer
    // nullopt instead of reading the list.
    QPointer<VoiceMailingsListModel> rows(model);
    return new MailingRowDelegate(view, [rows](int row) -> std::optional<MailingRowFields> {
        if (!rows || row < 0 || row >= rows->rowCount()) return std::nullopt;
        return voiceMailingRowFields(rows->at(row));
    });
}

// ---- call rows

void VoiceCallsListModel::setCalls(QList<VoiceCall> calls) {
    beginResetModel();
    calls_ = std::move(calls);
    // Opened rows are remembered by number, not by call. Without this, a new call landing on row 3
    // would appear opened because the former one was.
    expanded_.clear();
    endResetModel();
}

void VoiceCallsListModel::toggle(int row) {
    if (row < 0 || row >= calls_.size()) return;
    // QSet::remove() tells whether the row was there, so one line flips the state: an opened row
    // is closed, a closed one is inserted.
    if (!expanded_.remove(row)) expanded_.insert(row);
    // The row's height changes: a layout change makes the view ask for it again.
    emit layoutAboutToBeChanged();
    // No row moves, so persistent indexes need no update. This is not a reset either, so the
    // measured column widths and the other opened rows survive.
    emit layoutChanged();
}

int VoiceCallsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(calls_.size()); }

QVariant VoiceCallsListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= calls_.size()) return {};
    const VoiceCall& c = calls_.at(index.row());
    if (role == Qt::DisplayRole) return voiceCallClientText(c);
    // Screen readers get the whole text, even while the closed row paints two lines of it.
    if (role == Qt::AccessibleTextRole)
        return voiceCallClientText(c) + u", "_s + voiceCallStatusLabel(c.status) + u", "_s + c.text.value_or(QString());
    return {};
}

VoiceCallRowDelegate::VoiceCallRowDelegate(QAbstractItemView* view, VoiceCallsListModel* model, bool errorsShown)
    : QStyledItemDelegate(view), view_(view), model_(model), errorsShown_(errorsShown) {
    // Widths depend on every call in the list, so a new set of calls makes them stale. They are
    // measured again when next asked for.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { widths_.reset(); });
}

const VoiceCallRowDelegate::Widths& VoiceCallRowDelegate::widths() const {
    // Status labels are translated, so a language change makes the cache stale although the calls
    // are the same.
    if (widths_ && widths_->language == l10n::language()) return *widths_;
    // These fonts must match the ones paint() uses for the phone, the pill and the date; otherwise
    // the measured columns cut their text or waste room.
    const QFontMetrics phoneFm(voiceRowFont(12));
    const QFontMetrics pillFm(theme::uiFont(12, QFont::DemiBold));
    const QFontMetrics dateFm(voiceRowFont(13));
    Widths w;
    w.language = l10n::language();
    // Every row is measured, not just the visible ones, so the columns stay put while scrolling
    // and line up between rows.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const VoiceCall& c = model_->at(row);
        w.phone = std::max(w.phone, phoneFm.horizontalAdvance(voiceCallPhoneText(c)) + 1);
        // The 20 extra pixels are room for the pill around its label.
        w.status = std::max(w.status, pillFm.horizontalAdvance(voiceCallStatusLabel(c.status)) + 20);
        const QString date = voiceCallDateText(c);
        w.date = std::max(w.date, dateFm.horizontalAdvance(date) + 1);
        // The date is measured whole and in pieces between spaces; the widest piece becomes the
        // column's minimum when the date is broken over two lines.
        for (const QString& part : date.split(u' ', Qt::SkipEmptyParts))
            w.day = std::max(w.day, dateFm.horizontalAdvance(part) + 1);
        const bool audio = voiceCallHasAudio(c);
        const bool cancel = c.isCancellable();
        // Both buttons need 28 + 28 + 2 = 58 pixels, one needs 28, and a list without buttons
        // gives the column no width.
        w.buttons = std::max(
            w.buttons, (audio ? voiceButtonSize : 0) + (cancel ? voiceButtonSize : 0) + (audio && cancel ? 2 : 0));
    }
    widths_ = w;
    return *widths_;
}

bool VoiceCallRowDelegate::dateOnTwoLines(int rowWidth) const {
    const Widths& w = widths();
    // The margins and the four spaces between the columns.
    const int rest = rowWidth - 2 * 16 - 4 * 8 - w.status - w.date - w.buttons;
    // What is left after the phone is the text's share. For a row of 500, status 90, date 120 and
    // buttons 58, rest is 500 - 32 - 32 - 268 = 168; a phone of 100 leaves 68, below 120, so the
    // date breaks. A phone of 40 leaves 128 and it stays on one line.
    return rest - w.phone < textFloor;
}

QList<int> VoiceCallRowDelegate::minimums(int rowWidth) const {
    const Widths& w = widths();
    // In the order of voiceCallFlexes. The text has no minimum because it wraps into whatever is
    // left.
    return {w.phone, 0, w.status, dateOnTwoLines(rowWidth) ? w.day : w.date, w.buttons};
}

QList<QRect> VoiceCallRowDelegate::columns(const QRect& row) const {
    // The minimums depend on the width alone, so rectangles of equal width get the same column
    // widths whatever their height. sizeHint() relies on this.
    return mailingTableColumns(row, voiceCallFlexes, minimums(row.width()));
}

// The floor of 200 keeps wrapping widths usable while the viewport is narrower than that.
int VoiceCallRowDelegate::rowWidth() const { return std::max(200, view_->viewport()->width()); }

// Both sizeHint() and paint() ask this, so the room reserved for the box and the box itself appear
// together.
bool VoiceCallRowDelegate::showsErrorBox(int row) const {
    if (row < 0 || row >= model_->rowCount()) return false;
    return voiceFilled(model_->at(row).errorMessage) && (errorsShown_ || model_->isExpanded(row));
}

QStringList VoiceCallRowDelegate::errorLines(const VoiceCall& call, int width) const {
    QStringList lines;
    // Each part is wrapped by itself, so the code line never runs into the message. The limit of 0
    // means all lines, as for the text of an opened row.
    for (const QString& part : voiceCallErrorText(call).split(u'\n'))
        lines << mailingWrapped(part, voiceRowFont(12), width - 2 * voiceBoxPadX, 0);
    return lines;
}

QRect VoiceCallRowDelegate::cancelRect(const QRect& rowRect, int row) const {
    // An empty rectangle contains no point, so hit tests and tooltips need no separate check for a
    // missing button.
    if (row < 0 || row >= model_->rowCount() || !model_->at(row).isCancellable()) return {};
    const QRect col = columns(rowRect).last();
    // QRect::right() is the last pixel inside, hence the + 1. For a column at 700 with width 58,
    // right() is 757 and the button starts at 758 - 28 = 730.
    return {col.right() + 1 - voiceButtonSize, rowRect.top() + mailingRowPad - 4, voiceButtonSize, voiceButtonSize};
}

QRect VoiceCallRowDelegate::audioRect(const QRect& rowRect, int row) const {
    if (row < 0 || row >= model_->rowCount() || !voiceCallHasAudio(model_->at(row))) return {};
    const QRect col = columns(rowRect).last();
    const QRect cancel = cancelRect(rowRect, row);
    // The audio button stands 2 pixels left of the cancel button, or takes its place at the edge
    // when the call cannot be cancelled. Continuing the example: 730 - 2 - 28 = 700, exactly the
    // column's left edge.
    const int right = cancel.isEmpty() ? col.right() + 1 : cancel.left() - 2;
    return {right - voiceButtonSize, rowRect.top() + mailingRowPad - 4, voiceButtonSize, voiceButtonSize};
}

QSize VoiceCallRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int row = index.row();
    if (row < 0 || row >= model_->rowCount()) return {};
    const VoiceCall& c = model_->at(row);
    const int width = rowWidth();
    // Only the column widths are used here; the height of 10 is arbitrary.
    const QList<QRect> cols = columns(QRect(0, 0, width, 10));
    const QFontMetrics body(voiceRowFont(14, QFont::DemiBold));
    const QFontMetrics small(voiceRowFont(12));
    const int client = body.lineSpacing() + (voiceCallPhoneText(c).isEmpty() ? 0 : small.lineSpacing());
    const QFont text = voiceRowFont(13);
    // A closed row shows at most two lines of text, an opened one all of them. paint() must wrap
    // with the same font, width and limit, or the text will not fit the row.
    const int lines = mailingLinesHeight(
        mailingWrapped(c.text.value_or(QString()), text, cols[1].width(), model_->isExpanded(row) ? 0 : 2), text);
    const int date = QFontMetrics(voiceRowFont(13)).lineSpacing() * (dateOnTwoLines(width) ? 2 : 1);
    // The row is as tall as its tallest cell. A button counts as 4 less than its size because it
    // starts 4 pixels above the content.
    int h = std::max({client, lines, date, small.height() + 8, voiceButtonSize - 4});
    // The box adds a gap of 8, its wrapped lines and its padding above and below. The 32 is the
    // row's side margins, which paint() subtracts as well.
    if (showsErrorBox(row)) h += 8 + mailingLinesHeight(errorLines(c, width - 32), voiceRowFont(12)) + 2 * voiceBoxPadY;
    return {width, h + 2 * mailingRowPad + 1};
}

void VoiceCallRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    if (row < 0 || row >= model_->rowCount()) return;
    const VoiceCall& c = model_->at(row);
    paintMailingRowBackground(*p, option);
    // Takes off the same padding and extra bottom pixel that sizeHint() added.
    const QRect inner = option.rect.adjusted(0, mailingRowPad, 0, -mailingRowPad - 1);
    const QList<QRect> cols = columns(inner);
    const QFont body = voiceRowFont(14, QFont::DemiBold);
    const QFont small = voiceRowFont(12);
    const QFont text = voiceRowFont(13);
    const QColor ink = option.palette.color(QPalette::Text);

    paintMailingLines(*p, cols[0],
                      {QFontMetrics(body).elidedText(voiceCallClientText(c), Qt::ElideRight, cols[0].width())}, body,
                      ink);
    const QString phone = voiceCallPhoneText(c);
    // The phone starts one client line lower. Without a phone, sizeHint() reserves no second line.
    if (!phone.isEmpty())
        paintMailingLines(*p, cols[0].adjusted(0, QFontMetrics(body).lineSpacing(), 0, 0),
                          {QFontMetrics(small).elidedText(phone, Qt::ElideRight, cols[0].width())}, small,
                          mutedColor());
    paintMailingLines(
        *p, cols[1], mailingWrapped(c.text.value_or(QString()), text, cols[1].width(), model_->isExpanded(row) ? 0 : 2),
        text, ink);
    paintMailingPill(*p, cols[2], voiceCallStatusLabel(c.status), voiceCallStatusColor(c.status));
    const QString date = voiceCallDateText(c);
    // On two lines, the part before the first space goes above and the rest below;
    // dateOnTwoLines() gets the full row width, as in sizeHint().
    paintMailingLines(*p, cols[3],
                      dateOnTwoLines(option.rect.width()) ? QStringList{date.section(u' ', 0, 0), date.section(u' ', 1)}
                                                          : QStringList{date},
                      voiceRowFont(13), mutedColor(), Qt::AlignRight);

    const auto button = [&](const QRect& r, char16_t glyph, const QColor& color) {
        // A button the call lacks has an empty rectangle and is not drawn. The inset of 4 on each
        // side leaves 20 of the 28 pixels for the glyph.
        if (!r.isEmpty()) glyphIcon(glyph, color, 20).paint(p, r.adjusted(4, 4, -4, -4));
    };
    button(audioRect(option.rect, row), icons::volumeUp, ink);
    button(cancelRect(option.rect, row), icons::cancel, AppColors::errorColor());

    if (showsErrorBox(row)) {
        const int width = option.rect.width() - 32;
        const QStringList lines = errorLines(c, width);
        const int h = mailingLinesHeight(lines, small) + 2 * voiceBoxPadY;
        // Placed from the bottom up. With content height c, the row is c + 8 + h + 2 *
        // mailingRowPad + 1 tall, so the box starts at mailingRowPad + c + 8, right after the gap
        // that sizeHint() reserved.
        const QRect box(option.rect.left() + 16, option.rect.bottom() - mailingRowPad - h, width, h);
        // Save and restore keep antialiasing from leaking into the text and rows painted
        // afterwards.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(box), 8, 8);
        p->fillPath(path, withAlpha(AppColors::errorColor(), 0.08));
        p->restore();
        paintMailingLines(*p, box.adjusted(voiceBoxPadX, voiceBoxPadY, -voiceBoxPadX, -voiceBoxPadY), lines, small,
                          AppColors::errorColor());
    }
}

bool VoiceCallRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // The buttons are painted, not widgets, so their tooltips are found by the same rectangles
    // that painting and clicks use. Returning true stops the default handling.
    if (event->type() == QEvent::ToolTip) {
        if (audioRect(option.rect, index.row()).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), l10n::tr(u"Открыть аудио", u"Audioni ochish"), view);
            return true;
        }
        if (cancelRect(option.rect, index.row()).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), l10n::tr(u"Отменить звонок", u"Qo'ng'iroqni bekor qilish"), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// ---- the calls list

VoiceCallList::VoiceCallList(ProviderContainer& container, qint64 shopId, std::function<void()> afterCancel,
                             QWidget* parent)
    : QListView(parent), container_(container), shopId_(shopId), afterCancel_(std::move(afterCancel)) {
    setObjectName(u"voiceCallList"_s);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    // Rows are laid out again when the list is resized, since wrapping, and with it the row
    // height, depends on the viewport's width.
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    // The model must exist before the delegate, which connects to it in its constructor. Both are
    // children of the list and are deleted with it.
    model_ = new VoiceCallsListModel(this);
    setModel(model_);
    // Asks the member, not the parameter, which has already been moved from.
    delegate_ = new VoiceCallRowDelegate(this, model_, bool(afterCancel_));
    setItemDelegate(delegate_);
    // A left press on a button never reaches the base class, so pressing a button does not also
    // toggle its row through this signal.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& i) { toggleRow(i.row()); });
}

void VoiceCallList::toggleRow(int row) { model_->toggle(row); }

void VoiceCallList::openAudio(int row) {
    // The row may be -1 when a menu's call has left the list; then nothing happens. The audio test
    // also guards the dereference of audioUrl below.
    if (row < 0 || row >= model_->rowCount() || !voiceCallHasAudio(model_->at(row))) return;
    openAudioUrl(this, container_, *model_->at(row).audioUrl);
}

void VoiceCallList::cancelCall(int row) {
    if (row < 0 || row >= model_->rowCount() || !model_->at(row).isCancellable()) return;
    // Passes the id, the shop and a copy of the callback rather than the row, so a reload or a new
    // shop id during the question does not change which call is cancelled.
    spawn(voiceListCancel(QPointer<VoiceCallList>(this), &container_, model_->at(row).id, shopId_, afterCancel_), this);
}

QMenu* VoiceCallList::actionsMenu() const { return menu_; }

QMenu* VoiceCallList::openActionsMenu(int row) {
    // One menu at a time. The older one is closed even if the new row turns out to have no
    // actions.
    if (menu_) menu_->close();
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    const VoiceCall& call = model_->at(row);
    if (!voiceCallHasAudio(call) && !call.isCancellable()) return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(u"voiceCallMenu"_s);
    // The menu deletes itself on closing, and menu_ is a QPointer, so actionsMenu() then returns
    // null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const qint64 id = call.id;
    // The row is found again by its call: the list may have reloaded while the menu was open.
    const auto rowOf = [this, id] {
        for (int i = 0; i < model_->rowCount(); ++i)
            if (model_->at(i).id == id) return i;
        // When the call is gone the result is -1, which openAudio() and cancelCall() ignore.
        return -1;
    };
    if (voiceCallHasAudio(call)) {
        QAction* audio = menu->addAction(glyphIcon(icons::volumeUp, palette().color(QPalette::Text), 18),
                                         l10n::tr(u"Открыть аудио", u"Audioni ochish"));
        audio->setObjectName(u"voiceCallMenuAudio"_s);
        connect(audio, &QAction::triggered, this, [this, rowOf] { openAudio(rowOf()); });
    }
    // Checked when the menu is built; cancelCall() checks again on the click, since a reload may
    // have changed the call's state.
    if (call.isCancellable()) {
        QAction* cancel = menu->addAction(glyphIcon(icons::cancel, AppColors::errorColor(), 18),
                                          l10n::tr(u"Отменить звонок", u"Qo'ng'iroqni bekor qilish"));
        cancel->setObjectName(u"voiceCallMenuCancel"_s);
        connect(cancel, &QAction::triggered, this, [this, rowOf] { cancelCall(rowOf()); });
    }
    menu_ = menu;
    const QRect at = visualRect(model_->index(row));
    // popup() returns at once, so the caller gets the menu while it is still open. visualRect() is
    // in viewport coordinates and has to be mapped to the screen.
    menu->popup(viewport()->mapToGlobal(QPoint(at.right() - 160, at.top() + mailingRowPad + 24)));
    return menu;
}

// Takes a point in viewport coordinates. The audio flag is written only when a row is returned, so
// callers must check for -1 first.
int VoiceCallList::buttonAt(QPoint at, bool* audio) const {
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return -1;
    const QRect row = visualRect(index);
    if (delegate_->audioRect(row, index.row()).contains(at)) {
        *audio = true;
        return index.row();
    }
    if (delegate_->cancelRect(row, index.row()).contains(at)) {
        *audio = false;
        return index.row();
    }
    return -1;
}

void VoiceCallList::mousePressEvent(QMouseEvent* event) {
    // A press on a button is the button's, not the row's: the row neither opens nor becomes current.
    bool audio = false;
    if (event->button() == Qt::LeftButton && buttonAt(event->position().toPoint(), &audio) >= 0) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void VoiceCallList::mouseReleaseEvent(QMouseEvent* event) {
    bool audio = false;
    // Other mouse buttons give -1 as well and go on to the base class, as does a left release away
    // from the buttons.
    const int row = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint(), &audio) : -1;
    if (row < 0) return QListView::mouseReleaseEvent(event);
    event->accept();
    if (audio)
        openAudio(row);
    else
        cancelCall(row);
}

void VoiceCallList::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Enter on the numeric keypad arrives with KeypadModifier, so demanding no modifier at all
    // would leave that key dead.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    // Tested before the toggle keys. Shift+F10 needs Shift alone, and without a current row the
    // key goes to the base class.
    if (current.isValid() &&
        (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier))) {
        openActionsMenu(current.row());
        return;
    }
    if (current.isValid() && plain &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        toggleRow(current.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void VoiceCallList::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu is the current row's, from the mouse the row under it.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse
                                  ? indexAt(viewport()->mapFromGlobal(event->globalPos()))
                                  : currentIndex();
    // openActionsMenu() returns null for a row without actions, and the event then gets the
    // default handling.
    if (index.isValid() && openActionsMenu(index.row())) {
        event->accept();
        return;
    }
    QListView::contextMenuEvent(event);
}

}  // namespace mailings
