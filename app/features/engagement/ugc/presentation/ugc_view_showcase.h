#pragma once
// The tab of other users' videos the service shows as examples: a grid of cards with the
// poster, the author, the views and the useful marks; a card plays its video, takes or drops
// the user's useful mark and reports the video.
#include "core/state/subscription.h"
#include "features/engagement/ugc/data/ugc_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QSet>
#include "shared/widgets/painted_action_keys.h"

#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AsyncStack;
class Clock;
class OverlayDialog;
class ProviderContainer;
class QLabel;
class QListView;
class QStackedWidget;
class RemoteImages;

namespace ugc {

// First name and shop, those present, joined by " · "; "—" when neither is.
QString ugcShowcaseTitle(const UgcShowcaseItem& item);

class UgcShowcaseGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int maxItems = 30;
    enum Role { CityRole = Qt::UserRole + 1, ViewsRole, UsefulCountRole, IsUsefulRole, PosterRole, VideoRole, IdRole };

    explicit UgcShowcaseGridModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Keeps the first maxItems; the same videos in the same order change in place.
    void setItems(const UgcShowcase& items);
    const UgcShowcase& items() const { return items_; }
    std::optional<UgcShowcaseItem> byId(qint64 id) const;
    int rowOf(qint64 id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    UgcShowcase items_;
};

struct UgcShowcaseCardLayout {
    QRect card;
    QRect picture;
    QRect title;
    QRect city;  // empty without a city
    QRect views;
    QRect useful;
    QRect usefulCount;
    QRect report;
};

class UgcShowcaseCardDelegate : public QStyledItemDelegate, public PaintedActions {
    Q_OBJECT
public:
    enum class Action { play, useful, report };
    static constexpr int maxTileWidth = 260;
    static constexpr int gap = 12;
    static constexpr double aspect = 0.62;  // width to height

    UgcShowcaseCardDelegate(Clock& clock, QAbstractItemView* view);

    // The grid's cells for a width: as many tiles as fit at most 260 wide, 12 px apart.
    void setAvailableWidth(int width);
    QSize tileSize() const { return tile_; }
    QSize cellSize() const { return {tile_.width() + gap, tile_.height() + gap}; }
    // Within a grid cell.
    static UgcShowcaseCardLayout layoutFor(const QRect& cell, const QSize& tile, bool hasCity);
    // What a press at pos does on the card.
    std::optional<Action> actionAt(const QRect& cell, const QModelIndex& index, const QPoint& pos) const;
    QList<int> paintedActions(const QModelIndex& index) const override;
    void firePaintedAction(const QModelIndex& index, int action) override;
    RemoteImages* images() const { return images_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void triggered(qint64 itemId, UgcShowcaseCardDelegate::Action action);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    RemoteImages* images_;
    QSize tile_{maxTileWidth, int(maxTileWidth / aspect)};
};

class ShowcaseTab : public QWidget {
    Q_OBJECT
public:
    explicit ShowcaseTab(ProviderContainer& container, QWidget* parent = nullptr);
    ~ShowcaseTab() override;

    void play(qint64 itemId);
    void toggleUseful(qint64 itemId);
    void report(qint64 itemId);
    void reload();

    AsyncStack* stack() const { return stack_; }
    QListView* grid() const { return grid_; }
    UgcShowcaseGridModel* model() const { return model_; }
    UgcShowcaseCardDelegate* delegate() const { return delegate_; }
    QLabel* emptyLabel() const { return empty_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void layoutGrid();
    QCoro::Task<void> runReport(qint64 itemId);

    ProviderContainer& container_;
    AsyncStack* stack_;
    QStackedWidget* content_;
    QLabel* empty_;
    QListView* grid_;
    UgcShowcaseGridModel* model_;
    UgcShowcaseCardDelegate* delegate_;
    QSet<qint64> marking_;  // useful toggles on their way
    Subscriptions subscriptions_;
};

// The reasons of a report, one button each in order; the dialog closes with the reason's key,
// dismissed with nothing. Null without an overlay host.
OverlayDialog* openUgcReportDialog(QWidget* context);

}  // namespace ugc
