#pragma once
// The rows of the voice tables: one mailing (title, status, progress, date) and one call (client,
// text, status, date, its recording and cancel buttons, and under them the service's error). The
// calls list serves the history tab and the detail page alike: a click opens or closes a row, a
// click on a button presses it, Enter or Space opens the current row, and its buttons are in the
// menu of the row (right click, the menu key or Shift+F10).
#include "features/mailings_common/presentation/mailing_rows.h"
#include "features/voice_mailings/data/voice_models.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ProviderContainer;
class QMenu;

namespace mailings {

QString voiceCallStatusLabel(const std::optional<QString>& status);
QColor voiceCallStatusColor(const std::optional<QString>& status);

// Asks, cancels the call under the loader, tells and reloads the voice lists. True only when the
// call was cancelled and context is still on screen.
QCoro::Task<bool> cancelVoiceCall(QWidget* context, ProviderContainer& container, qint64 callId, qint64 shopId);

// The client line: the name (not blank), else the client's phone, else the call's, else "—"; the
// small line under it: the call's phone, else the client's (empty: none).
QString voiceCallClientText(const VoiceCall& call);
QString voiceCallPhoneText(const VoiceCall& call);
// Answered, else called, else ended, else planned; empty without any.
QString voiceCallDateText(const VoiceCall& call);
// "Код ошибки: <code>" over the message; empty without a message.
QString voiceCallErrorText(const VoiceCall& call);
class VoiceCallList;
// The head of a calls table, its columns standing over the list's measured cells (without a
// list, an empty table's head).
TableHeaderRow* voiceCallHead(VoiceCallList* list, QWidget* parent = nullptr);
bool voiceCallHasAudio(const VoiceCall& call);

class VoiceMailingsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setMailings(QList<VoiceMailing> mailings);
    const VoiceMailing& at(int row) const { return mailings_.at(row); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<VoiceMailing> mailings_;
};

MailingRowFields voiceMailingRowFields(const VoiceMailing& m);
MailingRowDelegate* voiceMailingRowDelegate(QAbstractItemView* view, VoiceMailingsListModel* model);

class VoiceCallsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Other calls close every opened row.
    void setCalls(QList<VoiceCall> calls);
    const VoiceCall& at(int row) const { return calls_.at(row); }
    bool isExpanded(int row) const { return expanded_.contains(row); }
    void toggle(int row);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<VoiceCall> calls_;
    QSet<int> expanded_;
};

class VoiceCallRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // errorsShown: every row shows its error box, opened or not (the detail page).
    VoiceCallRowDelegate(QAbstractItemView* view, VoiceCallsListModel* model, bool errorsShown);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    bool showsErrorBox(int row) const;
    // Where the row's buttons are inside the row's rect; empty for a button the call has not.
    QRect audioRect(const QRect& rowRect, int row) const;
    QRect cancelRect(const QRect& rowRect, int row) const;
    // The cells of a row: the status, the date and the buttons as wide as their widest row needs,
    // the client (no narrower than its phone) and the text sharing the rest; where the text would
    // keep less than textFloor, the date goes on two lines, the day above the time.
    QList<QRect> columns(const QRect& row) const;
    bool dateOnTwoLines(int rowWidth) const;
    static constexpr int textFloor = 120;

private:
    struct Widths {
        QString language;
        int phone = 0;
        int status = 0;
        int date = 0;
        int day = 0;  // the wider of the day and the time
        int buttons = 0;
    };
    const Widths& widths() const;  // measured once per list of calls and language
    QList<int> minimums(int rowWidth) const;
    int rowWidth() const;
    QStringList errorLines(const VoiceCall& call, int width) const;
    mutable std::optional<Widths> widths_;

    QAbstractItemView* view_;
    VoiceCallsListModel* model_;
    bool errorsShown_;
};

class VoiceCallList : public QListView {
    Q_OBJECT
public:
    // afterCancel: told after a cancelled call (the detail reloads); with it every error shows.
    VoiceCallList(ProviderContainer& container, qint64 shopId, std::function<void()> afterCancel = {},
                  QWidget* parent = nullptr);
    VoiceCallsListModel* callModel() const { return model_; }
    VoiceCallRowDelegate* rowDelegate() const { return delegate_; }
    void setShopId(qint64 shopId) { shopId_ = shopId; }
    void toggleRow(int row);
    void openAudio(int row);
    void cancelCall(int row);
    // The row's actions in a menu beside it; null when it has none.
    QMenu* openActionsMenu(int row);
    QMenu* actionsMenu() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The row whose recording (audio) or cancel button is at the point; -1 for none.
    int buttonAt(QPoint at, bool* audio) const;
    ProviderContainer& container_;
    qint64 shopId_;
    std::function<void()> afterCancel_;
    VoiceCallsListModel* model_ = nullptr;
    VoiceCallRowDelegate* delegate_ = nullptr;
    QPointer<QMenu> menu_;
};

}  // namespace mailings
