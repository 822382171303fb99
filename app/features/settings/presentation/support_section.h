#pragma once
// The support section: the help entries (the FAQ and video guides in the program, then the
// support bot, group, channel, Instagram page and phone line), the update card, the version
// line with the service's API version, and the service's update notice. Parts are named for
// tests: "supportEntry_<n>" (1 to 7), "supportVersion", "supportUpdateNotice".
#include "core/state/subscription.h"

#include <QtWidgets/QWidget>

class ProviderContainer;
class QLabel;
class QVBoxLayout;

namespace settings {

class NoticeBar;
class SectionScaffold;

class SupportSection : public QWidget {
    Q_OBJECT
public:
    explicit SupportSection(ProviderContainer& container, QWidget* parent = nullptr);
    ~SupportSection() override;

    SectionScaffold* scaffold() const { return scaffold_; }
    QLabel* versionLabel() const { return version_; }
    // Null while no update notice is shown.
    NoticeBar* updateNotice() const { return notice_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showVersion();
    void open(const QString& link);

    ProviderContainer& container_;
    SectionScaffold* scaffold_ = nullptr;
    QWidget* entries_ = nullptr;
    QLabel* version_ = nullptr;
    QVBoxLayout* noticeSlot_ = nullptr;
    NoticeBar* notice_ = nullptr;
    QString noticeText_;
    Subscriptions subscriptions_;
};

}  // namespace settings
