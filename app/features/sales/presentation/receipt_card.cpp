/*
 * Shows a sales receipt as a card, from the shop's head down to the seller, QR code and site line.
 * ReceiptCard::build deletes the old body and makes every child again from receipt_, so a new
 * receipt means a full rebuild. The item tables are one custom-painted widget, ItemsTable: its
 * constructor turns the receipt into strings, layOut places them in rows and frames for one width,
 * and paintEvent draws that result. A layout is valid for one width and one compact mode, and the
 * mode follows the window's width, not the table's.
 */
#include "features/sales/presentation/receipt_card.h"

#include "core/printer/printer_texts.h"
#include "features/sales/sales_texts.h"
#include "shared/format/date_format.h"
#include "shared/format/display_text.h"
#include "shared/format/trade_decimal.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/qr_image.h"
#include "shared/widgets/remote_images.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace sales {

// Takes the first character of the first two words, in upper case: "oq  savdo market" gives "OS",
// and a single word gives one letter. An empty or all-blank name gives "?".
QString receiptLogoInitials(const QString& shopName) {
    const QStringList words = shopName.trimmed().split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    if (words.isEmpty()) return u"?"_s;
    QString out = words[0].left(1);
    if (words.size() > 1) out += words[1].left(1);
    return out.toUpper();
}

// The sign is turned round: a negative value prints with "+", a positive one with "-", and zero
// with none, while the amount is formatted from its absolute value. With the code USD, -50 becomes
// "+", the formatted 50, then " USD". A missing value gives an empty string.
QString receiptSignedBalance(std::optional<double> value, const OptText& currencyCode) {
    if (!value) return {};
    const double v = *value;
    const QString sign = v < 0 ? u"+"_s : v > 0 ? u"-"_s : QString();
    QString text = sign + format::TradeMoneyFormatter(currencyCode).format(std::abs(v));
    // A code that is present but empty leaves a blank at the end, which trimmed() takes off.
    if (currencyCode) text += u' ' + *currencyCode;
    return text.trimmed();
}

namespace receiptcard {

namespace {

constexpr int logoSize = 52;
constexpr int cellPaddingY = 7;
constexpr int footerPaddingY = 6;
constexpr int tableGap = 12;
// Compared with the width of the window: at 519 px the table is compact, at 520 it is not.
constexpr int compactBelow = 520;
constexpr double smallestScale = 0.85;

// Unlike receiptSignedBalance, this hands the amount to the formatter with its own sign, and adds
// the blank only together with a code that is not empty.
QString moneyWithCode(double amount, const OptText& code) {
    QString text = format::TradeMoneyFormatter(code).format(amount);
    if (code && !code->isEmpty()) text += u' ' + *code;
    return text;
}

QLabel* cardLabel(const QString& text, const QString& role, QWidget* parent, bool wrap = false) {
    QLabel* label = wrap ? wrappedTextLabel(role, parent) : plainLabel(role, parent);
    label->setText(text);
    return label;
}

QFrame* cardDivider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setProperty("role", u"divider"_s);
    return divider;
}

}  // namespace

// ---- the shop's logo ----------------------------------------------------------------------------

class Logo : public QWidget {
public:
    // The initials and the address are set once and never change afterwards, so another shop needs
    // a new Logo; ReceiptCard::build makes one each time.
    Logo(const QString& name, QString imageUrl, QWidget* parent)
        : QWidget(parent), initials_(receiptLogoInitials(name)), url_(std::move(imageUrl)) {
        setFixedSize(logoSize, logoSize);
    }

    // May be called again with another source, the same one or null. The old connection is cut
    // first, so setting the same source twice does not handle an arrival twice. The repaint at the
    // end is needed because the new source may already have the picture.
    void setImages(RemoteImages* images) {
        if (images_) disconnect(images_, nullptr, this, nullptr);
        images_ = images;
        if (images_)
            connect(images_, &RemoteImages::arrived, this, [this](const QString& url) {
                // Pictures for other addresses can arrive from the same source; they need no
                // repaint here.
                if (url == url_) update();
            });
        update();
    }
    QString initials() const { return initials_; }
    bool showsPicture() const { return !picture().isNull(); }

protected:
    // The source is asked again on each paint, so the initials give way to the picture on the
    // first repaint after it has arrived, with no state to switch.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box(rect());
        if (const QImage image = picture(); !image.isNull()) {
            drawFilledImage(&p, box, image, 12);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = AppColors::primaryColor();
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(primary, 0.12));
        p.drawRoundedRect(box, 12, 12);
        QFont f = font();
        f.setPixelSize(20);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(primary);
        p.drawText(box, Qt::AlignCenter, initials_);
    }

private:
    // A null image stands for "no picture": no source, no address, or nothing to show from the
    // source yet. Both paintEvent and showsPicture rely on this.
    QImage picture() const {
        if (!images_ || url_.isEmpty()) return {};
        return images_->image(url_);
    }

    QString initials_;
    QString url_;
    // The source is not owned. QPointer turns null when it is destroyed, and the logo then falls
    // back to its initials.
    QPointer<RemoteImages> images_;
};

// ---- a dashed separator -------------------------------------------------------------------------

class DashedRule : public QWidget {
public:
    explicit DashedRule(QWidget* parent) : QWidget(parent) {
        // ReceiptCard::dashedRuleCount finds the separators by this name, so both places must
        // change together.
        setObjectName(u"dashedRule"_s);
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor colour = AppTheme::colors().outline;
        // Dashes of 6 px start every 10 px, and only full steps are drawn: a width of 95 gives 9
        // dashes, the last one from 80 to 86.
        for (int i = 0, dashes = width() / 10; i < dashes; ++i) p.fillRect(i * 10, 0, 6, 1, colour);
    }
};

