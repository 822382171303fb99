/*
 * Shows the user's submitted videos as painted rows and lets the user open a video, withdraw it
 * from the showcase or send a story link as share proof. The provider's list goes into the model,
 * whose roles give the delegate each row's texts, colours and flags; a click comes back as a
 * submission id and an action. The tab looks that id up again before it acts, since the list may
 * have changed meanwhile. The withdraw and send requests are coroutines that check after a wait
 * whether their widget still exists, and a success invalidates the provider. Painting, clicks,
 * cursor and tooltips share one layout function, so what is drawn is also what reacts.
 */
#include "features/engagement/ugc/presentation/ugc_view_submissions.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/engagement/common/engagement_utils.h"
#include "features/engagement/ugc/ugc_controller.h"
#include "features/engagement/ugc/ugc_share_links.h"
#include "features/engagement/ugc/ugc_texts.h"
#include "shared/format/date_format.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/async_stack.h"
#include "shared/widgets/card_frame.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/painted_text.h"
#include "shared/widgets/row_list_view.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QShortcut>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace ugc {

namespace {
// A code point for the icon font: it must be drawn with theme::iconFont() or glyphIcon(), not with
// a text font.
constexpr char16_t ugcFaceGlyph = 0xe87c;
constexpr char16_t ugcCameraGlyph = 0xe412;
constexpr int ugcIconSize = 24;
constexpr int ugcRoundButton = 32;
// This width is reserved in each row, even where the share button is not drawn, so the columns of
// different rows line up.
constexpr int ugcShareButtonWidth = 210;
// Used both for the dialog's fixed width and for the width asked of the overlay host, so the two
// change together.
constexpr int ugcShareDialogWidth = 480;

// sizeHint() measures with the same font functions that paint() draws with; a font changed in only
// one of them would clip rows or leave gaps.
QFont ugcRowTitleFont() { return theme::uiFont(14, QFont::Medium); }
QFont ugcRowSmallFont() { return theme::uiFont(12); }

// The lines of a row's text column under the title, with their colours.
QList<std::pair<QString, QColor>> ugcRowLines(const QModelIndex& index) {
    // Both sizeHint() and paint() take their lines from here, so a line added here gets its height
    // and its drawing together. The list holds one to three entries, as the meta line is present
    // in each row.
    QList<std::pair<QString, QColor>> lines;
    lines.append({index.data(UgcSubmissionListModel::MetaRole).toString(), AppTheme::colors().secondaryText});
    // An empty text adds no entry, so the row gets shorter instead of showing a blank line.
    if (const QString reason = index.data(UgcSubmissionListModel::ReasonRole).toString(); !reason.isEmpty())
        lines.append({reason, AppColors::errorColor()});
    if (const QString share = index.data(UgcSubmissionListModel::ShareLineRole).toString(); !share.isEmpty())
        lines.append({share, AppTheme::colors().secondaryText});
    return lines;
}
}  // namespace

QColor ugcApprovedGreen() { return QColor::fromRgba(0xFF17B26A); }

QString ugcSubmissionTitle(const UgcSubmission& s) {
    // A missing name and an empty one are treated alike: both fall back to the programme's general
    // title.
    const QString name = s.campaignName.value_or(QString());
    return name.isEmpty() ? UgcText().ambassadorProgram() : name;
}

QString ugcSubmissionMeta(const UgcSubmission& s) {
    // The duration stays in plain seconds, with no split into minutes: 95 gives "95 s".
    return format::formatDateTime(s.submittedAt) + u" · "_s + QString::number(s.durationSec) + u" s"_s;
}

QString ugcSubmissionStatusText(const UgcSubmission& s) {
    const UgcText t;
    // Whatever is neither approved nor rejected reads as pending, so an unknown state also lands
    // there. ugcSubmissionStatusColor() tests in the same order, which keeps the text and its
    // colour in step.
    if (s.isApproved()) return t.approved();
    if (s.isRejected()) return t.rejected();
    return t.pending();
}

