#pragma once
// Small views of the ledger screens that other features reuse: a status label, a label/value
// row of detail dialogs, a date field, a pager and a tinted note box.
#include "core/network/paginator.h"

#include <qcoro/qcorotask.h>
#include <QtCore/QDate>
#include <QtGui/QColor>
#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class IconWidget;
class QLabel;
class QToolButton;

// Glyphs of the icon font used by the ledger views.
namespace ledgericons {
inline constexpr char16_t calendar = 0xe935;
inline constexpr char16_t firstPage = 0xe5dc;
inline constexpr char16_t previous = 0xe5cb;
inline constexpr char16_t next = 0xe5cc;
inline constexpr char16_t lastPage = 0xe5dd;
inline constexpr char16_t warning = 0xe002;
inline constexpr char16_t info = 0xe88e;
inline constexpr char16_t arrowUp = 0xe5d8;
inline constexpr char16_t arrowDown = 0xe5db;
inline constexpr char16_t bag = 0xf1cc;
inline constexpr char16_t returned = 0xe860;
inline constexpr char16_t sms = 0xe625;
inline constexpr char16_t block = 0xe14b;
inline constexpr char16_t undo = 0xe166;
inline constexpr char16_t event = 0xe878;
inline constexpr char16_t editNote = 0xe745;
inline constexpr char16_t addPhoto = 0xe439;
inline constexpr char16_t receipt = 0xe8b0;
inline constexpr char16_t print = 0xe8ad;
inline constexpr char16_t play = 0xe037;
inline constexpr char16_t brokenImage = 0xe3ad;
inline constexpr char16_t minusCircle = 0xe15d;
inline constexpr char16_t plusCircle = 0xe148;
inline constexpr char16_t mic = 0xe029;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t time = 0xe192;
inline constexpr char16_t send = 0xe163;
inline constexpr char16_t doneAll = 0xe877;
inline constexpr char16_t cancel = 0xe5c9;
inline constexpr char16_t help = 0xe887;
inline constexpr char16_t fresh = 0xe05e;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t copy = 0xe14d;
inline constexpr char16_t share = 0xe80d;
inline constexpr char16_t location = 0xe55f;
inline constexpr char16_t more = 0xe5d4;
inline constexpr char16_t settings = 0xe8b8;
inline constexpr char16_t hand = 0xe925;
inline constexpr char16_t verified = 0xef76;
inline constexpr char16_t exchange = 0xeb70;
inline constexpr char16_t document = 0xe873;
inline constexpr char16_t bell = 0xe7f4;
inline constexpr char16_t pointOfSale = 0xf17e;
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t remove = 0xe15b;
inline constexpr char16_t summary = 0xf071;
inline constexpr char16_t list = 0xe896;
inline constexpr char16_t table = 0xe265;
inline constexpr char16_t star = 0xe838;
inline constexpr char16_t store = 0xea12;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t refresh = 0xe5d5;
inline constexpr char16_t back = 0xe5c4;
inline constexpr char16_t inventory = 0xe1a1;
}  // namespace ledgericons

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