// ---- the item tables ----------------------------------------------------------------------------

namespace {

// One font at one size, with the advances of the texts it laid out: a resize lays out the same
// texts again, and looking them up costs far less than measuring them.
class MeasuredFont {
public:
    // Measures for the given device, so the advances match its resolution. The line height is
    // rounded up to whole pixels, which keeps row heights whole as well; the ascent keeps its
    // fraction.
    MeasuredFont(const QFont& font, QPaintDevice* device) : font_(font), metrics_(font, device) {
        lineHeight_ = std::ceil(metrics_.lineSpacing());
        ascent_ = metrics_.ascent();
    }
    const QFont& font() const { return font_; }
    double lineHeight() const { return lineHeight_; }
    double ascent() const { return ascent_; }
    // Entries stay valid for the life of the object because its font never changes.
    // ItemsTable::forget drops the object itself when the widget's font does.
    double advance(const QString& text) {
        if (const auto found = advances_.constFind(text); found != advances_.constEnd()) return *found;
        const double a = metrics_.horizontalAdvance(text);
        advances_.insert(text, a);
        return a;
    }

    // The text broken into lines of at most width, at blanks, and inside a word that is wider
    // than a line on its own.
    QStringList wrap(const QString& text, double width) {
        // A hair of slack: a column measured for its widest text must keep it on one line.
        width += 0.01;
        // With no room at all, or when the text already fits, it comes back untouched, runs of
        // blanks included. A text with a line break always goes through the splitting below.
        if (width <= 0.01 || (!text.contains(u'\n') && advance(text) <= width)) return {text};
        QStringList lines;
        const double space = advance(u" "_s);
        // An empty paragraph still adds an empty line, so blank lines in a note keep their height.
        for (const QString& paragraph : text.split(u'\n')) {
            QString line;
            double used = 0;
            for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
                const double w = advance(word);
                // With a width of 100 and a blank of 4, the words 40, 50 and 30 go like this: 40 +
                // 4 + 50 = 94 fits, 94 + 4 + 30 = 128 does not, so the third word opens a new
                // line.
                if (!line.isEmpty() && used + space + w <= width) {
                    line += u' ' + word;
                    used += space + w;
                    continue;
                }
                if (!line.isEmpty()) lines << line;
                if (w <= width) {
                    line = word;
                    used = w;
                    continue;
                }
                // A word wider than the line goes in pieces.
                QString piece;
                // Each piece takes at least one character, so the loop gets on even when the width
                // is less than a single glyph. The growing pieces are measured directly and not
                // through advance(), which would store every prefix.
                for (const QChar c : word) {
                    if (!piece.isEmpty() && metrics_.horizontalAdvance(piece + c) > width) {
                        lines << piece;
                        piece.clear();
                    }
                    piece += c;
                }
                // The last piece stays open as the current line, so the next word can still join
                // it.
                line = piece;
                used = advance(piece);
            }
            lines << line;
        }
        return lines;
    }

private:
    QFont font_;
    QFontMetricsF metrics_;
    double lineHeight_ = 0;
    double ascent_ = 0;
    QHash<QString, double> advances_;
};

enum class CellTone { normal, muted, primary };

struct TableCell {
    QRectF box;  // the text's area, inside the padding
    QStringList lines;
    // Borrowed from ItemsTable::fonts_. Once that map is cleared the pointer is dead, so the rows
    // must be laid out again before anyone reads them.
    MeasuredFont* font = nullptr;
    CellTone tone = CellTone::normal;
    Qt::Alignment align = Qt::AlignLeft;
};

// Grid rows and footer rows share this type and are stored from top to bottom. paintEvent searches
// them by position, so new rows must be appended in that order.
struct TableRowBox {
    double top = 0;
    double height = 0;
    bool shaded = false;
    bool ruleAbove = false;
    std::vector<TableCell> cells;
};

struct TableFrame {
    double top = 0;
    double gridBottom = 0;  // header and lines end here, the footer begins
    double bottom = 0;
    // False for a free-text description, whose box has no column lines.
    bool columns = true;
};

struct FooterLine {
    QString label;
    QString value;
    // Strong lines are the totals: their value is set at 18 px, bold and in the primary colour.
    // The discount is the line that is not strong.
    bool strong = true;
};

struct ItemLine {
    // The order matches headers_ and the columns of the grid, where the name is column 1 and the
    // quantity column 2.
    QString number, name, quantity, price, sum;
};

struct ItemTableData {
    std::vector<ItemLine> lines;
    std::vector<FooterLine> footer;
};

}  // namespace