QColor ugcSubmissionStatusColor(const UgcSubmission& s) {
    // Keep these branches in line with ugcSubmissionStatusText(), because the chip combines both
    // results.
    if (s.isApproved()) return ugcApprovedGreen();
    if (s.isRejected()) return AppColors::errorColor();
    return AppColors::muted();
}

QString ugcSubmissionShareLine(const UgcSubmission& s) {
    const UgcText t;
    // The status is compared as a raw string. A missing or unknown value falls through to the
    // empty string, for which ugcRowLines() adds no line.
    if (s.shareProofStatus == u"submitted") return t.sharePending();
    if (s.shareProofStatus == u"approved") return t.shareApproved();
    if (s.shareProofStatus == u"rejected") {
        const QString reason = s.shareProofRejectionReason.value_or(QString());
        // The reason is joined on only when there is one, so no colon is left hanging:
        // "<rejected>: <reason>" against plain "<rejected>".
        return reason.isEmpty() ? t.shareRejected() : t.shareRejected() + u": "_s + reason;
    }
    return {};
}

QString ugcSubmissionAmountText(const UgcSubmission& s) {
    // A missing reward gives the dash even if a bonus is set; a reward of 0 still counts as
    // present and is formatted as an amount.
    if (!s.rewardAmount) return u"—"_s;
    // A missing bonus counts as 0. A reward of 50000 with a bonus of 50000 is summed to 100000
    // before formatting, so the row shows one total and not two parts.
    return u"+"_s + engagement::formatAmount(double(*s.rewardAmount + s.bonusAmount.value_or(0))) + u" UZS"_s;
}

void UgcSubmissionListModel::setSubmissions(const UgcSubmissions& submissions) {
    // A model reset makes the view drop its selection and current row. Equal data returns early,
    // so a refresh that brought nothing new leaves the user's place in the list alone.
    if (submissions == submissions_) return;
    beginResetModel();
    submissions_ = submissions;
    endResetModel();
}

// Searches in list order and returns a copy, so the caller's submission stays usable after a later
// setSubmissions() replaces the list. An unknown id gives nullopt, which the tab's actions take as
// a reason to do nothing.
std::optional<UgcSubmission> UgcSubmissionListModel::byId(qint64 id) const {
    for (const UgcSubmission& s : submissions_)
        if (s.id == id) return s;
    return std::nullopt;
}

int UgcSubmissionListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(submissions_.size());
}

QVariant UgcSubmissionListModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes that are invalid, out of range or of another model, so the subscript below
    // stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const UgcSubmission& s = submissions_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return ugcSubmissionTitle(s);
    case MetaRole: return ugcSubmissionMeta(s);
    // A reason is passed on only while the submission is rejected; one that is still stored in
    // another state stays hidden.
    case ReasonRole: return s.isRejected() ? s.rejectionReason.value_or(QString()) : QString();
    case ShareLineRole: return ugcSubmissionShareLine(s);
    case StatusTextRole: return ugcSubmissionStatusText(s);
    case StatusColorRole: return ugcSubmissionStatusColor(s);
    case AmountRole: return ugcSubmissionAmountText(s);
    // Green needs both approval and a known reward, so the dash of an approved video without a
    // reward stays in the secondary colour.
    case AmountGreenRole: return s.isApproved() && s.rewardAmount.has_value();
    case WithFaceRole: return s.templateType == u"with_face";
    // A missing address and an empty one both count as no video. The flag decides whether the play
    // button is drawn, clickable and listed as an action.
    case HasVideoRole: return !s.videoUrl.value_or(QString()).isEmpty();
    case CanShareRole: return s.canSubmitShareProof();
    case ShowcasedRole: return s.isShowcased;
    case IdRole: return s.id;
    default: return {};
    }
}

