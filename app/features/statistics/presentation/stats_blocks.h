#pragma once
// The products tab's display blocks: a titled section over rows that a model and a delegate
// show (a block may list thousands of products, so no widget per row), the headline card on the
// brand colour and the two columns that stand side by side from 900 wide.
#include <QtGui/QColor>
#include <QtWidgets/QFrame>

#include <optional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QHBoxLayout;
class QLabel;
class QListView;
class QVBoxLayout;

namespace stats {

class StatsSection : public QFrame {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        std::optional<QColor> titleColor;
        QWidget* trailing = nullptr;  // e.g. a small spinner; the section takes it
        QAbstractItemModel* model = nullptr;
        QAbstractItemDelegate* delegate = nullptr;  // the section takes it
        QString emptyText;
    };
    explicit StatsSection(Options options, QWidget* parent = nullptr);

    // Whether the section shows anything at all: rows, an empty text or a trailing element.
    bool hasContent() const;
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setEmptyText(const QString& text);
    // A block over the rows (a headline card, a spinner, an error line) or under them (a
    // divider and a total); the section takes it.
    void addAboveRows(QWidget* widget);
    void addBelowRows(QWidget* widget);
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QLabel* emptyLabel() const { return empty_; }
    QListView* rowsView() const { return rows_; }
    QWidget* trailing() const { return trailing_; }

signals:
    // A row whose model flags make it selectable was clicked or had Enter pressed.
    void rowActivated(int row);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void paintTitle();

    std::optional<QColor> titleColor_;
    QAbstractItemModel* model_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<QWidget*> blocks_;
    bool hiddenForNothing_ = false;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* trailing_ = nullptr;
    QListView* rows_ = nullptr;
    QLabel* empty_ = nullptr;
};

// A full-width block on the brand colour (the filled buttons' in both themes): the title, the value large and shrunk to fit, the
// rows side by side and an optional footnote after an information icon.
class StatsHeadlineCard : public QFrame {
    Q_OBJECT
public:
    struct Row {
        QString label;
        QString value;
        std::optional<QString> note;
    };
    StatsHeadlineCard(QString title, QString value, QList<Row> rows = {}, std::optional<QString> footnote = {},
                      QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* valueView() const { return value_; }
    QString valueText() const;
    QList<QLabel*> rowLabels() const { return rowLabels_; }
    QLabel* footnoteLabel() const { return footnote_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QWidget* value_ = nullptr;
    QList<QLabel*> rowLabels_;
    QLabel* footnote_ = nullptr;
};

// Two columns side by side, 16 apart and aligned at the top, in the ratio of their flex, from
// 900 wide; narrower, one column with the left elements and then the right ones.
class StatsTwoColumns : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideBySideWidth = 900;
    StatsTwoColumns(QList<QWidget*> left, QList<QWidget*> right, int leftFlex = 1, int rightFlex = 1,
                    QWidget* parent = nullptr);

    bool sideBySide() const { return sideBySide_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange(bool sideBySide);
    static int columnHeight(const QList<QWidget*>& column, int width);

    QList<QWidget*> left_;
    QList<QWidget*> right_;
    int leftFlex_;
    int rightFlex_;
    bool sideBySide_ = false;
};

}  // namespace stats