class ItemsTable : public QWidget {
public:
    // Copies all it needs into strings and keeps no reference to the receipt, so a changed receipt
    // needs a new table. Structured items give one table per entry of itemTables(); without them
    // the description is shown as free text.
    ItemsTable(const ReceiptData& r, QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        headers_ = {u"#"_s, sales_texts::receiptName(), sales_texts::receiptQty(), sales_texts::price(),
                    sales_texts::sum()};
        const QString total = moneyWithCode(r.baseAmount, r.currencyCode);
        // Builds the footer for one currency, the discount before the totals. A receipt without
        // structured items passes nullopt.
        const auto footerOf = [&r, &total](std::optional<qint64> currencyId) {
            std::vector<FooterLine> footer;
            if (const OptText discount = r.discountFor(currencyId))
                footer.push_back({sales_texts::discount(), *discount, false});
            for (const QString& jami : r.jamiFor(currencyId, total))
                footer.push_back({sales_texts::total(), jami, true});
            return footer;
        };
        structured_ = r.hasStructuredItems();
        if (!structured_) {
            QString description = r.description.value_or(QString()).trimmed();
            // MeasuredFont::wrap breaks paragraphs at \n alone, so a \r left in the text would end
            // up in the drawn line.
            description.replace(u"\r\n"_s, u"\n"_s);
            description_ = description.isEmpty() ? format::missingValue()
                                                 : format::displayText(description, format::displayNoteLimit);
            // One entry with no lines, there for its footer. texts() and layOut take
            // tables_.front() in this mode and depend on it being present.
            tables_.push_back({{}, footerOf(std::nullopt)});
            return;
        }
        const QList<ReceiptItemTable> tables = r.itemTables();
        qsizetype longest = 0;
        for (const ReceiptItemTable& t : tables) longest = std::max(longest, t.indexes.size());
        // All tables share one set of column widths, so the number column is sized for the
        // longest: with tables of 3 and 12 lines it must hold "12".
        fitCells_[0] = {QString::number(longest)};
        for (const ReceiptItemTable& t : tables) {
            ItemTableData table;
            // Numbering starts again at 1 in each table, while index keeps pointing into the
            // receipt's full item list.
            int position = 0;
            for (const int index : t.indexes) {
                const ReceiptItem& item = r.items.at(index);
                const ReceiptCells cells = item.columns(r.currencyCode);
                ItemLine line{QString::number(++position), format::displayText(item.tableName(index, r.currencyCode)),
                              format::displayText(cells.quantity.value_or(QString())), format::displayText(cells.price),
                              format::displayText(cells.sum)};
                // fitCells_ leaves out the name: slot 0 is the number, 1 the quantity, 2 the price
                // and 3 the sum. The texts are taken before the line is moved into the table
                // below.
                fitCells_[1] << line.quantity;
                fitCells_[2] << line.price;
                fitCells_[3] << line.sum;
                table.lines.push_back(std::move(line));
            }
            table.footer = footerOf(t.currencyId);
            tables_.push_back(std::move(table));
        }
    }

    bool hasHeightForWidth() const override { return true; }
    // Answers are kept per width, and a change of mode empties them because it alters sizes at the
    // same width. On a miss layOut runs and leaves rows_ filled for the width asked about, which
    // need not be the widget's own; ensureLaidOut puts that right before the rows are used.
    int heightForWidth(int width) const override {
        const bool compact = isCompact();
        if (compact != heightsCompact_) {
            heights_.clear();
            heightsCompact_ = compact;
        }
        if (const auto found = heights_.constFind(width); found != heights_.constEnd()) return *found;
        layOut(width);
        return laidHeight_;
    }
    QSize sizeHint() const override { return {360, heightForWidth(width() > 0 ? width() : 360)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    double scale() const {
        ensureLaidOut();
        return scale_;
    }
    int padding() const { return isCompact() ? 5 : 8; }
    // Compact mode sets 13 px whatever font is inherited; otherwise the widget's own font decides.
    double baseSize() const { return isCompact() ? 13 : inheritedSize(); }
    QList<double> columnWidths() const {
        ensureLaidOut();
        return columns_;
    }
    // Zero for free text, although tables_ then has an entry that carries the footer.
    int tableCount() const { return structured_ ? int(tables_.size()) : 0; }

    // Checks the finished layout and returns one text for each problem found; an empty list means
    // that everything fits. Half a pixel of slack absorbs the fractions in widths and advances.
    QStringList fitProblems() const {
        ensureLaidOut();
        QStringList out;
        for (const TableRowBox& row : rows_)
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const TableCell& cell = row.cells[c];
                const QString text = cell.lines.join(u' ');
                if (cell.box.right() > width() + 0.5) out << u"outside the table: "_s + text;
                for (const QString& line : cell.lines)
                    if (cell.font->advance(line) > cell.box.width() + 0.5) out << u"wider than its cell: "_s + line;
                // Names may always wrap, quantities only when layOut could not give their column
                // its full width. The test for five cells limits the check to grid rows, since
                // footer rows have one label and one value.
                const bool mayWrap = c == 1 || (c == 2 && quantityNarrowed_);
                if (row.cells.size() == 5 && !mayWrap && cell.lines.size() > 1) out << u"broken over lines: "_s + text;
            }
        return out;
    }

    // Built from the stored strings before any line breaking, so the result does not depend on the
    // width and needs no layout.
    QStringList texts() const {
        QStringList out;
        const auto footer = [&out](const ItemTableData& t) {
            for (const FooterLine& f : t.footer) out << f.label + u" | "_s + f.value;
        };
        if (!structured_) {
            out << description_;
            footer(tables_.front());
            return out;
        }
        for (const ItemTableData& t : tables_) {
            out << headers_.join(u" | "_s);
            for (const ItemLine& l : t.lines)
                out << QStringList{l.number, l.name, l.quantity, l.price, l.sum}.join(u" | "_s);
            footer(t);
        }
        return out;
    }

protected:
    // Being shown or given a new parent can put the table under another window, so the resize
    // filter has to move along. A new font or screen makes every measured advance wrong, so all of
    // them are dropped. A theme change touches colours alone, which paintEvent reads afresh, so a
    // repaint is enough.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Show || e->type() == QEvent::ParentChange) watchWindow();
        if (e->type() == QEvent::FontChange || e->type() == QEvent::ScreenChangeInternal) forget();
        if (isThemeChange(e)) update();
        return QWidget::event(e);
    }
    // The window can cross the 520 px limit while the table keeps its width, and then no resize
    // event of its own would tell it. Comparing with the mode of the last layout leaves resizes on
    // the same side of the limit without any work.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == watched_ && e->type() == QEvent::Resize && isCompact() != laidCompact_) {
            heights_.clear();
            updateGeometry();
            update();
        }
        return QWidget::eventFilter(watched, e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Has to come before the height is compared, because laidHeight_ may belong to another
        // width that heightForWidth was asked about.
        ensureLaidOut();
        // A height the layout took before the fonts settled is stale: ask for the one needed.
        if (laidHeight_ != height()) updateGeometry();
    }
    void paintEvent(QPaintEvent* e) override;