// Places the fixed parts from the right edge inwards, then shares the space left between the text,
// chip and amount columns. For a row at 0,0 of 1000 by 64, withdraw starts at x 948, share at 730
// and play at 690, and the text column starts at 56. The result depends only on the rectangle, not
// on which buttons the row shows.
UgcSubmissionRowLayout UgcSubmissionRowDelegate::layoutFor(const QRect& row) {
    UgcSubmissionRowLayout l;
    const QRect inner = row.adjusted(sidePadding, verticalPadding, -sidePadding, -verticalPadding);
    const int buttonTop = row.top() + (row.height() - ugcRoundButton) / 2;
    // Here right is the first x past the free space. QRect::right() is the last pixel inside,
    // hence the + 1 here and in the steps below.
    int right = inner.right() + 1;
    l.withdraw = QRect(right - ugcRoundButton, buttonTop, ugcRoundButton, ugcRoundButton);
    right = l.withdraw.left() - 8;
    l.share = QRect(right - ugcShareButtonWidth, buttonTop, ugcShareButtonWidth, ugcRoundButton);
    right = l.share.left() - 8;
    l.play = QRect(right - ugcRoundButton, buttonTop, ugcRoundButton, ugcRoundButton);
    right = l.play.left() - 16;
    l.icon = QRect(inner.left(), inner.top(), ugcIconSize, ugcIconSize);
    const int left = l.icon.right() + 1 + 12;
    // The two 12 pixel gaps lie between the three columns. The clamp keeps the text and chip
    // widths from turning negative in a very narrow row.
    const int width = std::max(0, right - left - 2 * 12);
    // Text gets four units, the chip two, and the amount the rest. With 594 pixels left a unit is
    // 74, so text is 296 and the chip 148.
    const int unit = width / 8;
    l.text = QRect(left, inner.top(), unit * 4, inner.height());
    l.chip = QRect(l.text.right() + 1 + 12, inner.top(), unit * 2, inner.height());
    // Taking the remainder instead of two units absorbs the rounding: in the same example the
    // amount is 150 wide, not 148, and ends exactly 16 pixels before the play slot.
    l.amount = QRect(l.chip.right() + 1 + 12, inner.top(), right - (l.chip.right() + 1 + 12), inner.height());
    return l;
}

QSize UgcSubmissionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The 4 extra pixels are the gap that paint() leaves above each small line; the two must stay
    // equal.
    const int small = QFontMetrics(ugcRowSmallFont()).lineSpacing() + 4;
    const int height = QFontMetrics(ugcRowTitleFont()).lineSpacing() + small * int(ugcRowLines(index).size());
    // Example with line spacings of 18 and 15: three lines give 18 + 3 * 19 + 24 = 99, while one
    // line gives 61 and is raised to the minimum of 64.
    return {option.rect.width(), std::max(64, height + 2 * verticalPadding)};
}

void UgcSubmissionRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid()) return;
    const ThemeColors& colors = AppTheme::colors();
    const UgcSubmissionRowLayout l = layoutFor(option.rect);
    // The view uses one painter for its rows, so the font, pen, brush and render hint set here
    // must be undone by the restore() at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QFontMetrics titleMetrics(ugcRowTitleFont());
    const int lineHeight = titleMetrics.lineSpacing();

    p->setFont(theme::iconFont(ugcIconSize));
    p->setPen(AppColors::primaryColor());
    const bool face = index.data(UgcSubmissionListModel::WithFaceRole).toBool();
    p->drawText(l.icon, Qt::AlignCenter, QString(QChar(face ? ugcFaceGlyph : icons::storefront)));

    paintElidedText(p, QRect(l.text.left(), l.text.top(), l.text.width(), lineHeight), index.data().toString(),
                    ugcRowTitleFont(), colors.onSurface);
    int y = l.text.top() + lineHeight;
    const int small = QFontMetrics(ugcRowSmallFont()).lineSpacing();
    // Each pass moves down by the small line's spacing plus its gap, the same step that sizeHint()
    // adds per line.
    for (const auto& [text, color] : ugcRowLines(index)) {
        paintElidedText(p, QRect(l.text.left(), y + 4, l.text.width(), small), text, ugcRowSmallFont(), color);
        y += small + 4;
    }

    // The status chip, at the left of its column, on the first line.
    const QColor tone = index.data(UgcSubmissionListModel::StatusColorRole).value<QColor>();
    const QString status = index.data(UgcSubmissionListModel::StatusTextRole).toString();
    const QFont chipFont = theme::uiFont(12, QFont::DemiBold);
    // The 20 pixels cover the 10 on the left and 6 on the right taken off when the text is drawn,
    // with 4 to spare, so a status that fits is not elided. A longer one stops at the column's
    // edge.
    const int chipWidth = std::min(l.chip.width(), QFontMetrics(chipFont).horizontalAdvance(status) + 20);
    // Centres the 24 pixel chip on the title line. With a line of 18 the offset is -3, so the chip
    // rises slightly into the row's top padding.
    const QRect chip(l.chip.left(), l.chip.top() + (lineHeight - 24) / 2, chipWidth, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(tone, 0.12));
    p->drawRoundedRect(QRectF(chip), 6, 6);
    paintElidedText(p, chip.adjusted(10, 0, -6, 0), status, chipFont, tone);

    const bool green = index.data(UgcSubmissionListModel::AmountGreenRole).toBool();
    paintElidedText(p, QRect(l.amount.left(), l.amount.top(), l.amount.width(), lineHeight),
                    index.data(UgcSubmissionListModel::AmountRole).toString(), theme::uiFont(14, QFont::DemiBold),
                    green ? ugcApprovedGreen() : colors.secondaryText, Qt::AlignRight | Qt::AlignVCenter);

    auto roundButton = [&](const QRect& r, char16_t glyph) {
        p->setFont(theme::iconFont(20));
        p->setPen(colors.secondaryText);
        p->drawText(r, Qt::AlignCenter, QString(QChar(glyph)));
    };
    // The conditions for drawing a button are repeated in actionAt() and paintedActions(). If they
    // differ, a row could react where nothing is drawn, or show a button that does nothing.
    if (index.data(UgcSubmissionListModel::HasVideoRole).toBool()) roundButton(l.play, icons::play);
    if (index.data(UgcSubmissionListModel::ShowcasedRole).toBool()) roundButton(l.withdraw, icons::visibilityOff);
    paintActionFocus(p, option, index, int(Action::play), l.play, ugcRoundButton / 2.0);
    paintActionFocus(p, option, index, int(Action::withdraw), l.withdraw, ugcRoundButton / 2.0);
    paintActionFocus(p, option, index, int(Action::share), l.share);
    if (index.data(UgcSubmissionListModel::CanShareRole).toBool()) {
        const QColor primary = AppColors::primaryColor();
        QPainterPath path;
        path.addRoundedRect(QRectF(l.share), 8, 8);
        p->fillPath(path, withAlpha(primary, 0.12));
        paintElidedText(p, l.share.adjusted(10, 0, -10, 0), UgcText().shareDoubleCta(),
                        theme::uiFont(13, QFont::DemiBold), primary, Qt::AlignCenter);
    }

    // The last row gets no divider under it.
    if (index.row() + 1 < index.model()->rowCount()) {
        p->setPen(colors.outline);
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    p->restore();
}

bool UgcSubmissionRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
    // Acts on release, and other events go to the base class. A release that hits no button
    // returns false, so the view knows the delegate did not use it.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    // The position and option.rect are both in viewport coordinates, so they can be compared
    // without mapping.
    const std::optional<Action> action = actionAt(option.rect, index, mouse->position().toPoint());
    if (!action) return false;
    firePaintedAction(index, int(*action));
    return true;
}

// Lists just the actions the row shows at this moment, in their order from left to right. The
// values are the Action enum as int, which firePaintedAction() casts back.
QList<int> UgcSubmissionRowDelegate::paintedActions(const QModelIndex& index) const {
    QList<int> actions;
    if (index.data(UgcSubmissionListModel::HasVideoRole).toBool()) actions << int(Action::play);
    if (index.data(UgcSubmissionListModel::CanShareRole).toBool()) actions << int(Action::share);
    if (index.data(UgcSubmissionListModel::ShowcasedRole).toBool()) actions << int(Action::withdraw);
    return actions;
}

void UgcSubmissionRowDelegate::firePaintedAction(const QModelIndex& index, int action) {
    // Sends the submission's id and not the row number, because a row number may point to another
    // video once the list is reloaded. Mouse clicks come through here too.
    emit triggered(index.data(UgcSubmissionListModel::IdRole).toLongLong(), Action(action));
}

