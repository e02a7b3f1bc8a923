/*
 * Takes drags that carry local files over the canvas and starts an import for a drop. The widget
 * reduces the drag to local paths and passes them to the controller, which picks one path and
 * checks focus, session and suffix. When the import finishes, its file type is sent on through
 * EventDispatcher. The controller is found in the registry, or created there by a widget that
 * finds none.
 */
#include "pages/canvas_design/desk_drop/desk_drop_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "core/event/event_dispatcher.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "pages/main_window/main_window_controller.h"

namespace {

// The local files a drag carries, in its order.
QStringList localPaths(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls()) {
        // Web addresses are left out, so a drag with nothing else gives an empty list and is not
        // accepted.
        if (url.isLocalFile()) out << url.toLocalFile();
    }
    return out;
}

}  // namespace

bool DeskDropController::acceptsPath(const QString& path) {
    for (const char* suffix : {".png", ".jpg", ".jpeg", ".webp", ".svg"}) {
        // "photo.png" passes, while "photo.PNG" does not.
        if (path.endsWith(QLatin1String(suffix), Qt::CaseSensitive)) return true;
    }
    return false;
}

void DeskDropController::onDragDone(const QStringList& paths) {
    const auto* window = ControllerRegistry::instance().find<MainWindowController>();
    if (!window || !window->focusNode) return;
    // The window keeps its focus widget while another application (the file manager) is active.
    QWidget* node = window->focusNode;
    const QWidget* focused = node->window()->focusWidget();
    // The focus may sit on the node itself or on any widget inside it; no focus widget at all
    // counts as no focus.
    const bool hasFocus = focused && (focused == node || node->isAncestorOf(focused));
    if (!hasFocus || !window->isDesignSession() || paths.isEmpty()) return;
    // There is no fallback to an earlier file: dropping a.svg and then b.txt in one list tests
    // only b.txt and imports nothing.
    const QString path = paths.last();
    if (!acceptsPath(path)) return;
    LayerCommonOperation().deskDropLocalFile(path).then(this, [](LocalFileType type) {
        EventDispatcher::fileImportCompleted(type);
    });
}

DeskDropWidget::DeskDropWidget(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    setObjectName(QStringLiteral("deskDrop"));
    setAcceptDrops(true);
    auto& registry = ControllerRegistry::instance();
    _controller = registry.find<DeskDropController>();
    if (!_controller) {
        _controller = new DeskDropController(this);
        // Marks which widget has the controller as its child and so must clear the registry entry
        // when it is destroyed.
        _ownsController = true;
        registry.put<DeskDropController>(_controller);
        _controller->onInit();
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

DeskDropWidget::~DeskDropWidget() {
    auto& registry = ControllerRegistry::instance();
    if (_ownsController && registry.find<DeskDropController>() == _controller) registry.remove<DeskDropController>();
}

void DeskDropWidget::dragEnterEvent(QDragEnterEvent* e) {
    // A drag not accepted on entry brings no move or drop events to this widget.
    if (!localPaths(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void DeskDropWidget::dragMoveEvent(QDragMoveEvent* e) {
    if (!localPaths(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void DeskDropWidget::dropEvent(QDropEvent* e) {
    const QStringList paths = localPaths(e->mimeData());
    if (paths.isEmpty()) return;
    e->acceptProposedAction();
    _controller->onDragDone(paths);
}
