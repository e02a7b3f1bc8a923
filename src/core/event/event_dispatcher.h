#pragma once
// The synchronous handling of the command events. A command is selected by its exact class in a
// table (core/event/dispatch_table.h) whose rows each family of commands adds in its own file: a
// subclass of a handled class is not handled. A handler acts on the current board through
// Application, calls one layer operation per command and fires the notifications that make the
// screens refresh; most commands end with a CanvasDirtyEvent.
#include <memory>

#include "core/event/user_interface_event.h"

class QWidget;
struct PointerEvent;
enum class LocalFileType;

class EventDispatcher {
public:
    static constexpr int kUploadDelayMs = 300;

    // `context` is the caller's widget (theme and pixel ratio), `pointerEvent` the raw pointer event
    // of a mouse command. Neither is kept.
    static void dispatch(const UserInterfaceEvent& event, QWidget* context = nullptr,
                         const PointerEvent* pointerEvent = nullptr);
    static void dispatch(const std::shared_ptr<const UserInterfaceEvent>& event, QWidget* context = nullptr,
                         const PointerEvent* pointerEvent = nullptr) {
        if (event) dispatch(*event, context, pointerEvent);
    }

    // The session pre-handling; false drops the event. Every event but a session switch passes.
    static bool _preHandleEvent(const UserInterfaceEvent& event);

    // After a file import: an SVG repaints and sends the usage record of a file import.
    static void fileImportCompleted(LocalFileType type);
};
