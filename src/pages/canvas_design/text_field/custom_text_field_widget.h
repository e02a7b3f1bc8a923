#pragma once
// The on-canvas text editor: while the user retypes a text layer, a bordered multi-line field
// stands in the canvas stack in the layer's place, each of its lines where the layer's outline
// draws it, and the outline gives way to it (the layer's own visibility stays the user's). A press
// anywhere outside the field and its own menu writes the text back (a text that shows nothing
// deletes the layer) and, with the menu open, closes the menu and goes on to what lies under it;
// a pan, zoom or wheel turn moves the box with the layer and keeps what was typed. Ctrl+Z and
// Ctrl+Shift+Z take back and give again what was typed, step by step. Driven only by
// notifications on the bus.
//
// The widget covers the whole canvas stack but takes pointer input only inside the box (its mask),
// and is hidden while no box is shown.
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

#include "core/graphic/layer/text_layer.h"
#include "pages/canvas_design/text_field/typing_history.h"
#include "platform/event_bus.h"

class QFrame;
class QMenu;
class QTextEdit;
class DirtyEvent;
class RefreshCanvasTextEvent;
struct PointerPress;

class CustomTextFieldWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFocusDelayMs = 300;
    static constexpr double kPaddingTop = 10;
    static constexpr double kPaddingBottom = 6;
    static constexpr double kDefaultFontSize = 64;
    // Far beyond any screen: a text scaled further is shown at this size, which a text field still
    // lays out, and the box keeps within what a widget measures.
    static constexpr double kLargestPixelSize = 1e5;
    static constexpr double kLargestBox = 4e6;

    explicit CustomTextFieldWidget(QWidget* parent = nullptr);
    ~CustomTextFieldWidget() override;

    // One-line width of the text in the box's style, plus 10.
    double getTextSizeW(const QString& text) const;
    // The box's text as it would be written back: a line feed at each new line.
    QString boxText() const;
    // The press outside the field: writes the box's text back, or deletes the layer when blank.
    void commit();
    // Writes the box's text into the layer. A text that would draw nothing is not taken; false when
    // it draws nothing for showing nothing (a blank), not for lacking fonts.
    bool writeBack(const std::shared_ptr<TextLayer>& layer, const QString& text);

    std::shared_ptr<TextLayer> editingLayer() const { return _editingLayer; }
    bool isEditing() const { return _isEditing; }
    QRectF editorRect() const { return _editorRect; }
    double marginScale() const { return _marginScale; }
    double zoomRatio() const { return _zoomRatio; }
    // The bordered box and its field (the box is hidden while no editing box is built).
    QFrame* box() const { return _box; }
    QTextEdit* field() const { return _field; }
    bool isBoxShown() const;
    // The pixel size of the box's text: the layer's font size x the zoom ratio.
    double textPixelSize() const;
    // Takes back the last step of typing, or gives the next one again (Ctrl+Z, Ctrl+Shift+Z).
    void undoTyping();
    void redoTyping();
    const TypingHistory& typingHistory() const { return _history; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onDirty(const DirtyEvent& event);
    void open(const RefreshCanvasTextEvent& event);
    void onPress(const PointerPress& press);
    // A press beside the box and its open menus closes them and reaches what lies under it.
    void passOnBesideMenus(const PointerPress& press, const QList<QMenu*>& menus);
    void onTextChanged();
    // Each line where the outline draws it: at the left, the centre or the right of the widest.
    void alignLines();
    // The user changed the text: a step of typing to undo.
    void recordTyping();
    void replay(const TypingHistory::Edit& edit);
    void rebuild();
    QFont boxFont() const;
    // From a line's baseline to the next line's in the box: the outline's step at the box's size.
    double lineStep() const;
    // Where the outline's first line starts on its baseline, in editorRect's coordinates.
    QPointF firstBaseline() const;
    // The user changed what the box showed when it opened.
    bool typedSomething() const;
    // Lets the layer under edit be drawn again, and takes `layer` (none: no layer) in its place.
    void setEditingLayer(std::shared_ptr<TextLayer> layer);
    void setBoxText(const QString& text);
    // The layer under edit is still on the current board (an undo may have taken it away).
    bool layerOnBoard() const;
    // After a pan or zoom: the box moves and scales with the layer, the typed text stays.
    void followLayer();
    // The layer left the board: it is shown with its own text, the box closes, nothing is written.
    void closeWithoutWriting();
    // The box lets go of its layer. The text tool lasts while the box is open: however the box
    // closes, the select tool is back, as after a press on the canvas beside it.
    void letGo();

    EventSubscription _subscription;
    std::shared_ptr<TextLayer> _editingLayer;
    // How the outline of the layer under edit lays its lines out, as it opened.
    TextLayer::LineGrid _grid;
    // The box's text as it opened (its document's raw text).
    QString _shownText;
    QRectF _editorRect;
    double _marginScale = 1.2;
    bool _isEditing = false;
    double _zoomRatio = 1;
    QFrame* _box = nullptr;
    QTextEdit* _field = nullptr;
    bool _formatting = false;
    // The box keeps its own typing history: its document's would also hold the reformatting that
    // follows every change, which undo would take back and the next change would redo.
    TypingHistory _history;
    bool _replaying = false;
};
