#pragma once
// A small trigger that, on a tap, shows a dark panel of icon-led lines and a footnote below
// it for five seconds.
#include "core/time/clock.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>

#include <optional>

// One line of the panel: a leading glyph (0: none) or a short text in its slot, and the text.
struct ChatTipLine {
    char16_t icon = 0;
    QString text;
    QString slotText;  // shown white and bold in the icon's slot when icon is 0
    bool operator==(const ChatTipLine&) const = default;
};

// The texts of all lines, then the footnote, joined by ". ".
QString chatInfoTipLabel(const QList<ChatTipLine>& lines, const std::optional<QString>& footnote);

class ChatInfoTip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qint64 showMs = 5000;
    static constexpr int panelMaxWidth = 260;

    // Takes ownership of trigger.
    ChatInfoTip(Clock& clock, QWidget* trigger, QList<ChatTipLine> lines, std::optional<QString> footnote,
                QWidget* parent = nullptr);
    ~ChatInfoTip() override;
    // With the outlined info icon (15 px, muted, 4 px around) as trigger.
    static ChatInfoTip* icon(Clock& clock, std::optional<QString> footnote, QList<ChatTipLine> lines,
                             QWidget* parent = nullptr);

    const QList<ChatTipLine>& lines() const { return lines_; }
    // The shown panel (a child of the window), or null.
    QWidget* panel() const { return panel_; }
    void showPanel();
    void hidePanel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clock& clock_;
    QList<ChatTipLine> lines_;
    std::optional<QString> footnote_;
    QPointer<QWidget> panel_;
    Timer hide_;
};
