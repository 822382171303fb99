#pragma once
// The title row of the warehouse dialogs.
#include <QtWidgets/QWidget>

class QLabel;
class QToolButton;

// The title (18, semibold), an optional muted subtitle under it, and a close button that
// dismisses the dialog.
class SkladDialogTitle : public QWidget {
    Q_OBJECT
public:
    explicit SkladDialogTitle(QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle = {});
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QToolButton* closeButton() const { return close_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
    QToolButton* close_;
};
