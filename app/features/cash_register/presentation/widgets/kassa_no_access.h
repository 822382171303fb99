#pragma once
// What a seller without the right to see the cash register gets instead of it.
#include "shared/widgets/no_access_view.h"

class KassaNoAccess : public NoAccessView {
    Q_OBJECT
public:
    explicit KassaNoAccess(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};
