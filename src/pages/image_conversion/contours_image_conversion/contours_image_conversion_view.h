#pragma once
// The contours page of the image conversion dialog: the outlined preview or the mask of the shown
// step with its arrows and view switch on the left; SHRINK, EXPAND, BACK and the import on the
// right. The page ignores pointer input while a pixel job runs.
#include <QByteArray>
#include <QWidget>
#include <functional>

class ContoursImageConversionController;
class ConversionPictureBox;
class QLabel;
class QPushButton;

class ContoursImageConversionView : public QWidget {
    Q_OBJECT
public:
    ContoursImageConversionView(const QByteArray& imageBytes, const QByteArray& newImageBytes,
                                const QByteArray& lastImageBytes, std::function<void()> onImported,
                                QWidget* parent = nullptr);
    ~ContoursImageConversionView() override;

    const QByteArray& imageBytes() const;
    const QByteArray& newImageBytes() const;
    const QByteArray& lastImageBytes() const;
    ContoursImageConversionController* controller() const { return _controller; }
    ConversionPictureBox* pictureBox() const { return _box; }
    QWidget* headRow() const { return _head; }
    QPushButton* backArrow() const { return _backArrow; }
    QPushButton* forwardArrow() const { return _forwardArrow; }
    QPushButton* viewSwitch() const { return _switch; }
    QLabel* viewSwitchLabel() const { return _switchLabel; }
    QWidget* absorber() const { return _absorber; }
    // How often the page has rebuilt.
    int buildCount() const { return _builds; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildLeft();
    QWidget* buildRight();
    void rebuild();
    void fitSwitchLabel();

    ContoursImageConversionController* _controller;
    QWidget* _head = nullptr;
    QPushButton* _backArrow = nullptr;
    QPushButton* _forwardArrow = nullptr;
    QPushButton* _switch = nullptr;
    QLabel* _switchGlyph = nullptr;
    QLabel* _switchLabel = nullptr;
    ConversionPictureBox* _box = nullptr;
    QWidget* _absorber = nullptr;
    int _builds = 0;
};
