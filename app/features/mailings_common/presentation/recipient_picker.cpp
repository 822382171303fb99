/*
 * Lets a user search clients and tick recipients, keeping the list in step with a selection that
 * is owned outside the picker. Typed text goes from the field to RecipientListModel, which
 * rebuilds its table of shown rows, and then refresh() chooses the page to display. Row toggles
 * and quick chips run the other way: they work out a complete new id list and hand it to
 * onChanged_ without touching the ticks. After construction the ticks change when the owner
 * answers through setSelectedIds(). Model, view and delegate speak in rows of the filtered list,
 * which shown_ maps back to positions in clients_.
 */
#include "features/mailings_common/presentation/recipient_picker.h"

#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mailings {

namespace {
constexpr int rpPadding = 12;
constexpr int rpBox = 18;

// Shared by filterRecipients() and the model, so both match by the same rule. Only the outer
// spaces go: "  Ann B " becomes "ann b".
QString rpNeedle(const QString& search) { return search.trimmed().toLower(); }

// Only a negative in-balance or a positive out-balance counts; zero and the opposite signs do not.
// It feeds Entry::twoLine, so the row height is known without building the balance lines.
bool rpHasBalanceLine(const MailingClient& c) {
    for (const auto& [code, value] : c.inBalances)
        if (value < 0) return true;
    for (const auto& [code, value] : c.outBalances)
        if (value > 0) return true;
    return false;
}

// What the second line shows only when there is something: a phone with text in it.
bool rpHasPhone(const MailingClient& c) { return c.phoneNumber && !c.phoneNumber->isEmpty(); }

// Saves and restores the painter, so the pen, brush and antialiasing set here don't leak into the
// rest of the row.
void rpPaintTickBox(QPainter& p, const QRect& r, bool ticked) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset leaves room for the outline: a 1.5 px pen reaches 0.75 px beyond the path,
    // which stays inside r.
    const QRectF box = QRectF(r).adjusted(1, 1, -1, -1);
    const QColor primary = AppColors::primaryColor();
    if (ticked) {
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawRoundedRect(box, 4, 4);
        QPen pen(AppTheme::colors().surface, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        // The tick's corners are fractions of the box, so it scales with r. For an 18 px r the box
        // is 16 px wide, and this first point lies 3.52 px from its left and 8.32 px from its top.
        const QPointF a(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        const QPointF c(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        const QPointF tick[] = {a, b, c};
        p.drawPolyline(tick, 3);
    } else {
        p.setPen(QPen(AppTheme::colors().secondaryText, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 4, 4);
    }
    p.restore();
}
}  // namespace

// Works without the model and lower-cases every client on each call, while the model keeps
// lower-cased copies. A change to the matching rule belongs both here and in
// RecipientListModel::refilter().
QList<MailingClient> filterRecipients(const QList<MailingClient>& clients, const QString& search) {
    const QString needle = rpNeedle(search);
    if (needle.isEmpty()) return clients;
    QList<MailingClient> out;
    for (const MailingClient& c : clients)
        if (c.name.toLower().contains(needle) || c.phoneNumber.value_or(QString()).toLower().contains(needle)) out << c;
    return out;
}

// Works on its own copy, so the caller's list stays as it was. From {5, 7}, toggling 5 gives {7},
// and toggling it again gives {7, 5}. removeOne() takes out a single match, which is enough as
// long as ids are distinct.
RecipientIds toggledRecipient(RecipientIds ids, qint64 id) {
    if (!ids.removeOne(id)) ids << id;
    return ids;
}

// ---- RecipientListModel

RecipientListModel::RecipientListModel(QObject* parent) : QAbstractListModel(parent) {}

// The current search and the selected ids survive the change: refilter() applies search_ to the
// new clients, and ticks are looked up by id, not by position. entries_ is filled in the order of
// clients_, so one index serves both.
void RecipientListModel::setClients(QList<MailingClient> clients) {
    beginResetModel();
    clients_ = std::move(clients);
    entries_.clear();
    entries_.reserve(clients_.size());
    // Lower-cased once here, so a keystroke only compares.
    for (const MailingClient& c : clients_)
        entries_ << Entry{c.name.toLower(), c.phoneNumber.value_or(QString()).toLower(),
                          rpHasPhone(c) || rpHasBalanceLine(c)};
    // The cached lines are keyed by position in clients_, so they would describe the wrong clients
    // after a replacement. A new search leaves them valid, which is why setSearch() doesn't clear
    // them.
    lines_.clear();
    refilter();
    endResetModel();
}

void RecipientListModel::setSearch(const QString& search) {
    const QString needle = rpNeedle(search);
    // Compares the cleaned text, so typing a space after "ann" resets nothing and the view keeps
    // its current row.
    if (needle == search_) return;
    beginResetModel();
    search_ = needle;
    refilter();
    endResetModel();
}

// Rebuilds the map from row to client. With Ann, Bob and Anna and the search "an", shown_ becomes
// {0, 2}, so row 1 is Anna. The row count changes here, so callers wrap it in beginResetModel()
// and endResetModel().
void RecipientListModel::refilter() {
    shown_.clear();
    if (search_.isEmpty()) {
        shown_.reserve(clients_.size());
        for (int i = 0; i < clients_.size(); ++i) shown_ << i;
        return;
    }
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].name.contains(search_) || entries_[i].phone.contains(search_)) shown_ << i;
}

void RecipientListModel::setSelectedIds(const RecipientIds& ids) {
    // Compared as a set, so the same ids in another order cause no repaint.
    QSet<qint64> next(ids.begin(), ids.end());
    if (next == selected_) return;
    selected_ = std::move(next);
    // Rows stay where they are, so announcing the check state is enough and no reset is needed.
    // With no shown rows there is no first or last index to announce.
    if (!shown_.isEmpty()) emit dataChanged(index(0), index(int(shown_.size()) - 1), {Qt::CheckStateRole});
}

// The row must lie within rowCount(). The reference points into clients_ and doesn't outlive the
// next setClients().
const MailingClient& RecipientListModel::clientAt(int row) const { return clients_.at(shown_.at(row)); }

// Fills the mutable cache from a const call, because painting only has const access. A result
// without lines is cached too, so it isn't worked out again. Use the reference before asking for
// another row: an insert can make the hash move its values.
const std::optional<QList<BalanceLine>>& RecipientListModel::linesAt(int row) const {
    const int at = shown_.at(row);
    auto it = lines_.find(at);
    if (it == lines_.end()) it = lines_.insert(at, balanceLines(clients_.at(at)));
    return *it;
}

QList<MailingClient> RecipientListModel::shownClients() const {
    QList<MailingClient> out;
    out.reserve(shown_.size());
    for (int i : shown_) out << clients_.at(i);
    return out;
}

// A flat list: a valid parent is a row, and rows have no children.
int RecipientListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

QVariant RecipientListModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, those of another model and those out of range before clientAt()
    // uses the row unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const MailingClient& c = clientAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return c.name;
    case Qt::CheckStateRole: return selected_.contains(c.id) ? Qt::Checked : Qt::Unchecked;
    case ClientIdRole: return c.id;
    // An absent phone gives an invalid QVariant, while an empty one gives an empty string.
    // TwoLineRole treats both as no phone.
    case PhoneRole: return c.phoneNumber ? QVariant(*c.phoneNumber) : QVariant();
    case TwoLineRole: return entries_.at(shown_.at(index.row())).twoLine;
    default: return {};
    }
}

