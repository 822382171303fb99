#pragma once
// The import page's pieces: the scan panel (note, language, free scans and price, the photo and
// the scan button), the list of line cards (painted rows, one editor card over the open line),
// and the photo viewer.
#include "features/sklad/presentation/catalog_import/catalog_import_controller.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFontMetrics>
#include <QtGui/QPixmap>
#include <QtGui/QStaticText>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <tuple>

class AppButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace catalog_import {

QString catalogOnlyNote();

class CatalogImportScanPanel : public QWidget {
    Q_OBJECT
public:
    CatalogImportScanPanel(CatalogImportController& c, std::function<void()> onPickPhoto, std::function<void()> onScan,
                           std::function<void()> onViewPhoto, QWidget* parent = nullptr);

    QComboBox* languageChoice() const { return language_; }
    AppButton* pickButton() const { return pick_; }
    AppButton* scanButton() const { return scan_; }
    QLabel* priceLine() const { return price_; }
    // The controls' enabled states after the controller turned busy or idle.
    void refreshEnabled();

private:
    CatalogImportController& c_;
    QComboBox* language_ = nullptr;
    AppButton* pick_ = nullptr;
    AppButton* scan_ = nullptr;
    QLabel* price_ = nullptr;
};

class CatalogImportLineCard : public QFrame {
    Q_OBJECT
public:
    // line: where the card finds its line each time (the controller's open draft).
    CatalogImportLineCard(std::function<CatalogImportLine*()> line, const CatalogImportOptions& options,
                          std::function<void()> onChanged, QWidget* parent = nullptr);

    void setCardEnabled(bool enabled);
    // Shows the line's state after any change.
    void refresh();

