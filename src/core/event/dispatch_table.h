#pragma once
// The rows of EventDispatcher: one handler per exact command class. Each family of commands adds
// its rows in its own file next to the operations it calls (see the register functions below).
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "core/event/user_interface_event.h"

class Application;
class LayerData;
class PaintingBoard;
class QObject;
class QWidget;
struct PointerEvent;

// What a handler works on: the application, the board current when the command came (never null
// for a row added with `onBoard`), and the caller's widget and raw pointer event (both optional).
struct DispatchCall {
    Application& app;
    PaintingBoard* board;
    QWidget* context;
    const PointerEvent* pointer;
};

class DispatchTable {
public:
    using Handler = std::function<void(const UserInterfaceEvent&, DispatchCall&)>;
    struct Row {
        Handler handler;
        // Without a current board the command only repaints.
        bool needsBoard = false;
    };

    // One row per class: a second row for the same class stops the program when the table is built.

    // A command handled with or without a current board.
    template <class E>
    void on(void (*handler)(const E&, DispatchCall&)) {
        add(typeid(E), handler, false);
    }
    // A command on the current board.
    template <class E>
    void onBoard(void (*handler)(const E&, DispatchCall&)) {
        add(typeid(E), handler, true);
    }

    // The row of exactly this class, or nullptr.
    const Row* find(const std::type_info& type) const;

private:
    template <class E>
    void add(const std::type_info& type, void (*handler)(const E&, DispatchCall&), bool needsBoard) {
        addRow(type, Row{[handler](const UserInterfaceEvent& e, DispatchCall& call) {
                             handler(static_cast<const E&>(e), call);
                         },
                         needsBoard});
    }
    void addRow(const std::type_info& type, Row row);

    std::unordered_map<std::type_index, Row> _rows;
};

// The families' rows.
void addUserInterfaceRows(DispatchTable& table);   // sessions, properties, selector, bars, refreshes
void addHardwareRows(DispatchTable& table);        // keyboard and mouse
void addCanvasRows(DispatchTable& table);          // boards and the view
void addLayerToolRows(DispatchTable& table);       // tools and creation
void addLayerOperationRows(DispatchTable& table);  // edits of the selection

namespace dispatch {
// Fires a CanvasDirtyEvent.
void repaint();
// Context of the delayed and asynchronous steps of the handlers; lives as long as the process.
QObject* asyncContext();
// A shape whose nodes can be edited: texts are shapes of their outline, but not editable ones.
bool isShape(const std::shared_ptr<LayerData>& l);
}  // namespace dispatch