// Rows are declared checkable, but setData() isn't overridden, so ticks change through
// setSelectedIds() alone.
Qt::ItemFlags RecipientListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> RecipientListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ClientIdRole, "clientId");
    names.insert(PhoneRole, "phone");
    names.insert(TwoLineRole, "twoLine");
    return names;
}

// ---- RecipientRowDelegate

RecipientRowDelegate::RecipientRowDelegate(RecipientListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

// Takes the height from the same role that paint() uses for its layout; if the two disagreed, the
// second line would be cut off or leave a gap.
QSize RecipientRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {option.rect.width(), index.data(RecipientListModel::TwoLineRole).toBool() ? twoLineHeight : oneLineHeight};
}

// Draws the whole row without the base class, so the hover and focus tints have to be made here.
// Both may apply, one over the other.
void RecipientRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeColors& colors = AppTheme::colors();
    const QRect r = option.rect;
    p->save();
    if (option.state & QStyle::State_MouseOver) p->fillRect(r, withAlpha(colors.primary, 0.05));
    if (option.state & QStyle::State_HasFocus) p->fillRect(r, withAlpha(colors.primary, 0.08));
    const MailingClient& c = model_->clientAt(index.row());
    rpPaintTickBox(*p, QRect(r.left() + rpPadding, r.center().y() - rpBox / 2, rpBox, rpBox), model_->isSelected(c.id));
    // The text starts 12 + 18 + 12 = 42 px from the row's left edge, in one-line and two-line rows
    // alike.
    const int left = r.left() + rpPadding + rpBox + 12;
    const int right = r.right() - rpPadding;
    const bool twoLine = index.data(RecipientListModel::TwoLineRole).toBool();
    const QFont nameFont = theme::uiFont(14, QFont::Medium);
    const QFontMetrics nameMetrics(nameFont);
    const QRect nameRect = twoLine ? QRect(left, r.top() + 8, right - left, nameMetrics.height())
                                   : QRect(left, r.top(), right - left, r.height());
    p->setFont(nameFont);
    p->setPen(colors.onSurface);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(c.name, Qt::ElideRight, nameRect.width()));
    if (twoLine) {
        // QRect::bottom() is the last pixel inside the rectangle, so adding 3 leaves a gap of 2
        // px. With a name 20 px high it covers 8 to 27, and this line covers 30 to 47 of the 58 px
        // row.
        const QRect line(left, nameRect.bottom() + 3, right - left, 18);
        int used = 0;
        // Balances are painted first because the width they take decides what is left for the
        // phone.
        if (const auto& lines = model_->linesAt(index.row())) used = paintBalanceLines(*p, line, *lines);
        if (rpHasPhone(c)) {
            const QFont phoneFont = theme::uiFont(12);
            const QFontMetrics fm(phoneFont);
            p->setFont(phoneFont);
            p->setPen(colors.secondaryText);
            // With a 300 px line and 120 px of balances, the phone gets 172 px and is elided to
            // fit. The floor of 0 keeps the width from going negative when balances fill the line.
            const int room = std::max(0, line.width() - used - 8);
            p->drawText(QRect(line.left(), line.top(), room, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(*c.phoneNumber, Qt::ElideRight, room));
        }
    }
    p->restore();
}

