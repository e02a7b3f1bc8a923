#include "pages/canvas_design/text_field/custom_text_field_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/utils/user_notice.h"
#include "localization/string_ext.h"
#include "platform/pointer_route.h"
#include "theme/theme_data.h"

namespace {

// The field with its inner spacing above and below the text. Its document keeps no undo history
// (the box keeps its own), so the undo and redo of its context menu are the box's.
class PaddedTextEdit : public QTextEdit {
public:
    PaddedTextEdit(int top, int bottom, CustomTextFieldWidget* owner, QWidget* parent)
        : QTextEdit(parent), _owner(owner) {
        setViewportMargins(0, top, 0, bottom);
    }
    // A paste or a drop is under way: a step of its own.
    bool inserting() const { return _inserting; }

protected:
    void insertFromMimeData(const QMimeData* source) override {
        _inserting = true;
        QTextEdit::insertFromMimeData(source);
        _inserting = false;
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu(event->pos());
        if (!menu) return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const TypingHistory& history = _owner->typingHistory();
        rewire(menu, "edit-undo", history.canUndo(), [owner = _owner] { owner->undoTyping(); });
        rewire(menu, "edit-redo", history.canRedo(), [owner = _owner] { owner->redoTyping(); });
        menu->popup(event->globalPos());
    }

private:
    template <class F>
    void rewire(QMenu* menu, const char* name, bool enabled, F act) {
        QAction* action = menu->findChild<QAction*>(QLatin1String(name));
        if (!action) return;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, _owner, act);
        action->setEnabled(enabled);
    }

    CustomTextFieldWidget* _owner;
    bool _inserting = false;
};

// Ctrl+Z with `mods` besides Ctrl, or the platform's own key for `standard`.
bool isHistoryKey(const QKeyEvent* e, Qt::KeyboardModifiers mods, QKeySequence::StandardKey standard) {
    return (e->key() == Qt::Key_Z && (e->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | mods)) ||
           e->matches(standard);
}

double currentZoom() {
    PaintingBoard* board = Application::currentBoard();
    return board && board->boardLayerBounds() ? board->getScale() : 1.0;
}

}  // namespace

CustomTextFieldWidget::CustomTextFieldWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("customTextField"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    _zoomRatio = currentZoom();

    _box = new QFrame(this);
    _box->setObjectName(QStringLiteral("customTextFieldBox"));
    _box->setStyleSheet(QStringLiteral("#customTextFieldBox{background:transparent;border:1px solid %1;border-radius:4px;}")
                            .arg(kLightThemeData().primaryColor.name()));
    _field = new PaddedTextEdit(int(kPaddingTop), int(kPaddingBottom), this, _box);
    _field->setObjectName(QStringLiteral("customTextFieldEdit"));
    _field->setAcceptRichText(false);
    _field->setFrameShape(QFrame::NoFrame);
    _field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _field->setLineWrapMode(QTextEdit::NoWrap);
    _field->setTabChangesFocus(false);
    _field->setCursorWidth(2);
    _field->setStyleSheet(QStringLiteral("QTextEdit{background:transparent;color:black;border:none;}"));
    _field->document()->setDocumentMargin(0);
    _field->document()->setUndoRedoEnabled(false);
    _field->installEventFilter(this);
    connect(_field, &QTextEdit::textChanged, this, [this] {
        if (_formatting) return;
        recordTyping();
        onTextChanged();
    });

    _subscription = eventBus().on<DirtyEvent>([this](const std::shared_ptr<const DirtyEvent>& e) { onDirty(*e); });
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, [this](const PointerPress& p) { onPress(p); });
    setVisible(false);
}

CustomTextFieldWidget::~CustomTextFieldWidget() {
    _subscription.cancel();
    setEditingLayer(nullptr);
}

void CustomTextFieldWidget::setEditingLayer(std::shared_ptr<TextLayer> layer) {
    if (_editingLayer) _editingLayer->underEditor = false;
    _editingLayer = std::move(layer);
}

QFont CustomTextFieldWidget::boxFont() const {
    QFont f;
    if (_editingLayer && _editingLayer->fontName && !_editingLayer->fontName->isEmpty())
        f.setFamily(*_editingLayer->fontName);
    f.setPixelSize(std::max(1, int(std::lround(textPixelSize()))));
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return f;
}

