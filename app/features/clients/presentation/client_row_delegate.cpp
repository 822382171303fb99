/*
 * Draws a client row by hand and works out which balances it shows, in what colours and in what
 * font. paint() splits the row with columns(), takes the avatar letter, name and phone from model
 * roles, and reads the balances from the model's own row. shownBalance() turns those into coloured
 * lines, and balanceLines() fits them to the column width. The base class's painting is never
 * called, so a selected row looks like any other and only hovering changes the background.
 */
#include "features/clients/presentation/client_row_delegate.h"

#include "features/clients/presentation/clients_list_model.h"
#include "shared/format/display_text.h"
#include "shared/format/money_format.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"

#include <QtGui/QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int clientRowPadding = 16;
constexpr int clientAvatar = 36;
constexpr int clientCompactAvatar = 30;
}  // namespace

// Uses whole twelfths and gives the remainder to the balance. A row 640 wide has 608 inside the
// padding and a unit of 50, so the columns get 250, 200 and 158.
QList<QRect> ClientRowDelegate::columns(const QRect& row) {
    const QRect inner = row.adjusted(clientRowPadding, 0, -clientRowPadding, 0);
    const int unit = inner.width() / 12;
    const QRect name(inner.left(), inner.top(), unit * 5, inner.height());
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to start next to it.
    const QRect phone(name.right() + 1, inner.top(), unit * 4, inner.height());
    const QRect balance(phone.right() + 1, inner.top(), inner.right() - phone.right(), inner.height());
    return {name, phone, balance};
}

QString ClientRowDelegate::balanceText(const QString& balance, const QString& currency) {
    return format::formatMoney(format::parseAmount(balance), currency);
}

QColor ClientRowDelegate::balanceColor(const QString& balance) {
    const double v = format::parseAmount(balance);
    if (v < 0) return AppColors::errorColor();
    if (v > 0) return AppColors::positive();
    return AppTheme::colors().onSurface;
}

// The result has at least one line in each case, which the call to lines.first() at the end relies
// on.
ClientRowDelegate::ShownBalance ClientRowDelegate::shownBalance(const ShopClient& client, const QString& shopCurrency) {
    ShownBalance shown;
    if (client.balances.isEmpty()) {
        const QString balance = client.balance.value_or(QString());
        shown.lines.push_back({balanceText(balance, shopCurrency), balanceColor(balance)});
    } else {
        for (const ShopClientBalance& b : client.balances) {
            const QString balance = b.balance.value_or(QString());
            // Drops amounts that would round to 0.00: 0.004 is skipped, -0.01 stays.
            if (std::abs(format::parseAmount(balance)) < 0.005) continue;
            shown.lines.push_back({balanceText(balance, b.currencyCode.value_or(QString())), balanceColor(balance)});
        }
        // All currencies were dropped, so the first stands for them. Its colour is the neutral one
        // and not balanceColor(), which would paint a leftover of -0.003 red.
        if (shown.lines.isEmpty()) {
            const ShopClientBalance& first = client.balances.first();
            shown.lines.push_back(
                {balanceText(first.balance.value_or(QString()), first.currencyCode.value_or(QString())),
                 AppTheme::colors().onSurface});
        }
    }
    QStringList texts;
    bool owes = false;
    for (const auto& [text, color] : shown.lines) {
        texts << text;
        // The line's colour doubles as the sign of a debt, so balanceColor() must go on using
        // errorColor() for negative amounts.
        owes = owes || color == AppColors::errorColor();
    }
    shown.text = texts.join(u"  \u00b7  "_s);
    // One colour serves the joined text: 50 USD ahead and 100 000 UZS owed reads red as a whole.
    // Without a debt the first line's colour is used.
    shown.color = owes ? AppColors::errorColor() : shown.lines.first().second;
    return shown;
}