// ---- RecipientListView

RecipientListView::RecipientListView(QWidget* parent) : QListView(parent) {
    setObjectName(u"recipientList"_s);
    setFrameShape(QFrame::NoFrame);
    // Ticks live in the model's id set, so the view's own selection stays off and can't compete
    // with them.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Together with the hover attribute below, this lets the delegate see State_MouseOver while no
    // button is pressed.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setProperty("role", u"clearList"_s);
}

// A plain Space is consumed even without a current row, so the base view never acts on it. Space
// with a modifier goes to the base view.
void RecipientListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (currentIndex().isValid()) emit toggleRequested(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void RecipientListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class ends its own press handling first, since the signal may lead the owner to
    // change the model.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    // The row under the pointer at release counts. Below the last row the index is invalid and
    // nothing is asked.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) emit toggleRequested(index);
}

// ---- QuickSelectChip

QuickSelectChip::QuickSelectChip(char16_t glyph, std::function<QColor()> color, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), color_(std::move(color)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(theme::uiFont(13, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Padding, glyph, gap and padding add 48 px to the caption: a 60 px caption gives a chip 108 px
// wide. paintEvent() lays out with the same numbers, so change them together.
QSize QuickSelectChip::sizeHint() const { return {fontMetrics().horizontalAdvance(text()) + 12 + 18 + 6 + 12, 32}; }

void QuickSelectChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Asked on each paint, so a chip follows a theme change without being told.
    const QColor color = color_();
    p.setPen(hasFocus() ? QPen(color, 1.5) : Qt::NoPen);
    p.setBrush(withAlpha(color, underMouse() || isDown() ? 0.18 : 0.10));
    // The inset is half of the 1.5 px focus pen, which keeps the ring from being clipped at the
    // widget's edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    p.setPen(color);
    p.setFont(theme::iconFont(18));
    p.drawText(QRect(12, 0, 18, height()), Qt::AlignCenter, QString(QChar(glyph_)));
    p.setFont(font());
    p.drawText(QRect(12 + 18 + 6, 0, width() - 12 - 18 - 6 - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- RecipientPicker

RecipientPicker::RecipientPicker(QList<MailingClient> clients, bool loading, RecipientIds selectedIds,
                                 std::function<void(RecipientIds)> onChanged, Options options, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), options_(std::move(options)) {
    setObjectName(u"recipientPicker"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(u"recipientSearch"_s);
    searchIcon_ = searchField_->addAction(glyphIcon(icons::search, mutedColor(), 18), QLineEdit::LeadingPosition);
    searchClear_ = searchField_->addAction(glyphIcon(icons::close, mutedColor(), 18), QLineEdit::TrailingPosition);
    searchClear_->setObjectName(u"recipientSearchClear"_s);
    connect(searchClear_, &QAction::triggered, this, [this] { searchField_->clear(); });
    // Uses model_, which is created further down, so nothing may set the field's text before that.
    // The model has to filter before refresh(), which reads its row count.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_ = text;
        model_->setSearch(search_);
        refresh();
    });
    column->addWidget(searchField_);

    if (options_.folderChips) {
        // Reparenting hands the widget to the picker, which deletes it along with its other
        // children.
        options_.folderChips->setParent(this);
        column->addWidget(options_.folderChips);
    }

    auto* quick = new QWidget(this);
    quick->setObjectName(u"quickSelections"_s);
    auto* flow = new FlowLayout(quick, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(new IconWidget(
        icons::factCheck, 20, [] { return mutedColor(); }, quick));
    all_ = new QuickSelectChip(
        icons::person, [] { return mutedColor(); }, quick);
    all_->setObjectName(u"selectAll"_s);
    debtors_ = new QuickSelectChip(
        icons::arrowDown, [] { return AppColors::errorColor(); }, quick);
    debtors_->setObjectName(u"selectDebtors"_s);
    creditors_ = new QuickSelectChip(
        icons::arrowUp, [] { return mailingGreen(); }, quick);
    creditors_->setObjectName(u"selectCreditors"_s);
    clear_ = new AppButton(AppButton::Variant::Text, quick);
    clear_->setObjectName(u"selectionClear"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{all_, debtors_, creditors_, clear_}) flow->addWidget(w);
    // Quick selections take every client passed in, whatever the search leaves.
    connect(all_, &QAbstractButton::clicked, this, [this] { choose([](const MailingClient&) { return true; }); });
    connect(debtors_, &QAbstractButton::clicked, this, [this] { choose(options_.debtorTest); });
    connect(creditors_, &QAbstractButton::clicked, this, [this] { choose(options_.creditorTest); });
    // Reports an empty selection and leaves selected_ alone; the button hides once the owner
    // passes the empty list back.
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        if (onChanged_) onChanged_({});
    });
    column->addWidget(quick);

    auto* frame = new QFrame(this);
    frame->setObjectName(u"recipientFrame"_s);
    frame->setProperty("role", u"outlinedBox"_s);
    auto* frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(1, 1, 1, 1);
    body_ = new QStackedWidget(frame);
    list_ = new RecipientListView(body_);
    // A view doesn't own its model or delegate, so both get the list as parent and are deleted
    // with it.
    model_ = new RecipientListModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new RecipientRowDelegate(model_, list_));
    connect(list_, &RecipientListView::toggleRequested, this, &RecipientPicker::toggle);
    empty_ = new EmptyText(QString(), std::nullopt, body_);
    // The page centres the spinner. refresh() finds it through spinner_->parentWidget(), so the
    // spinner must remain its direct child.
    auto* loadingPage = new QWidget(body_);
    auto* loadingColumn = new QVBoxLayout(loadingPage);
    spinner_ = new Spinner(32, 3, {}, loadingPage);
    spinner_->setObjectName(u"recipientSpinner"_s);
    loadingColumn->addWidget(spinner_, 0, Qt::AlignCenter);
    body_->addWidget(list_);
    body_->addWidget(empty_);
    body_->addWidget(loadingPage);
    frameColumn->addWidget(body_);
    column->addWidget(frame, 1);

    clients_ = std::move(clients);
    loading_ = loading;
    selected_ = std::move(selectedIds);
    model_->setClients(clients_);
    model_->setSelectedIds(selected_);
    // Comes last because it touches nearly every widget above and ends in refresh(), which needs
    // the clients, the loading flag and the selection in place.
    retranslate();
}

void RecipientPicker::setClients(QList<MailingClient> clients) {
    // An equal list would still reset the model, and the view would lose its current row for
    // nothing.
    if (clients == clients_) return;
    clients_ = std::move(clients);
    model_->setClients(clients_);
    refresh();
}

void RecipientPicker::setLoading(bool loading) {
    loading_ = loading;
    refresh();
}

// Doesn't call onChanged_, so the owner can answer a change from inside its callback without
// starting a loop.
void RecipientPicker::setSelectedIds(RecipientIds ids) {
    selected_ = std::move(ids);
    model_->setSelectedIds(selected_);
    refresh();
}

QList<MailingClient> RecipientPicker::filtered() const { return filterRecipients(clients_, search_); }

// While loading, this is the page around the spinner, not the spinner itself.
QWidget* RecipientPicker::shownBody() const { return body_->currentWidget(); }

// Replaces the selection instead of adding to it, with ids in the order of clients_. An empty test
// matches nobody, so the owner then receives an empty list.
void RecipientPicker::choose(const ClientTest& test) {
    RecipientIds ids;
    for (const MailingClient& c : clients_)
        if (test && test(c)) ids << c.id;
    if (onChanged_) onChanged_(std::move(ids));
}

void RecipientPicker::toggle(const QModelIndex& index) {
    if (!index.isValid() || !onChanged_) return;
    // Built from selected_, which keeps the order of choosing; the model's set has lost it.
    onChanged_(toggledRecipient(selected_, model_->clientAt(index.row()).id));
}

// Loading wins over everything, even when clients are already there. The empty text covers both no
// clients at all and a search without a match. The field's clear action goes by the raw text, so
// it appears for a search of blanks too, though the list is then unfiltered.
void RecipientPicker::refresh() {
    searchClear_->setVisible(!search_.isEmpty());
    clear_->setVisible(!selected_.isEmpty());
    if (loading_)
        body_->setCurrentWidget(spinner_->parentWidget());
    else if (model_->rowCount() == 0)
        body_->setCurrentWidget(empty_);
    else
        body_->setCurrentWidget(list_);
}

// Serves theme changes as well: icons are rendered in a fixed colour, so they are made anew here
// along with the captions.
void RecipientPicker::retranslate() {
    searchField_->setPlaceholderText(l10n::tr(u"Найти клиента...", u"Mijozni qidiring..."));
    all_->setText(l10n::tr(u"Все", u"Hammasi"));
    debtors_->setText(l10n::tr(u"Должники", u"Qarzdorlar"));
    // A label given in the options replaces the translated one and stays the same in every
    // language.
    creditors_->setText(options_.creditorsLabel.value_or(l10n::tr(u"Кредиторы", u"Haqdorlar")));
    clear_->setText(l10n::tr(u"Очистить", u"Tozalash"));
    clear_->setIcon(glyphIcon(icons::close, AppColors::primaryColor(), 16));
    searchIcon_->setIcon(glyphIcon(icons::search, mutedColor(), 18));
    searchClear_->setIcon(glyphIcon(icons::close, mutedColor(), 18));
    empty_->setText(l10n::tr(u"Данных пока нет", u"Hozircha ma'lumot yo'q"));
    // The chips have a fixed size taken from their caption, so the layout must measure them again
    // after a new text.
    for (QuickSelectChip* chip : {all_, debtors_, creditors_}) chip->updateGeometry();
    refresh();
}

void RecipientPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || isThemeChange(event)) retranslate();
    QWidget::changeEvent(event);
}

}  // namespace mailings