double CustomTextFieldWidget::textPixelSize() const {
    // The letters as large as the layer draws them on the board it is on, at its zoom now.
    return _editingLayer ? _editingLayer->viewFontSize() : kDefaultFontSize * _zoomRatio;
}

double CustomTextFieldWidget::getTextSizeW(const QString& text) const {
    const QFontMetricsF m(boxFont());
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, m.horizontalAdvance(line));
    return widest + 10;
}

bool CustomTextFieldWidget::isBoxShown() const { return isVisible() && _box->isVisible(); }

void CustomTextFieldWidget::onDirty(const DirtyEvent& event) {
    const std::type_info& type = typeid(event);
    PaintingBoard* board = Application::currentBoard();
    if (type == typeid(RefreshCanvasTextEvent)) {
        open(static_cast<const RefreshCanvasTextEvent&>(event));
    } else if (type == typeid(CanvasDirtyEvent)) {
        const bool textSelected = board && board->selectProvider->selectedTextLayer();
        if (!textSelected && _editingLayer) {
            const QString text = _field->toPlainText();
            if (!text.isEmpty()) {
                writeBack(_editingLayer, text);
                _isEditing = false;
                letGo();
            }
        }
        rebuild();
    } else if (type == typeid(CanvasPanZoomDirtyEvent) || type == typeid(RefreshCustomTextEvent)) {
        _zoomRatio = currentZoom();
        if (_editingLayer) followLayer();
        else if (type == typeid(CanvasPanZoomDirtyEvent)) _editorRect = QRectF();
        rebuild();
    }
}

bool CustomTextFieldWidget::layerOnBoard() const {
    PaintingBoard* board = Application::currentBoard();
    const LayerPtr found = board ? board->layerProvider->getLayerDataById(_editingLayer->id) : nullptr;
    return found == _editingLayer && !found->isDeleted();
}

void CustomTextFieldWidget::followLayer() {
    if (!layerOnBoard()) return closeWithoutWriting();
    // The box keeps what was typed and stands where the layer now is, at the new zoom.
    _editorRect = _editingLayer->boundingBox(false).value_or(QRectF());
    onTextChanged();
}

void CustomTextFieldWidget::closeWithoutWriting() {
    _isEditing = false;
    setBoxText(_editingLayer->text);
    letGo();
    eventBus().fireNew<CanvasDirtyEvent>();
}

void CustomTextFieldWidget::letGo() {
    setEditingLayer(nullptr);
    Application* app = Application::instance();
    if (!app || !app->currentSessionType<TextEditSession>()) return;
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)), this);
}

void CustomTextFieldWidget::open(const RefreshCanvasTextEvent& event) {
    PaintingBoard* board = Application::currentBoard();
    setEditingLayer(event.textLayer);
    if (!_editingLayer) {
        _isEditing = false;
        letGo();
        rebuild();
        return;
    }
    _isEditing = true;
    // The board it opens on may not be the one of the last pan or zoom: its letters take this one's.
    _zoomRatio = currentZoom();
    QTimer::singleShot(kFocusDelayMs, _field, [field = _field] { field->setFocus(Qt::OtherFocusReason); });
    setBoxText(_editingLayer->text);
    _editorRect = _editingLayer->boundingBox(false).value_or(QRectF());
    _marginScale = _editingLayer->fontSize(_zoomRatio) / kDefaultFontSize;
    rebuild();
    // The hidden layer leaves the canvas while the box stands in its place, and its frame with it.
    if (board) board->layerProvider->removeWhere([](const LayerPtr& l) { return isExactly<NVToolsOverlayer>(l); });
    eventBus().fireNew<CanvasDirtyEvent>();
}

void CustomTextFieldWidget::onPress(const PointerPress& press) {
    if (!_editingLayer) return;
    if (isBoxShown()) {
        // On the field as it shows: a part of the box beyond the canvas, or under the layer panel,
        // is hidden, and a press there is on what covers it.
        QWidget* top = _field->window();
        const QWidget* under = top->childAt(top->mapFromGlobal(press.globalPosition).toPoint());
        if (under && (under == _field || _field->isAncestorOf(under))) return;
    }
    // The field's own right-click menu, and any submenu of it, may lie over the canvas: a press
    // there is on the field's behalf, and the item pressed acts on the open box.
    QList<QMenu*> menus = _field->findChildren<QMenu*>();
    menus.removeIf([](const QMenu* menu) { return !menu->isVisible(); });
    if (std::any_of(menus.begin(), menus.end(),
                    [&press](const QMenu* menu) { return QRectF(menu->geometry()).contains(press.globalPosition); }))
        return;
    commit();
    if (!menus.isEmpty()) passOnBesideMenus(press, menus);
}

