#pragma once
// The return form's own pieces: the card that says where the goods go, and the card of one
// source line with its unit, quantity and condition inputs.
#include "features/returns/data/return_form_request.h"
#include "shared/models/json.h"
#include "shared/widgets/card_frame.h"

#include <QtWidgets/QFrame>

class QComboBox;
class QLabel;
class TextField;

// "Mijozdan qaytmoqda" and Client -> Warehouse, or the way to the supplier, on the kind's tint.
class ReturnFormDirectionCard : public QFrame {
    Q_OBJECT
public:
    explicit ReturnFormDirectionCard(QString kind, QWidget* parent = nullptr);

    QColor color() const;
    QLabel* titleLabel() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString kind_;
    QLabel* title_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* from_ = nullptr;
    QLabel* to_ = nullptr;
};

// "Miqdor", with " (kg)" when a unit is given.
QString returnFormQuantityLabel(const QString& unit = {});

struct ReturnFormLineOptions {
    bool condition = false;  // the sellable/damaged choice shows
    bool customer = false;   // a customer return (its damaged note)
    bool stockOut = false;   // a supplier return (the goods leave the warehouse)
};

// One line of the source: what it was, what may still go back, and its inputs, set from what
// the state holds for it.
class ReturnFormLineCard : public CardFrame {
    Q_OBJECT
public:
    ReturnFormLineCard(const Json& line, const ReturnFormLineInput& input, ReturnFormLineOptions options,
                       QWidget* parent = nullptr);

    qint64 lineId() const { return id_; }
    QLabel* nameLabel() const { return name_; }
    QComboBox* unitBox() const { return unit_; }
    TextField* quantityField() const { return quantity_; }
    QComboBox* conditionBox() const { return condition_; }
    QLabel* damagedNote() const { return damaged_; }
    void setError(const QString& message);
    QString error() const;

signals:
    void quantityEdited(qint64 lineId, const QString& text);
    void unitModeChosen(qint64 lineId, const QString& mode);
    void conditionChosen(qint64 lineId, const QString& condition);
    // Enter in the quantity.
    void submitted();

private:
    qint64 id_ = 0;
    QLabel* name_ = nullptr;
    QComboBox* unit_ = nullptr;
    TextField* quantity_ = nullptr;
    QComboBox* condition_ = nullptr;
    QLabel* damaged_ = nullptr;
    QLabel* error_ = nullptr;
};
