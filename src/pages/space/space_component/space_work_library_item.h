#pragma once
// The card of one saved file in the cloud space: the cover contained in its upper part, the name
// field in the strip below, on hover a frame, a veil and the add-to-canvas control, and the
// right-click menu RENAME / DELETE. Its state (hover, the open rename, the typed name) is made once
// when the card is made; the grid keeps the card while its file stays in view.
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class NetworkImageView;
class QLineEdit;
class QTimer;

class SpaceWorkLibraryItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNominalWidth = 215;
    static constexpr int kNominalHeight = 256;
    static constexpr int kMaxName = 80;
    static constexpr int kRenameFocusMs = 350;
    static constexpr double kPillLabelMax = 85;

    struct Actions {
        std::function<void(const QString& id)> onAddToCanvas;
        std::function<void(const QString& id, const QString& newName, std::function<void()> onFail)> onRename;
        std::function<void(const QString& id)> onDelete;
    };

    // `data`: "spaceName", "filePath" (the cover address) and "id"; a missing value counts as "".
    SpaceWorkLibraryItem(const QHash<QString, QString>& data, bool isLoading, Actions actions, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return _loading; }
    bool isHover() const { return _hover; }
    bool isEdit() const { return _edit; }
    const QString& id() const { return _id; }
    const QString& spaceName() const { return _spaceName; }
    QLineEdit* nameField() const { return _name; }
    QPoint tapPosition() const { return _tapPosition; }
    // The cover is still being fetched.
    bool coverLoading() const;

    QRectF pictureRect() const;
    QRectF stripRect() const;
    QRectF addRect() const;
    // The add control is the round glyph (else the labelled pill): "ADD_TO_CANVAS" at 12 points
    // wider than 85.
    static bool addIsRound();

    // RENAME: the field opens now and takes the focus 350 ms later.
    void startRename();
    // Enter or a press outside the open field.
    void commitRename();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void setHover(bool hover);
    void setEdit(bool edit);
    void openMenu();

    QString _spaceName, _url, _id;
    bool _loading = false;
    Actions _actions;
    bool _hover = false;
    bool _edit = false;
    QPoint _tapPosition;
    QLineEdit* _name = nullptr;
    NetworkImageView* _cover = nullptr;
    QPixmap _scaledCover;
    QTimer* _spin = nullptr;
    int _angle = 0;
};
