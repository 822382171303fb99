#pragma once
// The status pill of an agreement and of a schedule entry: the text in its colour on a faint
// fill of the same colour. Rows painted by a delegate use paintStatusPill, widgets StatusPill.
#include "features/instalments/data/instalment_models.h"

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

struct StatusLook {
    QColor color;
    QString label;
};
StatusLook instalmentStatusLook(InstalmentStatus status);

// 12 px medium; 10 px inside left and right, 4 above and below.
QFont statusPillFont();
QSize statusPillSize(const QString& text);
// Painted centred in cell (narrowed to the cell when the text is wider).
void paintStatusPill(QPainter& p, const QRect& cell, const QColor& color, const QString& text);

class StatusPill : public QWidget {
    Q_OBJECT
public:
    StatusPill(QColor color, QString text, QWidget* parent = nullptr);

    void setLook(QColor color, QString text);
    QColor color() const { return color_; }
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QString text_;
};

// An agreement's status, retranslated on a change of language.
class InstalmentStatusChip : public StatusPill {
    Q_OBJECT
public:
    explicit InstalmentStatusChip(InstalmentStatus status, QWidget* parent = nullptr);

    void setStatus(InstalmentStatus status);
    InstalmentStatus status() const { return status_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    InstalmentStatus status_;
};
