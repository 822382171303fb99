/*
 * Declares a form page that loads a profile, lets it be edited, and saves or deletes it. The
 * public actions check and prepare the state, then start the private coroutines that talk to the
 * service. Both sides meet in the plain fields at the end of the class, from which showState sets
 * the widgets.
 */
#pragma once
// The own business's community profile: what the community sees of the selected shop and
// whether it is listed. Rules are checked only on save and only for a published profile; a
// profile is published only once the shop has a location. Leaving after a save or a deletion
// hands true to the page below.
#include "core/network/api_result.h"
#include "features/community/data/community_models.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppButton;
class ProviderContainer;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class SwitchRow;
class TextField;

namespace community {

class CommunityRepository;

class CommunityProfilePage : public QWidget {
    Q_OBJECT
public:
    // The limits cap what the inputs accept and are also the second number in the counters, so a
    // change here reaches both.
    static constexpr int nameMax = 120;
    static constexpr int aboutMax = 1000;
    static constexpr int phoneMax = 30;
    static constexpr int addressMax = 255;

    CommunityProfilePage(ProviderContainer& container, std::optional<QList<CommunityMap>> categories,
                         QWidget* parent = nullptr);

    void load();
    void save();
    void remove();
    // The default of false suits the back button, where nothing was changed; the paths after a
    // save or deletion pass true.
    void leave(bool changed = false);

    // What a save sends now.
    CommunityProfileDraft draft() const;

    // The accessors hand out widgets that stay owned by the page's Qt widget tree, so callers must
    // not delete them or keep them after the page is gone.
    TextField* nameField() const { return name_; }
    QPlainTextEdit* aboutEdit() const { return about_; }
    TextField* phoneField() const { return phone_; }
    TextField* addressField() const { return address_; }
    QComboBox* activityBox() const { return activity_; }
    QLabel* activityError() const { return activityError_; }
    SwitchRow* publishedSwitch() const { return published_; }
    QLabel* errorLabel() const { return error_; }
    QLabel* locationLine() const { return locationLine_; }
    AppButton* saveButton() const { return save_; }
    AppButton* deleteButton() const { return delete_; }
    QLabel* failureText() const { return failureText_; }
    AppButton* retryButton() const { return retry_; }
    QStackedWidget* states() const { return states_; }
    bool isSaving() const { return saving_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> runSave();
    QCoro::Task<void> runRemove();
    // Not const, because the first call stores the id in shop_.
    qint64 shopId();
    void fillActivities();
    void showState();
    void updateCounters();
    void retranslate();

    // Both references are held for the page's whole life, so the container and the repository must
    // outlive it.
    ProviderContainer& container_;
    CommunityRepository& repository_;
    QLabel* title_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QLabel* note_ = nullptr;
    QWidget* locationBox_ = nullptr;
    QLabel* locationLine_ = nullptr;
    AppButton* shops_ = nullptr;
    TextField* name_ = nullptr;
    QLabel* activityLabel_ = nullptr;
    QComboBox* activity_ = nullptr;
    QLabel* activityError_ = nullptr;
    QLabel* aboutLabel_ = nullptr;
    QPlainTextEdit* about_ = nullptr;
    QLabel* aboutCount_ = nullptr;
    TextField* phone_ = nullptr;
    TextField* address_ = nullptr;
    SwitchRow* published_ = nullptr;
    QLabel* error_ = nullptr;
    AppButton* save_ = nullptr;
    AppButton* delete_ = nullptr;
    QLabel* failureText_ = nullptr;
    AppButton* retry_ = nullptr;

    QList<CommunityMap> categories_;
    // True when the loaded profile has an id; it decides whether deletion is offered.
    bool exists_ = false;
    // Goes true with the first successful load and is not reset, so later failures keep the form
    // visible.
    bool loaded_ = false;
    bool loading_ = true;
    // Covers both a running save and a running deletion.
    bool saving_ = false;
    bool publishedOn_ = false;
    // Comes from the server with the profile; while false, a published profile is not sent.
    bool locationAvailable_ = false;
    // Empty means no activity is chosen, which a save accepts only for an unpublished profile.
    std::optional<qint64> categoryId_;
    // Shown in the form or in the failure panel, depending on loaded_.
    std::optional<QString> errorText_;
    // Empty until shopId is first called, then fixed for this page.
    std::optional<qint64> shop_;
};

}  // namespace community
