#pragma once
// What a return does, as the service computed it: each line with its quantity, condition, stock
// and money, a divider, then the totals per currency with the balance they move. Built from a
// preview, a linked request's snapshot or a posted document; it only reads the object.
#include "shared/models/json.h"

#include <QtWidgets/QWidget>

#include <memory>

class QVBoxLayout;

class ReturnSummary : public QWidget {
    Q_OBJECT
public:
    // compact leaves out stock, line condition notes and balances (a refund or a reversal).
    ReturnSummary(const Json& ret, bool compact, QWidget* parent = nullptr);
    ~ReturnSummary() override;

    void setReturn(const Json& ret, bool compact);
    bool isCompact() const { return compact_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<const Json> return_;
    bool compact_ = false;
    QVBoxLayout* column_ = nullptr;
    QWidget* body_ = nullptr;
};
