#pragma once
// The page "/guidance": the service's instruction videos, one row each; a click opens the video
// outside the program.
#include "core/state/subscription.h"
#include "features/guidance/guidance_videos.h"

#include <QtWidgets/QWidget>

class ErrorView;
class ProviderContainer;
class QLabel;
class QVBoxLayout;
class Spinner;

// One video: emoji, title, a play mark and an open-in-new mark on a rounded background.
class GuidanceVideoRow : public QWidget {
    Q_OBJECT
public:
    GuidanceVideoRow(const GuidanceVideo& video, const QString& lang, QWidget* parent = nullptr);

    QLabel* emojiLabel() const { return emoji_; }
    QLabel* titleLabel() const { return title_; }
    const GuidanceVideo& video() const { return video_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    GuidanceVideo video_;
    QLabel* emoji_;
    QLabel* title_;
    bool pressed_ = false;
};

// The list from guidanceVideosProvider: a spinner, the error view with retry, the empty text or
// the rows.
class GuidanceVideosList : public QWidget {
    Q_OBJECT
public:
    explicit GuidanceVideosList(ProviderContainer& container, QWidget* parent = nullptr);
    ~GuidanceVideosList() override;

    QList<GuidanceVideoRow*> rows() const;
    ErrorView* errorView() const { return error_; }
    QLabel* emptyLabel() const { return empty_; }
    Spinner* spinner() const { return spinner_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    ProviderContainer& container_;
    Spinner* spinner_;
    ErrorView* error_;
    QLabel* empty_;
    QWidget* rowsBox_;
    QVBoxLayout* rowsLayout_;
    Subscriptions subs_;
};

class GuidanceVideosPage : public QWidget {
    Q_OBJECT
public:
    explicit GuidanceVideosPage(ProviderContainer& container, QWidget* parent = nullptr);

    QLabel* headingLabel() const { return heading_; }
    GuidanceVideosList* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* heading_;
    GuidanceVideosList* list_;
};