std::optional<UgcSubmissionRowDelegate::Action> UgcSubmissionRowDelegate::actionAt(const QRect& row,
                                                                                   const QModelIndex& index,
                                                                                   const QPoint& pos) {
    const UgcSubmissionRowLayout l = layoutFor(row);
    // The slot alone is not enough: it exists in each row, so the matching role must also say that
    // the button is shown.
    if (l.play.contains(pos) && index.data(UgcSubmissionListModel::HasVideoRole).toBool()) return Action::play;
    if (l.share.contains(pos) && index.data(UgcSubmissionListModel::CanShareRole).toBool()) return Action::share;
    if (l.withdraw.contains(pos) && index.data(UgcSubmissionListModel::ShowcasedRole).toBool()) return Action::withdraw;
    return std::nullopt;
}

bool UgcSubmissionRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    // Only the two icon buttons get a tip here; the share button already carries its text. Where
    // no tip applies, the base class handles the event.
    if (event->type() == QEvent::ToolTip) {
        const UgcSubmissionRowLayout l = layoutFor(option.rect);
        QString tip;
        if (l.play.contains(event->pos()) && index.data(UgcSubmissionListModel::HasVideoRole).toBool())
            tip = UgcText().play();
        else if (l.withdraw.contains(event->pos()) && index.data(UgcSubmissionListModel::ShowcasedRole).toBool())
            tip = UgcText().removeFromShowcase();
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

MySubmissionsTab::MySubmissionsTab(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"ugcMySubmissionsTab"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    stack_ = new AsyncStack([this] { reload(); }, 36, 4, this);
    stack_->setObjectName(u"ugcSubmissionsStack"_s);
    outer->addWidget(stack_);

    content_ = new QStackedWidget(stack_);
    // Page 0 of content_ is the empty text and page 1 the card with the list. render() picks them
    // by number, so the order in which they are added matters.
    empty_ = plainLabel(u"secondaryBody"_s, content_, true);
    empty_->setObjectName(u"ugcSubmissionsEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    content_->addWidget(empty_);
    auto* card = new CardFrame(content_);
    card->setObjectName(u"ugcSubmissionsCard"_s);
    card->setPadding(0);
    list_ = rowListView(card, u"ugcSubmissionsList"_s);
    // Row heights differ with the number of small lines; with uniform sizes the view would use one
    // row's height for the whole list.
    list_->setUniformItemSizes(false);
    // The hand shows over a row's buttons.
    list_->viewport()->setMouseTracking(true);
    // Mouse moves arrive at the viewport and not at the list itself, so both tracking and the
    // filter are set there.
    list_->viewport()->installEventFilter(this);
    model_ = new UgcSubmissionListModel(list_);
    list_->setModel(model_);
    // A view does not take ownership of its delegate, so the list is given as parent to delete it.
    auto* delegate = new UgcSubmissionRowDelegate(list_);
    list_->setItemDelegate(delegate);
    addPaintedActionKeys(list_, delegate);
    card->body()->addWidget(list_);
    content_->addWidget(card);
    stack_->setContent(content_);
    connect(delegate, &UgcSubmissionRowDelegate::triggered, this,
            [this](qint64 id, UgcSubmissionRowDelegate::Action action) {
                switch (action) {
                case UgcSubmissionRowDelegate::Action::play: play(id); break;
                case UgcSubmissionRowDelegate::Action::share: share(id); break;
                case UgcSubmissionRowDelegate::Action::withdraw: withdraw(id); break;
                }
            });
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    // Limits the refresh key to when the focus is in this tab or one of its children.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { reload(); });
    empty_->setText(UgcText().mySubmissionsEmpty());
    stack_->showLoading();
}

// The listener captures this and calls render(), which uses child widgets, so it is removed before
// those are torn down.
MySubmissionsTab::~MySubmissionsTab() { subscriptions_.clear(); }

void MySubmissionsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The list is asked for once the tab is first shown.
    if (subscriptions_.size() == 0) {
        subscriptions_ += container_.listen(ugcSubmissionsProvider, [this] { render(); });
        // Shows the provider's present value at once instead of waiting for its next change.
        render();
    }
}

void MySubmissionsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        empty_->setText(UgcText().mySubmissionsEmpty());
        // The model stores no translated text: its roles build the status and share texts when
        // asked. A repaint is therefore enough to change their language.
        list_->viewport()->update();
    }
    QWidget::changeEvent(event);
}

