#pragma once
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

// The assistant's picture, from our own asset; without it a support-agent glyph stands in.
class AiSupportBotImage : public QWidget {
    Q_OBJECT
public:
    explicit AiSupportBotImage(int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }
    bool hasPicture() const { return !picture_.isNull(); }

    static constexpr auto assetPath = ":/bexlora/icons/png/support_bot.png";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    QPixmap picture_;
};
