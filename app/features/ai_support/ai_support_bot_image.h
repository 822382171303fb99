#pragma once
#include <QtWidgets/QWidget>

// The assistant's round picture: a primary-coloured disc with the robot glyph.
class AiSupportBotImage : public QWidget {
    Q_OBJECT
public:
    explicit AiSupportBotImage(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};