bool MySubmissionsTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = list_->indexAt(at);
        // Uses the same hit test as a click, so the hand appears exactly over buttons that would
        // respond.
        const bool onButton =
            index.isValid() && UgcSubmissionRowDelegate::actionAt(list_->visualRect(index), index, at).has_value();
        list_->viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void MySubmissionsTab::reload() { container_.invalidate(ugcSubmissionsProvider); }

void MySubmissionsTab::render() {
    const AsyncValue<UgcSubmissions> value = container_.read(ugcSubmissionsProvider);
    const UgcSubmissions* list = stack_->showValue(value);
    // Without a list to show, the model and the chosen page stay as they were.
    if (!list) return;
    model_->setSubmissions(*list);
    content_->setCurrentIndex(list->isEmpty() ? 0 : 1);
}

void MySubmissionsTab::play(qint64 submissionId) {
    const std::optional<UgcSubmission> s = model_->byId(submissionId);
    if (s && s->videoUrl) engagement::openExternalUrl(container_, *s->videoUrl);
}

void MySubmissionsTab::share(qint64 submissionId) {
    const std::optional<UgcSubmission> s = model_->byId(submissionId);
    // The condition is tested again here because this method can be called without a painted
    // button, and the list may have changed since the row was drawn.
    if (s && s->canSubmitShareProof()) spawn(showUgcShareProofDialog(this, container_, *s), this);
}

void MySubmissionsTab::withdraw(qint64 submissionId) {
    const std::optional<UgcSubmission> s = model_->byId(submissionId);
    if (s && s->isShowcased) spawn(runWithdraw(submissionId), this);
}

QCoro::Task<void> MySubmissionsTab::runWithdraw(qint64 submissionId) {
    // The tab can be destroyed while the coroutine waits. The guard has to be tested first after
    // each co_await, before model_ or another member is used.
    QPointer<MySubmissionsTab> self(this);
    const bool agreed = co_await confirm(this, UgcText().removeFromShowcase(), {}, {}, true);
    // A reload may have removed the submission while the question was open; then no request is
    // sent.
    if (!agreed || !self || !model_->byId(submissionId)) co_return;
    UgcRepository& repository = container_.read(ugcRepositoryProvider);
    auto withdrawing = repository.withdrawShowcaseConsent(submissionId);
    const ApiResult<Unit> result = co_await withLoading(this, std::move(withdrawing));
    // If the submission has left the list by now, the outcome is dropped without a reload or a
    // message.
    if (!self || !model_->byId(submissionId)) co_return;
    if (result.isSuccess())
        container_.invalidate(ugcSubmissionsProvider);
    else
        showError(this, result.failure().message);
}

