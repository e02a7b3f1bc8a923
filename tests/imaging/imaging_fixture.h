/*
 * Puts the conversion dialog over a shown host window and gives tests the means to click in it,
 * wait for it and count what it did. SetUp() starts the in-process server and points the cloud at
 * it before the host is shown; open() then stores the route and page that main(), find() and the
 * tests work on. Results arrive through the event loop, so open() and click() drain it before a
 * test reads anything. TearDown() closes the dialogs before it stops the server.
 */
#pragma once
// The image conversion dialog over a shown window, on the registered application's first design
// board, with the usage records going to an in-process cloud stand-in.
#include <QAbstractButton>
#include <QBuffer>
#include <QTest>
#include <QtConcurrent>

#include "core/graphic/layer/image_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_controller.h"
#include "pages/image_conversion/main_image_conversion/main_image_conversion_view.h"
#include "support/layer_board_fixture.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"
#include "support/cloud_session.h"

namespace imagingtest {

inline const std::string kRecordPath = "/software_v2/record/device/recording";

// PNG is lossless, so tests can compare exact pixel values after a round trip through these bytes.
inline QByteArray pngOf(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Two flat halves: red on the left, blue on the right.
inline QImage twoHalves(int w = 40, int h = 30) {
    // With the default width of 40, columns 0 to 19 are red and 20 to 39 blue.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
    return img;
}

class ImagingDialogTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        lfx::LayerBoardTest::SetUp();
        ASSERT_GT(server.start(), 0);
        testcloud::useDevcloud(server);
        HttpClient::instance().clearInterceptors();
        host.setGeometry(0, 0, 1280, 800);
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        testutil::drainEvents();
    }
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        // Closing goes on after pop() returns, so the list of open routes is polled until it is
        // empty.
        testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); });
        testutil::drainEvents();
        LayerCommonOperation::setFilePicker(nullptr);
        EasyLoading::dismiss(false);
        testutil::drainEvents();
        server.stop();
        lfx::LayerBoardTest::TearDown();
    }

    MainImageConversionView* open(const QByteArray& bytes, const QVariantMap& options = {}) {
        // The callbacks only count, so a test can tell one call from none or two.
        route = MainImageConversionView::open(&host, bytes, options, [this] { ++imported; }, [this] { ++closed; });
        EXPECT_TRUE(route);
        view = route ? qobject_cast<MainImageConversionView*>(route->page()) : nullptr;
        EXPECT_TRUE(view);
        testutil::drainEvents();
        return view;
    }
    MainImageConversionController& main() { return *view->controller(); }
    template <class W = QWidget>
    W* find(const QString& name) const {
        return view ? view->findChild<W*>(name) : nullptr;
    }
    void click(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        testutil::drainEvents();
    }
    int imageLayers() {
        int n = 0;
        for (const LayerPtr& l : provider().getLayers()) n += std::dynamic_pointer_cast<ImageLayer>(l) != nullptr;
        return n;
    }
    // Returns the total so far, not the number of new records. With 0 it does not wait, which
    // suits a baseline or a check that nothing was sent; the drain lets a surplus request show up
    // in the count.
    int records(int expected) {
        if (expected) testutil::waitUntil([&] { return int(server.requestsTo(kRecordPath).size()) >= expected; });
        testutil::drainEvents();
        return int(server.requestsTo(kRecordPath).size());
    }

    devcloud::Server server;
    QWidget host;
    // Both pointers turn null when the dialog is deleted, which is why find() tests view first.
    QPointer<ModalRoute> route;
    QPointer<MainImageConversionView> view;
    int imported = 0;
    int closed = 0;
};

}  // namespace imagingtest
