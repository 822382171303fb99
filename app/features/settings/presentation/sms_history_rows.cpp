/*
 * Turns message and purchase records into display strings and colours, keeps them in two flat list
 * models, and paints them as table rows. The section replaces a model's whole page at once; the
 * view then asks the delegate for a height through sizeHint and later for the drawing through
 * paint. Both delegates fetch the record from their model by row number rather than through
 * data(), which serves plain and accessible text. Measuring and painting share the same fonts,
 * paddings, column shares and line-splitting helpers, so a change to one side has to reach the
 * other or text will overrun its row.
 */
#include "features/settings/presentation/sms_history_rows.h"

#include "features/settings/data/phone_format.h"
#include "features/settings/presentation/settings_common.h"
#include "features/settings/settings_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/money_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/table_header_row.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace settings {

namespace {

constexpr int shrSidePad = 20;
// Vertical padding is counted twice in sizeHint and cut from the top and bottom in paint, so one
// constant has to feed both.
constexpr int shrSentPad = 10;
constexpr int shrOrderPad = 12;

// The standard palette's shades of those names.
const QColor shrBlue(0xFF2196F3);
const QColor shrPurple(0xFF9C27B0);
const QColor shrGrey(0xFF9E9E9E);

// Measuring and drawing both take their fonts from here; a size changed at only one of the calls
// would make elision and row heights disagree with the painted text.
QFont shrBodyFont(QFont::Weight weight = QFont::Normal) { return theme::uiFont(14, weight); }
QFont shrSmallFont() { return theme::uiFont(12); }
QColor shrMuted() { return AppTheme::colors().secondaryText; }

// Widths under 200 px are measured as 200, so a viewport that has hardly any width yet does not
// wrap the texts into absurdly tall rows.
int shrViewWidth(const QAbstractItemView* view) { return std::max(200, view->viewport()->width()); }

// Draws ready-made lines downwards from top. Nothing is wrapped or shortened here, so callers pass
// lines already cut to the cell's width in the same font.
void shrDrawLines(QPainter& p, const QRect& cell, int top, const QStringList& lines, const QFont& font,
                  const QColor& color, Qt::Alignment align = Qt::AlignLeft) {
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(color);
    int y = top;
    for (const QString& line : lines) {
        p.drawText(QRect(cell.left(), y, cell.width(), fm.height()), align | Qt::AlignVCenter, line);
        // Steps by lineSpacing, the unit the sizeHint methods multiply by, so n drawn lines take
        // the height that was reserved for them.
        y += fm.lineSpacing();
    }
}

void shrPaintRowBase(QPainter& p, const QStyleOptionViewItem& option) {
    // The hover wash goes first because it covers the whole row; painted later it would tint the
    // divider and the text.
    if (option.state & QStyle::State_MouseOver) p.fillRect(option.rect, withAlpha(AppColors::primaryColor(), 0.04));
    // The thin divider under every row.
    p.fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), AppTheme::colors().outline);
}

// The columns under the head, each but the last kept 12 px clear of its neighbour.
QList<QRect> shrCellsOf(const QRect& inner, const QList<int>& flex) {
    QList<QRect> cells = tableRowCells(inner, flex, shrSidePad, shrSidePad);
    // Only the right edge moves, so columns still start under their heads: a cell ending at 212
    // ends at 200 after this. The bound i + 1 < size leaves the last cell alone and also copes
    // with an empty list.
    for (qsizetype i = 0; i + 1 < cells.size(); ++i) cells[i].setRight(cells[i].right() - 12);
    return cells;
}

// "dd.MM.yyyy HH:mm" on one line, or the date above the time where the column is narrow.
QStringList shrTimeLines(const QString& text, int width) {
    // Measured in the normal body weight, which is what both paint methods use for the time
    // column.
    const QFontMetrics fm(shrBodyFont());
    if (fm.horizontalAdvance(text) <= width) return {text};
    // The single space between date and time gives two parts, and so two lines. Each part is
    // elided by itself, since even the date may be wider than a very narrow column.
    QStringList parts = text.split(u' ');
    for (QString& part : parts) part = fm.elidedText(part, Qt::ElideRight, width);
    return parts;
}

