#pragma once
// A test label whose tests load the stand-in SVG library registers this environment once, in one
// of its own files, so that the binding loads the build tree's copy named by that label's target.
#include <gtest/gtest.h>

#include <QString>

#include "graphic_plugin_ffi/graphic_bindings.h"

class BuiltGraphicLibrary : public ::testing::Environment {
public:
    explicit BuiltGraphicLibrary(QString path) : _path(std::move(path)) {}
    void SetUp() override { GraphicBindings::setLibraryPath(_path); }

private:
    QString _path;
};