private:
    bool isCompact() const { return window()->width() < compactBelow; }
    // A font carries its size either in pixels or in points, and Qt reports -1 for the one not
    // set. Points are converted with the screen's resolution: 10.5 points at 96 dpi are 10.5 * 96
    // / 72 = 14 px.
    double inheritedSize() const {
        const QFont f = font();
        if (f.pixelSize() > 0) return f.pixelSize();
        if (f.pointSizeF() > 0) return f.pointSizeF() * logicalDpiY() / 72.0;
        return 14;
    }
    // Taking the old filter off first keeps a single window watched, and the QPointer covers a
    // window that has been destroyed meanwhile. A table that is itself the window gets resize
    // events directly and needs no filter.
    void watchWindow() {
        QWidget* w = window();
        if (w == watched_ || w == this) return;
        if (watched_) watched_->removeEventFilter(this);
        watched_ = w;
        watched_->installEventFilter(this);
    }
    // The cells in rows_ still point into the fonts cleared here. Setting laidWidth_ to -1, a
    // width no widget has, makes the next ensureLaidOut build the rows again before they are read.
    void forget() {
        fonts_.clear();
        heights_.clear();
        laidWidth_ = -1;
        updateGeometry();
    }
    // Call this before reading rows_, columns_ or scale_: a height query may have left the layout
    // of a different width in them.
    void ensureLaidOut() const {
        if (laidWidth_ != width() || laidCompact_ != isCompact()) layOut(width());
    }

    // The inherited face at a size in pixels (fractions kept) and a weight.
    MeasuredFont* fontAt(double px, int weight) const {
        // The key joins hundredths of a pixel with the weight: 13 px at 600 gives 1300 * 1000 +
        // 600 = 1300600. Weights here stay below 1000, so the two parts cannot run into each
        // other.
        const qint64 key = qint64(std::lround(px * 100)) * 1000 + weight;
        auto& slot = fonts_[key];
        if (!slot) {
            QFont f = font();
            // Given in points because setPixelSize takes whole numbers: 11.7 px at 96 dpi becomes
            // 8.775 points and keeps its fraction.
            f.setPointSizeF(px * 72.0 / logicalDpiY());
            f.setWeight(QFont::Weight(weight));
            slot = std::make_unique<MeasuredFont>(f, const_cast<ItemsTable*>(this));
        }
        return slot.get();
    }

    void layOut(int width) const;
    double layOutFooter(const ItemTableData& table, double top, double width) const;

    bool structured_ = false;
    QString description_;
    std::vector<ItemTableData> tables_;
    std::array<QStringList, 4> fitCells_;
    QStringList headers_;

    // The members from here to frames_ hold the cached layout. They are mutable because
    // heightForWidth is const in Qt, yet has to lay out when it knows no answer.
    mutable std::map<qint64, std::unique_ptr<MeasuredFont>> fonts_;
    mutable QHash<int, int> heights_;
    mutable bool heightsCompact_ = false;
    mutable int laidWidth_ = -1;
    mutable bool laidCompact_ = false;
    mutable int laidHeight_ = 0;
    mutable double scale_ = 1;
    mutable bool quantityNarrowed_ = false;  // to its widest word: longer quantities wrap
    mutable QList<double> columns_;
    mutable std::vector<TableRowBox> rows_;
    mutable std::vector<TableFrame> frames_;
    QPointer<QWidget> watched_;
};

// Appends one shaded row per footer line to rows_, starting at top, and returns the y below the
// last one, which layOut uses as the bottom of the frame. An empty footer returns top unchanged.
double ItemsTable::layOutFooter(const ItemTableData& table, double top, double width) const {
    const double base = baseSize();
    const double pad = padding();
    const double innerX = pad + 1;
    // Padding and border can exceed a very narrow table: 10 px with a padding of 8 would give -8,
    // so the width stops at zero.
    const double innerW = std::max(0.0, width - 2 * pad - 2);
    double y = top;
    for (const FooterLine& f : table.footer) {
        MeasuredFont* labelFont = fontAt(base, f.strong ? 600 : 400);
        MeasuredFont* valueFont = f.strong ? fontAt(18, 700) : fontAt(base, 500);
        const CellTone valueTone = f.strong ? CellTone::primary : CellTone::normal;
        TableRowBox row;
        row.top = y;
        row.shaded = true;
        const double lw = labelFont->advance(f.label);
        const double vw = valueFont->advance(f.value);
        double content = 0;
        // At least 12 px stay between label and value. With 200 px inside, a label of 90 and a
        // value of 80 need 182 and share a line; a value of 100 needs 202 and goes below.
        if (lw + 12 + vw <= innerW) {
            content = std::max(labelFont->lineHeight(), valueFont->lineHeight());
            row.cells.push_back({QRectF(innerX, y + footerPaddingY, innerW - vw - 12, content),
                                 {f.label},
                                 labelFont,
                                 CellTone::normal,
                                 Qt::AlignLeft});
            row.cells.push_back({QRectF(innerX + innerW - vw, y + footerPaddingY, vw, content),
                                 {f.value},
                                 valueFont,
                                 valueTone,
                                 Qt::AlignRight});
        } else {
            // Too narrow for both on one line: the value goes under its label.
            const QStringList labelLines = labelFont->wrap(f.label, innerW);
            const QStringList valueLines = valueFont->wrap(f.value, innerW);
            const double lh = labelLines.size() * labelFont->lineHeight();
            const double vh = valueLines.size() * valueFont->lineHeight();
            row.cells.push_back({QRectF(innerX, y + footerPaddingY, innerW, lh), labelLines, labelFont,
                                 CellTone::normal, Qt::AlignLeft});
            row.cells.push_back({QRectF(innerX, y + footerPaddingY + lh + 2, innerW, vh), valueLines, valueFont,
                                 valueTone, Qt::AlignRight});
            content = lh + 2 + vh;
        }
        row.height = content + 2 * footerPaddingY;
        y += row.height;
        rows_.push_back(std::move(row));
    }
    return y;
}