void CustomTextFieldWidget::passOnBesideMenus(const PointerPress& press, const QList<QMenu*>& menus) {
    // An open menu takes every press and only closes on one beside it; this one is a press outside
    // and goes on to what lies under it, as with no menu open. Closed here, the menus let a press
    // made on this window through; one the window system gave a menu's own window comes again.
    for (QMenu* menu : menus) {
        menu->setAttribute(Qt::WA_NoMouseReplay);
        menu->close();
    }
    QWindow* own = window()->windowHandle();
    if (!own || press.receiver == own) return;
    const QPointF local = own->mapFromGlobal(press.globalPosition);
    if (!QRectF(QPointF(0, 0), own->size()).contains(local)) return;
    QCoreApplication::postEvent(own, new QMouseEvent(QEvent::MouseButtonPress, local, local, press.globalPosition,
                                                     press.button, press.button, QGuiApplication::keyboardModifiers()));
}

void CustomTextFieldWidget::commit() {
    if (!_editingLayer) return;
    if (!layerOnBoard()) return closeWithoutWriting();
    _isEditing = false;
    const std::shared_ptr<TextLayer> layer = _editingLayer;
    const QString text = _field->toPlainText();
    PaintingBoard* board = Application::currentBoard();
    if (!text.trimmed().isEmpty() && writeBack(layer, text)) {
        eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeDirtyEvent::LayerList{layer},
                                                LayerTreeOperation::clearSingleCache);
        // The frame fits the text as it is now, and the selection's rows are drawn again (eye open).
        if (board && board->selectProvider->isSelected()) board->redrawOverLayer(board->selectProvider->selected);
        else eventBus().fireNew<CanvasDirtyEvent>();
    } else if (board) {
        // Blank, or only marks that show nothing.
        layer->setSelected(true);
        board->selectProvider->addLayer(layer);
        EventDispatcher::dispatch(DeleteLayerEvent(), this);
    }
    letGo();
    rebuild();
}

bool CustomTextFieldWidget::writeBack(const std::shared_ptr<TextLayer>& layer, const QString& text) {
    const QString before = layer->text;
    if (!LayerTextOperation::editTexts({layer}, [&text](TextLayer& t) { return t.setText(text); })) return true;
    // A text that draws nothing would be a layer of no size, which only the layer list reaches and
    // nothing can edit: it keeps what it had. Letters that no font has are told; marks that show
    // nothing (joiners, zero-width spaces) make a text as blank as spaces do.
    if (!layer->path.isEmpty()) return true;
    const bool lacksFonts = layer->lettersWithoutFont > 0;
    layer->setText(before);
    if (!lacksFonts) return false;
    UserNotice::showError(StringExt::localString(QStringLiteral("NO_LETTER_OF_THE_TEXT_IS_IN_A_FONT")));
    return true;
}

void CustomTextFieldWidget::setBoxText(const QString& text) {
    const QSignalBlocker quiet(_field);
    _field->setPlainText(text);
    _field->moveCursor(QTextCursor::End);
    _history.reset(_field->document()->toRawText());
    onTextChanged();
}

void CustomTextFieldWidget::recordTyping() {
    if (_replaying) return;
    _history.record(_field->document()->toRawText(), _field->textCursor().position(),
                    static_cast<PaddedTextEdit*>(_field)->inserting());
}

void CustomTextFieldWidget::undoTyping() {
    if (const std::optional<TypingHistory::Edit> edit = _history.undo()) replay(*edit);
}

void CustomTextFieldWidget::redoTyping() {
    if (const std::optional<TypingHistory::Edit> edit = _history.redo()) replay(*edit);
}

void CustomTextFieldWidget::replay(const TypingHistory::Edit& edit) {
    QTextDocument* document = _field->document();
    _replaying = true;
    QTextCursor change(document);
    change.setPosition(edit.position);
    change.setPosition(edit.position + int(edit.removed.size()), QTextCursor::KeepAnchor);
    change.insertText(edit.inserted);
    _replaying = false;
    QTextCursor caret(document);
    caret.setPosition(edit.position + int(edit.inserted.size()));
    _field->setTextCursor(caret);
}

