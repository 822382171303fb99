#pragma once
// "Preparing the answer", with a second line once the question has waited in the queue a while.
#include "core/time/clock.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace ai_support {

// The second line after elapsedMs in the queue; empty before 10 s.
QString aiTypingSecondLine(qint64 elapsedMs);

class AiTypingIndicator : public QWidget {
    Q_OBJECT
public:
    AiTypingIndicator(Clock& clock, std::optional<QDateTime> since = {}, QWidget* parent = nullptr);

    void setSince(std::optional<QDateTime> since);
    QLabel* firstLine() const { return first_; }
    QLabel* secondLine() const { return second_; }
    bool ticking() const { return tick_.active(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    Clock& clock_;
    std::optional<QDateTime> since_;
    Timer tick_;
    int phase_ = 0;
    QLabel* first_;
    QLabel* second_;
};

}  // namespace ai_support