// Works downwards with y as the running position. Column widths are settled first, once for all
// tables; then each table adds its header, its lines and its footer. Width and mode are noted at
// the start, so ensureLaidOut can tell what the result is valid for.
void ItemsTable::layOut(int width) const {
    const bool compact = isCompact();
    rows_.clear();
    frames_.clear();
    laidWidth_ = width;
    laidCompact_ = compact;
    const double w = std::max(0, width);
    const double pad = padding();
    const double base = baseSize();
    double y = 0;
    if (!structured_) {
        MeasuredFont* f = fontAt(base, 400);
        const double innerW = std::max(0.0, w - 2 * pad - 2);
        const QStringList lines = f->wrap(description_, innerW);
        const double h = lines.size() * f->lineHeight();
        TableRowBox box;
        box.top = 0;
        // The 2 px beyond the padding leave one for the frame line above and one below, matching
        // the + 1 in the cell's position.
        box.height = h + 2 * cellPaddingY + 2;
        box.cells.push_back({QRectF(pad + 1, cellPaddingY + 1, innerW, h), lines, f, CellTone::normal, Qt::AlignLeft});
        rows_.push_back(std::move(box));
        TableFrame frame;
        frame.columns = false;
        frame.gridBottom = rows_.back().height;
        frame.bottom = layOutFooter(tables_.front(), frame.gridBottom, w);
        frames_.push_back(frame);
        scale_ = 1;
        columns_ = {};
        laidHeight_ = int(std::ceil(frame.bottom));
        heights_.insert(width, laidHeight_);
        return;
    }

    // Uses the same sizes and weights as the head, cell and sum fonts below. If they drift apart,
    // a column measured to fit would no longer hold the text that is drawn.
    const auto measure = [this, base](const QString& text, double scale, bool header, bool bold) {
        return fontAt((header ? 12 : base) * scale, header || bold ? 600 : 400)->advance(text);
    };
    // The name column is not among the texts handed over. 2 * pad + 2 is what each cell loses to
    // padding and border: 18 px normally, 12 in compact mode.
    const WaybillColumns fit = nakladnoyColumnWidths(fitCells_, {headers_[0], headers_[2], headers_[3], headers_[4]},
                                                     measure, w, 2 * pad + 2, smallestScale);
    scale_ = fit.scale;
    columns_ = {fit.number, fit.name, fit.quantity, fit.price, fit.sum};
    // Finds the width the quantity column needs to keep its header and every value on one line. If
    // the widest is 60 and the padding takes 18, it needs 78; a column of 70 counts as narrowed,
    // and fitProblems then accepts wrapped quantities.
    double quantityNeeds = measure(headers_[2], fit.scale, true, false);
    for (const QString& q : fitCells_[1]) quantityNeeds = std::max(quantityNeeds, measure(q, fit.scale, false, false));
    quantityNarrowed_ = fit.quantity < quantityNeeds + 2 * pad + 2 - 0.01;
    // Holds the column edges: cell c lies between xs[c] and xs[c + 1].
    std::array<double, 6> xs{};
    for (int i = 0; i < 5; ++i) xs[i + 1] = xs[i] + columns_[i];

    MeasuredFont* head = fontAt(12 * fit.scale, 600);
    // The two fonts of the name column are not scaled. Names can break over lines, while the other
    // columns shrink.
    MeasuredFont* nameHead = fontAt(12, 600);
    MeasuredFont* cell = fontAt(base * fit.scale, 400);
    MeasuredFont* name = fontAt(base, 400);
    MeasuredFont* sum = fontAt(base * fit.scale, 600);
    constexpr std::array<Qt::Alignment, 5> aligns{Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                  Qt::AlignRight};
    // Works in two passes: the first wraps each text and finds the tallest cell, the second gives
    // all five boxes that height. paintEvent can then centre a one-line price beside a name of
    // three lines.
    const auto addRow = [&](const std::array<const QString*, 5>& texts, const std::array<MeasuredFont*, 5>& fonts,
                            const std::array<CellTone, 5>& tones, bool shaded, bool ruleAbove) {
        TableRowBox row;
        row.top = y;
        row.shaded = shaded;
        row.ruleAbove = ruleAbove;
        row.cells.reserve(5);
        double content = 0;
        for (int c = 0; c < 5; ++c) {
            const double innerW = std::max(0.0, xs[c + 1] - xs[c] - 2 * pad - 2);
            TableCell tc;
            tc.lines = texts[c]->isEmpty() ? QStringList() : fonts[c]->wrap(*texts[c], innerW);
            tc.font = fonts[c];
            tc.tone = tones[c];
            tc.align = aligns[c];
            tc.box = QRectF(xs[c] + pad + 1, 0, innerW, 0);
            // An empty cell counts as one line, so it cannot pull the row below the height of its
            // font.
            content = std::max(content, std::max<qsizetype>(1, tc.lines.size()) * fonts[c]->lineHeight());
            row.cells.push_back(std::move(tc));
        }
        row.height = content + 2 * cellPaddingY;
        for (TableCell& tc : row.cells) tc.box = QRectF(tc.box.x(), y + cellPaddingY, tc.box.width(), content);
        y += row.height;
        rows_.push_back(std::move(row));
    };
    constexpr std::array<CellTone, 5> headTones{CellTone::muted, CellTone::muted, CellTone::muted, CellTone::muted,
                                                CellTone::muted};
    constexpr std::array<CellTone, 5> lineTones{CellTone::muted, CellTone::normal, CellTone::normal, CellTone::normal,
                                                CellTone::normal};
    for (std::size_t t = 0; t < tables_.size(); ++t) {
        if (t > 0) y += tableGap;
        TableFrame frame;
        frame.top = y;
        addRow({&headers_[0], &headers_[1], &headers_[2], &headers_[3], &headers_[4]},
               {head, nameHead, head, head, head}, headTones, true, false);
        for (const ItemLine& l : tables_[t].lines)
            addRow({&l.number, &l.name, &l.quantity, &l.price, &l.sum}, {cell, name, cell, cell, sum}, lineTones, false,
                   true);
        frame.gridBottom = y;
        y = layOutFooter(tables_[t], y, w);
        frame.bottom = y;
        frames_.push_back(frame);
    }
    // Widget heights are whole pixels; rounding down could cut off the bottom border.
    laidHeight_ = int(std::ceil(y));
    heights_.insert(width, laidHeight_);
}

