#pragma once
// The outcome of a finished import: a box tinted green, orange or red with the counts and the
// first row errors, a way to the imported data when rows were created or updated, and a close.
#include "features/ai_import/data/ai_import_models.h"

#include <QtWidgets/QWidget>

class AppButton;
class IconWidget;
class QLabel;
class QVBoxLayout;

namespace ai_import {

class AiImportResultPanel : public QWidget {
    Q_OBJECT
public:
    enum class Tone { green, orange, red };
    static constexpr int maxListedErrors = 5;

    explicit AiImportResultPanel(AiImportOutcome outcome, QWidget* parent = nullptr);

    Tone tone() const;
    static QColor colorOf(Tone tone);
    // The texts inside the box, top to bottom.
    QStringList lines() const;
    // Null when nothing was created or updated.
    AppButton* openButton() const { return open_; }
    AppButton* closeButton() const { return close_; }

signals:
    void openRequested();
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    AiImportOutcome outcome_;
    QWidget* box_ = nullptr;
    IconWidget* icon_ = nullptr;
    QLabel* heading_ = nullptr;
    QList<QLabel*> counts_;
    QList<QLabel*> errors_;
    QLabel* more_ = nullptr;
    AppButton* open_ = nullptr;
    AppButton* close_ = nullptr;
};

}  // namespace ai_import