// Gives at most three lines, and a dash for a missing or empty message, so the cell is never
// blank. sizeHint counts these lines and paint draws them, which keeps the row height right as the
// width changes.
QStringList shrSentTextLines(const SentSms& sms, int width) {
    if (!sms.text || sms.text->isEmpty()) return {u"—"_s};
    return linesElided(*sms.text, theme::uiFont(13), width, 3);
}

}  // namespace

SentStatusLook sentStatusLook(const std::optional<QString>& status) {
    if (!status) return {l10n::tr(u"Ошибка", u"Xatolik"), shrGrey};
    // Lower-casing lets "SENT" and "sent" match the same branch; every comparison below must
    // therefore be written in lower case.
    const QString s = status->toLower();
    if (s == u"sent") return {l10n::tr(u"Отправлено", u"Jo'natildi"), shrBlue};
    if (s == u"delivered") return {l10n::tr(u"Доставлено", u"Yetkazildi"), AppColors::positive()};
    if (s == u"failed" || s == u"error") return {l10n::tr(u"Ошибка", u"Xatolik"), AppColors::errorColor()};
    if (s == u"pending") return {settings_texts::statusPending(), AppColors::attention()};
    if (s == u"waiting") return {l10n::tr(u"В ожидании", u"Kutilmoqda"), AppColors::attention()};
    if (s == u"scheduled") return {l10n::tr(u"Запланировано", u"Rejalashtirilgan"), shrPurple};
    // The lower-cased form is what gets shown, so an unlisted "QUEUED" appears as "queued".
    return {s, shrGrey};
}

QString sentRecipientTitle(const SentSms& sms) {
    if (sms.clientName) return *sms.clientName;
    return formatPhone(sms.phoneNumber);
}

// The number of entries sets the row's height in sizeHint: a named client with a named shop gives
// two small lines, a bare phone number with no shop gives none.
QStringList sentRecipientDetails(const SentSms& sms) {
    QStringList out;
    if (sms.clientName) out << formatPhone(sms.phoneNumber);
    if (sms.shopName && !sms.shopName->isEmpty()) out << *sms.shopName;
    return out;
}

// A message with no sending time yet falls back to its creation time.
QString sentTimeText(const SentSms& sms) { return format::formatDateTime(sms.sentAt ? sms.sentAt : sms.createdAt); }

// Any source other than "included" or "combo", a missing one too, reads as a single purchase. The
// tariff is appended only when it has a name, so no separator is left hanging.
QString smsOrderSourceText(const SmsOrder& order) {
    const QString source = order.source.value_or(QString());
    QString text = source == u"included" ? settings_texts::smsPurchaseIncluded()
                   : source == u"combo"  ? settings_texts::smsPurchaseCombo()
                                         : settings_texts::smsPurchaseSingle();
    if (order.tariffName && !order.tariffName->isEmpty()) text += u" · "_s + *order.tariffName;
    return text;
}

// Borrows the money formatter without a currency, so counts are written the same way as the sums
// beside them.
QString smsOrderCountText(const SmsOrder& order) { return format::formatMoney(double(order.smsCount)) + u" SMS"_s; }

QString smsOrderPriceText(const SmsOrder& order) {
    if (order.price == 0) return l10n::tr(u"Бесплатно", u"Bepul");
    return format::formatMoney(double(order.price), u"UZS");
}

// Uses the same zero test as smsOrderPriceText, so the word for a free package and the positive
// colour appear together; change both conditions as one.
QColor smsOrderPriceColor(const SmsOrder& order, const QColor& ink) {
    return order.price == 0 ? AppColors::positive() : ink;
}

// ---- models

void SentSmsListModel::setItems(QList<SentSms> items) {
    // A full reset makes views drop cached rows and invalidates persistent indexes, which the
    // section relies on to forget the hovered row when the page changes.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

// A flat list: rows exist only under the invalid root index, and a row reports no children of its
// own.
int SentSmsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant SentSmsListModel::data(const QModelIndex& index, int role) const {
    // An index past the end yields an empty value instead of reaching at(), which must not be
    // given a row outside the list.
    if (!index.isValid() || index.row() >= items_.size()) return {};
    const SentSms& s = items_.at(index.row());
    if (role == Qt::DisplayRole) return sentRecipientTitle(s);
    // Screen readers get the recipient, the status label and the whole message, not the three
    // elided lines that are painted.
    if (role == Qt::AccessibleTextRole)
        return sentRecipientTitle(s) + u", "_s + sentStatusLook(s.status).label + u", "_s + s.text.value_or(QString());
    return {};
}

void SmsOrdersListModel::setOrders(QList<SmsOrder> orders) {
    // The old orders are swapped out between the two reset calls, so no view reads a half-changed
    // list.
    beginResetModel();
    orders_ = std::move(orders);
    endResetModel();
}

int SmsOrdersListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(orders_.size()); }