// Paints shading and texts first and the lines last, so no background covers a line. Colours are
// read on each call, which is why a theme change needs no new layout.
void ItemsTable::paintEvent(QPaintEvent* e) {
    ensureLaidOut();
    QPainter p(this);
    const ThemeColors& colors = AppTheme::colors();
    const QColor shade = withAlpha(colors.onSurface, 0.05);
    const QColor rule = colors.outline;
    const QColor text = colors.onSurface;
    const QColor muted = colors.secondaryText;
    const QColor primary = AppColors::primaryColor();
    const QRectF visible(e->rect());
    const double right = width() - 0.5;

    // Rows are sorted by position, so a binary search skips those that end above the exposed area.
    // With rows 30 px high and an exposed top of 100, painting starts at the row from 90 to 120.
    const auto first = std::lower_bound(rows_.begin(), rows_.end(), visible.top(),
                                        [](const TableRowBox& r, double top) { return r.top + r.height < top; });
    MeasuredFont* current = nullptr;
    for (auto it = first; it != rows_.end() && it->top <= visible.bottom(); ++it) {
        if (it->shaded) p.fillRect(QRectF(0, it->top, width(), it->height), shade);
        for (const TableCell& c : it->cells) {
            if (c.lines.isEmpty()) continue;
            // fontAt returns the same object for the same size and weight, so comparing pointers
            // is enough to avoid setting the font again.
            if (c.font != current) {
                current = c.font;
                p.setFont(current->font());
            }
            p.setPen(c.tone == CellTone::muted ? muted : c.tone == CellTone::primary ? primary : text);
            const double lh = c.font->lineHeight();
            // Centres the block of lines in the box, then goes down by the ascent, because
            // drawText at a point expects the baseline. For a box of 40, one line of 18 and an
            // ascent of 14, that is 11 + 14 = 25 below the top.
            double baseline = c.box.top() + (c.box.height() - c.lines.size() * lh) / 2 + c.font->ascent();
            for (const QString& line : c.lines) {
                double x = c.box.left();
                if (c.align != Qt::AlignLeft) {
                    const double free = c.box.width() - c.font->advance(line);
                    x += c.align == Qt::AlignRight ? free : free / 2;
                }
                p.drawText(QPointF(x, baseline), line);
                baseline += lh;
            }
        }
    }

    p.setPen(QPen(rule, 1));
    p.setBrush(Qt::NoBrush);
    for (auto it = first; it != rows_.end() && it->top <= visible.bottom(); ++it)
        if (it->ruleAbove) p.drawLine(QPointF(0, it->top + 0.5), QPointF(right, it->top + 0.5));
    for (const TableFrame& f : frames_) {
        if (f.bottom < visible.top() || f.top > visible.bottom()) continue;
        p.drawRect(QRectF(0.5, f.top + 0.5, width() - 1, f.bottom - f.top - 1));
        p.drawLine(QPointF(0, f.gridBottom - 0.5), QPointF(right, f.gridBottom - 0.5));
        if (!f.columns || columns_.size() < 5) continue;
        double x = 0;
        // Four lines divide five columns; the outer edges belong to the frame. They end at
        // gridBottom because footer rows run across the full width. Rounding takes the fraction
        // out of the column edges, so an edge at 100.4 is drawn at 100.5.
        for (int c = 0; c < 4; ++c) {
            x += columns_[c];
            const double at = std::round(x) + 0.5;
            p.drawLine(QPointF(at, f.top), QPointF(at, f.gridBottom));
        }
    }
}

}  // namespace receiptcard

