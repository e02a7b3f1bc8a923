#pragma once
// Keys of the matrices that the layer geometry returns (computeTransformMatrix).
enum class NVMatrixType { translate, scale, Matrix4 };
