#pragma once
// The building blocks of the product card: the tappable link card, the information row, the
// markup and quantity texts, the glyphs the card uses and a picture fetched by address.
#include "core/network/api_result.h"
#include "features/sklad/data/sklad_models.h"

#include <QtCore/QDateTime>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class CardFrame;
class IconWidget;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace cardglyph {
inline constexpr char16_t swapHoriz = 0xe8d4;
inline constexpr char16_t tag = 0xe54e;
inline constexpr char16_t timeline = 0xe922;
inline constexpr char16_t ruler = 0xe41c;
inline constexpr char16_t sparkles = 0xe65f;
inline constexpr char16_t magicWand = 0xe663;
}  // namespace cardglyph

// (price - cost) / cost × 100, halves away from zero; none without a positive price and cost.
std::optional<int> markupPercent(std::optional<double> price, std::optional<double> cost);
// "(+25%)", "(0%)", "(-8%)"; none without a percent.
std::optional<QString> markupNote(std::optional<double> price, std::optional<double> cost);
// "—" without a quantity; else the quantity and the unit's short name (or name).
QString qtyWithUnit(const SkladProduct& product);
// The 422 message, else the fixed "something went wrong".
QString cardFailureText(const ApiFailure& failure);
QString cardSomethingWrong();
// A time stamp of the service read leniently; none when it does not parse.
std::optional<QDateTime> cardDate(const Json& o, const char* key);

// A card with a tinted icon, a title, an optional subtitle and extra content, and at the end a
// trailing control, a chevron when tappable, or nothing.
class SkladLinkCard : public QWidget {
    Q_OBJECT
public:
    SkladLinkCard(char16_t glyph, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Empty: none. role picks the colour ("secondary" when empty).
    void setSubtitle(const QString& subtitle, const QString& role = {});
    void setTrailing(QWidget* trailing);
    void setGlyph(char16_t glyph);
    // No action: not tappable. Disabled cards neither react nor show the chevron.
    void setAction(std::function<void()> action);
    void setCardEnabled(bool enabled);
    QVBoxLayout* extra() const { return extra_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    bool isTappable() const;
    void tap();

private:
    void updateEnd();
    CardFrame* frame_;
    IconWidget* icon_;
    QLabel* title_;
    QLabel* subtitle_;
    QVBoxLayout* extra_;
    QHBoxLayout* row_;
    QWidget* trailing_ = nullptr;
    IconWidget* chevron_;
    std::function<void()> action_;
    bool enabled_ = true;
};

// Label (muted, taking the free width), value (semibold), note, and an edit mark when tappable.
class ProductDetailRow : public QWidget {
    Q_OBJECT
public:
    ProductDetailRow(const QString& label, const QString& value, std::optional<QString> note, bool noteNegative,
                     std::function<void()> onTap, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    QLabel* value() const { return value_; }
    QLabel* note() const { return note_; }
    bool isTappable() const { return bool(onTap_); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* label_;
    QLabel* value_;
    QLabel* note_ = nullptr;
    std::function<void()> onTap_;
};

// A picture of a service address, cropped to fill its box with rounded corners; until it loads
// a spinner, and the placeholder glyph when there is no address or it cannot be shown.
class ProductPicture : public QWidget {
    Q_OBJECT
public:
    ProductPicture(ProviderContainer& container, std::optional<QString> url, int radius, char16_t placeholder,
                   int placeholderSize, QWidget* parent = nullptr);
    bool isLoading() const { return loading_; }
    bool hasPicture() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int radius_;
    char16_t placeholder_;
    int placeholderSize_;
    QImage image_;
    bool loading_ = false;
    QWidget* spinner_ = nullptr;
};
