#pragma once
// The small pieces the social task screens share: the kind's round badge, the tinted chips of
// rewards and states, the frame of the two stand-alone pages, and the opening of a task's links.
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class ProviderContainer;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace socialtasks {

// The kind's glyph in its colour on a circle of that colour at 12 %.
class KindBadge : public QWidget {
    Q_OBJECT
public:
    KindBadge(int diameter, QWidget* parent = nullptr);
    void setSlug(const QString& iconSlug);
    QString slug() const { return slug_; }
    QSize sizeHint() const override { return {diameter_, diameter_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
    QString slug_;
};

// A borderless chip: an optional glyph and a text in one colour on that colour, faint.
class TintChip : public QWidget {
    Q_OBJECT
public:
    explicit TintChip(QWidget* parent = nullptr);
    void set(const QString& text, QColor color, char16_t glyph = 0);
    void setFillAlpha(qreal alpha);
    void setGlyphSize(int px);
    QString text() const { return text_; }
    char16_t glyph() const { return glyph_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
    char16_t glyph_ = 0;
    qreal fillAlpha_ = 0.12;
    int glyphSize_ = 16;
};

// The frame of the task page and the submissions page: the back arrow while something lies
// below on the router's stack, the title, and the child filling the rest.
class SocialPageFrame : public QWidget {
    Q_OBJECT
public:
    SocialPageFrame(ProviderContainer& container, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setChild(QWidget* child);
    QToolButton* backButton() const { return back_; }
    QLabel* titleLabel() const { return title_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ProviderContainer& container_;
    QToolButton* back_;
    QLabel* title_;
    QVBoxLayout* column_;
};

// A button filled with the colour given (the kind's), white text; and the tonal one, the
// colour's soft fill with the colour as text.
void styleFilledIn(AppButton* button, const QColor& color);
void styleTonalIn(AppButton* button, const QColor& color);

// Opens a task's link outside the program; a toast tells when the system took nothing.
void openTaskLink(QWidget* context, ProviderContainer& container, const QString& link);

// The reward as the screens show it: "+15 000 UZS".
QString rewardText(double amount);

}  // namespace socialtasks