// ---- the card -----------------------------------------------------------------------------------

using receiptcard::cardDivider;
using receiptcard::cardLabel;
using receiptcard::DashedRule;
using receiptcard::ItemsTable;
using receiptcard::Logo;

ReceiptCard::ReceiptCard(ReceiptData receipt, QWidget* parent) : QWidget(parent), receipt_(std::move(receipt)) {
    setObjectName(u"receiptCard"_s);
    // Must exist before build(), which adds the card through layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    build();
}

ReceiptCard::~ReceiptCard() = default;

void ReceiptCard::setReceipt(ReceiptData receipt) {
    receipt_ = std::move(receipt);
    build();
}

void ReceiptCard::setImageSource(RemoteImages* images) {
    // Kept as well as passed on, because every rebuild makes a new Logo that needs the source
    // again.
    images_ = images;
    if (logo_) logo_->setImages(images);
}

// Call it only during build() and after body_ is set, since the labels take body_ as parent. The
// label gets the spare width and may wrap, the value keeps its own width at the right. The pair is
// also recorded for texts(), so the order of calls is the order reported.
void ReceiptCard::addRow(QVBoxLayout* column, const QString& label, const QString& value, bool strong) {
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    row->addWidget(cardLabel(label, u"secondary"_s, body_, true), 1);
    QLabel* v = cardLabel(value, strong ? u"heavy"_s : u"medium"_s, body_);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(v, 0, Qt::AlignVCenter);
    column->addLayout(row);
    tailTexts_ << label + u" | "_s + value;
}

