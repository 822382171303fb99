#pragma once
// The program's push button in the theme's variants. While busy it shows ButtonProgress in
// place of its label, keeps its size and colour, and takes no clicks.
#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QPushButton>

class Spinner;

class QHBoxLayout;
class QStyleOptionButton;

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

    // Its look is worked out anew at the next paint (the style's rules may have changed).
    void restyled();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void placeProgress();

    // The frame and fill the style drew for one look of the button (size, state, palette).
    struct KeptBevel {
        QSize size;
        qreal ratio = 0;
        int state = 0;
        int features = 0;
        qint64 palette = 0;
        QPixmap picture;
    };
    const QPixmap* keptBevel(const QStyleOptionButton& option, qreal ratio);

    QList<KeptBevel> bevels_;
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