// The font is an output that must not be null. The caller has to paint with it, since fitting and
// eliding were measured in it.
QList<std::pair<QString, QColor>> ClientRowDelegate::balanceLines(const ShownBalance& shown, int width, QFont* font) {
    *font = theme::uiFont(14, QFont::DemiBold);
    if (QFontMetrics(*font).horizontalAdvance(shown.text) <= width) return {{shown.text, shown.color}};
    // One currency a line, under each other, when they do not fit side by side.
    const qsizetype count = shown.lines.size();
    // Two lines keep size 14, three get 12, four or more get 10. A single balance too wide for the
    // column also comes here and is elided at 14.
    if (count > 2) *font = theme::uiFont(count > 3 ? 10 : 12, QFont::DemiBold);
    const QFontMetrics metrics(*font);
    QList<std::pair<QString, QColor>> out;
    // Eliding on the left cuts the leading part and keeps the end of the text.
    for (const auto& [text, color] : shown.lines)
        out.push_back({metrics.elidedText(text, Qt::ElideLeft, width), color});
    return out;
}

void ClientRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const ThemeColors& colors = AppTheme::colors();
    // The hover tint is filled first, so that everything else is drawn over it.
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = colors.outline;
        hover.setAlphaF(0.35);
        painter->fillRect(option.rect, hover);
    }
    // The divider under every row but the last.
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(colors.outline);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    const QList<QRect> cols = columns(option.rect);

    const int side = compact_ ? clientCompactAvatar : clientAvatar;
    // Centres the circle in the row: at 60 high the centre is y 29, and a side of 36 starts at 11.
    const QRect avatar(cols[0].left(), cols[0].center().y() - side / 2, side, side);
    QColor soft = AppColors::primaryColor();
    soft.setAlphaF(0.12);
    // No pen keeps an outline off the circle; the text after it needs a pen again.
    painter->setPen(Qt::NoPen);
    painter->setBrush(soft);
    painter->drawEllipse(avatar);
    painter->setPen(AppColors::primaryColor());
    painter->setFont(theme::uiFont(compact_ ? 13 : 15, QFont::DemiBold));
    painter->drawText(avatar, Qt::AlignCenter, index.data(ClientsListModel::AvatarRole).toString());

    // Starts 12 pixels after the avatar and stops 8 short of the phone column, so an elided name
    // never touches it.
    const QRect nameRect = cols[0].adjusted(side + 12, 0, -8, 0);
    painter->setPen(colors.onSurface);
    painter->setFont(theme::uiFont(14, QFont::Medium));
    const QString name = format::displayText(index.data(ClientsListModel::NameRole).toString());
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));

    painter->setPen(colors.secondaryText);
    painter->setFont(theme::uiFont(14));
    const QRect phoneRect = cols[1].adjusted(0, 0, -8, 0);
    painter->drawText(
        phoneRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter->fontMetrics().elidedText(format::displayText(index.data(ClientsListModel::PhoneRole).toString()),
                                          Qt::ElideRight, phoneRect.width()));

    // BalanceRole carries a single string, while the column needs the whole list of balances, so
    // the row is read from the model itself. Behind a proxy model the cast gives null and the
    // balance column stays empty.
    const auto* model = qobject_cast<const ClientsListModel*>(index.model());
    if (model && index.row() < model->rows().size()) {
        const ShownBalance shown = shownBalance(model->rows()[index.row()], currency_ ? currency_() : QString());
        QFont font;
        const QList<std::pair<QString, QColor>> lines = balanceLines(shown, cols[2].width(), &font);
        const QFontMetrics metrics(font);
        const int count = int(lines.size());
        // Lines are squeezed when the row is too low for them: four in a compact row of 46 get at
        // most 11 each.
        const int lineHeight = std::min(metrics.height(), option.rect.height() / std::max(1, count));
        // Centres the whole block of lines; those four take 44 pixels and start at the row's top
        // edge.
        int y = cols[2].center().y() - lineHeight * count / 2;
        painter->setFont(font);
        for (const auto& [text, color] : lines) {
            painter->setPen(color);
            painter->drawText(QRect(cols[2].left(), y, cols[2].width(), lineHeight), Qt::AlignVCenter | Qt::AlignRight,
                              text);
            y += lineHeight;
        }
    }
    painter->restore();
}

// The height depends only on the compact flag. setCompact() emits no signal, so a change shows
// once the view asks for sizes again.
QSize ClientRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), compact_ ? compactRowHeight : rowHeight};
}