QVariant SmsOrdersListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= orders_.size()) return {};
    const SmsOrder& o = orders_.at(index.row());
    if (role == Qt::DisplayRole) return smsOrderSourceText(o);
    // The painted columns are joined into one phrase here, except the time.
    if (role == Qt::AccessibleTextRole)
        return smsOrderSourceText(o) + u", "_s + smsOrderCountText(o) + u", "_s + smsOrderPriceText(o);
    return {};
}

// ---- sent rows

SentSmsRowDelegate::SentSmsRowDelegate(QAbstractItemView* view, SentSmsListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

// Repeats the inset used by paint, the extra 1 being the divider, so a hit test matches the drawn
// column. value(2) is the message column and gives an empty rectangle, containing no point, if
// there were fewer columns.
QRect SentSmsRowDelegate::textCell(const QRect& rowRect) const {
    return shrCellsOf(rowRect.adjusted(0, shrSentPad, 0, -shrSentPad - 1), sentSmsFlexes).value(2);
}

// The row is as tall as its tallest column at the present viewport width. The option is ignored
// and the width is read from the view, so heights are right only if the view asks again after a
// resize.
QSize SentSmsRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int row = index.row();
    if (row < 0 || row >= model_->rowCount()) return {};
    const SentSms& s = model_->at(row);
    const int width = shrViewWidth(view_);
    // Only the cell widths matter here; the height of 10 is a placeholder.
    const QList<QRect> cells = shrCellsOf(QRect(0, 0, width, 10), sentSmsFlexes);
    const QFontMetrics body(shrBodyFont());
    const QFontMetrics small(shrSmallFont());
    // One body line for the title plus a small line for each detail: with spacings of 18 and 15
    // and two details that is 18 + 30 = 48.
    const int recipient = body.lineSpacing() + int(sentRecipientDetails(s).size()) * small.lineSpacing();
    const int text = int(shrSentTextLines(s, cells[2].width()).size()) * QFontMetrics(theme::uiFont(13)).lineSpacing();
    const int time = int(shrTimeLines(sentTimeText(s), cells[0].width()).size()) * body.lineSpacing();
    // Only the pill's height is needed, so a one-letter label stands in for the real status.
    const int h = std::max({recipient, text, time, statusPillSize(u"X"_s).height(), body.height()});
    // Both paddings and the divider's pixel are added: a content height of 48 makes a row of 48 +
    // 20 + 1 = 69.
    return {width, h + 2 * shrSentPad + 1};
}

void SentSmsRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    // Checked before save(), so this early return leaves no unmatched painter state behind.
    if (row < 0 || row >= model_->rowCount()) return;
    const SentSms& s = model_->at(row);
    p->save();
    shrPaintRowBase(*p, option);
    // Undoes what sizeHint added, leaving exactly the content height between the paddings and
    // above the divider.
    const QRect inner = option.rect.adjusted(0, shrSentPad, 0, -shrSentPad - 1);
    const QList<QRect> cells = shrCellsOf(inner, sentSmsFlexes);
    const QColor ink = option.palette.color(QPalette::Text);
    const QFontMetrics body(shrBodyFont());
    const QFontMetrics small(shrSmallFont());

    shrDrawLines(*p, cells[0], inner.top(), shrTimeLines(sentTimeText(s), cells[0].width()), shrBodyFont(), shrMuted());

    // The title is measured in normal weight but drawn in medium, both at the same size.
    shrDrawLines(*p, cells[1], inner.top(), {body.elidedText(sentRecipientTitle(s), Qt::ElideRight, cells[1].width())},
                 shrBodyFont(QFont::Medium), ink);
    QStringList details;
    for (const QString& d : sentRecipientDetails(s)) details << small.elidedText(d, Qt::ElideRight, cells[1].width());
    // Details start one body line below the top, directly under the title, in the order and number
    // that sizeHint counted.
    shrDrawLines(*p, cells[1], inner.top() + body.lineSpacing(), details, shrSmallFont(), shrMuted());

    shrDrawLines(*p, cells[2], inner.top(), shrSentTextLines(s, cells[2].width()), theme::uiFont(13), ink);

    // The SMS column holds a short number at its right: a long status may run into the room
    // left of it and still read whole in a narrow window.
    const SentStatusLook look = sentStatusLook(s.status);
    const QString spent = QString::number(s.smsLimitSpent.value_or(0));
    // The rightmost point a pill may reach while staying 12 px clear of the number. With the last
    // cell ending at 780 and a number 20 px wide, that is 780 - 20 - 12 = 748.
    const int room = cells[4].right() - QFontMetrics(shrBodyFont(QFont::DemiBold)).horizontalAdvance(spent) - 12;
    QRect pillCell = cells[3];
    // The maximum only ever widens the cell: if the number is so long that the room ends before
    // the status column does, the column keeps its own width.
    pillCell.setRight(std::max(cells[3].right(), room));
    QSize pill = statusPillSize(look.label);
    // A pill wider than even the extended cell is narrowed to it, so it cannot cover the number.
    pill.setWidth(std::min(pill.width(), pillCell.width()));
    paintStatusPill(*p, QRect(pillCell.topLeft(), pill), look.label, look.color);

    shrDrawLines(*p, cells[4], inner.top(), {spent}, shrBodyFont(QFont::DemiBold), ink, Qt::AlignRight);
    p->restore();
}

// ---- purchase rows

SmsOrderRowDelegate::SmsOrderRowDelegate(QAbstractItemView* view, SmsOrdersListModel* model)
    : QStyledItemDelegate(view), view_(view), model_(model) {}

// Only the time can take two lines; the other columns are elided to one, so they do not affect the
// height. Two lines at a spacing of 18 give 36 + 24 + 1 = 61.
QSize SmsOrderRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = shrViewWidth(view_);
    const int row = index.row();
    // A row outside the model still gets the height of one line.
    int lines = 1;
    if (row >= 0 && row < model_->rowCount()) {
        const QList<QRect> cells = shrCellsOf(QRect(0, 0, width, 10), smsOrderFlexes);
        lines = int(shrTimeLines(format::formatDateTime(model_->at(row).createdAt), cells[0].width()).size());
    }
    return {width, std::max(1, lines) * QFontMetrics(shrBodyFont()).lineSpacing() + 2 * shrOrderPad + 1};
}

void SmsOrderRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    if (row < 0 || row >= model_->rowCount()) return;
    const SmsOrder& o = model_->at(row);
    p->save();
    shrPaintRowBase(*p, option);
    // The reverse of the padding and divider added in sizeHint, so the first line starts right
    // below the top padding.
    const QRect inner = option.rect.adjusted(0, shrOrderPad, 0, -shrOrderPad - 1);
    const QList<QRect> cells = shrCellsOf(inner, smsOrderFlexes);
    const QColor ink = option.palette.color(QPalette::Text);
    const QFontMetrics body(shrBodyFont());
    shrDrawLines(*p, cells[0], inner.top(), shrTimeLines(format::formatDateTime(o.createdAt), cells[0].width()),
                 shrBodyFont(), shrMuted());
    shrDrawLines(*p, cells[1], inner.top(), {body.elidedText(smsOrderSourceText(o), Qt::ElideRight, cells[1].width())},
                 shrBodyFont(), ink);
    shrDrawLines(*p, cells[2], inner.top(), {body.elidedText(smsOrderCountText(o), Qt::ElideRight, cells[2].width())},
                 shrBodyFont(), ink);
    // The price is elided with the semi-bold metrics it is drawn in, as the normal ones would let
    // a wider text through. It is cut at the left, so the currency at the end stays readable.
    const QFontMetrics heavy(shrBodyFont(QFont::DemiBold));
    shrDrawLines(*p, cells[3], inner.top(), {heavy.elidedText(smsOrderPriceText(o), Qt::ElideLeft, cells[3].width())},
                 shrBodyFont(QFont::DemiBold), smsOrderPriceColor(o, ink), Qt::AlignRight);
    p->restore();
}

}  // namespace settings
