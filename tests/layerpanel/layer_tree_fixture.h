/*
 * Starts a layer tree controller for a test on top of the board fixture and turns its state into
 * plain text that a test can compare. SetUp registers the controller and replaces its post hook,
 * so a command is first recorded by type and then dispatched for real, which lets a button press
 * change the board. The row helpers read the controller's entries, while the tree helpers read the
 * provider's layers, so a test can tell a stale row list from a wrong tree. Notifications may wait
 * in the event queue; drain it before looking at what they cause. TearDown undoes the setup in
 * reverse.
 */
#pragma once
// The layer panel's controller over the registered application's first design board: named
// layers, the rows as text, the board's tree as text, and a record of the commands it posts.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "foundation/log/logger_manager.h"
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"
#include "support/layer_board_fixture.h"

namespace lpx {

using lfx::container;
using lfx::shape;

// A text container holding one outline shape (its text is not laid out).
inline std::shared_ptr<NVTextLayer> textContainer(const QString& name, std::initializer_list<LayerPtr> kids) {
    auto t = std::make_shared<NVTextLayer>(QByteArray(), PathStyle{}, QStringLiteral("Text"), QStringLiteral("Aclonica"),
                                           QString(), false);
    t->layerName = name;
    for (const LayerPtr& k : kids) t->addChild(k);
    return t;
}

// A layer without a name reads "~" and a null pointer "-", so a row whose parent id matches no
// layer of the board shows "p=-" instead of crashing.
inline std::string nameOf(const LayerPtr& l) { return l ? l->layerName.value_or(QStringLiteral("~")).toStdString() : "-"; }

class LayerTreeTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        LayerBoardTest::SetUp();
        LoggerManager::instance().setCacheDir(logDir.path());
        controller = new LayerTreeController;
        ControllerRegistry::instance().put<LayerTreeController>(controller);
        controller->onInit();
        controller->post = [this](const UserInterfaceEvent& e) {
            // typeid on the reference gives the event's dynamic class. The type_info object lives
            // as long as the program, so keeping its address is fine although the event itself is
            // gone later.
            posted.push_back(&typeid(e));
            EventDispatcher::dispatch(e);
        };
        canvasDirty = eventBus().on<CanvasDirtyEvent>([this](const auto&) { ++canvasDirtyCount; });
    }
    void TearDown() override {
        // The subscription's callback counts into this fixture, so it is cancelled first; the
        // controller leaves the registry before it is deleted, so no lookup can find a dangling
        // pointer.
        canvasDirty.cancel();
        ControllerRegistry::instance().remove<LayerTreeController>();
        delete controller;
        LoggerManager::instance().setCacheDir(QString());
        LayerBoardTest::TearDown();
    }

    // Every layer of the board's trees by id (for naming row ids).
    QHash<QString, LayerPtr> byId() {
        QHash<QString, LayerPtr> out;
        std::function<void(const LayerPtr&)> walk = [&](const LayerPtr& l) {
            // Deleted layers and feature layers go in too. Should two layers share an id, the
            // later one visited replaces the earlier.
            out.insert(l->id, l);
            for (const LayerPtr& c : l->children) walk(c);
        };
        for (const LayerPtr& l : provider().layers) walk(l);
        return out;
    }
    // One line a row: indent (two spaces a level), name, parent and ancestor names.
    std::vector<std::string> rows() {
        const auto ids = byId();
        std::vector<std::string> out;
        for (const LayerTreeEntry& e : controller->entries) {
            // A level is 20 units of indent, so 40 / 10 gives the four spaces of a grandchild.
            out.push_back(std::string(size_t(e.indent / 10), ' ') + nameOf(e.layerData) + " p=" + nameOf(ids.value(e.parentId)) +
                          " a=" + nameOf(ids.value(e.ancestorId)));
        }
        return out;
    }
    std::vector<std::string> rowNames() {
        std::vector<std::string> out;
        for (const LayerTreeEntry& e : controller->entries) out.push_back(nameOf(e.layerData));
        return out;
    }
    // The design layers bottom first, children in brackets in paint order; deleted ones left out.
    std::string treeText() {
        std::function<std::string(const LayerPtr&)> one = [&](const LayerPtr& l) {
            std::string s = nameOf(l);
            // Brackets depend on the kind of layer and not on its children, so an emptied
            // container reads "T[]" while a shape reads "s".
            if (LayerTreeController::isContainer(l.get())) {
                s += "[";
                bool first = true;
                for (const LayerPtr& c : l->children) {
                    if (c->isDeleted()) continue;
                    s += (first ? "" : " ") + one(c);
                    first = false;
                }
                s += "]";
            }
            return s;
        };
        std::string out;
        for (const LayerPtr& l : provider().layers) {
            if (dynamic_cast<const FeatureLayer*>(l.get()) || l->isDeleted()) continue;
            out += (out.empty() ? "" : " ") + one(l);
        }
        return out;
    }
    // Layers whose ancestor id is not their top-level layer's id.
    std::vector<std::string> strayAncestors() {
        std::vector<std::string> out;
        // The top-level id is handed down unchanged, so a grandchild is checked against the root
        // of its tree and not against its parent.
        std::function<void(const LayerPtr&, const QString&)> walk = [&](const LayerPtr& l, const QString& top) {
            if (l->ancestorId != top) out.push_back(nameOf(l));
            for (const LayerPtr& c : l->children) walk(c, top);
        };
        for (const LayerPtr& l : provider().layers) {
            if (!dynamic_cast<const FeatureLayer*>(l.get())) walk(l, l->id);
        }
        return out;
    }
    LayerPtr layer(const std::string& name) {
        // The hash has no fixed order: with two layers of the same name either may be returned, so
        // give layers that are looked up distinct names.
        for (const LayerPtr& l : byId()) {
            if (nameOf(l) == name) return l;
        }
        ADD_FAILURE() << "no layer " << name;
        return nullptr;
    }
    // Index among the listed rows, or -1 when the layer has none, as inside a closed folder.
    int row(const std::string& name) {
        const auto names = rowNames();
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : int(it - names.begin());
    }
    template <class E>
    int postedCount() {
        // Compares the type_info objects and not their addresses, and matches the exact class: an
        // event derived from E is not counted.
        return int(std::count_if(posted.begin(), posted.end(), [](const std::type_info* t) { return *t == typeid(E); }));
    }
    QString logText() {
        // Flushed first so that lines still buffered are in the file when it is read.
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    int dirtyAfterDrain() {
        // The count runs from SetUp unless the test sets canvasDirtyCount back to zero itself.
        testutil::drainEvents();
        return canvasDirtyCount;
    }

    QTemporaryDir logDir;
    // Owned by the fixture from SetUp to TearDown; the registry merely refers to it.
    LayerTreeController* controller = nullptr;
    std::vector<const std::type_info*> posted;
    int canvasDirtyCount = 0;
    EventSubscription canvasDirty;
};

}  // namespace lpx
