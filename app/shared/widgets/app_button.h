#pragma once
// The program's push button in the theme's variants. While busy it shows ButtonProgress in
// place of its label, keeps its size and colour, and takes no clicks.
#include <QtWidgets/QPushButton>

class Spinner;

class QHBoxLayout;

class AppButton : public QPushButton {
    Q_OBJECT
public:
    enum class Variant { Filled, Outlined, Text, Danger, Chip };

    explicit AppButton(Variant variant = Variant::Filled, QWidget* parent = nullptr);
    AppButton(const QString& text, Variant variant, QWidget* parent = nullptr);

    Variant variant() const { return variant_; }
    void setVariant(Variant variant);

    bool isBusy() const { return busy_; }
    void setBusy(bool busy);
    Spinner* progress() const { return progress_; }
    // The mark shown while busy in place of ButtonProgress (buttonSpinner); the button takes it
    // and keeps its colour.
    void setBusyMark(Spinner* mark);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void placeProgress();

    Variant variant_;
    bool busy_ = false;
    bool enabledBeforeBusy_ = true;
    Spinner* progress_ = nullptr;
    bool ownMark_ = false;
};

// Restyles a widget after a dynamic property the style sheet selects on has changed.
void repolish(QWidget* widget);

// The foot of a form dialog: a text "cancel" button and a filled primary one, at the right.
struct DialogActionRow {
    QHBoxLayout* row;
    AppButton* cancel;   // named "cancelButton"
    AppButton* primary;  // named primaryName
};
DialogActionRow dialogActionRow(QWidget* parent, const QString& primaryName);
