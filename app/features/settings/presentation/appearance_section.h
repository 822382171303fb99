#pragma once
// The appearance section: the language, the colour theme and the text size of the whole
// program. The cards are buttons (Tab to reach one, Space or Enter to choose it), named
// "languageCard_uz", "themeCard_dark", "fontScaleCard_large"; a card is checked when selected.
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class ProviderContainer;
class QAbstractButton;
class QLabel;

namespace settings {

class AppearanceSection : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~AppearanceSection() override;

    QAbstractButton* card(const QString& objectName) const;
    // The preview's text and the pixel size it is drawn at (the chosen preset's).
    QString previewText() const;
    int previewPixelSize() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void markSelected();

    ProviderContainer& container_;
    QLabel* languageHeading_ = nullptr;
    QLabel* themeHeading_ = nullptr;
    QLabel* sizeHeading_ = nullptr;
    class PreviewText* preview_ = nullptr;
    QList<QAbstractButton*> cards_;
    Subscriptions subscriptions_;
};

}  // namespace settings