void ReceiptCard::build() {
    // Deleting the frame destroys the logo, table and QR code inside it and takes it out of the
    // layout. The pointers to them are cleared straight away, and the collected texts start empty
    // so that a second receipt does not add to the first.
    delete body_;
    logo_ = nullptr;
    table_ = nullptr;
    qr_ = nullptr;
    headTexts_.clear();
    tailTexts_.clear();
    groups_ = 0;
    const ReceiptData& r = receipt_;

    auto* card = new CardFrame(this);
    card->setObjectName(u"receiptCardFrame"_s);
    card->setPadding(20);
    body_ = card;
    layout()->addWidget(card);
    QVBoxLayout* column = card->body();
    column->setSpacing(12);

    // Shop.
    auto* shopRow = new QHBoxLayout();
    shopRow->setSpacing(12);
    // Without a shop the name is empty, and the logo shows "?".
    const QString shopName = r.shop ? format::displayText(r.shop->name) : QString();
    logo_ = new Logo(shopName, r.shop ? r.shop->image.value_or(QString()).trimmed() : QString(), card);
    logo_->setImages(images_);
    shopRow->addWidget(logo_, 0, Qt::AlignTop);
    auto* shopText = new QVBoxLayout();
    shopText->setSpacing(2);
    shopText->addWidget(cardLabel(shopName, u"dialogTitle"_s, card, true));
    headTexts_ << shopName;
    if (r.shop && r.shop->phoneNumber && !r.shop->phoneNumber->trimmed().isEmpty()) {
        const QString phone = format::displayText(r.shop->phoneNumber->trimmed());
        shopText->addWidget(cardLabel(phone, u"secondary"_s, card, true));
        headTexts_ << phone;
    }
    shopText->addStretch(1);
    shopRow->addLayout(shopText, 1);
    column->addLayout(shopRow);
    column->addWidget(cardDivider(card));

    // Number and date.
    auto* numberRow = new QHBoxLayout();
    numberRow->setSpacing(12);
    auto* numberColumn = new QVBoxLayout();
    numberColumn->setSpacing(2);
    // A missing or blank name falls back to the id: 42 shows as "#42".
    const QString number = r.name && !r.name->trimmed().isEmpty() ? format::displayText(r.name->trimmed())
                                                                  : u"#"_s + QString::number(r.id);
    numberColumn->addWidget(cardLabel(sales_texts::receiptNumber(), u"secondary"_s, card));
    numberColumn->addWidget(cardLabel(number, u"strong"_s, card, true));
    numberRow->addLayout(numberColumn, 1);
    auto* dateColumn = new QVBoxLayout();
    dateColumn->setSpacing(2);
    const QString date = format::formatDateTime(r.date);
    QLabel* dateLabel = cardLabel(sales_texts::receiptDate(), u"secondary"_s, card);
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dateColumn->addWidget(dateLabel);
    QLabel* dateValue = cardLabel(date, u"strong"_s, card);
    dateValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dateColumn->addWidget(dateValue);
    numberRow->addLayout(dateColumn);
    column->addLayout(numberRow);
    headTexts_ << sales_texts::receiptNumber() + u" | "_s + number << sales_texts::receiptDate() + u" | "_s + date;

    // Client.
    if (r.showsClient()) {
        column->addWidget(cardDivider(card));
        auto* clientRow = new QHBoxLayout();
        clientRow->setSpacing(0);
        QLabel* label = cardLabel(sales_texts::receiptClient(), u"secondary"_s, card);
        label->setFixedWidth(80);
        clientRow->addWidget(label, 0, Qt::AlignTop);
        auto* clientText = new QVBoxLayout();
        clientText->setSpacing(2);
        // The client is read without a check, so showsClient() may be true only when a client is
        // set.
        const QString name = format::displayText(r.client->name);
        clientText->addWidget(cardLabel(name, u"strong"_s, card, true));
        QString line = sales_texts::receiptClient() + u" | "_s + name;
        if (r.client->phone && !r.client->phone->trimmed().isEmpty()) {
            const QString phone = format::displayText(r.client->phone->trimmed());
            clientText->addWidget(cardLabel(phone, u"secondary"_s, card, true));
            line += u" | "_s + phone;
        }
        clientRow->addLayout(clientText, 1);
        column->addLayout(clientRow);
        headTexts_ << line;
    }

    // Items.
    table_ = new ItemsTable(r, card);
    column->addWidget(table_);

    // Payments and balances.
    struct GroupRow {
        QString label;
        QString value;
        bool strong = false;
    };
    QHash<QString, QString> paymentLabels;
    for (const auto& [type, label] : sales_texts::paymentLabels()) paymentLabels.insert(type, label);
    // Each inner vector is one block between dashed rules: a single block when balances are not
    // split by currency, otherwise one per currency.
    std::vector<std::vector<GroupRow>> groups;
    if (!r.hasBalancesPerCurrency()) {
        std::vector<GroupRow> group;
        // A missing payment and a payment of zero both leave the line out.
        if (r.paidAmount && *r.paidAmount > 0)
            group.push_back({r.paidLabel(sales_texts::receiptPaid(), paymentLabels),
                             receiptcard::moneyWithCode(*r.paidAmount, r.currencyCode)});
        if (r.showsClient() && r.clientBalanceBefore)
            group.push_back(
                {sales_texts::balanceBefore(), receiptSignedBalance(r.clientBalanceBefore, r.currencyCode)});
        if (r.showsClient() && r.clientBalanceAfter)
            group.push_back(
                {sales_texts::balanceAfter(), receiptSignedBalance(r.clientBalanceAfter, r.currencyCode), true});
        groups.push_back(std::move(group));
    } else {
        for (const ReceiptCurrencyBalance& b : r.clientBalances) {
            std::vector<GroupRow> group;
            if (b.paidAmount && *b.paidAmount > 0) {
                QString label = sales_texts::receiptPaid();
                // A payment type without a known label leaves the plain text, with no brackets.
                if (b.paymentType && paymentLabels.contains(*b.paymentType))
                    label += u" ("_s + paymentLabels.value(*b.paymentType) + u')';
                const QString code = b.currencyCode.value_or(QString());
                group.push_back({label, (format::formatTradeMoney(*b.paidAmount, code) + u' ' + code).trimmed()});
            }
            if (b.before)
                group.push_back({sales_texts::balanceBefore(), receiptSignedBalance(b.before, b.currencyCode)});
            if (b.after)
                group.push_back({sales_texts::balanceAfter(), receiptSignedBalance(b.after, b.currencyCode), true});
            groups.push_back(std::move(group));
        }
    }
    // Empty blocks go before anything is drawn. With three blocks and the middle one empty, two
    // dashed rules would otherwise follow each other; now the two that remain get one rule between
    // them, and groups_ counts 2.
    std::erase_if(groups, [](const std::vector<GroupRow>& g) { return g.empty(); });
    if (!groups.empty()) {
        auto* groupsColumn = new QVBoxLayout();
        groupsColumn->setSpacing(8);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (g > 0) groupsColumn->addWidget(new DashedRule(card));
            for (const GroupRow& row : groups[g]) addRow(groupsColumn, row.label, row.value, row.strong);
        }
        column->addLayout(groupsColumn);
        groups_ = int(groups.size());
    }
    column->addWidget(cardDivider(card));

    // Seller.
    auto* sellerRow = new QHBoxLayout();
    sellerRow->setSpacing(6);
    // The colour is given as a function, not as a value fixed when the card is built.
    sellerRow->addWidget(new IconWidget(
                             icons::person, 16, [] { return AppTheme::colors().secondaryText; }, card),
                         0, Qt::AlignTop);
    const QString seller = sales_texts::seller() + u": "_s +
                           (r.createdBy ? format::displayText(r.createdBy->name) : format::missingValue());
    sellerRow->addWidget(cardLabel(seller, u"secondary"_s, card, true), 1);
    column->addLayout(sellerRow);
    tailTexts_ << seller;

    // QR code and the service's address.
    if (r.qrUrl && !r.qrUrl->isEmpty()) {
        qr_ = new QrImage(*r.qrUrl, 110, card);
        column->addWidget(qr_, 0, Qt::AlignHCenter);
    }
    const QString site = printsites::receiptFooterSite();
    QLabel* siteLabel = cardLabel(site, QString(), card);
    setTone(siteLabel, u"primary"_s);
    siteLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(siteLabel);
    tailTexts_ << site;
}

// Joins the texts in the order of the card. build() runs in the constructor and sets table_ and
// logo_ for any receipt, so the getters here use both without a null check; a new path through
// build() must keep that true.
QStringList ReceiptCard::texts() const { return headTexts_ + table_->texts() + tailTexts_; }
double ReceiptCard::tableScale() const { return table_->scale(); }
int ReceiptCard::cellPadding() const { return table_->padding(); }
double ReceiptCard::baseTextSize() const { return table_->baseSize(); }
QList<double> ReceiptCard::columnWidths() const { return table_->columnWidths(); }
int ReceiptCard::tableCount() const { return table_->tableCount(); }
QStringList ReceiptCard::tableFitProblems() const { return table_->fitProblems(); }
int ReceiptCard::dashedRuleCount() const { return int(findChildren<QWidget*>(u"dashedRule"_s).size()); }
QString ReceiptCard::logoInitials() const { return logo_->initials(); }
bool ReceiptCard::logoShowsPicture() const { return logo_->showsPicture(); }

}  // namespace sales
