#pragma once
// The share of done tasks: a 52 x 52 ring filled to done / total with "done/total" in its centre.
#include <QtWidgets/QWidget>

namespace todo {

class TodoProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit TodoProgressRing(QWidget* parent = nullptr);

    void setCounts(int done, int total);
    // From 0 to 1; 0 without tasks.
    double fraction() const { return total_ > 0 ? double(done_) / total_ : 0; }
    QString text() const { return QString::number(done_) + u'/' + QString::number(total_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int done_ = 0;
    int total_ = 0;
};

}  // namespace todo