void CustomTextFieldWidget::onTextChanged() {
    if (_formatting) return;
    _formatting = true;
    // Line height 1.0: every line as high as the font size. Every line starts at the left, whatever
    // its direction: alignLines() moves it where the outline draws it.
    QTextBlockFormat format;
    format.setLineHeight(textPixelSize(), QTextBlockFormat::FixedHeight);
    format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    QTextCursor all(_field->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    // Each line reads in the direction of its first strong letter outside isolates, as the layout
    // draws it: Qt's own choice for a line counts the letters inside isolates too.
    for (QTextBlock line = _field->document()->begin(); line.isValid(); line = line.next()) {
        const Qt::LayoutDirection direction = line.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        if (line.blockFormat().layoutDirection() == direction) continue;
        QTextBlockFormat lineDirection;
        lineDirection.setLayoutDirection(direction);
        QTextCursor(line).mergeBlockFormat(lineDirection);
    }
    _field->setFont(boxFont());
    alignLines();
    _formatting = false;
    rebuild();
}

void CustomTextFieldWidget::alignLines() {
    // As the outline measures a line: by the advance of its letters, blanks included, whatever its
    // direction.
    const LayerTextAlign align = _editingLayer ? _editingLayer->align.value_or(LayerTextAlign::Left) : LayerTextAlign::Left;
    const double share = align == LayerTextAlign::Center ? 0.5 : align == LayerTextAlign::Right ? 1 : 0;
    QTextDocument* document = _field->document();
    std::vector<double> advances;
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
        document->documentLayout()->blockBoundingRect(line);  // lays the line out
        const QTextLayout* laidOut = line.layout();
        advances.push_back(laidOut && laidOut->lineCount() > 0 ? laidOut->lineAt(0).horizontalAdvance() : 0);
    }
    const double widest = advances.empty() ? 0 : *std::max_element(advances.begin(), advances.end());
    std::size_t i = 0;
    for (QTextBlock line = document->begin(); line.isValid(); line = line.next(), ++i) {
        const double margin = share * (widest - advances[i]);
        if (line.blockFormat().leftMargin() == margin) continue;
        QTextBlockFormat indent;
        indent.setLeftMargin(margin);
        QTextCursor(line).mergeBlockFormat(indent);
    }
}

void CustomTextFieldWidget::rebuild() {
    PaintingBoard* board = Application::currentBoard();
    const bool textSelected = board && board->selectProvider->selectedTextLayer();
    const bool show = textSelected && !_editorRect.isNull() && _isEditing && _editingLayer;
    // The layer's drawing gives way to the box exactly while the box shows.
    if (_editingLayer && _editingLayer->underEditor != show) {
        _editingLayer->underEditor = show;
        eventBus().fireNew<CanvasDirtyEvent>();
    }
    if (!show) {
        clearMask();
        setVisible(false);
        return;
    }
    const double minimum = _editorRect.width() + 10 * _marginScale;
    const double width = std::clamp(getTextSizeW(_field->toPlainText()), minimum, 5 * minimum);
    const int lines = std::max(1, _field->document()->blockCount());
    const double height = lines * std::max(1.0, textPixelSize()) + kPaddingTop + kPaddingBottom + 2;
    const QRect boxRect(QPoint(int(std::floor(_editorRect.left())), int(std::floor(_editorRect.top()))),
                        QSize(int(std::ceil(width)), int(std::ceil(height))));
    _box->setGeometry(boxRect);
    _field->setGeometry(1, 1, boxRect.width() - 2, boxRect.height() - 2);
    setMask(QRegion(boxRect));
    _box->show();
    setVisible(true);
}

bool CustomTextFieldWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Tab neither inserts a character nor moves the focus.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
        // Undo and redo are the box's, never a shortcut of the design.
        const bool undo = isHistoryKey(keyEvent, {}, QKeySequence::Undo);
        const bool redo = !undo && isHistoryKey(keyEvent, Qt::ShiftModifier, QKeySequence::Redo);
        if (undo || redo) {
            if (event->type() == QEvent::KeyPress) {
                if (undo) undoTyping();
                else redoTyping();
            }
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
