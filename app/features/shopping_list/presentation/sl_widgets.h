#pragma once
// Small pieces the shopping-list pages share: the page header, the status chip of a share or a
// quote, a line of secondary info with its icon, and the price-field filter.
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRegularExpression;

namespace shoppinglist {

// A shopping-list view: its texts are set in retranslate(), again on every change of language.
class SlView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    virtual void retranslate() = 0;
    void changeEvent(QEvent* event) override;
};

// The title (cut with an ellipsis, taking the free width) and trailing controls.
class SlPageHeader : public QWidget {
    Q_OBJECT
public:
    explicit SlPageHeader(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    void addTrailing(QWidget* control);

private:
    QLabel* title_ = nullptr;
    QHBoxLayout* row_ = nullptr;
};

// The chip of a status, compared without letter case: accepted, rejected, pending, else the
// text itself in the primary colour.
class QuoteStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit QuoteStatusBadge(const QString& status = {}, QWidget* parent = nullptr);
    void setStatus(const QString& status);
    QString text() const;
    QColor color() const;
    QSize sizeHint() const override;

    // The label and the colour of a status, as the chip and the row delegates paint them.
    static QString labelOf(const QString& status);
    static QColor colorOf(const QString& status);
    // Paints a chip at the left of rect, vertically centred; returns its width.
    static int paint(class QPainter& p, const QRect& rect, const QString& status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString status_;
};

// A 14 px icon and the text at 12 px, both in the secondary text colour.
class SlInfo : public QWidget {
    Q_OBJECT
public:
    SlInfo(char16_t glyph, const QString& text, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* text_ = nullptr;
};

// A notes field up to three lines high; Tab moves on rather than typing a tab.
QPlainTextEdit* slNotesEdit(QWidget* parent);

// Keeps only the longest leading part of the field's text that the pattern matches from the
// start, on every change (typed or pasted).
void keepLeadingMatch(QLineEdit* edit, const QRegularExpression& pattern);
QString leadingMatch(const QString& text, const QRegularExpression& pattern);

// A price field's number: none when the text does not read as one.
std::optional<double> parsePrice(const QString& text);

}  // namespace shoppinglist
