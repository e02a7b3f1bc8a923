#pragma once
// The on-canvas text editor over a 1000 x 800 host, with a widget in the corner to press outside
// its field. Made once the application runs (the editor listens on its bus), gone before it stops.
#include <QTest>
#include <QWidget>

#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "support/test_util.h"

struct TextEditorStage {
    TextEditorStage() {
        host.setGeometry(0, 0, 1000, 800);
        outside = new QWidget(&host);
        outside->setGeometry(900, 700, 100, 100);
        editor = new CustomTextFieldWidget(&host);
        editor->setGeometry(0, 0, 1000, 700);
        host.show();
        testutil::drainEvents();
    }
    ~TextEditorStage() {
        delete editor;
        testutil::drainEvents();
    }
    // A press and release outside the field: the editor writes its text back.
    void pressOutside() {
        QTest::mousePress(outside, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(outside, Qt::LeftButton, {}, QPoint(10, 10));
        testutil::drainEvents();
    }

    QWidget host;
    QWidget* outside = nullptr;
    CustomTextFieldWidget* editor = nullptr;
};
