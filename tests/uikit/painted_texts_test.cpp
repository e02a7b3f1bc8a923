// The painted-text reader the language roads use: a read shows what a paint of the screen shows,
// also when a widget given its size while hidden rebuilds what the screen shows as that size
// reaches it (it does so at the first paint after it).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>

#include "support/painted_texts.h"
#include "support/test_util.h"

namespace {

// Stands for a card strip: on each resize it replaces the label it shows in `host` by one naming
// its new width.
class Rebuilder : public QWidget {
public:
    Rebuilder(QWidget* host, QWidget* parent) : QWidget(parent), _host(host) {}

protected:
    void resizeEvent(QResizeEvent* e) override {
        delete _shown;
        _shown = new QLabel(QStringLiteral("width %1").arg(e->size().width()), _host);
        _shown->show();
    }

private:
    QWidget* _host;
    QPointer<QLabel> _shown;
};

std::string readOf(QWidget* window) {
    return paintedtexts::texts(paintedtexts::paint({window})).join(QStringLiteral(" | ")).toStdString();
}

}  // namespace

TEST(PaintedTexts, AReadShowsWhatARebuildOnAResizeMadeWhileHiddenShows) {
    QWidget window;
    window.resize(300, 200);
    auto* strip = new Rebuilder(&window, &window);
    strip->resize(100, 30);
    window.show();
    testutil::drainEvents();
    ASSERT_EQ(readOf(&window), "width 100");

    strip->hide();
    strip->resize(120, 30);
    EXPECT_EQ(readOf(&window), "width 120");
}
