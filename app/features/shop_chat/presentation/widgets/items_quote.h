#pragma once
// The collapsible list of sold or received items on a ledger card: three lines until a tap
// opens all of them with a total; a long press copies every item line.
#include "shared/models/json.h"
#include "shared/widgets/restyle_later.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <optional>

class Clock;

// "name · 2.50 kg × 1 500": the quantity whole when it has no fraction, else with two decimals.
QString itemsQuoteLine(const Json& item);
// formatMoney of the entry's "total"; empty when absent or not a number.
QString itemsQuoteTotal(const Json& item);

class ItemsQuote : public QWidget {
    Q_OBJECT
public:
    static constexpr int collapsedLines = 3;

    ItemsQuote(Clock& clock, const QList<Json>& items, qint64 count, std::optional<QString> itemsTotal,
               QWidget* parent = nullptr);
    ~ItemsQuote() override;

    bool isExpandable() const;
    bool isExpanded() const;
    // Only an expandable quote opens.
    void setExpanded(bool expanded);
    void toggle();

    // Every entry's line, shown or not.
    QStringList allLines() const;
    // The lines shown now, and the footer's "ещё товаров: n" (empty when none shows).
    QStringList shownLines() const;
    QString moreText() const;
    // "Итого: n" (also the accessibility label).
    QString totalText() const;

signals:
    void expandedChanged(bool expanded);
    // The lines went to the clipboard.
    void copied();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    RestyleLater restyle_{this, [this] { rebuild(); }};
    struct Impl;
    Impl* d;
};