    QCheckBox* tick() const { return tick_; }
    QToolButton* expander() const { return expand_; }
    QLineEdit* nameField() const { return nameEdit_; }
    QComboBox* actionChoice() const { return action_; }
    QComboBox* productChoice() const { return product_; }
    QLineEdit* priceField() const { return price_; }
    QComboBox* unitChoice() const { return unit_; }
    QComboBox* currencyChoice() const { return currency_; }
    QLabel* invalidNote() const { return invalid_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void report();
    void fillChoices();

    std::function<CatalogImportLine*()> line_;
    CatalogImportOptions options_;
    std::function<void()> onChanged_;
    bool enabled_ = true;
    bool filling_ = false;

    QCheckBox* tick_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* original_ = nullptr;
    QWidget* tags_ = nullptr;
    QToolButton* expand_ = nullptr;
    QWidget* fields_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* action_ = nullptr;
    QWidget* linkRow_ = nullptr;
    QComboBox* product_ = nullptr;
    QWidget* createRows_ = nullptr;
    QLineEdit* price_ = nullptr;
    QComboBox* unit_ = nullptr;
    QComboBox* currency_ = nullptr;
    QLabel* observed_ = nullptr;
    QLabel* invalid_ = nullptr;
};

// The draft's shown lines, each row holding its line's index in the draft.
class CatalogImportLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setLines(QList<int> lines);
    const QList<int>& lines() const { return lines_; }
    int lineAt(int row) const { return lines_.value(row, -1); }
    int rowOf(int line) const { return int(lines_.indexOf(line)); }
    // Every row painted again (ticks, states), none made again.
    void refreshAll();

private:
    QList<int> lines_;
};

// A tag under a card's names: its text in its colour on a faint fill of it.
struct CardTag {
    QString text;
    QColor color;
};

// Paints a line's card; the open line's row is as tall as the editor card that covers it.
class CatalogImportLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CatalogImportLineDelegate(std::function<const CatalogImportLine*(int)> line,
                              std::function<const CatalogImportOptions*()> options, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The open line and its editor's height; -1 for none.
    void setOpenLine(int line, int height);
    void openRowResized(const QModelIndex& index) { emit sizeHintChanged(index); }
    // The rows' heights are kept per line between layouts; told before the lines or what any
    // line shows may have changed (the open line's row is as tall as its editor regardless).
    void forgetHeights() {
        heights_.clear();
        tags_.clear();
    }

    // The part of a row's card painted over whole, whatever lies under it; empty where the row
    // paints no card of its own or one seen through.
    QRect coveredRect(const QRect& row, int lineIndex, const QPalette& palette, qreal ratio) const;

    static constexpr int gap = 8;
    static QRect tickRect(const QRect& row);
    static QRect expanderRect(const QRect& row);

private:
    // The cards' fonts and their metrics, made again only when the list's font or the chips'
    // font changes.
    struct Fonts {
        QFont base;
        QFont chip;
        QFont bold;
        std::optional<QFontMetrics> line;
        std::optional<QFontMetrics> boldLine;
        std::optional<QFontMetrics> chipLine;
        std::optional<QFontMetricsF> lineF;
        std::optional<QFontMetricsF> boldLineF;
        // Their heights, asked for by every row's size.
        int lineHeight = 0;
        int boldHeight = 0;
        int chipHeight = 0;
    };
    const Fonts& fontsFor(const QFont& base) const;
    // Texts fitted to a width, laid out, and tags measured once, kept while the fonts stay: a
    // paint then only draws them. The kept things are found by keys compared field by field,
    // so that finding one makes nothing.
    struct TextKey {
        int width = 0;
        int height = 0;
        char font = 0;
        QString text;
        bool operator==(const TextKey&) const = default;
        friend size_t qHash(const TextKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.width, k.height, k.font, k.text);
        }
    };
    const QStaticText& elided(const QFontMetrics& metrics, const QFont& font, char fontKey, const QString& text,
                              int width) const;
    // A short text placed as drawText(box, Qt::AlignCenter, text) places it: laid out once, the
    // offset of its top left in the box kept with it.
    struct Centred {
        QStaticText text;
        QPointF offset;
    };
    const Centred& centred(const QFont& font, char fontKey, const QString& text, QSize box) const;
    int chipWidth(const QString& text) const;
    void paintCard(QPainter& p, const QRect& card, const QPalette& palette, qreal ratio) const;
    // A line's tags, made once per line until its rows are measured again.
    const QList<CardTag>& tagsOf(int lineIndex, const CatalogImportLine& line, const CatalogImportOptions* options,
                                 const QPalette& palette) const;
    // Drawn once and kept: a chip's tinted fill (its text is drawn over it, as crisp as the
    // card's other texts) and the tick in each of its states.
    struct PictureKey {
        int width = 0;
        int height = 0;
        QRgb color = 0;
        QRgb fill = 0;
        qint64 palette = 0;
        int state = 0;
        qreal ratio = 1;
        bool operator==(const PictureKey&) const = default;
        friend size_t qHash(const PictureKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.width, k.height, k.color, k.fill, k.palette, k.state, k.ratio);
        }
    };
    const QPixmap& chipFill(QSize size, const QColor& color, qreal ratio) const;
    const QPixmap& tick(QStyle::State state, const QStyleOptionViewItem& option) const;

    std::function<const CatalogImportLine*(int)> line_;
    std::function<const CatalogImportOptions*()> options_;
    bool enabled_ = true;
    int openLine_ = -1;
    int openHeight_ = 0;
    mutable std::optional<Fonts> fonts_;
    mutable QHash<TextKey, QStaticText> elided_;
    mutable QHash<QString, int> chipWidths_;
    mutable QHash<TextKey, Centred> centred_;
    mutable QHash<int, int> heights_;
    mutable QHash<int, QList<CardTag>> tags_;
    // What the kept tags were made with: their texts' language and the palette of their colours.
    mutable QString tagsLanguage_;
    mutable qint64 tagsPalette_ = 0;
    mutable QHash<PictureKey, QPixmap> chipFills_;
    mutable QHash<PictureKey, QPixmap> ticks_;
    // A card's outline at each height: its rounded ends, and its middle as runs of rows of one
    // colour (first row, rows, colour), or a piece to repeat where pixels are not whole points.
    struct CardShape {
        QPixmap ends;
        QPixmap piece;
        QList<std::tuple<int, int, QColor>> middleRows;
        // The middle's longest band of opaque rows.
        int opaqueTop = 0;
        int opaqueRows = 0;
    };
    const CardShape* cardShape(int height, const QPalette& palette, qreal ratio) const;
    mutable QHash<PictureKey, CardShape> cards_;
};

// The cards' list: a press on a painted card reports its row and where it landed; one editor
// widget may lie over one row and follows it through layout and scrolling.
class CatalogImportLineList : public QListView {
    Q_OBJECT
public:
    explicit CatalogImportLineList(QWidget* parent = nullptr);

    void setEditorWidget(QWidget* editor, int row);
    QWidget* editorWidget() const { return editor_; }
    int editorRow() const { return editorRow_; }
    void placeEditor();

signals:
    void cardPressed(int row, bool onTick, bool onExpander);

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> editor_;
    int editorRow_ = -1;
};

// The photo fitted in an 800 × 640 dialog, zoomed by the wheel and moved by a drag.
void openCatalogPhotoViewer(QWidget* context, const QByteArray& bytes);

}  // namespace catalog_import
