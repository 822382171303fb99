#pragma once
// The frame of the signed-out pages: on a wide window the brand panel on the left and the form
// on the right; a language menu over the form side and, where a page has one, a back button.
#include "core/state/subscription.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class ProviderContainer;
class QLabel;
class QMenu;
class QScrollArea;

// The logo drawn by the program: white on the brand panel, in colour above a narrow form.
class AuthLogo : public QWidget {
    Q_OBJECT
public:
    enum class Kind { OnBrand, App };
    AuthLogo(Kind kind, int height, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    int height_;
};

// One of the eight animals, picked when first drawn and kept while shown; takes no input.
class AuthAnimalSilhouette : public QWidget {
    Q_OBJECT
public:
    explicit AuthAnimalSilhouette(QWidget* parent = nullptr);
    // Empty until first drawn.
    QString animal() const { return animal_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString animal_;
};

class AuthLanguageMenu : public QPushButton {
    Q_OBJECT
public:
    explicit AuthLanguageMenu(ProviderContainer& container, QWidget* parent = nullptr);
    ~AuthLanguageMenu() override;

    QString code() const { return code_; }
    QMenu* menu() const { return menu_; }
    bool isOpen() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void toggle();
    void refresh();

    ProviderContainer& container_;
    Subscriptions subs_;
    QString code_;
    QLabel* codeLabel_;
    QLabel* arrow_;
    QMenu* menu_;
};

class AuthSplitLayout : public QWidget {
    Q_OBJECT
public:
    // Takes child (the page's form). A back action shows the back button.
    AuthSplitLayout(ProviderContainer& container, QWidget* child, std::function<void()> back = {},
                    QWidget* parent = nullptr);

    static constexpr int wideAbove = 900;
    bool isWide() const;

    QWidget* brandPanel() const { return brand_; }
    QWidget* narrowLogo() const { return narrowLogo_; }
    AuthLanguageMenu* languageMenu() const { return language_; }
    AppButton* backButton() const { return back_; }
    AuthAnimalSilhouette* silhouette() const { return silhouette_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void applyWidth();
    void placeOverlays();

    QWidget* brand_;
    AuthAnimalSilhouette* silhouette_;
    QLabel* welcome_;
    QWidget* formSide_;
    QScrollArea* scroll_;
    QWidget* narrowLogo_;
    AuthLanguageMenu* language_;
    AppButton* back_ = nullptr;
    std::function<void()> onBack_;
};
