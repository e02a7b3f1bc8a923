#pragma once
// The added-to-canvas notice: a dark rounded box with the success picture, "ADDED_TO_CANVAS" and
// the "GO_DESIGN" link, which runs `onGoDesign`.
#include <QWidget>
#include <functional>

class QLabel;

class MaterialJoinDrawSuccess : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 16;
    static constexpr int kMinTextWidth = 120;
    static constexpr int kMaxTextWidth = 300;
    static constexpr int kLinkGap = 20;
    // A light green that reads on the dark box (contrast above 4.5 : 1); the theme's green does not.
    static constexpr QRgb kLinkColor = 0xFFA6F4B8;

    explicit MaterialJoinDrawSuccess(std::function<void()> onGoDesign, QWidget* parent = nullptr);

    QLabel* icon() const { return _icon; }
    QLabel* text() const { return _text; }
    QLabel* link() const { return _link; }

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void retranslate();

    std::function<void()> _onGoDesign;
    QLabel* _icon = nullptr;
    QLabel* _text = nullptr;
    QLabel* _link = nullptr;
};
