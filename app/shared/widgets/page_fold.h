#pragma once
// A page's fold for a short window: below a height the page takes less room for its chrome
// (thinner margins, headers on one line, lower rows) so that its list keeps its rows. The fold
// watches the page's own resizes and tells it once per crossing. A page is built unfolded; a part
// made later inside a page shown folded is folded at once.
#include <QtCore/QObject>

#include <functional>

class QWidget;

// Below this page height the pages that fold do: the page a 1024 × 640 window leaves is below
// it, a 1280 × 800 window's is not.
inline constexpr int foldPageBelowHeight = 600;

class PageFold : public QObject {
public:
    // Owned by the page, or by owner (a part of it that may go first).
    PageFold(QWidget* page, std::function<void(bool folded)> apply, int belowHeight = foldPageBelowHeight,
             QObject* owner = nullptr);
    // A part that folds with the page it lies in: its nearest ancestor named pageName (itself
    // when it has none, as in a test of the part alone).
    static PageFold* withPageOf(QWidget* part, QStringView pageName, std::function<void(bool folded)> apply);
    bool isFolded() const { return folded_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool)> apply_;
    int belowHeight_;
    bool folded_ = false;
};
