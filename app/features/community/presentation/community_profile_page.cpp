/*
 * Shows and edits the community profile of one shop, with a loading panel, a form and a failure
 * panel stacked in one widget. The constructor builds the widgets, then load fetches the
 * categories if needed and the profile, and fills the form. Saving and deleting run as coroutines
 * that share the saving_ flag, and on success both leave the page with true. State lives in the
 * page's fields: code changes a field and then calls showState, which brings the widgets in line
 * with it. Since the page can be destroyed while an answer is awaited, each coroutine checks a
 * QPointer to it after waiting, before touching a member.
 */
#include "features/community/presentation/community_profile_page.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/community/community_controller.h"
#include "features/community/community_routes.h"
#include "features/community/data/community_repository.h"
#include "features/community/presentation/community_directory_model.h"
#include "features/community/presentation/community_member_page.h"
#include "features/community/presentation/community_page_texts.h"
#include "router/navigator.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/switch_row.h"
#include "shared/widgets/text_field.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>

#include "shared/models/json_io.h"

using namespace Qt::StringLiterals;

namespace community {

namespace {

// The values are the page indexes in states_, so the constructor must add its panels in this same
// order.
enum ProfileState { profileLoading, profileForm, profileFailed };

// A value that is not a string is shown as its JSON text, so the number 7 becomes "7". Null would
// become the word "null", which is why the caller filters it out first.
QString profileText(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// Ids may arrive as integers or as floating numbers: 3 and 3.0 both give 3. A string such as "3"
// gives no id.
std::optional<qint64> profileId(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.is_number_integer() ? value.get<qint64>() : qint64(value.get<double>());
}

}  // namespace

// A missing category list is treated like an empty one, which makes runLoad fetch it. A list
// passed in by the opener saves that request.
CommunityProfilePage::CommunityProfilePage(ProviderContainer& container, std::optional<QList<CommunityMap>> categories,
                                           QWidget* parent)
    : QWidget(parent),
      container_(container),
      repository_(container.read(communityRepositoryProvider)),
      categories_(categories.value_or(QList<CommunityMap>{})) {
    setObjectName(u"communityProfilePage"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    QToolButton* back = iconButton(icons::arrowBack, u"communityProfileBack"_s, this);
    connect(back, &QToolButton::clicked, this, [this] { leave(false); });
    header->addWidget(back);
    title_ = plainLabel(u"largeTitle"_s, this);
    header->addWidget(title_, 1);
    column->addLayout(header);

    states_ = new QStackedWidget(this);
    states_->addWidget(communityLoadingPanel());

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setProperty("role", u"clearScroll"_s);
    // The card keeps to the top left and grows up to its width.
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    auto* holderRow = new QHBoxLayout;
    auto* card = new CardFrame(holder);
    card->setMaximumWidth(640);
    holderRow->addWidget(card, 1);
    holderRow->addStretch(0);
    holderColumn->addLayout(holderRow);
    holderColumn->addStretch(1);
    QVBoxLayout* form = card->body();
    note_ = wrappedTextLabel(u"secondary"_s, card);
    form->addWidget(note_);
    locationBox_ = new QWidget(card);
    auto* locationColumn = new QVBoxLayout(locationBox_);
    locationColumn->setContentsMargins(0, 0, 0, 0);
    locationColumn->setSpacing(4);
    locationLine_ = wrappedTextLabel(u"body"_s, locationBox_);
    locationLine_->setObjectName(u"communityProfileLocation"_s);
    locationColumn->addWidget(locationLine_);
    shops_ = new AppButton(QString(), AppButton::Variant::Text, locationBox_);
    shops_->setObjectName(u"communityProfileShops"_s);
    connect(shops_, &QAbstractButton::clicked, this, [this] { container_.read(navigatorProvider).go(u"/shop"_s); });
    locationColumn->addWidget(shops_, 0, Qt::AlignLeft);
    form->addWidget(locationBox_);

    name_ = new TextField(card);
    name_->setObjectName(u"communityProfileName"_s);
    name_->edit()->setMaxLength(nameMax);
    form->addWidget(name_);

    auto* activityColumn = new QVBoxLayout;
    activityColumn->setSpacing(4);
    activityLabel_ = plainLabel(u"inputLabel"_s, card);
    activityColumn->addWidget(activityLabel_);
    activity_ = new QComboBox(card);
    activity_->setObjectName(u"communityProfileActivity"_s);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // the box from code cannot overwrite categoryId_.
    connect(activity_, &QComboBox::activated, this, [this](int index) {
        const QVariant v = activity_->itemData(index);
        categoryId_ = v.isValid() ? std::optional(v.toLongLong()) : std::nullopt;
    });
    activityColumn->addWidget(activity_);
    activityError_ = plainLabel(u"error"_s, card);
    activityError_->hide();
    activityColumn->addWidget(activityError_);
    form->addLayout(activityColumn);

    auto* aboutColumn = new QVBoxLayout;
    aboutColumn->setSpacing(4);
    aboutLabel_ = plainLabel(u"inputLabel"_s, card);
    aboutColumn->addWidget(aboutLabel_);
    about_ = new QPlainTextEdit(card);
    about_->setObjectName(u"communityProfileAbout"_s);
    // Tab moves on to the next field, as in the line inputs, instead of being typed into the text.
    about_->setTabChangesFocus(true);
    // The box is between three and six text lines high, plus 16 pixels: with a line spacing of 20
    // that is 76 to 136.
    const int line = about_->fontMetrics().lineSpacing();
    about_->setMinimumHeight(3 * line + 16);
    about_->setMaximumHeight(6 * line + 16);
    connect(about_, &QPlainTextEdit::textChanged, this, [this] {
        // Takes no more than its maximum, as the line inputs do.
        const QString text = about_->toPlainText();
        if (text.size() > aboutMax) {
            // setPlainText would emit textChanged again and enter this handler a second time, so
            // signals are blocked while the text is cut. Of 1004 characters the first 1000 stay,
            // so an insertion in the middle pushes out the end of the text.
            const QSignalBlocker quiet(about_);
            about_->setPlainText(text.left(aboutMax));
            about_->moveCursor(QTextCursor::End);
        }
        updateCounters();
    });
    aboutColumn->addWidget(about_);
    aboutCount_ = plainLabel(u"caption"_s, card);
    aboutCount_->setAlignment(Qt::AlignRight);
    aboutColumn->addWidget(aboutCount_);
    form->addLayout(aboutColumn);

    phone_ = new TextField(card);
    phone_->setObjectName(u"communityProfilePhone"_s);
    phone_->edit()->setMaxLength(phoneMax);
    form->addWidget(phone_);
    address_ = new TextField(card);
    address_->setObjectName(u"communityProfileAddress"_s);
    address_->edit()->setMaxLength(addressMax);
    form->addWidget(address_);
    for (TextField* f : {name_, phone_, address_})
        connect(f->edit(), &QLineEdit::textChanged, this, [this] { updateCounters(); });

    // The callback sets the switch itself after storing the value. showState later replaces this
    // callback, so a change here has to be made there too.
    published_ = new SwitchRow(QString(), QString(), false, [this](bool on) {
        publishedOn_ = on;
        published_->setValue(on);
    });
    published_->setObjectName(u"communityProfilePublished"_s);
    form->addWidget(published_);
    error_ = wrappedTextLabel(u"error"_s, card);
    error_->setObjectName(u"communityProfileError"_s);
    form->addWidget(error_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    save_ = new AppButton(QString(), AppButton::Variant::Filled, card);
    save_->setObjectName(u"communityProfileSave"_s);
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    actions->addWidget(save_);
    delete_ = new AppButton(QString(), AppButton::Variant::Text, card);
    delete_->setObjectName(u"communityProfileDelete"_s);
    setTone(delete_, u"danger"_s);
    connect(delete_, &QAbstractButton::clicked, this, [this] { remove(); });
    actions->addWidget(delete_);
    actions->addStretch(1);
    form->addLayout(actions);
    scroll->setWidget(holder);
    states_->addWidget(scroll);

    // Retry runs the full load again, though categories that were already fetched are kept.
    const CommunityFailurePanel failed = communityFailurePanel(u"communityProfileRetry"_s, this, [this] { load(); });
    failureText_ = failed.text;
    retry_ = failed.retry;
    states_->addWidget(failed.panel);
    column->addWidget(states_, 1);

    // These two calls come last because showState and updateCounters use nearly all the widget
    // pointers set above. The texts are set first, so the loading panel already appears under a
    // title.
    retranslate();
    load();
}

// The id is settled on the first call and then kept. Load, save and delete therefore act on the
// same shop even if the selection changes while the page is open. When the provider has no shop,
// the id in local storage is used.
qint64 CommunityProfilePage::shopId() {
    if (!shop_) {
        const std::optional<UserShop> shop = container_.read(selectedShopProvider);
        shop_ = shop ? shop->id : container_.read(localStorageProvider).getSelectedShopId();
    }
    return *shop_;
}

// Clears the old error and shows the loading panel before the request starts. loaded_ is left
// alone, so if a later reload fails, the form returns with the error in it instead of the failure
// panel.
void CommunityProfilePage::load() {
    loading_ = true;
    errorText_.reset();
    showState();
    spawn(runLoad(), this);
}

QCoro::Task<void> CommunityProfilePage::runLoad() {
    // The QPointer turns null when the page is destroyed, so it is tested after each co_await
    // before any member is used.
    QPointer<CommunityProfilePage> self(this);
    CommunityRepository& repository = repository_;
    const qint64 shop = shopId();
    bool ok = true;
    // Categories come before the profile because the profile's category_id is checked against
    // them. If they arrive but the profile then fails, a retry asks for the profile alone.
    if (categories_.isEmpty()) {
        QCoro::Task<ApiResult<QList<CommunityMap>>> task = repository.categories();
        ApiResult<QList<CommunityMap>> got = co_await std::move(task);
        if (!self) co_return;
        if (got.isSuccess())
            categories_ = got.takeData();
        else
            ok = false;
    }
    if (ok) {
        QCoro::Task<ApiResult<CommunityMap>> task = repository.profile(shop);
        const ApiResult<CommunityMap> got = co_await std::move(task);
        if (!self) co_return;
        // A successful answer without a JSON object counts as a failure, since the form could not
        // be filled from it.
        if (got.isSuccess() && got.data() && got.data()->is_object()) {
            const Json& p = *got.data();
            auto text = [&](const char* key) {
                const auto it = p.find(key);
                return it == p.end() || it->is_null() ? QString() : profileText(*it);
            };
            // A key that is absent or null leaves its field empty. Loaded texts pass through the
            // same length limits as typed ones.
            name_->edit()->setText(text("name"));
            about_->setPlainText(text("description"));
            phone_->edit()->setText(text("phone"));
            address_->edit()->setText(text("address"));
            loaded_ = true;
            const auto id = p.find("id");
            // A shop without a profile yet still gets an object, but with no id or a null one.
            // That is what hides the delete button.
            exists_ = id != p.end() && !id->is_null();
            // The category is kept only if the list offers it. With categories 1 and 2, a
            // category_id of 2 is taken, while 9 leaves the activity unchosen, so a published
            // profile must choose again before saving.
            categoryId_.reset();
            if (const auto c = p.find("category_id"); c != p.end())
                if (const std::optional<qint64> wanted = profileId(*c))
                    for (const CommunityMap& category : categories_)
                        if (category && category->is_object() && category->contains("id") &&
                            profileId(category->at("id")) == wanted)
                            categoryId_ = wanted;
            // Only a JSON true turns a flag on; an absent key, null, 1 or "true" all read as off.
            auto flag = [&](const char* key) {
                const auto it = p.find(key);
                return it != p.end() && it->is_boolean() && it->get<bool>();
            };
            publishedOn_ = flag("is_published");
            locationAvailable_ = flag("location_available");
            // Has to follow the choice of categoryId_, because the row to select is found from it.
            fillActivities();
        } else {
            ok = false;
        }
    }
    if (!ok) errorText_ = pageL().loadFailed();
    loading_ = false;
    showState();
}

void CommunityProfilePage::fillActivities() {
    // The box is rebuilt quietly, so clearing and refilling it does not report index changes to
    // listeners.
    const QSignalBlocker quiet(activity_);
    activity_->clear();
    int shown = -1;
    for (const CommunityMap& c : categories_) {
        if (!c || !c->is_object() || !c->contains("id")) continue;
        const std::optional<qint64> id = profileId(c->at("id"));
        if (!id) continue;
        activity_->addItem(communityField(c, "name").value_or(QString()), *id);
        // The row is taken from the box and not from the list, because entries without a usable id
        // are skipped. If the second of three is skipped, the third sits in row 1.
        if (categoryId_ == id) shown = activity_->count() - 1;
    }
    // A combo box selects its first item by itself when it is filled. Setting -1 undoes that, so a
    // missing activity is not shown as the first category.
    activity_->setCurrentIndex(shown);
}

CommunityProfileDraft CommunityProfilePage::draft() const {
    return {name_->text(), about_->toPlainText(), phone_->text(), address_->text(), categoryId_, publishedOn_};
}

// An unpublished profile may be saved with gaps; name, activity and location are demanded only
// when it is published. A name of spaces counts as missing.
void CommunityProfilePage::save() {
    if (saving_) return;
    const CommunityPageStrings s = pageL();
    const bool nameMissing = publishedOn_ && name_->text().trimmed().isEmpty();
    const bool activityMissing = publishedOn_ && !categoryId_;
    // Both field errors are set on each attempt, so one that has been put right disappears and two
    // missing fields are marked together.
    name_->setError(nameMissing ? s.required() : QString());
    activityError_->setText(s.required());
    activityError_->setVisible(activityMissing);
    if (nameMissing || activityMissing) return;
    // The location cannot be entered in this form, so its absence is reported in the general error
    // line, and only after the two fields pass.
    if (publishedOn_ && !locationAvailable_) {
        errorText_ = s.locationNote();
        showState();
        return;
    }
    // Raised before the coroutine starts, so a second click returns at the top of save.
    saving_ = true;
    errorText_.reset();
    showState();
    spawn(runSave(), this);
}

QCoro::Task<void> CommunityProfilePage::runSave() {
    QPointer<CommunityProfilePage> self(this);
    // The draft is read from the widgets here, before the wait, so the request carries the values
    // as they were when save was pressed.
    QCoro::Task<CommunityProfileSaveOutcome> task = saveCommunityProfile(container_, shopId(), draft());
    const CommunityProfileSaveOutcome outcome = co_await std::move(task);
    if (!self) co_return;
    // Cleared on success as well as on failure, so the form is usable again if leaving does not
    // destroy the page at once.
    saving_ = false;
    showState();
    if (outcome.status == CommunityProfileSaveOutcome::Status::saved) {
        leave(true);
        co_return;
    }
    // Messages about particular fields win over the general one when the outcome has them.
    errorText_ = outcome.fieldErrors.value_or(pageL().saveFailed());
    showState();
}

void CommunityProfilePage::remove() {
    // Shares the flag with save, so a deletion cannot be started while a save is running.
    if (saving_) return;
    spawn(runRemove(), this);
}

QCoro::Task<void> CommunityProfilePage::runRemove() {
    QPointer<CommunityProfilePage> self(this);
    const CommunityPageStrings s = pageL();
    QCoro::Task<bool> asked = confirm(this, s.deleteProfile(), s.deleteQuestion(), s.deleteProfile(), true);
    const bool confirmed = co_await std::move(asked);
    // The page may have gone while the question was open, so both the answer and the page are
    // checked. A refusal ends here with the form untouched, as saving_ is raised only after a yes.
    if (!confirmed || !self) co_return;
    saving_ = true;
    errorText_.reset();
    showState();
    QCoro::Task<CommunityWriteOutcome> task = deleteCommunityProfile(container_, shopId());
    const CommunityWriteOutcome outcome = co_await std::move(task);
    if (!self) co_return;
    saving_ = false;
    showState();
    // A deleted profile closes the page like a saved one, because the page below has to learn of
    // either change. On failure the form stays with its contents and shows the error.
    if (outcome.succeeded()) {
        leave(true);
        co_return;
    }
    errorText_ = s.saveFailed();
    showState();
}

// With a page below, changed is handed to it as the result. When this page is the bottom one, as
// after being opened directly, there is nobody to receive the result and the community page takes
// its place.
void CommunityProfilePage::leave(bool changed) {
    Navigator& navigator = container_.read(navigatorProvider);
    if (navigator.canPop())
        navigator.popWith(changed);
    else
        navigator.replace(QStringView(CommunityRoutes::page).toString());
}

// Each counter shows the length against its limit: the name "Demo" gives "4 / 120". Lengths are
// QString sizes, the same measure the description is cut by.
void CommunityProfilePage::updateCounters() {
    name_->setHelp(QString::number(name_->text().size()) + u" / "_s + QString::number(nameMax));
    aboutCount_->setText(QString::number(about_->toPlainText().size()) + u" / "_s + QString::number(aboutMax));
    phone_->setHelp(QString::number(phone_->text().size()) + u" / "_s + QString::number(phoneMax));
    address_->setHelp(QString::number(address_->text().size()) + u" / "_s + QString::number(addressMax));
}

// Derives the visible state from the fields and can be called at any time after construction.
// Loading wins over the other two panels, and the failure panel appears only while no load has
// succeeded.
void CommunityProfilePage::showState() {
    states_->setCurrentIndex(loading_ ? profileLoading : loaded_ ? profileForm : profileFailed);
    failureText_->setText(errorText_.value_or(pageL().loadFailed()));
    // The note about a missing location and the button to the shops disappear once the server
    // reports a location.
    locationBox_->setVisible(!locationAvailable_);
    published_->setValue(publishedOn_);
    error_->setText(errorText_.value_or(QString()));
    // Before the first successful load the message belongs to the failure panel, so the form's own
    // error line stays hidden.
    error_->setVisible(errorText_.has_value() && loaded_);
    delete_->setVisible(exists_);
    for (QWidget* w : std::initializer_list<QWidget*>{name_, activity_, about_, phone_, address_, delete_, shops_})
        w->setEnabled(!saving_);
    // During a save the switch is given an empty callback, while the other inputs are disabled.
    // Without this publishedOn_ could change under a request already sent.
    published_->setOnChanged(saving_ ? SwitchRow::ChangeFn() : SwitchRow::ChangeFn([this](bool on) {
        publishedOn_ = on;
        published_->setValue(on);
    }));
    save_->setBusy(saving_);
    updateCounters();
}

void CommunityProfilePage::retranslate() {
    const CommunityPageStrings s = pageL();
    title_->setText(s.myProfile());
    note_->setText(s.profileNote());
    locationLine_->setText(s.locationNote());
    shops_->setText(s.myBusinesses());
    name_->setLabel(s.businessName());
    activityLabel_->setText(s.activity());
    aboutLabel_->setText(s.about());
    phone_->setLabel(s.contactPhone());
    address_->setLabel(s.address());
    published_->setTitle(s.published());
    save_->setText(s.save());
    delete_->setText(s.deleteProfile());
    retry_->setText(s.retryShort());
    // The name error is translated only if one is showing; setting it without the check would mark
    // a valid field. The activity error is hidden by visibility instead, so its text can be set
    // freely.
    if (!name_->error().isEmpty()) name_->setError(s.required());
    activityError_->setText(s.required());
    // Runs last to refresh the texts that depend on state, such as the fallback failure message.
    showState();
}

void CommunityProfilePage::changeEvent(QEvent* event) {
    // Qt sends this event when the application's language changes, so an open page switches its
    // texts without losing what was typed.
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace community
