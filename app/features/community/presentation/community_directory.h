/*
 * Declares the directory widget together with the state that its coroutines carry from one load to
 * the next. The public load(), call() and editProfile() start the work, and the private methods
 * turn its outcome into members and widget states. Widget pointers are plain because the Qt parent
 * tree owns the widgets; the constructor sets them and they do not change afterwards.
 */
#pragma once
// The community's businesses: filters at the left (activity, sort, radius about the shop's
// location), the cards at the right, page after page. It lives while the page's tabs switch, so
// its filters and results stay. Only the latest load may set the results and the flags.
#include "features/community/data/community_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QComboBox;
class QLabel;
class QListView;
class QSlider;
class QStackedWidget;
class Spinner;
class SwitchRow;

namespace community {

class CommunityDirectoryCardDelegate;
class CommunityDirectoryModel;
class CommunityRepository;

class CommunityDirectory : public QWidget {
    Q_OBJECT
public:
    static constexpr double startRadiusKm = 25;
    static constexpr int maxRadiusKm = 1400;

    explicit CommunityDirectory(ProviderContainer& container, QWidget* parent = nullptr);

    // With more true, appends the page after the last one loaded; otherwise clears the rows and
    // starts at page 1.
    void load(bool more = false);
    void call(const QString& phone);
    void editProfile();

    // What the filters and results show, for tests.
    CommunityDirectoryModel* model() const { return model_; }
    CommunityDirectoryCardDelegate* delegate() const { return delegate_; }
    QListView* grid() const { return grid_; }
    QComboBox* activityBox() const { return activity_; }
    QComboBox* sortBox() const { return sort_; }
    AppButton* profileButton() const { return profile_; }
    AppButton* shopButton() const { return shops_; }
    QLabel* locationNote() const { return note_; }
    SwitchRow* radiusSwitch() const { return radiusSwitch_; }
    QLabel* radiusLine() const { return radiusLine_; }
    QSlider* radiusSlider() const { return slider_; }
    QWidget* failurePanel() const { return failure_; }
    AppButton* retryButton() const { return retry_; }
    QLabel* emptyLine() const { return empty_; }
    AppButton* moreButton() const { return more_; }
    Spinner* bigSpinner() const { return bigSpinner_; }
    Spinner* smallSpinner() const { return smallSpinner_; }
    bool isLoading() const { return loading_; }
    // Testing the latitude is enough, because run() sets or clears both coordinates together.
    bool hasLocation() const { return latitude_.has_value(); }
    double radiusKm() const { return radiusKm_; }
    int pageLoaded() const { return page_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> run(bool more, int number);
    QCoro::Task<void> runEdit();
    qint64 shopId();
    void chooseCategory(int index);
    void chooseSort(int index);
    void fillActivities();
    void fillSorts();
    void showState();
    void retranslate();

    // Held by reference, as is the repository, so both must outlive this widget.
    ProviderContainer& container_;
    CommunityRepository& repository_;
    CommunityDirectoryModel* model_ = nullptr;
    CommunityDirectoryCardDelegate* delegate_ = nullptr;

    QLabel* intro_ = nullptr;
    AppButton* profile_ = nullptr;
    QLabel* activityLabel_ = nullptr;
    QComboBox* activity_ = nullptr;
    QComboBox* sort_ = nullptr;
    QLabel* note_ = nullptr;
    AppButton* shops_ = nullptr;
    SwitchRow* radiusSwitch_ = nullptr;
    QLabel* radiusLine_ = nullptr;
    QSlider* slider_ = nullptr;
    Spinner* bigSpinner_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    AppButton* retry_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* grid_ = nullptr;
    Spinner* smallSpinner_ = nullptr;
    AppButton* more_ = nullptr;

    bool loading_ = true;
    bool failed_ = false;
    bool categoriesLoaded_ = false;
    bool morePages_ = false;
    // Number of the newest load. A run compares its own number with it after each wait and gives
    // up when they differ.
    int counter_ = 0;
    // Last page received, or 1 before any reply. A failed request leaves it unchanged.
    int page_ = 1;
    std::optional<qint64> categoryId_;
    QString sortKey_ = QStringLiteral("newest");
    // Exactly 25 until the slider first moves, then an even number, since each step is 2 km. Sent
    // only while radiusOn_ is true.
    double radiusKm_ = startRadiusKm;
    bool radiusOn_ = false;
    std::optional<double> latitude_;
    std::optional<double> longitude_;
    bool contextRead_ = false;
    bool canManage_ = false;
    QList<CommunityMap> categories_;
    // Empty until shopId() first runs, which is why showState() reads it with a fallback of 0.
    std::optional<qint64> shop_;
};

}  // namespace community
