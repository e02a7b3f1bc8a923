#pragma once
// SVG path data ("d" attribute) for paths: a writer and a reader.
#include "platform/path/path.h"

#include <QString>
#include <QStringView>

struct SvgPathWriteOptions {
    // SVG has no conics: each is written as quads or cubics that stay within `conicTolerance`
    // (path units) of it.
    enum class ConicAs { Quads, Cubics };
    ConicAs conicAs = ConicAs::Cubics;
    double conicTolerance = 0.01;
};

class PathSvg {
public:
    // Absolute commands (M L Q C Z) with numbers in their shortest form that reads back to the same
    // float. An empty path gives an empty text.
    static QString toPathData(const Path& path, const SvgPathWriteOptions& options = {});

    // Reads any SVG path data: absolute and relative commands, implicit repeats, H/V, smooth curves
    // (S/T) and elliptical arcs (as conics). On malformed data, and on points (arc conversions
    // included) beyond the range of floats, the path holds what came before the error (as SVG
    // renderers draw it) and `ok` is set false.
    static Path fromPathData(QStringView data, bool* ok = nullptr);
};
