#pragma once
// The frame of every settings section: a header row (the title over the width, then the
// header actions), 16 px, then the body. A scrollable body sits at the top left of a vertical
// scroll view, at most 720 px wide; otherwise it fills the rest (sections with their own lists).
#include <QtWidgets/QWidget>

#include <QtCore/QList>

class QLabel;
class QScrollArea;

namespace settings {

class SectionScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxBodyWidth = 720;

    SectionScaffold(QString title, QWidget* body, QList<QWidget*> actions = {}, bool scrollable = true,
                    QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QLabel* titleLabel() const { return title_; }
    QWidget* body() const { return body_; }
    // Null for a body that fills the frame.
    QScrollArea* scrollArea() const { return scroll_; }

private:
    QLabel* title_;
    QWidget* body_;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace settings