UgcShareProofDialog::UgcShareProofDialog(ProviderContainer& container, UgcSubmission submission, QWidget* parent)
    : DialogContent(parent), container_(container), submission_(std::move(submission)) {
    setObjectName(u"ugcShareProofDialog"_s);
    setFixedWidth(ugcShareDialogWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    title_->setObjectName(u"ugcShareTitle"_s);
    column->addWidget(title_);

    auto* segments = new QHBoxLayout();
    segments->setSpacing(4);
    auto segment = [this, segments](const QString& key, char16_t glyph, const QString& label) {
        auto* b = new AppButton(label, AppButton::Variant::Chip, this);
        b->setObjectName(u"ugcShareSegment_"_s + key);
        b->setCheckable(true);
        b->setIcon(glyphIcon(glyph, AppColors::primaryColor(), 18));
        // A click toggles a checkable button before this handler runs. setPlatform() ends in
        // render(), which sets both segments by platform_ again, so clicking the chosen one does
        // not leave it unchecked.
        connect(b, &QPushButton::clicked, this, [this, key] { setPlatform(key); });
        segments->addWidget(b, 1);
        return b;
    };
    telegram_ = segment(u"telegram"_s, icons::send, u"Telegram"_s);
    instagram_ = segment(u"instagram"_s, ugcCameraGlyph, u"Instagram"_s);
    column->addLayout(segments);

    instructions_ = wrappedTextLabel(u"body"_s, this);
    instructions_->setObjectName(u"ugcShareInstructions"_s);
    column->addWidget(instructions_);

    auto* handleRow = new QHBoxLayout();
    handleRow->setSpacing(8);
    handle_ = plainLabel(u"body"_s, this);
    handle_->setObjectName(u"ugcShareHandle"_s);
    handle_->setFont(theme::uiFont(14, QFont::DemiBold));
    handle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    handleRow->addWidget(handle_);
    copy_ = new AppButton(AppButton::Variant::Text, this);
    copy_->setObjectName(u"ugcShareCopy"_s);
    copy_->setIcon(glyphIcon(icons::copy, AppColors::primaryColor(), 18));
    connect(copy_, &QPushButton::clicked, this, [this] {
        // Reads platform_ at the time of the click, so the handle copied matches the segment
        // chosen last.
        QGuiApplication::clipboard()->setText(ugcSharePlatform(platform_).handle);
        showSuccess(this, UgcText().copied());
    });
    handleRow->addWidget(copy_);
    handleRow->addStretch(1);
    // openVideo_ stays null when the submission has no video address, so other code must test it
    // before use.
    if (const QString video = submission_.videoUrl.value_or(QString()); !video.isEmpty()) {
        openVideo_ = new AppButton(AppButton::Variant::Text, this);
        openVideo_->setObjectName(u"ugcShareOpenVideo"_s);
        openVideo_->setIcon(glyphIcon(icons::download, AppColors::primaryColor(), 18));
        connect(openVideo_, &QPushButton::clicked, this,
                [this, video] { engagement::openExternalUrl(container_, video); });
        handleRow->addWidget(openVideo_);
    }
    column->addLayout(handleRow);

    link_ = new TextField(this);
    link_->setObjectName(u"ugcShareLink"_s);
    link_->edit()->setObjectName(u"ugcShareLinkEdit"_s);
    // render() changes the field's placeholder, error and read-only state but not its text, so
    // this connection does not loop.
    connect(link_->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    connect(link_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
    column->addWidget(link_);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"ugcShareCancel"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
    actions->addWidget(cancel_);
    send_ = new AppButton(AppButton::Variant::Filled, this);
    send_->setObjectName(u"ugcShareSend"_s);
    send_->setMinimumWidth(120);
    connect(send_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(send_);
    column->addLayout(actions);
    // Must come last: it fills in the texts and calls render(), and together they use nearly all
    // the widgets created above.
    retranslate();
}

void UgcShareProofDialog::retranslate() {
    const UgcText t;
    title_->setText(t.shareDoubleCta());
    copy_->setText(t.copy());
    if (openVideo_) openVideo_->setText(t.openVideo());
    link_->setLabel(t.pasteLink());
    cancel_->setText(t.cancel());
    send_->setText(t.send());
    render();
}

// Ignores unknown names and changes during a send. It still renders in that case, to put back the
// checked state a click may have toggled.
void UgcShareProofDialog::setPlatform(const QString& platform) {
    if (busy_ || (platform != u"telegram" && platform != u"instagram")) {
        render();
        return;
    }
    platform_ = platform;
    render();
}

// The rule depends on the chosen platform, so a link accepted for one may fail after a switch;
// setPlatform() renders again for that reason.
bool UgcShareProofDialog::isValid() const { return isUgcShareLinkValid(ugcSharePlatform(platform_), link_->text()); }

// The single place that turns platform_, busy_ and the link's text into widget state. It can be
// called at any time after construction and must follow each change of the first two.
void UgcShareProofDialog::render() {
    const UgcText t;
    const UgcSharePlatform p = ugcSharePlatform(platform_);
    telegram_->setChecked(platform_ == u"telegram");
    instagram_->setChecked(platform_ == u"instagram");
    telegram_->setEnabled(!busy_);
    instagram_->setEnabled(!busy_);
    instructions_->setText(platform_ == u"instagram" ? t.shareInstructionsInstagram(p.handle)
                                                     : t.shareInstructionsTelegram(p.handle));
    handle_->setText(p.handle);
    link_->setPlaceholder(p.hint);
    const bool valid = isValid();
    // A blank field shows no error, so the dialog does not open with a complaint; spaces alone
    // count as blank.
    link_->setError(!link_->text().trimmed().isEmpty() && !valid ? t.linkInvalid() : QString());
    link_->edit()->setReadOnly(busy_);
    cancel_->setEnabled(!busy_);
    send_->setBusy(busy_);
    // During a send only setBusy() acts on the button. Its enabled state follows the link again at
    // the first render after busy_ is cleared.
    if (!busy_) send_->setEnabled(valid);
}

void UgcShareProofDialog::keyPressEvent(QKeyEvent* event) {
    // A click outside never closes it (the pasted link would be lost); Esc does, unless it sends.
    if (event->key() == Qt::Key_Escape) {
        if (!busy_) closeDialog(false);
        // The event is accepted even while sending, so an ignored Esc does not travel on to a
        // parent widget.
        event->accept();
        return;
    }
    DialogContent::keyPressEvent(event);
}

void UgcShareProofDialog::submit() {
    // Return in the link field gets here even when the send button is disabled, so validity is
    // checked again. Since busy_ is set before the coroutine starts, a second Return cannot send
    // twice.
    if (busy_ || !isValid()) return;
    busy_ = true;
    render();
    spawn(runSubmit(link_->text().trimmed()), this);
}

// Takes the link by value, so the coroutine holds its own copy and does not depend on the caller's
// temporary.
QCoro::Task<void> UgcShareProofDialog::runSubmit(QString link) {
    QPointer<UgcShareProofDialog> self(this);
    UgcRepository& repository = container_.read(ugcRepositoryProvider);
    auto sending = repository.submitShareProof(submission_.id, platform_, std::move(link));
    const ApiResult<std::optional<UgcSubmission>> result = co_await std::move(sending);
    // The dialog may have been destroyed or closed while the request ran; then its widgets are
    // left alone and no message appears.
    if (!self || hasClosed()) co_return;
    busy_ = false;
    render();
    // On failure the dialog stays open with the link in place, and busy_ is already cleared, so
    // the user can correct it or send again.
    if (result.isFailure()) {
        showError(this, result.failure().message);
        co_return;
    }
    container_.invalidate(ugcSubmissionsProvider);
    // The anchor is fetched before closing, so the success message can appear on the widget below
    // and not on a dialog that is going away.
    QWidget* below = anchor();
    closeDialog(true);
    if (below) showSuccess(below, UgcText().shareSubmitSuccess());
}

UgcShareProofDialog* openUgcShareProofDialog(QWidget* context, ProviderContainer& container, UgcSubmission submission) {
    OverlayHost* host = OverlayHost::of(context);
    // Checked before the dialog is created, so nothing has to be deleted when there is no host.
    if (!host) return nullptr;
    auto* content = new UgcShareProofDialog(container, std::move(submission));
    // The content is created without a parent and handed to the host here. The focus starts in the
    // link field, ready for pasting.
    host->open(content, {.dismissible = false,
                         .width = ugcShareDialogWidth + 48,
                         .maxWidth = ugcShareDialogWidth + 48,
                         .initialFocus = content->linkField()->edit()});
    return content;
}

QCoro::Task<void> showUgcShareProofDialog(QWidget* context, ProviderContainer& container, UgcSubmission submission) {
    UgcShareProofDialog* content = openUgcShareProofDialog(context, container, std::move(submission));
    // With no dialog opened the task finishes at once, so a caller waiting on it is not left
    // hanging.
    if (!content) co_return;
    OverlayDialog* dialog = content->dialog();
    if (!dialog) co_return;
    co_await dialog->result();
}

}  // namespace ugc
