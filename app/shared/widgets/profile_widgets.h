#pragma once
// Small views of the ledger screens that other features reuse: a status label, a label/value
// row of detail dialogs, a date field, a pager and a tinted note box.
#include "core/network/paginator.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class IconWidget;
class QLabel;
class QToolButton;

// A compact label on a light tint of its colour: an optional icon, then the label on one line,
// cut with an ellipsis; the whole label shows as a tooltip.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(QString label, QColor color, std::optional<char16_t> icon = std::nullopt, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QColor color() const { return color_; }
    std::optional<char16_t> icon() const { return icon_; }
    void setLabel(const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QColor color_;
    std::optional<char16_t> icon_;
};

// A label in a 170 px column, then the value, selectable and right-aligned, filling the rest.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString& label, const QString& value, std::optional<QColor> valueColor = std::nullopt,
            QWidget* parent = nullptr);
    QLabel* labelLabel() const { return label_; }
    QLabel* valueLabel() const { return value_; }

private:
    QLabel* label_;
    QLabel* value_;
};

// A field-like box showing a date as dd.MM.yyyy, or its label as a placeholder. It keeps no
// value of its own: the owner stores what onChanged gives and passes it back with setValue.
class DateField : public QFrame {
    Q_OBJECT
public:
    using ChangeFn = std::function<void(std::optional<QDate>)>;

    DateField(QString label, std::optional<QDate> value, ChangeFn onChanged, std::optional<QDate> firstDate = {},
              std::optional<QDate> lastDate = {}, bool clearable = true, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setValue(std::optional<QDate> value);
    void setFirstDate(std::optional<QDate> first) { first_ = first; }
    std::optional<QDate> value() const { return value_; }
    QString shownText() const;
    QToolButton* clearButton() const { return clear_; }
    // The picker's bounds and opening day for today.
    QDate pickerFirst() const;
    QDate pickerLast(QDate today) const;
    QDate pickerInitial(QDate today) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openPicker();
    void refresh();

    QString label_;
    std::optional<QDate> value_;
    ChangeFn onChanged_;
    std::optional<QDate> first_;
    std::optional<QDate> last_;
    bool clearable_;
    QLabel* text_ = nullptr;
    QToolButton* clear_ = nullptr;
};

// First, previous, "current / last", next and last page.
class PaginationBar : public QWidget {
    Q_OBJECT
public:
    PaginationBar(Paginator paginator, std::function<void(int)> onPage, QWidget* parent = nullptr);
    void setPaginator(const Paginator& paginator);
    QToolButton* firstButton() const { return first_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* lastButton() const { return last_; }
    QString text() const;

private:
    Paginator paginator_;
    std::function<void(int)> onPage_;
    QToolButton* first_;
    QToolButton* previous_;
    QLabel* text_;
    QToolButton* next_;
    QToolButton* last_;
};

// A box on a light tint of its colour: the icon in the colour, then the child.
class NoteBox : public QFrame {
    Q_OBJECT
public:
    NoteBox(QWidget* child, QColor color, char16_t icon, QWidget* parent = nullptr);
    // A NoteBox holding a wrapped plain-text label.
    static NoteBox* text(const QString& text, QColor color, char16_t icon, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
    QColor color_;
};

// The in-window date picker: a calendar between first and last opening on initial; none when
// dismissed.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first, QDate last,
                                           QString helpText = {});
// The in-window time picker (object name "timePicker"): hour and minute in 24-hour form under the
// title; none when dismissed.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial, QString title, QString cancelText);
